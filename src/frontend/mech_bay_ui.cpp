// The advanced loadout editor.
#include "frontend/mech_bay_ui.hpp"

#include "engine/core/engine_output.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/user_dir.hpp"
#include "engine/core/value_codec.hpp"
#include "engine/core/viewport.hpp"
#include "foundation/log.hpp"
#include "frontend/frontend_scenes.hpp"
#include "frontend/frontend_services.hpp"
#include "frontend/saved_loadouts_store.hpp"
#include "frontend/selected_loadout_manager.hpp"
#include "rules/component_database.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace vordane {

namespace {

// Grey marks the rows that belong to the mech itself and cannot be removed.
constexpr Color FIXED_ROW{0.55f, 0.55f, 0.55f, 1.0f};

// The nine cells of the body grid, three to a row; -1 is the empty cell between the legs.
constexpr std::array<int, 9> GRID_CELLS = {
    MechLoadout::LEFT_ARM,     MechLoadout::HEAD,        MechLoadout::RIGHT_ARM, MechLoadout::LEFT_TORSO,
    MechLoadout::CENTER_TORSO, MechLoadout::RIGHT_TORSO, MechLoadout::LEFT_LEG,  -1,
    MechLoadout::RIGHT_LEG};

// Rounds to one decimal for display, so 5 reads "5.0". Comparisons elsewhere in the editor use the
// unrounded numbers.
std::string fmt1(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

// Works byte by byte, which suits the search in component names. The unsigned char parameter
// matters: bytes of UTF-8 text above 127 can be negative as plain char, and std::tolower is
// undefined for those.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Blanks inside the text are kept: "  Fire Support \n" becomes "Fire Support". Text of blanks
// alone gives an empty string, which confirm_save refuses; without that early return, substr would
// throw on the npos start.
std::string trim(const std::string& s) {
    const char* blanks = " \t\r\n";
    const size_t start = s.find_first_not_of(blanks);
    if (start == std::string::npos) return "";
    return s.substr(start, s.find_last_not_of(blanks) - start + 1);
}

// Copies that went through the player's JSON save come back with every number a real: the records are
// catalogue records, whose numbers that are whole are integers.
void whole_reals_to_ints(Value& v) {
    // 5.0 becomes the integer 5 while 0.5 stays a real. The finite test and the bound of 9.0e15
    // keep the cast defined and inside the range where a double still holds whole numbers exactly.
    if (v.is_float()) {
        const double d = v.as_float();
        if (std::isfinite(d) && std::floor(d) == d && std::fabs(d) < 9.0e15)
            v = Value(static_cast<int64_t>(d));
    } else if (v.is_array()) {
        // Arrays and dictionaries are walked recursively and changed in place, so numbers nested
        // at any depth are converted. Strings, booleans and integers pass through unchanged.
        for (Value& item : v.array())
            whole_reals_to_ints(item);
    } else if (v.is_dict()) {
        for (auto& [key, item] : v.dict()) {
            (void)key;
            whole_reals_to_ints(item);
        }
    }
}

// Works on a copy, so the caller's record stays as it was. Just the "loadout" part is converted:
// its keys take the standard location form and its numbers become integers where whole. The fields
// beside it are passed on as they came. All three ways of loading go through here before
// from_dict.
Dict normalised_loadout_data(const Dict& data) {
    Dict out = data;
    if (Value* locations = out.find("loadout"); locations != nullptr && locations->is_dict()) {
        // The renamed entries go into a new dictionary, which replaces the old one after the loop;
        // changing keys in the dictionary being walked would disturb the iteration.
        Dict by_number;
        for (auto& [key, list] : locations->dict()) {
            const int location = MechLoadout::parse_location_key(key);
            Value copy = list;
            whole_reals_to_ints(copy);
            // A key that gives a location is rewritten by location_key, so different spellings of
            // one number end up alike. A key that gives none is kept as it stands, and its list is
            // not lost here.
            by_number.set(location >= 0 ? MechLoadout::location_key(location) : key, std::move(copy));
        }
        *locations = Value(std::move(by_number));
    }
    return out;
}

} // namespace

// The position in this list is the chassis index. The selector gets its rows in the same order, so
// choose_chassis can use a row number directly; index 19, for example, is the 100-ton Atlas with
// engine rating 300. Inserting a chassis shifts the ones after it, and DEFAULT_CHASSIS has to be
// checked then. The table is built once, so references into it stay valid.
const std::array<MechBayUI::Chassis, 20>& MechBayUI::chassis_list() {
    static const std::array<Chassis, 20> list = {{
        {"Locust LCT-1V", 20, 160},    {"Commando COM-2D", 25, 150},  {"Urbanmech UM-R60", 30, 60},
        {"Jenner JR7-D", 35, 245},     {"Hunchback HBK-4G", 50, 200}, {"Centurion CN9-A", 50, 200},
        {"Enforcer ENF-4R", 50, 200},  {"Trebuchet TBT-5N", 50, 250}, {"Shadowhawk SHD-2H", 55, 275},
        {"Griffin GRF-1N", 55, 275},   {"Wolverine WVR-6R", 55, 275}, {"Thunderbolt TDR-5S", 65, 260},
        {"Catapult CPLT-C1", 65, 260}, {"Archer ARC-2R", 70, 280},    {"Warhammer WHM-6R", 70, 280},
        {"Marauder MAD-3R", 75, 300},  {"Awesome AWS-8Q", 80, 240},   {"Victor VTR-9B", 80, 320},
        {"Stalker STK-3F", 85, 255},   {"Atlas AS7-D", 100, 300},
    }};
    return list;
}

MechBayUI::MechBayUI() : FrontendScreen("MechBayUI") {}

// Builds the page, the three popups and the toast, and then loads the first mech. The refresh
// methods and show_message use the widget members without null checks, so no loadout may be set
// before the widgets exist. The editor starts with the loadout handed over by another scene if
// there is one, else with the default chassis.
void MechBayUI::_ready() {
    play_menu_music();
    auto* margin = add_child_as(std::make_unique<MarginContainer>("Margin"));
    margin->set_anchors_preset(LayoutPreset::FULL_RECT);
    margin->set_margin_all(14);
    auto* page = margin->add_child_as(std::make_unique<VBoxContainer>("Page"));
    page->add_theme_constant_override("separation", 10);

    _header = page->add_child_as(std::make_unique<GridContainer>("Header", 6));
    _header->add_theme_constant_override("h_separation", 8);
    add_button(_header, "BackButton", "← Back", [this] { open_scene(MAIN_MENU_SCENE); }, {100, 42});
    _chassis_selector = _header->add_child_as(std::make_unique<OptionButton>("ChassisSelector"));
    _chassis_selector->set_custom_minimum_size({250, 42});
    _chassis_selector->set_h_size_flags(SIZE_EXPAND_FILL);
    for (const Chassis& c : chassis_list())
        _chassis_selector->add_item(std::string(c.name) + " (" + std::to_string(c.tonnage) + " tons)");
    // The default row is selected before the handler is connected, so this cannot run
    // choose_chassis while the panels are still missing. The first mech is set at the end of
    // _ready.
    _chassis_selector->select(DEFAULT_CHASSIS);
    _chassis_selector->item_selected.connect([this](int index) { choose_chassis(index); }, this);
    _weight_label = add_label(_header, "WeightLabel", "", 16, HorizontalAlignment::CENTER);
    _weight_label->set_h_size_flags(SIZE_EXPAND_FILL);
    _weight_label->set_custom_minimum_size({270, 42});
    _weight_label->set_vertical_alignment(VerticalAlignment::CENTER);
    add_button(_header, "SaveButton", "💾 Save", [this] { open_save_popup(); }, {100, 42});
    add_button(_header, "LoadButton", "📂 Load", [this] { open_load_popup(); }, {100, 42});
    add_button(_header, "ApplyButton", "✔ Apply", [this] { apply_loadout(); }, {100, 42});

    _body = page->add_child_as(std::make_unique<GridContainer>("Body", 2));
    _body->set_v_size_flags(SIZE_EXPAND_FILL);
    _body->add_theme_constant_override("h_separation", 12);
    _body->add_theme_constant_override("v_separation", 10);
    auto* locations = _body->add_child_as(std::make_unique<GridContainer>("LocationsContainer", 3));
    locations->set_h_size_flags(SIZE_EXPAND_FILL);
    locations->set_v_size_flags(SIZE_EXPAND_FILL);
    locations->add_theme_constant_override("h_separation", 6);
    locations->add_theme_constant_override("v_separation", 6);
    // The grid fills from left to right, three to a row, so the order of GRID_CELLS is the body
    // layout. The empty control holds the middle of the last row; without it the right leg would
    // slide next to the left one.
    for (int location : GRID_CELLS) {
        if (location < 0) {
            auto* empty = locations->add_child_as(std::make_unique<Control>("EmptyCell"));
            empty->set_mouse_filter(MouseFilter::IGNORE);
            empty->set_h_size_flags(SIZE_EXPAND_FILL);
        } else {
            _build_location_panel(locations, location);
        }
    }

    VBoxContainer* side = add_panel_column(_body, "SidePanel");
    // The side panel gets a minimum width and no expand flag, so the location grid takes up the
    // spare room. As in the other panels, the outer control is two levels above the returned
    // column.
    side->get_parent_control()->get_parent_control()->set_custom_minimum_size({300, 0});
    add_label(side, "ValidationTitle", "Validation", 18);
    _validation_list = side->add_child_as(std::make_unique<ItemList>("ValidationList"));
    add_label(side, "StatsTitle", "Stats", 18);
    _stats_label = add_rich_text(side, "StatsLabel");

    // Add popup.
    _add_popup = add_child_as(std::make_unique<PopupPanel>("AddComponentPopup"));
    _add_popup->set_exclusive(true);
    make_opaque(_add_popup);
    auto* add_column = _add_popup->add_child_as(std::make_unique<VBoxContainer>("Column"));
    add_column->add_theme_constant_override("separation", 8);
    _add_title = add_label(add_column, "Title", "Add Component", 20);
    _search = add_column->add_child_as(std::make_unique<LineEdit>("SearchBox"));
    _search->set_placeholder("Search…");
    _search->text_changed.connect([this](const std::string& text) { set_search_text(text); }, this);
    auto* add_scroll = add_column->add_child_as(std::make_unique<ScrollContainer>("ComponentScroll"));
    add_scroll->set_custom_minimum_size({0, 300});
    add_scroll->set_v_size_flags(SIZE_EXPAND_FILL);
    _component_list = add_scroll->add_child_as(std::make_unique<ItemList>("ComponentList"));
    _component_list->set_h_size_flags(SIZE_EXPAND_FILL);
    _component_list->item_selected.connect([this](int row) { choose_component_row(row); }, this);
    _component_info = add_rich_text(add_column, "InfoPanel");
    _component_info->set_custom_minimum_size({0, 90});
    auto* add_buttons = add_column->add_child_as(std::make_unique<HBoxContainer>("Buttons"));
    add_button(add_buttons, "AddButton", "Add", [this] { add_selected_component(); }, {120, 42})
        ->set_h_size_flags(SIZE_EXPAND_FILL);
    add_button(add_buttons, "CancelButton", "Cancel", [this] { _add_popup->close(); }, {120, 42})
        ->set_h_size_flags(SIZE_EXPAND_FILL);
    // The clean-up hangs on the popup being hidden and not on the Cancel button, so closing after
    // a successful add goes the same way as cancelling.
    _add_popup->popup_hide.connect([this] { _close_add_popup(); }, this);

    // Save popup.
    _save_popup = add_child_as(std::make_unique<PopupPanel>("SavePopup"));
    _save_popup->set_exclusive(true);
    make_opaque(_save_popup);
    auto* save_column = _save_popup->add_child_as(std::make_unique<VBoxContainer>("Column"));
    add_label(save_column, "Title", "Save loadout as", 20);
    _save_name = save_column->add_child_as(std::make_unique<LineEdit>("NameEdit"));
    _save_name->set_max_length(MAX_LOADOUT_NAME_LENGTH);
    // Submitting the text takes the same path as the Save button, including the check for an empty
    // name.
    _save_name->text_submitted.connect([this](const std::string&) { confirm_save(); }, this);
    auto* save_buttons = save_column->add_child_as(std::make_unique<HBoxContainer>("Buttons"));
    add_button(save_buttons, "SaveConfirmButton", "Save", [this] { confirm_save(); }, {120, 42})
        ->set_h_size_flags(SIZE_EXPAND_FILL);
    add_button(save_buttons, "CancelButton", "Cancel", [this] { _save_popup->close(); }, {120, 42})
        ->set_h_size_flags(SIZE_EXPAND_FILL);

    // Load popup.
    _load_popup = add_child_as(std::make_unique<PopupPanel>("LoadPopup"));
    _load_popup->set_exclusive(true);
    make_opaque(_load_popup);
    auto* load_column = _load_popup->add_child_as(std::make_unique<VBoxContainer>("Column"));
    add_label(load_column, "Title", "Saved loadouts", 20);
    auto* load_scroll = load_column->add_child_as(std::make_unique<ScrollContainer>("LoadScroll"));
    load_scroll->set_custom_minimum_size({0, 260});
    _load_list = load_scroll->add_child_as(std::make_unique<ItemList>("LoadList"));
    _load_list->set_h_size_flags(SIZE_EXPAND_FILL);
    auto* load_buttons = load_column->add_child_as(std::make_unique<HBoxContainer>("Buttons"));
    add_button(load_buttons, "LoadConfirmButton", "Load", [this] { confirm_load(); }, {100, 42})
        ->set_h_size_flags(SIZE_EXPAND_FILL);
    add_button(load_buttons, "CancelButton", "Cancel", [this] { _load_popup->close(); }, {100, 42})
        ->set_h_size_flags(SIZE_EXPAND_FILL);
    add_button(load_buttons, "DeleteButton", "Delete", [this] { delete_in_load_popup(); }, {100, 42})
        ->set_h_size_flags(SIZE_EXPAND_FILL);

    // The toast: one line on a dark strip near the top, over the location grid, never taking a press.
    _toast_strip = add_child_as(std::make_unique<CenterContainer>("ToastStrip"));
    _toast_strip->set_anchors_preset(LayoutPreset::TOP_WIDE);
    _toast_strip->set_mouse_filter(MouseFilter::IGNORE);
    _toast_strip->set_z_index(5);
    _toast_strip->set_visible(false);
    auto* toast_panel = _toast_strip->add_child_as(std::make_unique<PanelContainer>("ToastPanel"));
    toast_panel->set_mouse_filter(MouseFilter::IGNORE);
    make_opaque(toast_panel);
    _toast = toast_panel->add_child_as(std::make_unique<Label>("Toast", ""));
    _toast->set_horizontal_alignment(HorizontalAlignment::CENTER);
    _toast->add_theme_font_size_override("font_size", 18);
    _toast->set_visible(false);

    // No location is chosen yet, so this lists the whole catalogue; open_add_popup builds the
    // filtered list later.
    _rebuild_component_list("");
    SelectedLoadoutManager* selection = SelectedLoadoutManager::find(get_tree());
    if (selection != nullptr && !selection->get_selected_loadout().empty()) {
        // A copy is taken, so the later clear_selection cannot touch the record in use here.
        const Dict handed = selection->get_selected_loadout();
        log_info("Mech", "Cargando loadout para editar",
                 Dict{{"name", handed.get_string("mech_name", "Unknown")}});
        load_loadout_from_dict(handed);
        // Clearing the hand-over makes it good for one visit; otherwise the next opening of the
        // editor would load the same loadout again instead of the default chassis.
        selection->clear_selection();
    } else {
        choose_chassis(DEFAULT_CHASSIS);
    }
    refresh_orientation();
}

// The header holds six controls, so portrait gives two rows of three and landscape a single row.
// The null tests allow a call before _ready has built the grids.
void MechBayUI::_apply_orientation(bool portrait) {
    if (_body != nullptr) _body->set_columns(portrait ? 1 : 2);
    if (_header != nullptr) _header->set_columns(portrait ? 3 : 6);
}

// Builds one cell of the body grid and stores its button, slot label and list under the location
// number. _refresh_location reads the last two by that same number, so _refresh_all needs a panel
// for each location in its loop.
void MechBayUI::_build_location_panel(GridContainer* grid, int location) {
    const std::string member = MechLoadout::location_member_name(location);
    VBoxContainer* column = add_panel_column(grid, member + "_Panel", 6);
    auto* panel = column->get_parent_control()->get_parent_control();
    panel->set_h_size_flags(SIZE_EXPAND_FILL);
    panel->set_v_size_flags(SIZE_EXPAND_FILL);
    column->add_theme_constant_override("separation", 4);
    auto* title_row = column->add_child_as(std::make_unique<HBoxContainer>("TitleRow"));
    Label* title = add_label(title_row, "Title", member, 15);
    title->set_h_size_flags(SIZE_EXPAND_FILL);
    auto* plus = title_row->add_child_as(std::make_unique<Button>("AddButton", "+"));
    plus->set_custom_minimum_size({40, 32});
    plus->set_tooltip_text("Add Component");
    // The location is captured by value, which ties each plus button to its own panel after this
    // method has returned.
    plus->pressed.connect([this, location] { open_add_popup(location); }, this);
    _add_buttons[static_cast<size_t>(location)] = plus;
    _slot_labels[static_cast<size_t>(location)] = add_label(column, "Slots", "", 14);
    // A full location scrolls inside its panel instead of pushing the grid past the window.
    auto* scroll = column->add_child_as(std::make_unique<ScrollContainer>("ComponentsScroll"));
    scroll->set_v_size_flags(SIZE_EXPAND_FILL);
    scroll->set_custom_minimum_size({0, 120});
    auto* list = scroll->add_child_as(std::make_unique<ItemList>("Components"));
    list->add_theme_font_size_override("font_size", 13);
    list->set_row_padding(3.0f);
    list->set_h_size_flags(SIZE_EXPAND_FILL);
    // A right click removes a component, and other buttons are ignored here. The row counts the
    // fixed rows too; remove_component_at_row turns it into a component index.
    list->item_clicked.connect(
        [this, location](int row, MouseButton button) {
            if (button == MouseButton::RIGHT) remove_component_at_row(location, row);
        },
        this);
    _location_lists[static_cast<size_t>(location)] = list;
}

// Must count exactly the rows that _refresh_location puts above the removable components: the
// fixed parts, and in the center torso one row each for engine and gyro when they take slots. If
// the two methods disagree, a click removes the wrong component or is refused.
int MechBayUI::fixed_row_count(int location) const {
    int rows = static_cast<int>(MechLoadout::fixed_components(location).size());
    if (location == MechLoadout::CENTER_TORSO && _loadout) {
        if (_loadout->_calculate_engine_slots() > 0) ++rows;
        if (_loadout->_calculate_gyro_slots() > 0) ++rows;
    }
    return rows;
}

// Rebuilds one panel from the loadout. The fixed rows have to come first and the components after
// them, because removal finds a component by subtracting fixed_row_count from the clicked row.
void MechBayUI::_refresh_location(int location) {
    ItemList* list = _location_lists.at(static_cast<size_t>(location));
    list->clear();
    for (const Value& part : MechLoadout::fixed_components(location)) {
        const int row = list->add_item("[FIXED] " + part.dict_or_empty().get_string("name"), true);
        list->set_item_custom_fg_color(row, FIXED_ROW);
    }
    // Engine and gyro are computed from the loadout and are not in fixed_components, so they get
    // rows of their own. Each is a single row however many slots it fills, with the slot count in
    // its text.
    if (_loadout && location == MechLoadout::CENTER_TORSO) {
        if (int engine = _loadout->_calculate_engine_slots(); engine > 0)
            list->set_item_custom_fg_color(
                list->add_item("[FIXED] Engine (" + std::to_string(engine) + " slots)", true), FIXED_ROW);
        if (int gyro = _loadout->_calculate_gyro_slots(); gyro > 0)
            list->set_item_custom_fg_color(
                list->add_item("[FIXED] Gyro (" + std::to_string(gyro) + " slots)", true), FIXED_ROW);
    }
    if (_loadout) {
        // No component may be skipped or reordered here, since its position below the fixed rows
        // is the index passed to remove_component. A bad record therefore still gets a row, named
        // "?".
        for (const Value& c : _loadout->components_in(location)) {
            const Dict& record = c.dict_or_empty();
            std::string text = record.get_string("name", "?");
            // A record with a damage of 5 gets " [D5]" behind its name; ammunition or equipment
            // without that field shows the name alone.
            if (record.has("damage")) text += " [D" + std::to_string(record.get_int("damage", 0)) + "]";
            list->add_item(text);
        }
    }
    const int total = MechLoadout::CRITICAL_SLOTS[static_cast<size_t>(location)];
    // Negative free space is raised to zero, so an overfilled location reads as full: with 12
    // slots and -1 available the label says 12/12 and not 13/12. Without a loadout it reads as
    // empty.
    const int free = _loadout ? std::max(0, _loadout->get_available_slots(location)) : total;
    Label* slots = _slot_labels.at(static_cast<size_t>(location));
    slots->set_text("Slots: " + std::to_string(total - free) + "/" + std::to_string(total));
    // The warning colour starts at one free slot, before the location is quite full.
    slots->add_theme_color_override("font_color",
                                    free < 2 ? frontend_colors::WARNING : frontend_colors::VALID);
    log_debug("UI", "Location panel refreshed",
              Dict{{"location", MechLoadout::location_member_name(location)}});
}

// Both labels are filled from one summary of the loadout, so they describe the same state. Without
// a loadout the old text stays.
void MechBayUI::_refresh_weight_and_stats() {
    if (!_loadout) return;
    const Dict summary = _loadout->get_loadout_summary();
    const double available = summary.get_float("available_weight", 0.0);
    _weight_label->set_text("Weight: " + fmt1(summary.get_float("current_weight", 0.0)) + " / " +
                            std::to_string(summary.get_int("tonnage", 0)) + " tons (" + fmt1(available) +
                            " available)");
    // Less than two tons to spare gives the warning colour: 1.5 warns and 2.0 does not. An
    // overweight mech has a negative remainder and so warns too.
    _weight_label->add_theme_color_override("font_color", available < 2.0 ? frontend_colors::WARNING
                                                                          : frontend_colors::VALID);
    _stats_label->set_text("[b]Weapons:[/b] " + std::to_string(summary.get_int("weapons_count", 0)) +
                           "\n[b]Heat:[/b] " + std::to_string(summary.get_int("total_heat", 0)) +
                           "\n[b]Damage:[/b] " + std::to_string(summary.get_int("total_damage", 0)) +
                           "\n[b]Engine:[/b] " + std::to_string(summary.get_int("engine_rating", 0)));
}

// The list is cleared even without a loadout. Errors appear when the loadout is invalid, while
// warnings are added in both cases, so the line for a valid loadout can have warnings below it.
void MechBayUI::_refresh_validation() {
    _validation_list->clear();
    if (!_loadout) return;
    const Dict validation = _loadout->is_valid_loadout();
    if (validation.get_bool("valid", false)) {
        _validation_list->set_item_custom_fg_color(_validation_list->add_item("✓ Loadout válido"),
                                                   frontend_colors::VALID);
    } else {
        for (const Value& error : validation.get("errors").array_or_empty())
            _validation_list->set_item_custom_fg_color(_validation_list->add_item("✗ " + error.as_string()),
                                                       frontend_colors::ERROR);
    }
    for (const Value& warning : validation.get("warnings").array_or_empty())
        _validation_list->set_item_custom_fg_color(_validation_list->add_item("⚠ " + warning.as_string()),
                                                   frontend_colors::WARNING);
}

// Used when the whole loadout has been replaced. Adding or removing one component refreshes just
// its location, followed by the same two summary steps, since weight and validity depend on the
// complete mech.
void MechBayUI::_refresh_all() {
    for (int location = 0; location < MechLoadout::LOCATION_COUNT; ++location)
        _refresh_location(location);
    _refresh_weight_and_stats();
    _refresh_validation();
}

// Picking a chassis starts a new loadout, so components mounted before are dropped. An index
// outside the list changes nothing.
void MechBayUI::choose_chassis(int index) {
    if (index < 0 || index >= static_cast<int>(chassis_list().size())) return;
    const Chassis& chassis = chassis_list()[static_cast<size_t>(index)];
    _loadout = std::make_unique<MechLoadout>();
    _loadout->mech_name = chassis.name;
    _loadout->mech_tonnage = chassis.tonnage;
    _loadout->engine_rating = chassis.engine_rating;
    // The fields above are set directly, so the weight has to be recomputed before _refresh_all
    // shows it.
    _loadout->_recalculate_weight();
    _refresh_all();
    show_message(std::string("Mech cargado: ") + chassis.name, frontend_colors::VALID);
}

// Returns nullptr for a group header and for a row outside the list. The pointer leads into
// _component_rows and dies with the next rebuild, so a caller that keeps the record must copy it.
const Dict* MechBayUI::component_row_record(int row) const {
    if (row < 0 || row >= static_cast<int>(_component_rows.size())) return nullptr;
    const std::optional<Dict>& record = _component_rows[static_cast<size_t>(row)];
    return record ? &*record : nullptr;
}

// Fills the visible list and _component_rows in step, so that one row number serves both. With a
// target location and a loadout, components that cannot be mounted there are left out; otherwise
// the search text is the one filter.
void MechBayUI::_rebuild_component_list(const std::string& search) {
    _component_list->clear();
    _component_rows.clear();
    const std::string needle = lower(search);
    const bool targeted = _target_location.has_value() && _loadout;
    // Without a target these large limits are not consulted, because the filter below returns
    // before it compares slots or weight.
    const int free_slots = targeted ? _loadout->get_available_slots(*_target_location) : 1000;
    const double available = targeted ? _loadout->get_available_weight() : 1.0e9;
    auto listed = [&](const Dict& record) {
        // The search matches any part of the name, ignoring case: "las" finds "Medium Laser". An
        // empty search lets all names through.
        if (!needle.empty() && lower(record.get_string("name", "")).find(needle) == std::string::npos)
            return false;
        if (!targeted) return true;
        if (!MechLoadout::can_mount_in_location(record, *_target_location)) return false;
        // A component must fit in this one location: a record of three slots is hidden when two
        // are free, whatever room the rest of the mech has.
        if (record.get_int("slots", 0) > free_slots) return false;
        // The weight of a jump jet depends on the mech's tonnage, so it is calculated for this
        // chassis instead of being taken from the record.
        const double weight = record.get_string("id", "") == "jump_jet"
                                  ? ComponentDatabase::calculate_jump_jet_weight(_loadout->mech_tonnage)
                                  : record.get_float("weight", 0.0);
        return weight <= available;
    };
    // A record weighing 1 ton with one slot, damage 5 and heat 3 is shown as its name followed by
    // "(1.0t, 1s, D5, H3)". Heat is shown just for records that have damage.
    auto row_text = [](const Dict& record) {
        std::string text = record.get_string("name", "Unknown") + " (" +
                           fmt1(record.get_float("weight", 0.0)) + "t, " +
                           std::to_string(record.get_int("slots", 0)) + "s";
        if (record.has("damage"))
            text += ", D" + std::to_string(record.get_int("damage", 0)) + ", H" +
                    std::to_string(record.get_int("heat", 0));
        return text + ")";
    };
    auto group = [&](const char* header, const std::vector<Dict>& records) {
        bool any = false;
        for (const Dict& record : records) {
            if (!listed(record)) continue;
            // The header is added with the first record that passes the filter, so a group without
            // matches leaves no empty heading.
            if (!any) {
                _component_list->add_item(header, true);
                // The header takes an empty entry to keep both lists aligned. Without it the rows
                // below would point to the record of a neighbour.
                _component_rows.emplace_back(std::nullopt);
                any = true;
            }
            _component_list->add_item(row_text(record));
            _component_rows.emplace_back(record);
        }
    };
    group("▼ ENERGY", ComponentDatabase::get_weapons_by_category(ComponentTypes::ENERGY));
    group("▼ BALLISTIC", ComponentDatabase::get_weapons_by_category(ComponentTypes::BALLISTIC));
    group("▼ MISSILE", ComponentDatabase::get_weapons_by_category(ComponentTypes::MISSILE));
    group("▼ AMMO", ComponentDatabase::get_all_ammo());
    group("▼ EQUIPMENT", ComponentDatabase::get_all_equipment());
}

// Prepares the popup for one location. The target must be set before the rebuild, because the
// filter reads it. The earlier choice is dropped so that Add cannot mount a component that was not
// picked in this popup.
void MechBayUI::open_add_popup(int location) {
    if (location < 0 || location >= MechLoadout::LOCATION_COUNT) return;
    _target_location = location;
    _selected_component.reset();
    _add_title->set_text("Add Component to " + MechLoadout::location_member_name(location));
    _search->set_text("");
    _component_info->set_text("");
    _rebuild_component_list("");
    const Vector2 screen = Viewport::main().get_size();
    // The size is limited by the screen with a margin: 500 by 600 gives a popup of 460 by 520.
    popup_dialog(_add_popup, {std::min(560.0f, screen.x - 40.0f), std::min(620.0f, screen.y - 80.0f)});
}

// Rebuilding the rows leaves the chosen component and its description in place, because the choice
// is a copy of the record and not a row number.
void MechBayUI::set_search_text(const std::string& text) {
    _rebuild_component_list(text);
}

// A click on a group header has no record and leaves the previous choice as it was.
void MechBayUI::choose_component_row(int row) {
    const Dict* record = component_row_record(row);
    if (record == nullptr) return;
    // The record is copied because typing in the search box clears _component_rows and would
    // destroy the original.
    _selected_component = *record;
    std::string info = "[b]" + escape_bbcode(record->get_string("name", "Unknown")) + "[/b]\n";
    info += "[b]Weight:[/b] " + fmt1(record->get_float("weight", 0.0)) + "t   [b]Slots:[/b] " +
            std::to_string(record->get_int("slots", 0)) + "\n";
    if (record->has("damage"))
        info += "[b]Damage:[/b] " + std::to_string(record->get_int("damage", 0)) + "   [b]Heat:[/b] " +
                std::to_string(record->get_int("heat", 0)) + "\n";
    // Ranges appear as short/medium/long, such as "3/6/9"; records without "range_short" get no
    // range line.
    if (record->has("range_short"))
        info += "[b]Range:[/b] " + std::to_string(record->get_int("range_short", 0)) + "/" +
                std::to_string(record->get_int("range_medium", 0)) + "/" +
                std::to_string(record->get_int("range_long", 0)) + "\n";
    if (!record->get_string("description", "").empty())
        info += "[i]" + escape_bbcode(record->get_string("description", "")) + "[/i]";
    _component_info->set_text(info);
}

// The list was filtered when it was built, but add_component makes the final decision. If it
// refuses, the popup stays open and another component can be picked.
void MechBayUI::add_selected_component() {
    if (!_selected_component) {
        show_message("Selecciona un componente primero", frontend_colors::WARNING);
        return;
    }
    if (!_loadout || !_target_location) {
        show_message("Error: no hay locación seleccionada", frontend_colors::ERROR);
        return;
    }
    const int location = *_target_location;
    if (!_loadout->add_component(location, *_selected_component)) {
        show_message("No se puede añadir el componente", frontend_colors::ERROR);
        return;
    }
    show_message("Componente añadido: " + _selected_component->get_string("name", "Unknown"),
                 frontend_colors::VALID);
    _refresh_location(location);
    _refresh_weight_and_stats();
    _refresh_validation();
    // Closing comes last because the hide handler resets _selected_component and _target_location,
    // and the message above still reads the component's name.
    _add_popup->close();
}

// With the target gone, a later rebuild is unfiltered by location until open_add_popup sets a new
// one.
void MechBayUI::_close_add_popup() {
    _selected_component.reset();
    _target_location.reset();
}

// Turns the clicked row into an index among the removable components. With three fixed rows, row 4
// is component 1, while row 2 gives -1 and is refused with a message.
void MechBayUI::remove_component_at_row(int location, int row) {
    if (!_loadout) return;
    const int index = row - fixed_row_count(location);
    if (index < 0) {
        show_message("No puedes eliminar componentes fijos", frontend_colors::WARNING);
        return;
    }
    // A failed removal ends silently; the panels are redrawn just when something was removed.
    if (!_loadout->remove_component(location, index)) return;
    show_message("Componente eliminado", frontend_colors::VALID);
    _refresh_location(location);
    _refresh_weight_and_stats();
    _refresh_validation();
}

// An empty record is refused before _loadout is replaced, so the mech being edited survives.
// Otherwise a new MechLoadout is filled from the normalised data, and nothing of the old one is
// carried over.
bool MechBayUI::load_loadout_from_dict(const Dict& data) {
    if (data.empty()) {
        EngineOutput::push_error("Datos de loadout inválidos o vacíos");
        return false;
    }
    log_debug("Mech", "Creando MechLoadout desde diccionario...");
    _loadout = std::make_unique<MechLoadout>();
    _loadout->from_dict(normalised_loadout_data(data));
    log_info("Mech", "Loadout cargado",
             Dict{{"name", _loadout->mech_name}, {"weight", _loadout->current_weight}});
    _refresh_all();
    show_message("Loadout cargado: " + _loadout->mech_name, frontend_colors::VALID);
    return true;
}

// Offers the loadout's own name as a suggestion. The whole text is selected after the popup opens,
// so typing replaces it at once.
void MechBayUI::open_save_popup() {
    if (!_loadout) {
        show_message("No hay loadout para guardar", frontend_colors::ERROR);
        return;
    }
    _save_name->set_text(_loadout->mech_name);
    popup_dialog(_save_popup, {std::min(420.0f, Viewport::main().get_size().x - 40.0f), 0});
    _save_name->grab_focus();
    _save_name->select_all();
}

// The trimmed name is the key in the store; the mech_name inside the loadout is not changed by
// saving under another name.
void MechBayUI::confirm_save() {
    if (!_loadout) return;
    const std::string name = trim(_save_name->get_text());
    if (name.empty()) {
        show_message("Debes introducir un nombre", frontend_colors::WARNING);
        return;
    }
    SavedLoadoutsStore::SaveResult saved = SavedLoadoutsStore::save_entry(
        name, _loadout->to_dict(), FrontendServices::player_data(get_tree()).get());
    // On a failed write the popup stays open with the typed name, so saving can be tried again.
    if (!saved.written) {
        show_message("Error al guardar", frontend_colors::ERROR);
        return;
    }
    show_message("Loadout '" + name + "' guardado", frontend_colors::VALID);
    _save_popup->close();
}

// The row text carries mech name and tonnage as well, so the plain names are kept in _load_names
// at the same positions. Loading and deleting look a row up there, and the two lists must be
// filled together.
void MechBayUI::_fill_load_list(const Dict& entries) {
    _load_list->clear();
    _load_names.clear();
    for (const auto& [name, entry] : entries) {
        const Dict& e = entry.dict_or_empty();
        _load_list->add_item(name + " (" + e.get_string("mech_name", "Unknown") + ", " +
                             std::to_string(e.get_int("mech_tonnage", 0)) + " tons)");
        _load_names.push_back(name);
    }
}

// A missing store and an unreadable one get different messages, and neither opens the popup. A
// readable store without entries does open it, with an empty list.
void MechBayUI::open_load_popup() {
    SavedLoadoutsStore::ReadResult store = SavedLoadoutsStore::read();
    if (store.status == SavedLoadoutsStore::ReadStatus::MISSING) {
        show_message("No hay loadouts guardados", frontend_colors::WARNING);
        return;
    }
    if (store.status == SavedLoadoutsStore::ReadStatus::UNREADABLE) {
        show_message("Error al cargar loadouts", frontend_colors::ERROR);
        return;
    }
    _fill_load_list(store.entries);
    const Vector2 screen = Viewport::main().get_size();
    popup_dialog(_load_popup, {std::min(480.0f, screen.x - 40.0f), 0});
}

// The store is read again on confirmation, so the loadout comes from the file's present content
// and not from the time the popup opened. The entry is looked up by name, because a row number
// means nothing in the newly read data.
void MechBayUI::confirm_load() {
    const int row = _load_list->get_selected();
    if (row < 0 || row >= static_cast<int>(_load_names.size())) {
        show_message("Selecciona un loadout primero", frontend_colors::WARNING);
        return;
    }
    const std::string name = _load_names[static_cast<size_t>(row)];
    SavedLoadoutsStore::ReadResult store = SavedLoadoutsStore::read();
    if (store.status == SavedLoadoutsStore::ReadStatus::UNREADABLE) {
        show_message("Error al cargar", frontend_colors::ERROR);
        return;
    }
    const Value* entry = store.entries.find(name);
    if (entry == nullptr || !entry->is_dict()) {
        show_message("Loadout no encontrado", frontend_colors::ERROR);
        return;
    }
    // The current loadout is replaced after the last check, so each failure above leaves the mech
    // being edited untouched.
    _loadout = std::make_unique<MechLoadout>();
    _loadout->from_dict(normalised_loadout_data(entry->dict()));
    _refresh_all();
    show_message("Loadout '" + name + "' cargado", frontend_colors::VALID);
    _load_popup->close();
}

// After a successful deletion the list is filled again from the file, which keeps the rows and
// _load_names in step. The loadout open in the editor is not changed.
void MechBayUI::delete_in_load_popup() {
    const int row = _load_list->get_selected();
    if (row < 0 || row >= static_cast<int>(_load_names.size())) {
        show_message("Selecciona un loadout primero", frontend_colors::WARNING);
        return;
    }
    const std::string name = _load_names[static_cast<size_t>(row)];
    if (!SavedLoadoutsStore::delete_from_file(name)) return;
    show_message("Loadout '" + name + "' eliminado", frontend_colors::WARNING);
    _fill_load_list(SavedLoadoutsStore::read().entries);
}

// A loadout with validation errors is refused; warnings alone do not stop it. The record is passed
// on through SelectedLoadoutManager when there is one, and loadout_applied is emitted in either
// case.
void MechBayUI::apply_loadout() {
    if (!_loadout) {
        show_message("No hay loadout para aplicar", frontend_colors::ERROR);
        return;
    }
    if (!_loadout->is_valid_loadout().get_bool("valid", false)) {
        show_message("El loadout tiene errores, corrígelos primero", frontend_colors::ERROR);
        return;
    }
    show_message("Loadout aplicado al mech", frontend_colors::VALID);
    if (SelectedLoadoutManager* selection = SelectedLoadoutManager::find(get_tree()))
        selection->set_selected_loadout(_loadout->to_dict());
    loadout_applied.emit(*_loadout);
}

// Writes the current loadout alone to the given path in the ValueCodec encoding, apart from the
// named entries in SavedLoadoutsStore. The string is just a container for bytes, built from a
// range so that zero bytes inside are kept.
bool MechBayUI::save_loadout(const std::string& filepath) {
    if (!_loadout) return false;
    Bytes bytes = ValueCodec::encode(Value(_loadout->to_dict()));
    if (!UserDir::write_atomic(filepath, std::string(bytes.begin(), bytes.end()))) {
        EngineOutput::push_error("No se pudo abrir archivo para escribir: " + filepath);
        return false;
    }
    show_message("Loadout guardado", frontend_colors::VALID);
    return true;
}

// Reads a file as written by save_loadout. The length is passed with the pointer, so zero bytes in
// the encoded data do not end it early.
bool MechBayUI::load_loadout(const std::string& filepath) {
    std::optional<std::string> bytes = UserDir::read_text(filepath);
    if (!bytes) {
        EngineOutput::push_error("No se pudo abrir archivo: " + filepath);
        return false;
    }
    DecodeResult decoded = ValueCodec::decode(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size());
    // The order of the tests matters: the value is examined after decoding has succeeded, and
    // dict() is called once is_dict has confirmed the type. A refusal leaves the current loadout
    // as it was.
    if (!decoded.ok || !decoded.value.is_dict() || decoded.value.dict().empty()) {
        EngineOutput::push_error("Datos de loadout inválidos");
        return false;
    }
    _loadout = std::make_unique<MechLoadout>();
    _loadout->from_dict(normalised_loadout_data(decoded.value.dict()));
    _refresh_all();
    show_message("Loadout cargado: " + _loadout->mech_name, frontend_colors::VALID);
    return true;
}

// A new message replaces the one on screen and restarts its time; there is no queue. The colour is
// kept in _toast_color because _process needs the full colour again for each step of the fade.
void MechBayUI::show_message(const std::string& text, const Color& color) {
    _toast_color = color;
    _toast->set_text(text);
    _toast->add_theme_color_override("font_color", color);
    _toast->set_visible(true);
    _toast_strip->set_visible(true);
    // Zero starts the clock; a negative age means that no toast is running.
    _toast_age = 0.0;
    log_debug("UI", "MechBay message", Dict{{"message", text}});
}

void MechBayUI::_process(double delta) {
    FrontendScreen::_process(delta);
    if (_body != nullptr) {
        // The position is taken anew each frame because the header's height changes with the
        // orientation and moves the body. With the body's top at 70 the strip spans 74 to 110.
        const float top = _body->get_global_rect().position.y + 4.0f;
        _toast_strip->set_offset(Side::TOP, top);
        _toast_strip->set_offset(Side::BOTTOM, top + 36.0f);
    }
    if (_toast_age < 0.0) return;
    _toast_age += delta;
    // The end is tested before the fade is computed, so the alpha below cannot drop under zero.
    // Hiding also sets the age to -1, which makes later frames return early.
    if (_toast_age >= TOAST_HOLD_SECONDS + TOAST_FADE_SECONDS) {
        _toast->set_visible(false);
        _toast_strip->set_visible(false);
        _toast_age = -1.0;
        return;
    }
    Color c = _toast_color;
    // During the hold the colour keeps its own alpha. Then the alpha falls evenly from 1 to 0, so
    // halfway through the fade it is 0.5.
    if (_toast_age > TOAST_HOLD_SECONDS)
        c.a = static_cast<float>(1.0 - (_toast_age - TOAST_HOLD_SECONDS) / TOAST_FADE_SECONDS);
    _toast->add_theme_color_override("font_color", c);
}

} // namespace vordane
