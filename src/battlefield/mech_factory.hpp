// The unit builder: turns MechData into battle units (deep copies of every list and map, the side's tag,
// who commands the unit, placement on the board) and a mech-bay loadout into MechData (movement points,
// jump jets, heat sinks, and armor and structure derived from the tonnage). Every number it reads is
// brought into the range the catalogue spans (MechDataRange), whether the data came from a save, a team
// setup or the server.
#pragma once

#include "engine/core/value.hpp"
#include "rules/hex_coord.hpp"
#include "rules/mech_services.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vordane {

class HexGrid;
class Mech;

class MechFactory : public LoadoutConverter {
  public:
    // Builds the unit instance for units announced by the game server, as the unit scene asset does; an
    // empty constructor means a plain Mech. `unit_constructor` builds every other unit the same way.
    using UnitConstructor = std::function<std::unique_ptr<Mech>()>;

    // Drawing order of units built for deployment or on a hex.
    static constexpr int UNIT_Z_INDEX = 10;

    MechFactory();
    ~MechFactory() override;

    UnitConstructor mech_scene;
    UnitConstructor unit_constructor;
    HexGrid* hex_grid = nullptr;
    bool is_multiplayer_mode = false;
    std::string my_team;

    void configure(HexGrid* p_hex_grid, bool p_is_multiplayer, const std::string& p_my_team = "");

    // A new unit outside the scene tree, not placed, tagged with its side. Data without structure
    // ("internal_structure", else "structure") gets generate_default_structure of its tonnage.
    std::unique_ptr<Mech> create_for_deployment(const Dict& mech_data, const std::string& team);
    std::unique_ptr<Mech> create_player_mech(const Dict& mech_data, HexCoord hex_position);
    std::unique_ptr<Mech> create_enemy_mech(const Dict& mech_data, HexCoord hex_position);
    // Tagged with the server's id, on its hex with its facing; neither placed nor given a drawing order.
    std::unique_ptr<Mech> create_from_network(int mech_id, const Dict& mech_data, HexCoord hex_pos,
                                              int facing, const std::string& team);
    std::unique_ptr<Mech> create_basic(const std::string& mech_name, HexCoord mech_position, int tonnage,
                                       int walk, int run, int jump, const std::string& team);

    // Absent only for a tonnage of 0 or less, from which no movement points follow.
    std::optional<Dict> convert_loadout_to_mech_data(const Dict& loadout) override;
    // The location name of a loadout key: "0".."7" (or the numbers) name the eight locations, any other
    // number the center torso, any other text stands as it is.
    static std::string convert_location_to_string(const Value& key);
    static std::string convert_location_key(const std::string& key);

    // Eleven keys, shares of tonnage x 3.2.
    static Dict generate_default_armor(int tonnage);
    // Eight keys, from the row of the nearest table tonnage (20 to 100).
    static Dict generate_default_structure(int tonnage);

  private:
    std::unique_ptr<Mech> _new_unit(const UnitConstructor& constructor) const;
    void _apply_base_data(Mech& mech, const Dict& mech_data) const;
    void _apply_combat_data(Mech& mech, const Dict& mech_data) const;
    void _configure_control(Mech& mech, const std::string& team) const;
    void _position_mech(Mech& mech, HexCoord hex) const;
};

} // namespace vordane
