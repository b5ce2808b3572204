// The advanced loadout editor, root of "scenes/mech_bay_advanced": pick a chassis, mount catalogue
// components location by location within the slot and weight rules of the loadout model, see weight,
// slots, stats and validation after every change, save, load and delete named loadouts in the
// saved-loadouts store, and apply the current loadout to the next battles through the selected-loadout
// service. Opening the editor takes (and clears) a loadout handed over by the browser.
#pragma once

#include "engine/core/ui/item_list.hpp"
#include "engine/core/ui/line_edit.hpp"
#include "engine/core/ui/popup_panel.hpp"
#include "frontend/frontend_screen.hpp"
#include "rules/mech_loadout.hpp"

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace vordane {

class MechBayUI : public FrontendScreen {
  public:
    static constexpr const char* SCENE_PATH = "scenes/mech_bay_advanced";
    static constexpr int DEFAULT_CHASSIS = 4;
    static constexpr double TOAST_HOLD_SECONDS = 2.0;
    static constexpr double TOAST_FADE_SECONDS = 0.5;
    // A saved loadout's name, which the battle shows as its unit's name, in characters.
    static constexpr int MAX_LOADOUT_NAME_LENGTH = 64;

    struct Chassis {
        const char* name;
        int tonnage;
        int engine_rating;
    };
    static const std::array<Chassis, 20>& chassis_list();

    MechBayUI();

    Signal<const MechLoadout&> loadout_applied;

    bool load_loadout_from_dict(const Dict& data);
    bool save_loadout(const std::string& filepath);
    bool load_loadout(const std::string& filepath);
    MechLoadout* get_current_loadout() { return _loadout.get(); }

    void choose_chassis(int index);
    // "+" of a location: opens the add popup for it.
    void open_add_popup(int location);
    void set_search_text(const std::string& text);
    void choose_component_row(int row);
    void add_selected_component();
    void remove_component_at_row(int location, int row);
    void open_save_popup();
    void confirm_save();
    void open_load_popup();
    void confirm_load();
    void delete_in_load_popup();
    void apply_loadout();

    // Views for tests and screenshots.
    ItemList* location_list(int location) const { return _location_lists.at(static_cast<size_t>(location)); }
    Label* location_slots_label(int location) const { return _slot_labels.at(static_cast<size_t>(location)); }
    Button* location_add_button(int location) const { return _add_buttons.at(static_cast<size_t>(location)); }
    ItemList* component_list() const { return _component_list; }
    ItemList* validation_list() const { return _validation_list; }
    ItemList* load_list() const { return _load_list; }
    Label* weight_label() const { return _weight_label; }
    RichTextLabel* stats_label() const { return _stats_label; }
    Label* toast() const { return _toast; }
    LineEdit* save_name_edit() const { return _save_name; }
    LineEdit* search_edit() const { return _search; }
    PopupPanel* add_popup() const { return _add_popup; }
    PopupPanel* save_popup() const { return _save_popup; }
    PopupPanel* load_popup() const { return _load_popup; }
    OptionButton* chassis_selector() const { return _chassis_selector; }
    std::optional<int> target_location() const { return _target_location; }
    // The record behind a row of the component list; nullptr for a header row.
    const Dict* component_row_record(int row) const;
    // Rows of a location's list that are fixed (not removable).
    int fixed_row_count(int location) const;

    void show_message(const std::string& text, const Color& color = frontend_colors::NORMAL);

  protected:
    void _ready() override;
    void _process(double delta) override;
    void _apply_orientation(bool portrait) override;

  private:
    void _build_location_panel(GridContainer* grid, int location);
    void _refresh_location(int location);
    void _refresh_all();
    void _refresh_weight_and_stats();
    void _refresh_validation();
    void _rebuild_component_list(const std::string& search);
    void _close_add_popup();
    void _fill_load_list(const Dict& entries);

    std::unique_ptr<MechLoadout> _loadout;
    std::optional<Dict> _selected_component;
    std::optional<int> _target_location;
    std::vector<std::optional<Dict>> _component_rows;
    std::vector<std::string> _load_names;

    GridContainer* _body = nullptr;
    GridContainer* _header = nullptr;
    OptionButton* _chassis_selector = nullptr;
    Label* _weight_label = nullptr;
    RichTextLabel* _stats_label = nullptr;
    ItemList* _validation_list = nullptr;
    std::array<ItemList*, MechLoadout::LOCATION_COUNT> _location_lists{};
    std::array<Label*, MechLoadout::LOCATION_COUNT> _slot_labels{};
    std::array<Button*, MechLoadout::LOCATION_COUNT> _add_buttons{};
    PopupPanel* _add_popup = nullptr;
    Label* _add_title = nullptr;
    LineEdit* _search = nullptr;
    ItemList* _component_list = nullptr;
    RichTextLabel* _component_info = nullptr;
    PopupPanel* _save_popup = nullptr;
    LineEdit* _save_name = nullptr;
    PopupPanel* _load_popup = nullptr;
    ItemList* _load_list = nullptr;
    CenterContainer* _toast_strip = nullptr;
    Label* _toast = nullptr;
    double _toast_age = -1.0;
    Color _toast_color;
};

} // namespace vordane
