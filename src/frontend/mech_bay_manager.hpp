// The global service "MechBayManager": the mech catalogue handed out as independent MechData copies, the
// player's hangar kept in "mech_hangar.json", and the values that pass from one scene to the next as
// named values on this node: "is_tutorial" (the tutorial flag), "battle_lance" (team setup's lance) and
// "ai_difficulty" (team setup's difficulty). Every value lives only for the run except the hangar file.
#pragma once

#include "engine/core/node.hpp"
#include "rules/mech_services.hpp"

#include <string>
#include <vector>

namespace vordane {

class MechBayManager : public Node, public MechLibrary, public BattleHandOver {
  public:
    static constexpr const char* SERVICE_NAME = "MechBayManager";
    static constexpr const char* SAVE_FILE_PATH = "user://mech_hangar.json";
    // Named values on the node, read and removed by key from any scene.
    static constexpr const char* IS_TUTORIAL_KEY = "is_tutorial";
    static constexpr const char* BATTLE_LANCE_KEY = "battle_lance";
    static constexpr const char* AI_DIFFICULTY_KEY = "ai_difficulty";

    MechBayManager();

    // The node of that name in the tree's services; nullptr when absent.
    static MechBayManager* find(const SceneTree* tree);

    // Rebuilds the hangar from the default at start and at each main-menu set-up.
    bool force_regenerate_hangar = false;

    // Catalogue.
    Dict get_mech_data(const std::string& mech_type, const std::string& variant) override;
    // The same look-up, needing no service: the catalogue is built in.
    static Dict library_row(const std::string& mech_type, const std::string& variant);
    std::vector<std::string> get_available_mech_types() const;
    std::vector<std::string> get_variants_for_mech(const std::string& mech_type) const;
    static std::string get_mech_info_summary(const Dict& mech_data);

    // Hangar.
    bool add_mech_to_hangar(const std::string& mech_type, const std::string& variant);
    bool remove_mech_from_hangar(int index);
    Array& get_player_hangar();
    Dict get_selected_player_mech() const;
    Dict get_first_player_mech() const { return get_selected_player_mech(); }
    void set_selected_mech(int index);
    int selected_mech_index() const { return _selected_mech_index; }
    bool save_hangar_to_file();
    // False for a missing file and for one that cannot be used; a damaged file is set aside first, so
    // the default hangar saved afterwards never replaces a file someone may want back.
    bool load_hangar_from_file();
    bool force_regenerate();

    // Scene hand-over.
    void set_battle_lance(const Array& lance_data);
    // The configured lance when one is set and not empty, else copies of the first four hangar rows,
    // else the default Atlas alone.
    Array get_player_lance();
    void clear_battle_lance();
    void set_ai_difficulty(int difficulty);
    void set_tutorial_flag(bool on);
    bool is_tutorial() const;

    Array chosen_battle_lance() const override;
    std::optional<int> chosen_ai_difficulty() const override;

  protected:
    void _enter_tree() override;

  private:
    void _initialize_default_hangar();
    // A hangar row as the file must hold it; the reason in `why` otherwise.
    static bool _is_valid_row(const Value& row, std::string& why);

    Array _player_hangar;
    int _selected_mech_index = 0;
};

} // namespace vordane
