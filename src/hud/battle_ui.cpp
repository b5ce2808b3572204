/*
 * Builds the battle HUD's widgets from a viewport-derived layout and carries messages between the
 * player, the battle scene, the turn manager and the chat service. Entering the tree builds
 * everything once; a coroutine then waits one frame before subscribing to the turn manager and
 * network. Presses and dialog choices go out through the scene pointer, which may be absent and is
 * tested before use. News comes back through the update methods, which rewrite labels, bars and
 * dots. Widgets made by the replaceable factories can be missing, so later code tests their
 * pointers for null.
 */
#include "hud/battle_ui.hpp"

#include "battle/turn_manager.hpp"
#include "battlefield/mech.hpp"
#include "engine/core/host.hpp"
#include "engine/core/resource_cache.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/tween.hpp"
#include "engine/core/ui/theme_file.hpp"
#include "engine/core/viewport.hpp"
#include "foundation/audio_manager.hpp"
#include "foundation/log.hpp"
#include "hud/battle_end_screen.hpp"
#include "hud/hud_basic_widgets.hpp"
#include "hud/hud_services.hpp"

#include <algorithm>

namespace vordane {

namespace {

void place(Control& c, const Rect2& r) {
    c.set_position(r.position);
    c.set_size(r.size);
}

// One colour band of the heat display. The bound is exclusive and is compared with heat divided by
// capacity; fill colours the bar and text colours the number beside it.
struct HeatStep {
    double below;
    Color fill;
    Color text;
};
// Rows must stay in ascending order of bound, because update_unit_info takes the first one the
// ratio is below. At 15 heat of 30 the ratio is 0.5: the 0.3 row fails and the 0.6 row is chosen.
// The fallback there names the last row by index 3, so adding or removing a row means changing
// that index too.
constexpr HeatStep HEAT_STEPS[] = {
    {0.3, {0.2f, 0.7f, 0.3f, 1}, {0.6f, 0.9f, 0.6f, 1}},
    {0.6, {0.8f, 0.7f, 0.2f, 1}, {0.9f, 0.9f, 0.5f, 1}},
    {0.8, {0.9f, 0.5f, 0.1f, 1}, {1.0f, 0.7f, 0.4f, 1}},
    {2.0, {0.9f, 0.2f, 0.1f, 1}, {1.0f, 0.5f, 0.5f, 1}},
};

} // namespace

// Only the widget factories are stored here. No child exists until _enter_tree runs, which is why
// the public methods test their widget pointers.
BattleUI::BattleUI() : CanvasLayer(NODE_NAME, LAYER), _widgets(BattleUIWidgetFactories::defaults()) {}

BattleUI::~BattleUI() = default;

// Registers a function that makes a new HUD on each call and hands ownership to whoever asked for
// it.
void BattleUI::install() {
    set_battle_hud_factory([] { return std::make_unique<BattleUI>(); });
}

// Works before or after the HUD enters the tree. Before, the scene is just stored and _enter_tree
// does the subscribing; after, the overlay menu is told and the subscription starts here unless it
// has already been started.
void BattleUI::attach_battle_scene(BattleHudHost& scene) {
    _scene = &scene;
    if (eye_menu_panel) eye_menu_panel->set_battle_scene(_scene);
    if (_built && !_subscribed) connect_after_first_frame();
}

// True for the selector itself and for any node below it, so a press on one of its inner controls
// counts as well. Without a selector the answer is false.
bool BattleUI::is_facing_selector_node(const Node& node) const {
    return facing_selector && (&node == facing_selector || facing_selector->is_ancestor_of(&node));
}

// The caller owns the result and must accept null, which is what an empty factory gives.
std::unique_ptr<ActiveMechIndicatorBase> BattleUI::create_active_mech_indicator() {
    if (!_widgets.make_active_mech_indicator) return nullptr;
    return _widgets.make_active_mech_indicator();
}

// The scene is passed on as it stands, so the factory receives null when none is attached yet.
std::unique_ptr<Node2D> BattleUI::create_long_press_indicator() {
    if (!_widgets.make_long_press_indicator) return nullptr;
    return _widgets.make_long_press_indicator(_scene);
}

// Gives out one screen. The flag is raised on the first call, and a later call logs a warning and
// returns null, so callers have to handle null.
std::unique_ptr<BattleEndScreenBase> BattleUI::create_battle_end_screen() {
    if (_end_screen_created) {
        log_warning("UI", "The end-of-battle screen is already open; no second one");
        return nullptr;
    }
    _end_screen_created = true;
    return std::make_unique<BattleEndScreen>();
}

// Guard for actions that need the scene. The operation name goes into the log, so a press that
// does nothing can be traced to the call that was skipped.
bool BattleUI::scene_or_error(const char* operation) const {
    if (_scene) return true;
    log_error("UI", std::string("BattleUI has no battle scene for ") + operation);
    return false;
}

// Entering the tree a second time does nothing, since the children are already built. A scene
// attached beforehand wins over the parent; a parent that is not a BattleHudHost leaves the
// pointer null, and the HUD is still built, to be subscribed later by attach_battle_scene.
void BattleUI::_enter_tree() {
    if (_built) return;
    if (!_scene) _scene = dynamic_cast<BattleHudHost*>(get_parent());
    build();
    if (_scene) connect_after_first_frame();
}

// ---------------------------------------------------------------- building

void BattleUI::build() {
    // The layout comes first because the scale and margin are read from it, and the styles and the
    // widget factory are made from those. The three build steps below need all of them.
    layout = HudLayout::from_viewport(Viewport::main().get_size());
    scale_factor = layout.f;
    margin = layout.m;
    ThemeLoadResult loaded = load_theme_file(THEME_PATH);
    // A theme that fails to load is not fatal: the handle is passed on as it is and the widgets
    // use the default look.
    if (loaded.ok())
        theme = loaded.theme;
    else
        log_warning("UI", "HUD theme unavailable, using the default look: " + loaded.error);
    _styles = VordaneStyles(scale_factor);
    _factory = std::make_unique<BattleUIFactory>(scale_factor, margin, theme);
    ResourceCache& cache = ResourceCache::get();
    // Both dot textures are optional. A missing file leaves its handle unset, and the tints set in
    // update_unit_info still differ between filled and empty dots.
    if (cache.exists(MP_DOT_FILLED_PATH)) _dot_filled = cache.load_texture(MP_DOT_FILLED_PATH);
    if (cache.exists(MP_DOT_EMPTY_PATH)) _dot_empty = cache.load_texture(MP_DOT_EMPTY_PATH);
    build_top_bar();
    build_unit_panel();
    build_dialogs();
    _result_presenter = std::make_unique<CombatResultPresenter>(
        [this](const std::string& text, const Color& color) { add_combat_message(text, color); });
    // Set last, so that attach_battle_scene starts subscribing only when the widgets the handlers
    // write to exist.
    _built = true;
}

void BattleUI::build_top_bar() {
    // add_child_as takes over the unique_ptr and returns a raw pointer. The widget members are
    // therefore views of children owned by the tree and must not be deleted through these
    // pointers.
    turn_label = add_child_as(_factory->create_turn_label("T1"));
    turn_label->set_position(layout.turn_label_position());
    phase_label = add_child_as(_factory->create_phase_label("MOVEMENT"));
    phase_label->set_position(layout.phase_label_position());
    end_turn_button = add_child_as(_factory->create_end_turn_button([this] { on_end_turn_pressed(); }));
    place(*end_turn_button, layout.end_turn_button());

    auto menu = std::make_unique<Button>("PauseMenuButton", "☰");
    menu->set_tooltip_text("Menu");
    if (theme) menu->set_theme(theme);
    menu->add_theme_font_size_override("font_size", static_cast<int>(layout.s(20)));
    menu->set_text_fit(true);
    menu->pressed.connect([this] { toggle_pause_menu(); }, this);
    pause_menu_button = add_child_as(std::move(menu));
    place(*pause_menu_button, layout.menu_button());
}

// Widgets added to info_panel take their rectangles from unit_panel_inside, while those added to
// the HUD itself take theirs from the layout directly. Moving a widget from one parent to the
// other means changing the source of its rectangle too.
void BattleUI::build_unit_panel() {
    Rect2 panel = layout.unit_panel();
    auto info = std::make_unique<Panel>("InfoPanel");
    // Stays hidden until update_unit_info is given one of the player's units.
    info->hide();
    info->add_theme_stylebox_override("panel", _styles.create_info_panel_style());
    info_panel = add_child_as(std::move(info));
    place(*info_panel, panel);
    HudLayout::UnitPanel u = layout.unit_panel_inside();

    // The menu is looked up at the press, not captured now: it is created further down and may not
    // be created at all.
    eye_button = info_panel->add_child_as(_factory->create_eye_button(u.eye_button.size.x, [this] {
        if (eye_menu_panel) eye_menu_panel->toggle_visibility();
    }));
    place(*eye_button, u.eye_button);

    mp_container = info_panel->add_child_as(_factory->create_mp_container());
    place(*mp_container, u.mp_column);
    // The whole pool is made up front. update_unit_info indexes it up to MP_DOT_COUNT and shows or
    // hides dots instead of adding them, so the vector must hold exactly that many.
    for (int i = 0; i < MP_DOT_COUNT; ++i) {
        auto dot = _factory->create_mp_dot(u.dot_size, _dot_empty);
        dot->set_name("MpDot" + std::to_string(i));
        mp_dots.push_back(mp_container->add_child_as(std::move(dot)));
    }

    // Either the factory or its result may be missing. In both cases mech_paper_doll stays null
    // and the unit panel works without the figure.
    if (_widgets.make_paper_doll)
        if (auto doll = _widgets.make_paper_doll()) {
            doll->hide();
            mech_paper_doll = info_panel->add_child_as(std::move(doll));
            place(*mech_paper_doll, u.doll);
        }

    mech_name_label = info_panel->add_child_as(_factory->create_mech_name_label(u.name_font));
    place(*mech_name_label, u.name_label);
    mech_name_label->set_clip_contents(true);
    // A long name wraps and shrinks rather than running out of the panel.
    mech_name_label->set_autowrap(true);
    mech_name_label->set_text_fit(true);

    auto icon = std::make_unique<TextureRect>("HeatIcon");
    icon->set_ignore_texture_size(true);
    icon->set_stretch_mode(TextureRect::StretchMode::KEEP_ASPECT_CENTERED);
    icon->set_mouse_filter(Control::MouseFilter::IGNORE);
    ResourceCache& cache = ResourceCache::get();
    if (cache.exists(HEAT_ICON_PATH)) icon->set_texture(cache.load_texture(HEAT_ICON_PATH));
    heat_icon = info_panel->add_child_as(std::move(icon));
    place(*heat_icon, u.heat_icon);
    heat_bar = info_panel->add_child_as(_factory->create_heat_bar());
    place(*heat_bar, u.heat_bar);
    heat_label = info_panel->add_child_as(_factory->create_heat_label(u.heat_font));
    place(*heat_label, u.heat_label);

    help_label = add_child_as(_factory->create_help_label());
    place(*help_label, layout.help_label());

    cancel_movement_button =
        add_child_as(_factory->create_cancel_button([this] { on_cancel_movement_pressed(); }));
    place(*cancel_movement_button, layout.cancel_movement_button());

    // setup gives the menu its scale before its width is asked for, because that width decides
    // where the layout puts it. Only the position is taken from the rectangle. The scene may still
    // be null here; attach_battle_scene passes it on later.
    if (_widgets.make_overlay_menu)
        if (auto menu = _widgets.make_overlay_menu()) {
            menu->setup(scale_factor);
            menu->set_battle_scene(_scene);
            Rect2 r = layout.overlay_menu(menu->get_menu_width());
            eye_menu_panel = add_child_as(std::move(menu));
            eye_menu_panel->set_position(r.position);
            // Both overlay signals end in the same redraw. The entries sent with the request are
            // ignored, since the list is fetched through get_los_overlay_hexes when the overlays
            // are redrawn.
            auto refresh = [this] {
                if (_scene) _scene->update_overlays();
            };
            eye_menu_panel->los_overlay_requested.connect(
                [refresh](const std::vector<HexOverlayEntry>&) { refresh(); }, this);
            eye_menu_panel->los_overlay_cleared.connect(refresh, this);
        }

    if (_widgets.make_combat_log) {
        auto log = _widgets.make_combat_log();
        Rect2 r = layout.combat_log();
        log->set_position(r.position);
        log->set_size(r.size);
        log->set_mouse_filter(Control::MouseFilter::STOP);
        log_panel = add_child_as(std::move(log));
        log_panel->setup(scale_factor, margin, theme);
        log_panel->chat_message_sent.connect([this](const std::string& text) { on_chat_message_sent(text); },
                                             this);
    } else {
        log_error("UI", "BattleUI: no combat log widget; battle messages will not be shown");
    }
}

// Creates the dialogs and connects each answer to the scene call it stands for. Selectors from an
// empty factory are logged as errors and stay null, while the dialogs made directly here exist
// after this call.
void BattleUI::build_dialogs() {
    movement_selector_panel = add_child_as(std::make_unique<MovementTypeDialog>(*_factory, layout));
    movement_selector_panel->chosen.connect(
        [this](int choice) {
            // TURN_IN_PLACE is a special choice with its own scene call; other values are passed
            // on unchanged as the movement type. The dialog closes afterwards even when there is
            // no scene, so it cannot stay stuck open.
            if (scene_or_error("select_movement_type")) {
                if (choice == MovementTypeDialog::TURN_IN_PLACE)
                    _scene->select_turn_only();
                else
                    _scene->select_movement_type(choice);
            }
            hide_movement_type_selector();
        },
        this);

    if (_widgets.make_facing_selector) {
        facing_selector = add_child_as(_widgets.make_facing_selector(layout.facing_selector_size()));
        facing_selector->hide();
        facing_selector->set_placement_limits(layout.facing_selector_top(), layout.facing_selector_bottom(),
                                              {layout.top_left_column(), layout.right_column()});
        facing_selector->facing_selected.connect([this](int facing) { deliver_facing_after_pause(facing); },
                                                 this);
    } else {
        log_error("UI", "BattleUI: no facing selector widget");
    }

    if (_widgets.make_weapon_selector) {
        auto selector = _widgets.make_weapon_selector();
        selector->setup(scale_factor, {layout.width, layout.height});
        weapon_selector = add_child_as(std::move(selector));
        weapon_selector->weapons_confirmed.connect(
            [this](Mech* attacker, Mech* target, std::vector<int> indices, int range) {
                // The tutorial hears of the choice before the attack runs, and hears of it even
                // when no scene is attached.
                if (HudTutorialService* tutorial = active_hud_tutorial(get_tree()))
                    tutorial->notify_weapons_selected();
                // The HUD's own copy, taken at FIRE: the selector empties its list right after.
                std::vector<int> chosen = std::move(indices);
                if (scene_or_error("execute_weapon_attack")) {
                    _scene->notify_ui_interaction();
                    _scene->execute_weapon_attack(attacker, target, chosen, range);
                }
            },
            this);
        weapon_selector->selection_cancelled.connect(
            [this] {
                // Cancelling needs no scene: the log line is written regardless, and the scene is
                // notified only if there is one.
                add_combat_message("Weapon attack cancelled", CANCELLED_LINE);
                if (_scene) _scene->notify_ui_interaction();
            },
            this);
    } else {
        log_error("UI", "BattleUI: no weapon selector widget");
    }

    physical_attack_panel = add_child_as(std::make_unique<PhysicalAttackDialog>(*_factory, layout));
    physical_attack_panel->attack_chosen.connect(
        [this](const std::string& kind) {
            // Attacker and target are read before the scene is called and before the panel is
            // hidden, so the attack does not depend on what either step does to the pair held by
            // the panel.
            Mech* attacker = physical_attack_panel->get_attacker();
            Mech* target = physical_attack_panel->get_target();
            if (scene_or_error("execute_physical_attack"))
                _scene->execute_physical_attack(attacker, target, kind);
            hide_physical_attack_options();
        },
        this);
    physical_attack_panel->cancelled.connect(
        [this] {
            hide_physical_attack_options();
            add_combat_message("Physical attack cancelled", CANCELLED_LINE);
        },
        this);

    // One panel serves every question. Exit and quit each hand show_confirmation_dialog their own
    // action, so the pause menu's signals never leave the battle by themselves.
    confirmation_panel = add_child_as(std::make_unique<ConfirmationDialog>(*_factory, layout));
    confirmation_panel->answered.connect([this](bool confirmed) { on_confirmation_answered(confirmed); },
                                         this);

    // Full volume is the slider's starting value when there is no audio manager. The manager is
    // looked up again at each change, not kept, so a slider move without one is ignored.
    double volume = 1.0;
    if (AudioManager* audio = find_audio_manager(get_tree())) volume = audio->master_volume();
    pause_menu_panel = add_child_as(std::make_unique<PauseMenu>(*_factory, layout, volume));
    pause_menu_panel->resume_pressed.connect([this] { close_pause_menu(); }, this);
    pause_menu_panel->volume_changed.connect(
        [this](double v) {
            if (AudioManager* audio = find_audio_manager(get_tree())) audio->set_master_volume(v);
        },
        this);
    pause_menu_panel->exit_pressed.connect(
        [this] {
            show_confirmation_dialog("Exit to Main Menu",
                                     "Leave battle and return to the main menu? Progress will be lost.",
                                     [this] { leave_to_main_menu(); });
        },
        this);
    pause_menu_panel->quit_pressed.connect(
        [this] {
            show_confirmation_dialog("Quit Game", "Are you sure you want to quit?",
                                     [] { Host::get().request_quit(0); });
        },
        this);
}

// Runs its subscriptions once. Outside the tree it returns with the flag untouched, so a later
// call can try again.
Task<> BattleUI::connect_after_first_frame() {
    SceneTree* tree = get_tree();
    if (!tree || _subscribed) co_return;
    // Raised before the wait, not after it: a second call during that frame, for instance from
    // attach_battle_scene just after _enter_tree, then returns at once and no handler is connected
    // twice.
    _subscribed = true;
    // The battle scene makes its turn manager meanwhile.
    co_await tree->process_frame_signal;
    // Read again after the wait, so a scene attached during that frame is the one used. Its turn
    // manager has to exist by now, because this lookup is not repeated.
    if (_scene)
        if (TurnManager* tm = _scene->get_turn_manager()) {
            tm->turn_changed.connect(
                [this](const std::string&, int turn) {
                    if (turn_label) turn_label->set_text("T" + std::to_string(turn));
                },
                this);
            tm->phase_changed.connect([this](const std::string& phase) { update_phase_info(phase); }, this);
            tm->unit_activated.connect([this](Mech* unit) { update_unit_info(unit); }, this);
        }
    // Chat does not depend on the turn manager. A battle without a network service simply gets no
    // incoming messages.
    if (HudNetworkService* net = find_hud_network(get_tree()))
        net->chat_message_received().connect(
            [this](const std::string& sender, const std::string& message) {
                add_chat_message(sender, message, Color{1.0f, 0.8f, 0.5f, 1.0f});
            },
            this);
}

// ---------------------------------------------------------------- every frame

bool BattleUI::end_turn_allowed_now() const {
    // In both tutorial modes the button must stay pressable: a locked press has to reach
    // on_end_turn_pressed to show its toast, and a symbolic one to notify the tutorial. That
    // handler decides whether the activation really ends.
    if (_end_turn_locked_by_tutorial || _end_turn_symbolic_only) return true;
    return _scene && _scene->can_end_current_activation();
}

void BattleUI::_process(double) {
    // Locally END follows the scene's guard, so a press mid-resolution or during the computer's turn
    // cannot skip a unit; online the scene sets it through update_end_turn_button.
    if (!end_turn_button || !_scene || _scene->is_multiplayer_mode() || _end_turn_set_by_scene) return;
    // Written every frame, so in a local battle a state set by enable_controls lasts only until
    // the next frame. After the first update_end_turn_button call this line is no longer reached,
    // and the scene must report each later change itself.
    end_turn_button->set_disabled(!end_turn_allowed_now());
}

// ---------------------------------------------------------------- top bar and unit panel

void BattleUI::update_turn_info(int turn_number, const std::string&) {
    // The second argument is ignored; only the number is shown, turn 3 as "T3".
    if (turn_label) turn_label->set_text("T" + std::to_string(turn_number));
}

// The comparison is case-sensitive and expects the name before it is put in capitals: "Heat" gives
// orange, while "HEAT" falls through to cyan like every other unlisted text.
Color BattleUI::phase_color(const std::string& phase) {
    if (phase == "Initiative") return colors::YELLOW;
    if (phase == "Heat") return colors::ORANGE;
    if (phase == "End") return Color{0.502f, 0.502f, 0.502f, 1.0f};
    return colors::CYAN;
}

void BattleUI::update_phase_info(const std::string& phase) {
    if (!phase_label) return;
    // The help line belongs to the phase it was given in; the next phase's activations give their own.
    // The same phase delivered again (the scene forwards what the turn manager announces) keeps it.
    if (phase_label->get_text() != ascii_upper(phase)) set_help_text("");
    // Must follow the comparison above, which reads the previous phase from this label. The label
    // is created with "MOVEMENT", so a first "Movement" counts as the same phase and keeps the
    // help line.
    phase_label->set_text(ascii_upper(phase));
    phase_label->add_theme_color_override("font_color", phase_color(phase));
}

void BattleUI::update_phase_display(GameEnums::TurnPhase phase) {
    update_phase_info(GameEnums::phase_to_string(phase));
}

// Numbers outside the range from DEPLOYMENT to END are shown as plain digits in the default cyan
// instead of being converted to a name.
void BattleUI::update_phase_display(int phase) {
    if (phase >= static_cast<int>(GameEnums::TurnPhase::DEPLOYMENT) &&
        phase <= static_cast<int>(GameEnums::TurnPhase::END))
        update_phase_info(GameEnums::phase_to_string(phase));
    else
        update_phase_info(std::to_string(phase));
}

void BattleUI::update_phase_display(const std::string& phase) {
    update_phase_info(phase);
}

// A null unit changes nothing, so the panel keeps what it last showed. For an enemy the shading is
// still refreshed before the panel is hidden. Without a scene no unit counts as the player's.
void BattleUI::update_unit_info(Mech* unit) {
    if (!unit || !info_panel) return;
    // A new active unit: the line-of-sight shading is recomputed from where everyone stands now.
    if (eye_menu_panel) eye_menu_panel->refresh_los_overlay();
    bool players = false;
    if (_scene) {
        const auto& mine = _scene->get_player_mechs();
        players = std::find(mine.begin(), mine.end(), unit) != mine.end();
    }
    if (!players) {
        info_panel->hide();
        return;
    }
    info_panel->show();
    // The pointer does not keep the unit alive. The token belongs to the same unit and must be
    // replaced together with it.
    _shown_unit = unit;
    _shown_unit_token = unit->life_token();
    std::string name = !unit->mech_name.empty()    ? unit->mech_name
                       : !unit->pilot_name.empty() ? unit->pilot_name
                                                   : "Mech";
    mech_name_label->set_text(name);

    int heat = unit->heat;
    int capacity = unit->heat_capacity;
    // A capacity of zero or less would give the bar no range, so 30 stands in for it, and the
    // ratio below becomes 0, which picks the green band. The label still prints the real figure,
    // such as "5/0".
    heat_bar->set_max(capacity > 0 ? capacity : 30);
    heat_bar->set_value(heat);
    heat_label->set_text(std::to_string(heat) + "/" + std::to_string(capacity));
    // The cast matters: in whole numbers 15 / 30 would be 0 and the bar would stay green.
    double ratio = capacity > 0 ? static_cast<double>(heat) / capacity : 0.0;
    // Starts at the hottest band because a ratio of 2.0 or more matches no row: 70 heat of 30 is
    // about 2.33 and must still show red.
    const HeatStep* step = &HEAT_STEPS[3];
    for (const HeatStep& s : HEAT_STEPS)
        if (ratio < s.below) {
            step = &s;
            break;
        }
    // The colour is changed on a copy, so the box found by the theme lookup keeps its own colour
    // for other widgets using it. If there is none, a new fill style is made.
    StyleBoxHandle fill = heat_bar->get_theme_stylebox("fill");
    StyleBoxHandle recoloured = fill ? fill->copy() : _styles.create_heat_bar_fill_style();
    recoloured->bg_color = step->fill;
    heat_bar->add_theme_stylebox_override("fill", recoloured);
    heat_label->add_theme_color_override("font_color", step->text);

    int mp = unit->current_movement;
    int max_mp = unit->walk_mp;
    // The dot size is fitted to the number that will be seen, held between 0 and the pool size.
    // With a walk of 5 and 3 points left, dots 0 to 4 are visible and 0 to 2 are filled, given a
    // pool of at least five.
    int visible = std::clamp(max_mp, 0, MP_DOT_COUNT);
    float dot = layout.fitted_dot_size(visible);
    for (int i = 0; i < MP_DOT_COUNT; ++i) {
        MpDot* d = mp_dots[static_cast<size_t>(i)];
        d->set_visible(i < max_mp);
        d->set_custom_minimum_size({dot, dot});
        d->set_size({dot, dot});
        bool filled = i < mp;
        d->set_texture(filled ? _dot_filled : _dot_empty);
        d->set_self_modulate(filled ? MP_FILLED_TINT : MP_EMPTY_TINT);
    }
    if (mech_paper_doll) {
        mech_paper_doll->show();
        mech_paper_doll->update_from_mech(*unit);
    }
}

void BattleUI::set_help_text(const std::string& text) {
    if (help_label) help_label->set_text(text);
}

void BattleUI::update_end_turn_button(bool enabled, const std::string& text) {
    if (!end_turn_button) return;
    // From now on the scene decides END (online it does so at every activation).
    _end_turn_set_by_scene = true;
    end_turn_button->set_disabled(!enabled);
    end_turn_button->set_text(text);
}

// Locking only tints the button and does not disable it, so that the press still arrives and can
// be answered with a message.
void BattleUI::set_end_turn_locked(bool locked) {
    _end_turn_locked_by_tutorial = locked;
    if (end_turn_button) end_turn_button->set_self_modulate(locked ? END_LOCKED_TINT : colors::WHITE);
}

// Takes effect in on_end_turn_pressed only while a tutorial is active; the press is then reported
// and the activation goes on.
void BattleUI::set_end_turn_symbolic(bool symbolic) {
    _end_turn_symbolic_only = symbolic;
}

void BattleUI::enable_controls(bool enabled) {
    if (end_turn_button) end_turn_button->set_disabled(!enabled);
    set_help_text(enabled ? "Your turn!" : "Waiting for opponent...");
}

// The order decides who hears of a press. A locked press stops at the toast; otherwise an active
// tutorial is notified first, even if the scene then refuses.
void BattleUI::on_end_turn_pressed() {
    if (_end_turn_locked_by_tutorial) {
        show_floating_message(END_LOCKED_TOAST);
        return;
    }
    if (HudTutorialService* tutorial = active_hud_tutorial(get_tree())) {
        tutorial->notify_end_turn_pressed();
        if (_end_turn_symbolic_only) return;
    }
    // Local play asks the guard again here because the button's state dates from the last frame
    // and may be out of date. Online the guard is not consulted, since the scene controls the
    // button itself.
    if (!scene_or_error("end_current_activation")) return;
    // Only the current player activation ends, and only when nothing is resolving.
    if (!_scene->is_multiplayer_mode() && !_scene->can_end_current_activation()) return;
    _scene->end_current_activation();
}

void BattleUI::show_floating_message(const std::string& text) {
    Vector2 view = Viewport::main().get_size();
    auto toast = std::make_unique<Label>("FloatingMessage", text);
    toast->set_horizontal_alignment(HorizontalAlignment::CENTER);
    toast->add_theme_font_size_override("font_size", static_cast<int>(16 * scale_factor));
    toast->add_theme_color_override("font_color", Color{1.0f, 0.85f, 0.3f, 1.0f});
    toast->add_theme_constant_override("outline_size", 3);
    toast->add_theme_color_override("font_outline_color", colors::BLACK);
    toast->set_mouse_filter(Control::MouseFilter::IGNORE);
    toast->set_size({0.8f * view.x, 30 * scale_factor});
    // Centres a label 80% of the view wide: at a width of 1000 it is 800 wide and starts at x =
    // 100, with its top 35% of the way down.
    toast->set_position({(view.x - 0.8f * view.x) / 2, 0.35f * view.y});
    toast->set_modulate(colors::WHITE.with_alpha(0));
    Label* raw = add_child_as(std::move(toast));
    std::shared_ptr<Tween> tween = raw->create_tween();
    // Fading changes only the alpha and keeps the colour. The steps take 0.15, 1.4 and 0.4
    // seconds, 1.95 in all. These functions hold the raw label pointer, so the callback that frees
    // it must remain the last step.
    auto get = [raw] { return raw->get_modulate().a; };
    auto set = [raw](const float& a) { raw->set_modulate(raw->get_modulate().with_alpha(a)); };
    tween->tween_property<float>(get, set, 1.0f, 0.15);
    tween->tween_interval(1.4);
    tween->tween_property<float>(get, set, 0.0f, 0.4);
    tween->tween_callback([raw] { raw->queue_free(); });
}

void BattleUI::show_cancel_movement_button() {
    if (cancel_movement_button) cancel_movement_button->show();
}

void BattleUI::hide_cancel_movement_button() {
    if (cancel_movement_button) cancel_movement_button->hide();
}

void BattleUI::on_cancel_movement_pressed() {
    // Hidden before the scene is told, so that if the scene shows the button again in response, it
    // stays visible.
    hide_cancel_movement_button();
    if (scene_or_error("cancel_movement_selection")) _scene->cancel_movement_selection();
}

// The top bar goes too: the initiative screen's title band and its "★ PLAYER LANCE ★" lie where the
// turn, phase and help lines and the menu button are, and that screen takes every press meanwhile. An
// open overlay menu closes (its settings stay): it would lie over the enemy's dice.
void BattleUI::hide_main_ui() {
    // The list type is spelled out because the members point to different widget classes, from
    // which a bare braced list could not deduce a common type. Null entries are widgets that were
    // never made.
    for (Control* c : std::initializer_list<Control*>{info_panel, end_turn_button, cancel_movement_button,
                                                      log_panel, turn_label, phase_label, help_label,
                                                      pause_menu_button, eye_menu_panel})
        if (c) c->hide();
}

// Not the exact reverse of hide_main_ui: the cancel button and the overlay menu stay hidden, the
// first until show_cancel_movement_button is called, the second until the eye button is pressed.
void BattleUI::show_main_ui() {
    for (Control* c : std::initializer_list<Control*>{info_panel, end_turn_button, log_panel, turn_label,
                                                      phase_label, help_label, pause_menu_button})
        if (c) c->show();
}

// Without a log panel the message is dropped silently; the missing widget was already reported
// when the HUD was built.
void BattleUI::add_combat_message(const std::string& message, Color color) {
    if (log_panel) log_panel->add_combat_message(message, color);
}

void BattleUI::show_message(const std::string& message, Color color) {
    add_combat_message(message, color);
}

void BattleUI::add_chat_message(const std::string& sender, const std::string& message, Color color) {
    if (log_panel) log_panel->add_chat_message(sender, message, color);
}

// The player's own line appears at once, in a match or not, and is sent only during one. Without a
// network service a fixed name is used as the sender.
void BattleUI::on_chat_message_sent(const std::string& text) {
    HudNetworkService* net = find_hud_network(get_tree());
    std::string name = net ? net->get_local_player_name() : "Jugador";
    add_chat_message(name, text, Color{0.7f, 0.9f, 1.0f, 1.0f});
    if (net && net->is_in_match()) net->send_chat_message(text);
}

// ---------------------------------------------------------------- input shielding

bool BattleUI::is_mouse_over_log_panel() const {
    // The eye button and its menu count as well as the log. Visibility is tested through the tree:
    // the eye button keeps its own visible flag when info_panel is hidden, and would otherwise go
    // on claiming the mouse there.
    Vector2 p = Viewport::main().get_mouse_position();
    for (const Control* c : std::initializer_list<const Control*>{log_panel, eye_button, eye_menu_panel})
        if (c && c->is_visible_in_tree() && c->get_global_rect().has_point(p)) return true;
    return false;
}

// Tests the given position, not the current mouse position. The weapon selector answers for its
// own area, while the physical attack dialog is tested by its rectangle and only while it is
// really on screen.
bool BattleUI::is_point_over_attack_panels(Vector2 screen_position) const {
    if (weapon_selector && weapon_selector->is_point_over_panel(screen_position)) return true;
    return physical_attack_panel && physical_attack_panel->is_visible_in_tree() &&
           physical_attack_panel->get_global_rect().has_point(screen_position);
}

bool BattleUI::is_facing_selector_visible() const {
    return facing_selector && facing_selector->is_visible();
}

bool BattleUI::is_mouse_over_eye_menu() const {
    return eye_menu_panel && eye_menu_panel->is_mouse_over();
}

void BattleUI::refresh_los_overlay() {
    if (eye_menu_panel) eye_menu_panel->refresh_los_overlay();
}

bool BattleUI::is_los_overlay_visible() const {
    return get_los_overlay_visible();
}

bool BattleUI::get_los_overlay_visible() const {
    return eye_menu_panel && eye_menu_panel->get_los_overlay_visible();
}

// Without a menu callers get one shared empty list, so they need no null test. With a menu the
// pointer leads to the menu's own list, so a holder sees later recomputations without asking
// again.
std::shared_ptr<const std::vector<HexOverlayEntry>> BattleUI::get_los_overlay_hexes() const {
    static const auto none = std::make_shared<const std::vector<HexOverlayEntry>>();
    return eye_menu_panel ? eye_menu_panel->get_los_overlay_hexes() : none;
}

} // namespace vordane
