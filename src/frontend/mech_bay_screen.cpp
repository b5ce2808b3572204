// The loadout browser.
#include "frontend/mech_bay_screen.hpp"

#include "engine/core/scene_tree.hpp"
#include "foundation/log.hpp"
#include "frontend/frontend_scenes.hpp"
#include "frontend/frontend_services.hpp"
#include "frontend/saved_loadouts_store.hpp"
#include "frontend/selected_loadout_manager.hpp"
#include "rules/component_types.hpp"
#include "rules/mech_loadout.hpp"

#include <cstdio>

namespace vordane {

namespace {

// The text is rounded for display, while the overweight test in stats_markup compares the
// unrounded value. A weight of 50.04 on a 50-ton mech therefore reads "50.0" and is still coloured
// as too heavy. snprintf is given the buffer size, so a huge number is cut short instead of
// overrunning it.
std::string format_weight(double value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", value);
    return buf;
}

// A location key as a number: integers, reals and their decimal text alike.
int location_of(const std::string& key) {
    return MechLoadout::parse_location_key(key);
}

} // namespace

MechBayScreen::MechBayScreen() : FrontendScreen("MechBayScreen") {}

// Physical and special weapons are named beside the ranged check, so they get the weapon mark
// whatever that check answers for them. A type that matches no test falls through to the plain
// bullet.
std::string MechBayScreen::kind_mark(int type) {
    using T = ComponentTypes;
    if (T::is_ranged_weapon_type(type) || type == T::WEAPON_PHYSICAL || type == T::WEAPON_SPECIAL) return "⚔";
    if (type == T::EQUIPMENT_AMMO) return "▪";
    if (type == T::EQUIPMENT_HEATSINK) return "◉";
    if (type == T::ENGINE) return "⚙";
    return "•";
}

// The order of the names is the location numbering itself, so 0 is the head and 7 the right leg;
// reordering the table would mislabel saved loadouts. The range test comes before the read, so a
// key that gave no usable number is shown as "UNKNOWN" instead of reading outside the table.
std::string MechBayScreen::location_title(int location) {
    static const char* NAMES[] = {"HEAD",     "CENTER TORSO", "LEFT TORSO", "RIGHT TORSO",
                                  "LEFT ARM", "RIGHT ARM",    "LEFT LEG",   "RIGHT LEG"};
    return location >= 0 && location < 8 ? NAMES[location] : "UNKNOWN";
}

// Everything comes from the entry alone, with defaults for missing fields: zero for tonnage,
// weight and engine rating, ten for heat sinks. Only numbers are put into the markup here, so
// nothing needs escaping.
std::string MechBayScreen::stats_markup(const Dict& entry) {
    const int64_t tonnage = entry.get_int("mech_tonnage", 0);
    const double weight = entry.get_float("current_weight", 0.0);
    // A mech exactly at its limit is still green: 50.0 of 50 tons passes and 50.5 turns red. The
    // tonnage is widened to a real so that half tons count in the comparison.
    const char* weight_color = weight > static_cast<double>(tonnage) ? "#ff6666" : "#66ff66";
    std::string out = "[color=#66aaff]┌─ SPECIFICATIONS ─────────────[/color]\n";
    out += "[color=#66aaff]│[/color] [b]Class:[/b] " + std::to_string(tonnage) + "-ton Gantrix\n";
    out += "[color=#66aaff]│[/color] [b]Engine:[/b] Rating " +
           std::to_string(entry.get_int("engine_rating", 0)) + "\n";
    out += "[color=#66aaff]│[/color] [b]Total Weight:[/b] [color=" + std::string(weight_color) + "]" +
           format_weight(weight) + "[/color] / " + std::to_string(tonnage) + " tons\n";
    out += "[color=#66aaff]│[/color] [b]Heat Sinks:[/b] " + std::to_string(entry.get_int("heat_sinks", 10)) +
           "\n";
    out += "[color=#66aaff]└───────────────────────────────[/color]";
    return out;
}

// Sections follow the iteration order of the "loadout" dictionary. Locations without components
// get no heading, and an entry whose "loadout" is missing or not a dictionary gives the "no
// components" text.
std::string MechBayScreen::components_markup(const Dict& entry) {
    std::string out;
    for (const auto& [key, list] : entry.get("loadout").dict_or_empty()) {
        const Array& components = list.array_or_empty();
        if (components.empty()) continue;
        out += "[color=#66aaff]▸ " + location_title(location_of(key)) + "[/color]\n";
        for (const Value& c : components) {
            // An element that is not a dictionary is read as an empty record, so it still takes a
            // line, with type -1 and the name "?".
            const int type = static_cast<int>(c.dict_or_empty().get_int("type", -1));
            // The label parses its text as markup, so the saved name is escaped first; a name
            // holding "[b]" then shows those characters instead of switching to bold.
            out += "  [color=#99ccff]" + kind_mark(type) + "[/color] " +
                   escape_bbcode(c.dict_or_empty().get_string("name", "?")) + "\n";
        }
        out += "\n";
    }
    // The test is on the finished text and not on the dictionary, because a loadout may list
    // locations that are all empty.
    if (out.empty()) return "[center][color=gray]⚠ No components installed[/color][/center]";
    return out;
}

// Builds the whole page, then fills it. The widgets go to their parents through unique_ptr and the
// members are plain pointers to them. load_list and _show_placeholders use those pointers without
// null checks, so both must stay below the construction.
void MechBayScreen::_ready() {
    play_menu_music();
    auto* margin = add_child_as(std::make_unique<MarginContainer>("Margin"));
    margin->set_anchors_preset(LayoutPreset::FULL_RECT);
    margin->set_margin_all(20);
    auto* page = margin->add_child_as(std::make_unique<VBoxContainer>("Page"));
    page->add_theme_constant_override("separation", 12);

    auto* header = page->add_child_as(std::make_unique<HBoxContainer>("Header"));
    add_button(header, "BackButton", "← Back", [this] { open_scene(MAIN_MENU_SCENE); }, {120, 44});
    Label* title = add_label(header, "Title", "MECH BAY — SAVED LOADOUTS", 28, HorizontalAlignment::CENTER);
    title->set_h_size_flags(SIZE_EXPAND_FILL);
    title->add_theme_color_override("font_color", frontend_colors::TITLE);

    _body = page->add_child_as(std::make_unique<GridContainer>("Body", 2));
    _body->set_v_size_flags(SIZE_EXPAND_FILL);
    _body->add_theme_constant_override("h_separation", 16);
    _body->add_theme_constant_override("v_separation", 12);

    VBoxContainer* left = add_panel_column(_body, "ListPanel");
    // add_panel_column returns the inner column, but the control that has to grow in the grid is
    // two levels above it. This walk depends on that nesting and must change together with it.
    left->get_parent_control()->get_parent_control()->set_h_size_flags(SIZE_EXPAND_FILL);
    left->get_parent_control()->get_parent_control()->set_v_size_flags(SIZE_EXPAND_FILL);
    add_label(left, "ListTitle", "Loadouts", 20);
    auto* scroll = left->add_child_as(std::make_unique<ScrollContainer>("LoadoutsScroll"));
    scroll->set_v_size_flags(SIZE_EXPAND_FILL);
    scroll->set_custom_minimum_size({0, 160});
    _list = scroll->add_child_as(std::make_unique<ItemList>("LoadoutsList"));
    _list->set_h_size_flags(SIZE_EXPAND_FILL);
    _list->item_selected.connect(
        [this](int index) {
            select_item(index);
            play_click();
        },
        this);
    add_button(left, "CreateNewButton", "+ Create New Loadout",
               [this] { open_scene(MECH_BAY_ADVANCED_SCENE); });

    VBoxContainer* right = add_panel_column(_body, "DetailPanel");
    right->get_parent_control()->get_parent_control()->set_h_size_flags(SIZE_EXPAND_FILL);
    right->get_parent_control()->get_parent_control()->set_v_size_flags(SIZE_EXPAND_FILL);
    _mech_name_label = add_label(right, "MechNameLabel", "Select a loadout", 22);
    _stats_label = add_rich_text(right, "MechStatsLabel");
    auto* components_scroll = right->add_child_as(std::make_unique<ScrollContainer>("ComponentsScroll"));
    components_scroll->set_v_size_flags(SIZE_EXPAND_FILL);
    components_scroll->set_custom_minimum_size({0, 120});
    _components_label = add_rich_text(components_scroll, "ComponentsListLabel");
    _components_label->set_h_size_flags(SIZE_EXPAND_FILL);
    auto* buttons = right->add_child_as(std::make_unique<HBoxContainer>("Buttons"));
    _edit_button = add_button(buttons, "EditButton", "✎ Edit", [this] { edit_selected(); }, {140, 44});
    _edit_button->set_h_size_flags(SIZE_EXPAND_FILL);
    _delete_button = add_button(buttons, "DeleteButton", "✖ Delete", [this] { request_delete(); }, {140, 44});
    _delete_button->set_h_size_flags(SIZE_EXPAND_FILL);
    auto red = make_style_box(frontend_colors::DANGER_BUTTON, 4, 1, {0.8f, 0.3f, 0.3f, 1});
    red->content_margin[0] = red->content_margin[2] = 10;
    red->content_margin[1] = red->content_margin[3] = 5;
    _delete_button->add_theme_stylebox_override("normal", red);
    // Delete stays disabled until select_item picks a row. Edit has no such state and relies on
    // the checks in edit_selected.
    _delete_button->set_disabled(true);

    // The dialog body starts empty because request_delete writes it for the loadout in question.
    _delete_dialog = add_child_as(std::make_unique<AcceptDialog>("DeleteDialog", "Delete Loadout", ""));
    _delete_dialog->set_exclusive(true);
    make_opaque(_delete_dialog);
    _delete_dialog->add_cancel_button("Cancel");
    _delete_dialog->get_ok_button()->set_text("Delete");

    // The placeholders go first because load_list then puts its own hint, or the notice that
    // nothing is saved, into the stats label.
    _show_placeholders();
    load_list();
    refresh_orientation();
}

// _body is null until _ready has built it, so an earlier call changes nothing. In portrait the
// single column puts the details below the list.
void MechBayScreen::_apply_orientation(bool portrait) {
    if (_body != nullptr) _body->set_columns(portrait ? 1 : 2);
}

void MechBayScreen::_show_placeholders() {
    _mech_name_label->set_text("Select a loadout");
    _stats_label->set_text("[center][color=gray]No loadout selected[/color][/center]");
    _components_label->set_text("[center][color=gray]No components to display[/color][/center]");
}

// Asks the player's mirror first and reads the store file when the mirror yields nothing. A file
// that cannot be read ends like an empty one, with the "no saved loadouts" notice. The selected
// name is not touched here.
void MechBayScreen::load_list() {
    _view = Dict{};
    _list->clear();
    _view = SavedLoadoutsStore::list_mirror(FrontendServices::player_data(get_tree()).get());
    if (!_view.empty()) {
        log_info("MechBay", "Loaded " + std::to_string(_view.size()) + " loadouts from PlayerDataManager");
    } else {
        SavedLoadoutsStore::ReadResult file = SavedLoadoutsStore::read();
        if (file.ok()) {
            // The entries are moved out, so the log line below must take its count from _view and
            // not from the file result.
            _view = std::move(file.entries);
            log_info("MechBay",
                     "Loaded " + std::to_string(_view.size()) + " loadouts from local file (fallback)");
        }
    }
    if (_view.empty()) {
        _stats_label->set_text(
            "[center][color=orange]⚠ NO SAVED LOADOUTS FOUND[/color]\n[color=gray]Create a new "
            "loadout using the\nAdvanced Loadout Editor[/color][/center]");
        return;
    }
    for (const auto& [name, entry] : _view) {
        const Dict& e = entry.dict_or_empty();
        const int index = _list->add_item("▸ " + name + "\n  [" + e.get_string("mech_name", "Unknown") +
                                          " - " + std::to_string(e.get_int("mech_tonnage", 0)) + " tons]");
        // The row text is decorated with mech name and tonnage, so the bare loadout name is kept
        // as metadata. select_item reads it back as the key into _view.
        _list->set_item_metadata(index, name);
    }
    _stats_label->set_text("[center][color=#66aaff]← Select a loadout from the list[/color][/center]");
}

void MechBayScreen::select_item(int index) {
    if (index < 0 || index >= _list->get_item_count()) return;
    _selected_loadout_name = _list->get_item_metadata(index);
    _delete_button->set_disabled(false);
    const Value* entry = _view.find(_selected_loadout_name);
    if (entry == nullptr) return;
    const Dict& e = entry->dict_or_empty();
    _mech_name_label->set_text("⬢ " + e.get_string("mech_name", "Unknown"));
    _stats_label->set_text(stats_markup(e));
    _components_label->set_text(components_markup(e));
}

// Does nothing unless the selected name is still in _view. The name is copied into the handler, so
// the confirmation concerns the loadout the question was asked about.
void MechBayScreen::request_delete() {
    if (_selected_loadout_name.empty() || !_view.has(_selected_loadout_name)) return;
    const std::string name = _selected_loadout_name;
    _delete_dialog->set_text("Are you sure you want to delete '" + name +
                             "'?\nThis action cannot be undone.");
    // The dialog is reused, so handlers from earlier questions would pile up. Without this,
    // confirming would also run the handler of a request cancelled before.
    _delete_dialog->confirmed.disconnect_all();
    _delete_dialog->confirmed.connect([this, name] { _confirm_delete(name); }, this);
    // The width is 460 or the screen's width less 40, whichever is smaller: a width of 400 gives
    // 360.
    popup_dialog(_delete_dialog, {std::min(460.0f, get_size().x - 40.0f), 0});
}

// Checks again that the name is still selected and present, since the dialog stood open between
// the question and the answer.
void MechBayScreen::_confirm_delete(const std::string& name) {
    if (_selected_loadout_name != name || !_view.has(name)) return;
    // The entry is copied before the erase because delete_from_mirror still needs it afterwards.
    const Dict entry = _view.get(name).dict_or_empty();
    _view.erase(name);
    // Both stores are addressed because load_list can read either one; an entry left in the mirror
    // or in the fallback file could appear again.
    SavedLoadoutsStore::delete_from_file(name);
    SavedLoadoutsStore::delete_from_mirror(entry, name, FrontendServices::player_data(get_tree()).get());
    // An empty name makes request_delete and edit_selected return at once until another row is
    // picked.
    _selected_loadout_name.clear();
    _delete_button->set_disabled(true);
    load_list();
    _show_placeholders();
    log_info("MechBay", "Loadout deleted successfully");
}

// The record must be handed over before the scene opens, because the editor looks for it in its
// _ready and then clears it. Without a manager the editor opens on its default chassis.
void MechBayScreen::edit_selected() {
    if (_selected_loadout_name.empty() || !_view.has(_selected_loadout_name)) return;
    if (SelectedLoadoutManager* selection = SelectedLoadoutManager::find(get_tree()))
        selection->set_selected_loadout(_view.get(_selected_loadout_name).dict_or_empty());
    open_scene(MECH_BAY_ADVANCED_SCENE);
}

} // namespace vordane
