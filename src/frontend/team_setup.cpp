// Team setup.
#include "frontend/team_setup.hpp"

#include "engine/core/engine_output.hpp"
#include "engine/core/random.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/ui/basic_controls.hpp"
#include "foundation/log.hpp"
#include "frontend/frontend_scenes.hpp"
#include "frontend/loadout_conversion.hpp"
#include "frontend/mech_bay_manager.hpp"
#include "frontend/saved_loadouts_store.hpp"

namespace vordane {

namespace {

// Builds a screen whose four slots each hold a string key, empty for a free slot. A key with the
// random prefix is looked up among the generated designs, any other among the saved loadouts.
// Choosing, clearing and filling change the keys first, then rewrite the slot text and rebuild the
// list, because both are derived from the keys. Starting a battle turns the keys into rows and
// hands them to the mech bay service with the difficulty before the battle scene is opened.
constexpr const char* RANDOM_PREFIX = "RANDOM_";
// Indexed by the selector's item index, so the order must match the items added in _ready and the
// 0 to 2 bound in set_difficulty.
const char* const DIFFICULTY_NAMES[] = {"EASY", "NORMAL", "HARD"};

bool is_random(const std::string& name) {
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test: "RANDOM_2" passes, "MY_RANDOM_2" does not.
    return name.rfind(RANDOM_PREFIX, 0) == 0;
}

int64_t armor_total(const Value& armor) {
    int64_t total = 0;
    for (const auto& [key, points] : armor.dict_or_empty()) {
        (void)key;
        // A location may be a dictionary with a "max" or a plain number; {"max": 20} and 9 add up
        // to 29.
        total += points.is_dict() ? points.dict().get_int("max", 0) : points.as_int(0);
    }
    return total;
}

} // namespace

TeamSetup::TeamSetup() : FrontendScreen("TeamSetup") {}

void TeamSetup::_ready() {
    play_menu_music();
    _mech_bay = MechBayManager::find(get_tree());
    // Without the service nothing is built and the control pointers stay null, which
    // _apply_orientation, _rebuild_list and _refresh_slot allow for.
    if (_mech_bay == nullptr) {
        log_error("Match", "MechBayManager not found!");
        return;
    }
    // Must come before _rebuild_list, which makes its buttons from these entries.
    _read_saved_loadouts();
    _selected_mechs.fill("");

    auto* margin = add_child_as(std::make_unique<MarginContainer>("Margin"));
    margin->set_anchors_preset(LayoutPreset::FULL_RECT);
    margin->set_margin_all(20);
    auto* page = margin->add_child_as(std::make_unique<VBoxContainer>("Page"));
    page->add_theme_constant_override("separation", 12);
    auto* header = page->add_child_as(std::make_unique<HBoxContainer>("Header"));
    header->add_theme_constant_override("separation", 10);
    Label* title = add_label(header, "Title", "TEAM SETUP", 32, HorizontalAlignment::LEFT);
    title->add_theme_color_override("font_color", frontend_colors::TITLE);
    title->set_h_size_flags(SIZE_EXPAND_FILL);
    // Near the top, so the list of three choices opens below it inside the window.
    auto* difficulty_box = header->add_child_as(std::make_unique<HBoxContainer>("DifficultyBox"));
    add_label(difficulty_box, "DifficultyLabel", "AI:", 18)
        ->set_vertical_alignment(VerticalAlignment::CENTER);
    _difficulty_selector = difficulty_box->add_child_as(std::make_unique<OptionButton>("DifficultySelector"));
    _difficulty_selector->set_custom_minimum_size({150, 44});
    for (const char* name : {"Easy", "Normal", "Hard"})
        _difficulty_selector->add_item(name);
    // Index 1 is "Normal", the same value _selected_difficulty starts with.
    _difficulty_selector->select(1);

    _lance_container = page->add_child_as(std::make_unique<GridContainer>("LanceContainer", 4));
    _lance_container->add_theme_constant_override("h_separation", 10);
    _lance_container->add_theme_constant_override("v_separation", 10);
    // The holders must exist before _build_slots runs, since it fetches them by child index: child
    // i is slot i.
    for (int i = 0; i < MAX_LANCE_SIZE; ++i) {
        auto* holder =
            _lance_container->add_child_as(std::make_unique<MarginContainer>("Slot" + std::to_string(i + 1)));
        holder->set_h_size_flags(SIZE_EXPAND_FILL);
    }
    _build_slots();

    add_label(page, "ListTitle", "Saved loadouts", 20);
    auto* scroll = page->add_child_as(std::make_unique<ScrollContainer>("MechListScroll"));
    scroll->set_v_size_flags(SIZE_EXPAND_FILL);
    scroll->set_custom_minimum_size({0, 120});
    _mech_list = scroll->add_child_as(std::make_unique<VBoxContainer>("MechList"));
    _mech_list->set_h_size_flags(SIZE_EXPAND_FILL);
    _rebuild_list();

    _controls = page->add_child_as(std::make_unique<GridContainer>("Controls", 4));
    _controls->add_theme_constant_override("h_separation", 10);
    _controls->add_theme_constant_override("v_separation", 10);
    // Connected after the initial selection, so setting the default cannot run set_difficulty with
    // its click and log line. The value is copied directly instead.
    _difficulty_selector->item_selected.connect([this](int index) { set_difficulty(index); }, this);
    _selected_difficulty = _difficulty_selector->get_selected();

    auto grow = [](Button* b) { b->set_h_size_flags(SIZE_EXPAND_FILL); };
    grow(add_button(_controls, "FillRandomButton", "🎲 Fill Random", [this] { fill_random(); }));
    grow(add_button(_controls, "ClearAllButton", "Clear All", [this] { clear_all(); }));
    grow(add_button(_controls, "BackButton", "← Back", [this] { open_scene(MAIN_MENU_SCENE); }));
    grow(add_button(_controls, "StartBattleButton", "▶ START BATTLE", [this] { start_battle(); }));
    refresh_orientation();
}

void TeamSetup::_apply_orientation(bool portrait) {
    // Portrait puts the four slots, and likewise the four buttons, in two rows of two; otherwise
    // each grid is one row of four. A grid that does not exist yet is skipped.
    if (_lance_container != nullptr) _lance_container->set_columns(portrait ? 2 : 4);
    if (_controls != nullptr) _controls->set_columns(portrait ? 2 : 4);
}

void TeamSetup::_read_saved_loadouts() {
    // With any status but OK the saved loadouts stay empty, and the screen remains usable with
    // random designs.
    SavedLoadoutsStore::ReadResult store = SavedLoadoutsStore::read();
    switch (store.status) {
    case SavedLoadoutsStore::ReadStatus::MISSING:
        log_debug("Save", "No saved loadouts found");
        break;
    case SavedLoadoutsStore::ReadStatus::UNREADABLE:
        log_error("Save", "Cannot open loadouts file");
        break;
    case SavedLoadoutsStore::ReadStatus::INVALID:
        log_error("Save", "Invalid loadouts data");
        break;
    case SavedLoadoutsStore::ReadStatus::OK:
        _saved_loadouts = std::move(store.entries);
        log_info("Save", "Loaded saved loadouts",
                 Dict{{"count", static_cast<int64_t>(_saved_loadouts.size())}});
        for (const auto& [name, entry] : _saved_loadouts) {
            (void)entry;
            log_debug("Save", "Found loadout", Dict{{"name", name}});
        }
        break;
    }
}

void TeamSetup::_build_slots() {
    for (int i = 0; i < MAX_LANCE_SIZE; ++i) {
        // The cast is unchecked and relies on _ready having added only MarginContainers to this
        // grid.
        auto* holder = static_cast<Control*>(_lance_container->get_child(i));
        VBoxContainer* column = add_panel_column(holder, "Panel");
        add_label(column, "SlotTitle", "SLOT " + std::to_string(i + 1), 18, HorizontalAlignment::CENTER);
        auto* separator =
            column->add_child_as(std::make_unique<ColorRect>("Separator", Color{0.35f, 0.37f, 0.42f, 1}));
        separator->set_custom_minimum_size({0, 2});
        _slot_labels[static_cast<size_t>(i)] = add_rich_text(column, "Info");
        _slot_labels[static_cast<size_t>(i)]->set_custom_minimum_size({0, 120});
        // The index is captured by value, so each button keeps its own slot number after the loop
        // has moved on.
        add_button(column, "ClearButton", "Clear", [this, i] { clear_slot(i); }, {0, 38});
        // Comes after the label is stored, because _refresh_slot does nothing for a null label.
        _refresh_slot(i);
    }
}

bool TeamSetup::_in_a_slot(const std::string& name) const {
    for (const std::string& s : _selected_mechs)
        if (s == name) return true;
    return false;
}

void TeamSetup::_rebuild_list() {
    if (_mech_list == nullptr) return;
    // A list button's own callback can lead here through choose_saved_loadout, so the buttons are
    // queued for freeing instead of being destroyed while one of them is still running.
    for (Node* child : _mech_list->get_children())
        child->queue_free();
    // Freed at the end of the frame; until then they must not be hit or laid out.
    for (Node* child : _mech_list->get_children())
        if (auto* c = dynamic_cast<Control*>(child)) c->set_visible(false);
    log_debug("Save", "Saved loadouts count", Dict{{"count", static_cast<int64_t>(_saved_loadouts.size())}});
    if (_saved_loadouts.empty()) {
        Label* none =
            add_label(_mech_list, "Empty",
                      "No mechs in Mech Bay. Use 'Advanced Loadout' from main menu to create mechs.", 16,
                      HorizontalAlignment::CENTER);
        none->set_autowrap(true);
        return;
    }
    for (const auto& [name, entry] : _saved_loadouts) {
        const Dict& e = entry.dict_or_empty();
        std::string text = name + " - " + e.get_string("mech_name", "Unknown") + " (" +
                           std::to_string(e.get_int("mech_tonnage", 0)) + " tons)";
        const bool used = _in_a_slot(name);
        if (used) text = "✓ " + text + " - SELECTED";
        // The callback owns a copy of the name, as it runs long after the loop's reference has
        // ended.
        Button* button = add_button(_mech_list, "Loadout", text,
                                    [this, name = name] { choose_saved_loadout(name); }, {0, 40});
        button->set_text_alignment(HorizontalAlignment::LEFT);
        // Disabling a used loadout is what keeps the player from putting it in a second slot.
        button->set_disabled(used);
    }
}

// Takes the first free slot. It does not test whether the name is already placed; that rule is
// kept by the disabled list buttons and by the unused list in fill_random.
void TeamSetup::choose_saved_loadout(const std::string& name) {
    for (int i = 0; i < MAX_LANCE_SIZE; ++i) {
        if (!_selected_mechs[static_cast<size_t>(i)].empty()) continue;
        _selected_mechs[static_cast<size_t>(i)] = name;
        _refresh_slot(i);
        _rebuild_list();
        return;
    }
    EngineOutput::push_warning("No empty slots available");
}

void TeamSetup::clear_slot(int index) {
    if (index < 0 || index >= MAX_LANCE_SIZE) return;
    _selected_mechs[static_cast<size_t>(index)].clear();
    _refresh_slot(index);
    _rebuild_list();
}

void TeamSetup::clear_all() {
    for (int i = 0; i < MAX_LANCE_SIZE; ++i) {
        _selected_mechs[static_cast<size_t>(i)].clear();
        _refresh_slot(i);
    }
    _rebuild_list();
}

// Leaves the slot empty when there is no mech bay, no chassis, or no variant for the chassis
// drawn.
void TeamSetup::_draw_random_design(int index) {
    if (_mech_bay == nullptr) return;
    Random& random = Random::global();
    const std::vector<std::string> types = _mech_bay->get_available_mech_types();
    if (types.empty()) return;
    // The chassis is drawn first and its variant second, so a chassis with many variants does not
    // come up more often than one with few. The upper bound is the last index: seven chassis give
    // 0 to 6.
    const std::string& chassis =
        types[static_cast<size_t>(random.randi_range(0, static_cast<int64_t>(types.size()) - 1))];
    const std::vector<std::string> variants = _mech_bay->get_variants_for_mech(chassis);
    if (variants.empty()) return;
    const std::string& variant =
        variants[static_cast<size_t>(random.randi_range(0, static_cast<int64_t>(variants.size()) - 1))];
    // The key is tied to the slot, so a new draw for index 2 replaces the design under "RANDOM_2",
    // and at most one design per slot is kept.
    const std::string key = RANDOM_PREFIX + std::to_string(index);
    _generated_mechs.set(key, _mech_bay->get_mech_data(chassis, variant));
    _selected_mechs[static_cast<size_t>(index)] = key;
}

void TeamSetup::fill_random() {
    for (int i = 0; i < MAX_LANCE_SIZE; ++i) {
        if (!_selected_mechs[static_cast<size_t>(i)].empty()) continue;
        // Collected afresh for each free slot, because the previous pick is now in use. With
        // loadouts A and B and A already in slot 0, slot 1 gets B, and slots 2 and 3 get random
        // designs.
        std::vector<std::string> unused;
        for (const auto& [name, entry] : _saved_loadouts) {
            (void)entry;
            if (!_in_a_slot(name)) unused.push_back(name);
        }
        if (!unused.empty())
            _selected_mechs[static_cast<size_t>(i)] = unused[static_cast<size_t>(
                Random::global().randi_range(0, static_cast<int64_t>(unused.size()) - 1))];
        else
            _draw_random_design(i);
        _refresh_slot(i);
    }
    _rebuild_list();
}

void TeamSetup::set_difficulty(int index) {
    if (index < 0 || index > 2) return;
    _selected_difficulty = index;
    play_click();
    log_info("Match", std::string("AI Difficulty set to: ") + DIFFICULTY_NAMES[index]);
}

std::string TeamSetup::slot_markup(int index) const {
    // An index outside the slots throws here, whereas clear_slot ignores it.
    const std::string& name = _selected_mechs.at(static_cast<size_t>(index));
    if (name.empty()) return "[center][color=gray]Empty Slot[/color][/center]";
    const bool random = is_random(name);
    const Value* found = random ? _generated_mechs.find(name) : _saved_loadouts.find(name);
    // A key whose entry is absent or not a dictionary is shown as an error rather than as an empty
    // slot.
    if (found == nullptr || !found->is_dict())
        return "[center][color=red]Error loading mech[/color][/center]";
    const Dict& data = found->dict();
    std::string out = "[center]";
    if (random)
        out += "[b]" + escape_bbcode(data.get_string("name", "Unknown")) +
               "[/b]\n[color=yellow](Random)[/color]\n";
    else
        out += "[b]" + escape_bbcode(name) + "[/b]\n[color=gray]" +
               escape_bbcode(data.get_string("mech_name", "Unknown")) + "[/color]\n";
    // The two sources name the weight differently: "mech_tonnage" is preferred when present,
    // "tonnage" is the fallback.
    const int64_t tonnage =
        data.has("mech_tonnage") ? data.get_int("mech_tonnage", 0) : data.get_int("tonnage", 0);
    out += "[color=yellow]" + std::to_string(tonnage) + " tons[/color]\n\n";
    int walk = 0, run = 0;
    // A random design carries its movement points ready made. For a saved loadout walking is
    // worked out from engine rating and tonnage, and running from walking, so the tonnage must be
    // known by now.
    if (random) {
        walk = static_cast<int>(data.get_int("walk_mp", 0));
        run = static_cast<int>(data.get_int("run_mp", 0));
    } else {
        walk = LoadoutConversion::walk_mp(static_cast<int>(data.get_int("engine_rating", 0)),
                                          static_cast<int>(tonnage));
        run = LoadoutConversion::run_mp(walk);
    }
    out += "Move: " + std::to_string(walk) + "/" + std::to_string(run) + "/" +
           std::to_string(LoadoutConversion::jump_jet_count(data)) + "\n";
    // The presence of "loadout" selects the armour format: with it the conversion helper counts
    // the points, without it the "armor" locations are summed here.
    const int64_t armor =
        data.has("loadout") ? LoadoutConversion::armor_points(data) : armor_total(data.get("armor"));
    out += "Armor: " + std::to_string(armor) + "\n";
    out += "Weapons: " + std::to_string(LoadoutConversion::weapon_count(data)) + "[/center]";
    return out;
}

void TeamSetup::_refresh_slot(int index) {
    if (RichTextLabel* label = _slot_labels.at(static_cast<size_t>(index)))
        label->set_text(slot_markup(index));
}

// Free slots leave no gap: with slots 0 and 2 filled the result has two rows, at indexes 0 and 1.
// Random designs go in as they were drawn, while saved loadouts are converted to rows first.
Array TeamSetup::build_lance() const {
    Array lance;
    for (const std::string& name : _selected_mechs) {
        if (name.empty()) continue;
        Dict row;
        if (is_random(name)) {
            row = _generated_mechs.get(name).dict_or_empty();
        } else if (const Value* entry = _saved_loadouts.find(name); entry != nullptr && entry->is_dict()) {
            row = LoadoutConversion::convert(name, entry->dict());
        }
        // A key that led to no usable entry leaves the row empty, and it is dropped here.
        if (!row.empty()) lance.push_back(std::move(row));
    }
    return lance;
}

bool TeamSetup::start_battle() {
    bool any = false;
    for (const std::string& name : _selected_mechs)
        any = any || !name.empty();
    if (!any) {
        EngineOutput::push_warning("Need at least one mech to start battle!");
        return false;
    }
    Array lance = build_lance();
    // The handover must precede open_scene, since the battle takes its lance and difficulty from
    // the service.
    if (_mech_bay != nullptr) {
        _mech_bay->set_battle_lance(lance);
        _mech_bay->set_ai_difficulty(_selected_difficulty);
    }
    log_info("Match", "Lance configuration saved",
             Dict{{"mech_count", static_cast<int64_t>(lance.size())}, {"difficulty", _selected_difficulty}});
    open_scene(BATTLE_SCENE_SIMPLE);
    return true;
}

} // namespace vordane
