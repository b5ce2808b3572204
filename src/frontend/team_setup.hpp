// Team setup, root of "scenes/team_setup": the player fills up to four slots with saved loadouts (read
// from the store file once when the screen opens) or random catalogue designs, picks the computer's
// difficulty, and starts a single-player battle, which receives the lance and the difficulty through
// the mech bay service.
#pragma once

#include "engine/core/ui/popup_panel.hpp"
#include "frontend/frontend_screen.hpp"

#include <array>

namespace vordane {

class MechBayManager;

class TeamSetup : public FrontendScreen {
  public:
    static constexpr const char* SCENE_PATH = "scenes/team_setup";
    static constexpr int MAX_LANCE_SIZE = 4;

    TeamSetup();

    const Dict& saved_loadouts() const { return _saved_loadouts; }
    const std::array<std::string, MAX_LANCE_SIZE>& selected_mechs() const { return _selected_mechs; }
    int selected_difficulty() const { return _selected_difficulty; }
    const Dict& generated_mechs() const { return _generated_mechs; }

    void choose_saved_loadout(const std::string& name);
    void clear_slot(int index);
    void clear_all();
    void fill_random();
    void set_difficulty(int index);
    // Hands the lance and difficulty over; false (and nothing handed over) with every slot empty.
    bool start_battle();
    // The lance rows of the filled slots, in slot order.
    Array build_lance() const;

    // The slot's information text (markup, with names escaped).
    std::string slot_markup(int index) const;

  protected:
    void _ready() override;
    void _apply_orientation(bool portrait) override;

  private:
    void _read_saved_loadouts();
    void _build_slots();
    void _refresh_slot(int index);
    void _rebuild_list();
    bool _in_a_slot(const std::string& name) const;
    void _draw_random_design(int index);

    MechBayManager* _mech_bay = nullptr;
    Dict _saved_loadouts;
    std::array<std::string, MAX_LANCE_SIZE> _selected_mechs;
    Dict _generated_mechs;
    int _selected_difficulty = 1;
    GridContainer* _lance_container = nullptr;
    std::array<RichTextLabel*, MAX_LANCE_SIZE> _slot_labels{};
    VBoxContainer* _mech_list = nullptr;
    GridContainer* _controls = nullptr;
    OptionButton* _difficulty_selector = nullptr;
};

} // namespace vordane
