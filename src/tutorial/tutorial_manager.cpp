// The tutorial service: lifetime of a tutorial, relays, queries, hooks, forced actions and the record.
#include "tutorial/tutorial_manager.hpp"

#include "battle/battle_components_integrator.hpp"
#include "battle/battle_scene.hpp"
#include "battlefield/hex_grid.hpp"
#include "battlefield/mech.hpp"
#include "battlefield/mech_factory.hpp"
#include "engine/core/camera_2d.hpp"
#include "engine/core/host.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/tween.hpp"
#include "engine/core/user_dir.hpp"
#include "engine/core/value_codec.hpp"
#include "foundation/log.hpp"
#include "hud/battle_ui.hpp"
#include "rules/text_format.hpp"
#include "tutorial/tutorial_content.hpp"
#include "tutorial/tutorial_hint_popup.hpp"

#include <algorithm>

namespace vordane {

namespace {

std::string hex_text(HexCoord hex) {
    return format_text("(%d, %d)", hex.q, hex.r);
}

// The fallback stands in both for a missing key and for a value that hex_from_value cannot read,
// so a malformed hex never stops a forced action.
HexCoord hex_or(const Dict& data, const char* key, HexCoord fallback) {
    const Value* value = data.find(key);
    if (value == nullptr) return fallback;
    return hex_from_value(*value).value_or(fallback);
}

// Clamps while the value is still 64 bits wide: 5000000000 becomes 1000000, where a bare cast to
// int would give an unrelated number. The fallback goes through the same clamp, and the range
// leaves room for later arithmetic such as current - damage.
int int_or(const Dict& data, const char* key, int fallback) {
    return static_cast<int>(std::clamp<int64_t>(data.get_int(key, fallback), -1000000, 1000000));
}

// A location's points: `change` gets the "current" value of the location and returns the new one; a
// location the map lacks is left alone.
template <class Change>
void change_current(Dict& points_by_location, const std::string& location, Change change) {
    // The entry is changed in place inside the unit's own dictionary. A location without "current"
    // counts as 0 there, and its other fields are left as they were.
    Value* entry = points_by_location.find(location);
    if (entry == nullptr || !entry->is_dict()) return;
    Dict& points = entry->dict();
    points.set("current", change(static_cast<int>(points.get_int("current", 0))));
}

} // namespace

TutorialManager::TutorialManager() : Node(NODE_NAME) {}

TutorialManager::~TutorialManager() = default;

// Null for a null tree and for a service registered under this name with another type, so callers
// have to test the result.
TutorialManager* TutorialManager::find(const SceneTree* tree) {
    return tree ? dynamic_cast<TutorialManager*>(tree->get_service(NODE_NAME)) : nullptr;
}

void TutorialManager::_enter_tree() {
    log_info(LOG_CATEGORY, "TutorialManager initialized");
}

// --- Scene access ---

BattleScene* TutorialManager::_scene() const {
    // A raw pointer cannot show that its scene is gone, so the life token taken in start_tutorial
    // is tested with it. Code that needs the scene asks here each time, and again after an await,
    // instead of reading _battle_scene itself.
    return _battle_scene && !_battle_scene_life.expired() ? _battle_scene : nullptr;
}

// Looked up anew on each call, never kept. Null without a live scene, or when the scene's popup
// node is absent or of another type.
TutorialHintPopup* TutorialManager::_popup() const {
    BattleScene* scene = _scene();
    return scene ? dynamic_cast<TutorialHintPopup*>(scene->tutorial_hint_popup) : nullptr;
}

// The tutorial's player unit is simply the first in the scene's list. The empty test comes first
// because front() on an empty vector is undefined.
Mech* TutorialManager::_player_mech() const {
    BattleScene* scene = _scene();
    return scene && !scene->player_mechs.empty() ? scene->player_mechs.front() : nullptr;
}

Mech* TutorialManager::_enemy_mech() const {
    BattleScene* scene = _scene();
    return scene && !scene->enemy_mechs.empty() ? scene->enemy_mechs.front() : nullptr;
}

// --- Lifetime ---

void TutorialManager::start_tutorial(BattleScene& battle_scene) {
    // A tutorial always starts as the first one of a run would: an earlier tutorial that was left in the
    // middle, or that reached its second round, must not leave input, the heat phase or the initiative
    // screen blocked, nor turn the forced dice off.
    initiative_roll_forced = true;
    movement_selector_blocked = false;
    heat_phase_blocked = false;
    _initiative_blocked = false;

    _is_tutorial_active = true;
    // The scene and its token have to be set before the step machine starts below, since the
    // relays find the scene through _scene() and would drop a hint or forced action that came
    // earlier.
    _battle_scene = &battle_scene;
    _battle_scene_life = battle_scene.life_token();
    battle_controller = std::make_shared<TutorialBattleController>();
    // The relays are connected before start(), so that nothing the step machine emits while it
    // starts is lost.
    battle_controller->hint_requested.connect([this](Dict hint) { _on_hint_requested(hint); }, this);
    battle_controller->input_blocked.connect([this] { _on_input_blocked(); }, this);
    battle_controller->input_unblocked.connect([this] { _on_input_unblocked(); }, this);
    battle_controller->force_action.connect(
        [this](std::string kind, Dict data) { _on_force_action(kind, data); }, this);
    battle_controller->tutorial_completed.connect([this] { _on_tutorial_completed(); }, this);
    // Listeners are told while the controller already exists but has not started, so their
    // reaction comes ahead of the first step.
    tutorial_started.emit();
    log_info(LOG_CATEGORY, "Tutorial started with TutorialBattleController");
    battle_controller->start(&battle_scene);
}

// A skip is recorded just like a completion, so should_show_tutorial() answers false from then on
// if the write succeeded. Unlike _on_tutorial_completed, it does not emit tutorial_completed.
void TutorialManager::skip_tutorial() {
    write_completion_file();
    _is_tutorial_active = false;
    _cleanup_battle_controller();
    _remove_tutorial_flag();
}

// Afterwards the queries below allow everything, the notify hooks pass nothing on, and _scene()
// returns null. The token is dropped together with the pointer it vouches for.
void TutorialManager::_cleanup_battle_controller() {
    battle_controller.reset();
    _battle_scene = nullptr;
    _battle_scene_life.reset();
}

// Writes no completion record, so a tutorial broken off with its battle does not count as done.
void TutorialManager::cleanup_battle_controller() {
    _cleanup_battle_controller();
    // However the tutorial battle ends, the next battle (or an online match) must not become a tutorial
    // on the flat map: the hand-over flag goes with the scene.
    _remove_tutorial_flag();
}

// Removes the record that should_show_tutorial() reads, and drops a tutorial still running. The
// existence test keeps a reset without a record from asking for the removal of a file that is not
// there.
void TutorialManager::reset_tutorial() {
    if (UserDir::exists(COMPLETION_FILE)) UserDir::remove(COMPLETION_FILE);
    _is_tutorial_active = false;
    _cleanup_battle_controller();
    log_info(LOG_CATEGORY, "Tutorial reset - will show again");
}

// Any doubt is settled in favour of showing the tutorial: a missing file, bytes that do not decode
// and a record that is not a dictionary each return true.
bool TutorialManager::should_show_tutorial() const {
    const std::optional<std::string> bytes = UserDir::read_text(COMPLETION_FILE);
    if (!bytes) return true;
    const DecodeResult decoded =
        ValueCodec::decode(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size());
    if (!decoded.ok || !decoded.value.is_dict()) return true;
    // Only a real boolean true counts as completed. The type is tested first, so a number such as
    // 1 in its place still shows the tutorial, whatever get_bool would make of it.
    return !(decoded.value.dict().get("completed").is_bool() && decoded.value.dict().get_bool("completed"));
}

// Returns false, with a warning in the log, when the file cannot be written. The calls in
// skip_tutorial and _on_tutorial_completed do not look at the result: the tutorial ends either
// way, and without a record it is offered again later.
bool TutorialManager::write_completion_file() {
    const Dict record{{"completed", true}, {"timestamp", static_cast<double>(Host::get().unix_time())}};
    const Bytes bytes = ValueCodec::encode(Value(record));
    std::string error;
    // The encoded record is binary. Building the string from a begin and end iterator keeps its
    // full length even if it contains zero bytes.
    if (!UserDir::write_atomic(COMPLETION_FILE, std::string(bytes.begin(), bytes.end()), &error)) {
        log_warning(LOG_CATEGORY, "The tutorial's completion could not be recorded", Dict{{"error", error}});
        return false;
    }
    return true;
}

void TutorialManager::_remove_tutorial_flag() {
    if (MechBayManager* mech_bay = MechBayManager::find(get_tree())) mech_bay->set_tutorial_flag(false);
}

// The signal goes out last, once the controller is released, the record has been written and the
// flag removed. A listener that asks is_tutorial_active-style questions or starts another battle
// therefore meets the state after the tutorial, not the last step's restrictions.
void TutorialManager::_on_tutorial_completed() {
    _is_tutorial_active = false;
    _cleanup_battle_controller();
    write_completion_file();
    _remove_tutorial_flag();
    tutorial_completed.emit();
    log_info(LOG_CATEGORY, "Tutorial completed and saved!");
}

Dict TutorialManager::get_tutorial_player_mech() {
    return TutorialContent::player_mech();
}

Dict TutorialManager::get_tutorial_enemy_mech() {
    return TutorialContent::enemy_mech();
}

// The caller owns the new popup. Hints reach it only through the scene's tutorial_hint_popup,
// which _popup() reads, so it also has to be entered there.
std::unique_ptr<Node> TutorialManager::create_hint_popup() {
    return std::make_unique<TutorialHintPopup>();
}

// --- Queries ---

bool TutorialManager::is_hex_allowed(HexCoord hex) const {
    // Without a step machine there is nothing to restrict, so this query and the ones after it
    // answer true. Battle code can ask them in an ordinary battle too, without first testing for a
    // tutorial.
    return battle_controller ? battle_controller->is_hex_allowed(hex) : true;
}

bool TutorialManager::is_facing_allowed(int facing) const {
    return battle_controller ? battle_controller->is_facing_allowed(facing) : true;
}

bool TutorialManager::can_select_movement_type(const std::string& movement_type) const {
    return battle_controller ? battle_controller->can_select_movement_type(movement_type) : true;
}

bool TutorialManager::can_skip_movement() const {
    return battle_controller ? battle_controller->can_skip_movement() : true;
}

bool TutorialManager::can_skip_attack() const {
    return battle_controller ? battle_controller->can_skip_attack() : true;
}

bool TutorialManager::can_end_turn() const {
    return battle_controller ? battle_controller->can_end_turn() : true;
}

// Without a controller the list is empty although is_facing_allowed() accepts every facing, so an
// empty list must not be read as "no facing is allowed".
std::vector<int> TutorialManager::allowed_facings() const {
    return battle_controller ? battle_controller->allowed_facings : std::vector<int>{};
}

// --- Hooks ---

void TutorialManager::_hide_action_hint_silently() {
    // Only the action-required panel is taken down here, because it has no button of its own; a
    // normal panel stays until the player dismisses it. The hide is not awaited: the caller goes
    // on at once, and a hint shown in the meantime cancels it.
    if (TutorialHintPopup* popup = _popup(); popup && popup->action_required_mode) popup->hide_hint_silent();
}

// The old hint and the highlighted hexes go before the step machine hears of the deployment. It
// may answer with the next hint or new hexes, and clearing afterwards would take those away
// instead.
void TutorialManager::notify_deployment_completed(HexCoord hex) {
    _hide_action_hint_silently();
    _clear_tutorial_highlight();
    if (battle_controller) battle_controller->on_deployment_completed(hex);
}

// Hides before it notifies, for the same reason as the deployment hook: the reply may already be
// the next hint.
void TutorialManager::notify_deployment_facing_selected(int facing) {
    _hide_action_hint_silently();
    if (battle_controller) battle_controller->on_deployment_facing_selected(facing);
}

void TutorialManager::notify_movement_type_selected(const std::string& movement_type) {
    if (battle_controller) battle_controller->on_movement_type_selected(movement_type);
}

void TutorialManager::notify_movement_completed(HexCoord hex) {
    if (battle_controller) battle_controller->on_movement_completed(hex);
}

void TutorialManager::notify_facing_selected(int facing) {
    if (battle_controller) battle_controller->on_facing_selected(facing);
}

void TutorialManager::notify_weapon_attack_phase() {
    if (battle_controller) battle_controller->on_weapon_attack_phase();
}

void TutorialManager::notify_target_selected() {
    if (battle_controller) battle_controller->on_target_selected();
}

void TutorialManager::notify_weapons_selected() {
    if (battle_controller) battle_controller->on_weapons_selected();
}

void TutorialManager::notify_weapon_fired() {
    if (battle_controller) battle_controller->on_weapon_fired();
}

void TutorialManager::notify_physical_attack_completed() {
    if (battle_controller) battle_controller->on_physical_attack_completed();
}

void TutorialManager::notify_initiative_completed(const Dict& data) {
    if (battle_controller) battle_controller->on_initiative_completed(data);
}

void TutorialManager::notify_end_turn_pressed() {
    if (battle_controller) battle_controller->on_end_turn_pressed();
}

void TutorialManager::notify_hint_dismissed() {
    if (battle_controller) battle_controller->on_hint_dismissed();
}

// --- Relays of the step machine ---

void TutorialManager::_on_hint_requested(const Dict& hint) {
    // Emitted before the scene is looked up, so listeners receive the hint even when there is no
    // scene or popup to show it.
    hint_requested.emit(hint);
    BattleScene* scene = _scene();
    if (!scene) return;
    if (TutorialHintPopup* popup = _popup()) {
        // Handed over before the hint is shown, so the panel can ask for its targets from the
        // start. The rectangles are worked out on each call rather than stored, because a camera
        // move shifts the hexes on screen.
        popup->set_keep_clear_source([this] { return _action_targets_on_screen(); });
        popup->show_hint(hint);
        log_debug(LOG_CATEGORY, "Showing hint: " + hint.get_string("id", "unknown"));
    }
    // Hexes the player has to tap may lie off screen or under the HUD, so each hint also brings
    // them into view.
    if (battle_controller) _bring_hexes_into_open_map(battle_controller->hexes_to_tap());
    if (auto* hud = dynamic_cast<BattleUI*>(scene->ui)) {
        // The end-turn button takes its lock from the step that is current when the hint arrives,
        // and it is symbolic only while that step is PROMPT_END_TURN.
        hud->set_end_turn_locked(!can_end_turn());
        if (battle_controller)
            hud->set_end_turn_symbolic(battle_controller->current_step == TutorialStep::PROMPT_END_TURN);
    }
}

void TutorialManager::_on_input_blocked() {
    log_debug(LOG_CATEGORY, "Input blocked");
    // The flag covers selectors that would open later; the two calls below close those already
    // open.
    movement_selector_blocked = true;
    if (BattleScene* scene = _scene(); scene && scene->ui) {
        scene->ui->hide_movement_type_selector();
        scene->ui->hide_weapon_selector();
    }
}

void TutorialManager::_on_input_unblocked() {
    log_debug(LOG_CATEGORY, "Input unblocked");
    // Only lifts the block. The selectors closed by _on_input_blocked are not opened again here.
    movement_selector_blocked = false;
}

// --- Forced actions ---

void TutorialManager::_on_force_action(const std::string& kind, const Dict& data) {
    // Without a live scene no kind has an effect, including those that only set a flag of this
    // service. The branches and the helpers they call build on this test.
    BattleScene* scene = _scene();
    if (!scene) return;
    log_debug(LOG_CATEGORY, "Force action: " + kind + " with data: " + Value(data).to_string());
    if (kind == forced_action::HIGHLIGHT_HEXES) {
        _highlight_tutorial_hexes(data);
    } else if (kind == forced_action::FORCE_FACING) {
        if (Mech* mech = _player_mech()) {
            // Facings run from 0 to 5. A value outside is pulled to the nearer end, not wrapped
            // round: 7 becomes 5, not 1.
            const int facing = std::clamp(int_or(data, "facing", 0), 0, 5);
            mech->facing = facing;
            mech->update_facing_visual();
            log_info(LOG_CATEGORY, format_text("Forced player facing to %d (North)", facing));
        }
    } else if (kind == forced_action::ENEMY_DEPLOY) {
        _force_enemy_deploy(data);
    } else if (kind == forced_action::ENEMY_MOVE) {
        _force_enemy_move(hex_or(data, "hex", {0, 0}), int_or(data, "facing", 0));
    } else if (kind == forced_action::ENEMY_ATTACK) {
        Mech* mech = _player_mech();
        if (!mech) return;
        const int damage = int_or(data, "damage", 10);
        const std::string location = data.get_string("location", "center_torso");
        // Takes armour only and stops at 0; what is left over does not pass into the structure.
        // With the default damage of 10, armour of 25 drops to 15 and armour of 6 to 0.
        change_current(mech->armor, location, [&](int current) { return std::max(0, current - damage); });
        log_info(LOG_CATEGORY, format_text("Forced enemy attack: %d damage to %s", damage, location.c_str()));
    } else if (kind == forced_action::ENEMY_OVERHEAT) {
        Mech* enemy = _enemy_mech();
        if (!enemy) return;
        const int heat = int_or(data, "heat", 30);
        // The heat is set to this value, not added to what the unit already has, so the outcome
        // does not depend on earlier turns.
        enemy->heat = heat;
        enemy->set_is_shutdown(true);
        log_info(LOG_CATEGORY, format_text("Forced enemy overheat: heat=%d, shutdown=true", heat));
    } else if (kind == forced_action::AMMO_EXPLOSION) {
        Mech* enemy = _enemy_mech();
        if (!enemy) return;
        const std::string location = data.get_string("location", "right_torso");
        const int damage = int_or(data, "damage", 20);
        // The location loses its whole structure and armour whatever the damage. The number only
        // decides whether the unit is destroyed: the defaults, 20 in the right torso, leave it
        // alive, while 40 anywhere or any amount in the centre torso destroys it.
        change_current(enemy->structure, location, [](int) { return 0; });
        change_current(enemy->armor, location, [](int) { return 0; });
        if (location == "center_torso" || damage >= 40) enemy->is_destroyed = true;
        log_info(LOG_CATEGORY,
                 format_text("Forced ammo explosion in %s for %d damage", location.c_str(), damage));
    } else if (kind == forced_action::BLOCK_INITIATIVE) {
        // Stays in force until an UNBLOCK_INITIATIVE action or the next start_tutorial().
        _initiative_blocked = true;
        log_info(LOG_CATEGORY, "Initiative screen BLOCKED");
    } else if (kind == forced_action::UNBLOCK_INITIATIVE) {
        _initiative_blocked = false;
        log_info(LOG_CATEGORY, "Initiative screen UNBLOCKED");
    } else if (kind == forced_action::STOP_FORCING_INITIATIVE) {
        // No forced action turns this on again; start_tutorial() does, for the next tutorial.
        initiative_roll_forced = false;
    }
    // "set_initiative" and unknown kinds change nothing.
}

void TutorialManager::_highlight_tutorial_hexes(const Dict& data) {
    log_debug(LOG_CATEGORY, "_highlight_tutorial_hexes called with data: " + Value(data).to_string());
    // Entries that do not convert to a hex are skipped. If none is left, the function returns
    // before it touches the overlay, and an earlier highlight stays as it was.
    std::vector<HexCoord> hexes;
    for (const Value& v : data.get("hexes").array_or_empty())
        if (std::optional<HexCoord> hex = hex_from_value(v)) hexes.push_back(*hex);
    if (hexes.empty()) {
        log_warning(LOG_CATEGORY, "No hexes to highlight!");
        return;
    }
    // Used without a null test because _on_force_action, the caller, has already found the scene
    // alive.
    BattleScene* scene = _scene();
    if (!scene->battle_components) {
        log_error(LOG_CATEGORY, "Cannot highlight - no battle_components!");
        return;
    }
    BattleOverlayManager* overlays = scene->battle_components->overlay_manager.get();
    if (!overlays) {
        log_error(LOG_CATEGORY, "No overlay_manager found!");
        return;
    }
    overlays->set_tutorial_hexes(hexes);
    overlays->update_and_render();
    log_info(LOG_CATEGORY,
             format_text("Highlighting %d hexes via overlay_manager", static_cast<int>(hexes.size())));
}

// Returns quietly when a part is missing, since the deployment hook calls it whether or not a
// tutorial is running.
void TutorialManager::_clear_tutorial_highlight() {
    BattleScene* scene = _scene();
    if (!scene || !scene->battle_components || !scene->battle_components->overlay_manager) return;
    scene->battle_components->overlay_manager->clear_tutorial_hexes();
    scene->battle_components->overlay_manager->update_and_render();
}

// Puts the enemy on the map in one go: choose the unit, end the deployment phase, place it on the
// grid, hand it to the scene tree, list it among the enemies, and only then move the camera. Apart
// from the camera move it is finished when it returns.
void TutorialManager::_force_enemy_deploy(const Dict& data) {
    BattleScene* scene = _scene();
    if (!scene) {
        log_error(LOG_CATEGORY, "_force_enemy_deploy: No battle scene!");
        return;
    }
    const HexCoord hex = hex_or(data, "hex", {0, 0});
    const int facing = std::clamp(int_or(data, "facing", 0), 0, 5);
    // The battle's own deployment of the enemy then does nothing, so the deployment never reaches its usual
    // end (which would open the initiative screen): the step machine opens that screen itself.
    scene->tutorial_enemy_already_deployed = true;
    log_info(LOG_CATEGORY,
             format_text("Forcing enemy deploy: hex=%s, facing=%d", hex_text(hex).c_str(), facing),
             Dict{{"player_mechs", static_cast<int>(scene->player_mechs.size())},
                  {"enemy_mechs", static_cast<int>(scene->enemy_mechs.size())},
                  {"mechs_to_deploy", static_cast<int>(scene->mechs_to_deploy.size())}});

    // The unit is sought in three places: first among those waiting for deployment, then among the
    // enemies already listed, and only if both fail is one made from the tutorial's own data.
    Mech* enemy = nullptr;
    for (Mech* m : scene->mechs_to_deploy)
        if (m && m->get_team() == "enemy") {
            enemy = m;
            break;
        }
    if (!enemy) enemy = _enemy_mech();
    // Owns the unit only if it is created here; `enemy` is then a plain pointer into it. It has to
    // live until add_child takes it over further down, otherwise the new unit would be destroyed
    // on the way out.
    std::unique_ptr<Mech> made;
    if (!enemy) {
        log_error(LOG_CATEGORY, "No enemy mech found! Creating one...");
        if (scene->mech_factory)
            made = scene->mech_factory->create_for_deployment(get_tutorial_enemy_mech(), "enemy");
        enemy = made.get();
        if (!enemy) {
            log_error(LOG_CATEGORY, "Failed to create enemy mech!");
            return;
        }
    }

    // The phase is noted in the scene, in the input handling and in the deployment manager. They
    // are ended together so that none of them still treats a tap as a deployment.
    scene->deployment_phase = false;
    if (scene->battle_components) {
        scene->battle_components->set_input_deployment_phase(false);
        if (scene->battle_components->deployment_manager)
            scene->battle_components->deployment_manager->deployment_phase = false;
    }
    // Cleared only after the search above, which reads this list.
    scene->mechs_to_deploy.clear();

    enemy->hex_position = hex;
    enemy->facing = facing;
    if (scene->hex_grid) {
        enemy->set_position(scene->hex_grid->hex_to_pixel(hex));
        scene->hex_grid->set_unit(hex, enemy);
    }
    if (!enemy->is_inside_tree()) {
        // A unit still waiting for deployment belongs to the scene until it is placed.
        if (!made) made = scene->take_unplaced_mech(enemy);
        // Moving the owner into the scene leaves the object where it is, so `enemy` remains usable
        // in the lines that follow.
        if (made) scene->add_child(std::move(made));
    }
    enemy->show();
    // A unit found through _enemy_mech() is already in this list; the search keeps it from being
    // entered twice.
    if (std::find(scene->enemy_mechs.begin(), scene->enemy_mechs.end(), enemy) == scene->enemy_mechs.end())
        scene->enemy_mechs.push_back(enemy);
    log_info(LOG_CATEGORY,
             format_text("Enemy %s deployed at %s facing %d, position=(%.1f, %.1f)", enemy->mech_name.c_str(),
                         hex_text(hex).c_str(), facing, enemy->get_position().x, enemy->get_position().y));
    enemy->update_visual_position(scene->hex_grid);
    enemy->update_facing_visual();
    // Comes after the unit has joined enemy_mechs, so that the components pick up the list with
    // the enemy in it.
    scene->_update_components_mech_references();

    // By now the enemy is deployed. A missing grid or camera costs only the camera move.
    if (!scene->hex_grid) {
        log_error(LOG_CATEGORY, "No hex_grid in battle scene!");
        return;
    }
    if (!scene->camera) {
        log_error(LOG_CATEGORY, "No camera in battle scene!");
        return;
    }
    // Not awaited: the deployment returns at once and the camera follows after its delay.
    _center_camera_on_enemy(hex);
}

// The hex is taken by value because the coroutine outlives the call; a reference to the caller's
// variable would dangle after the wait.
Task<> TutorialManager::_center_camera_on_enemy(HexCoord hex) {
    SceneTree* tree = get_tree();
    if (!tree) co_return;
    co_await tree->wait(ENEMY_CAMERA_DELAY);
    // The battle may have ended during the delay, so the scene, camera and grid are fetched and
    // tested only now, and nothing from before the wait is reused.
    BattleScene* scene = _scene();
    if (!scene || !scene->camera || !scene->hex_grid) {
        log_error(LOG_CATEGORY, "Battle scene or camera invalidated after await!");
        co_return;
    }
    Camera2D* camera = scene->camera;
    const Vector2 target = scene->hex_grid->hex_to_pixel(hex);
    log_debug(LOG_CATEGORY, format_text("Starting camera tween to (%.1f, %.1f)", target.x, target.y));
    // The scene's tween: it stops while a blocking hint pauses the game and dies with the scene.
    std::shared_ptr<Tween> tween = scene->create_tween();
    tween
        ->tween_property<Vector2>([camera] { return camera->get_position(); },
                                  [camera](const Vector2& p) { camera->set_position(p); }, target,
                                  ENEMY_CAMERA_DURATION)
        .set_trans(TransitionType::CUBIC)
        .set_ease(EaseType::OUT);
    tween->finished.connect(
        [hex] { log_debug(LOG_CATEGORY, "Camera centered on enemy at " + hex_text(hex)); }, scene);
}

// Makes the same move as an ENEMY_MOVE action, with the step machine's fixed target in place of
// data from a step.
void TutorialManager::force_enemy_movement_to_target() {
    _force_enemy_move(TutorialBattleController::ENEMY_MOVEMENT_TARGET_HEX,
                      TutorialBattleController::ENEMY_MOVEMENT_TARGET_FACING);
}

void TutorialManager::_force_enemy_move(HexCoord hex, int facing) {
    BattleScene* scene = _scene();
    Mech* enemy = _enemy_mech();
    if (!scene || !enemy) return;
    // Remembered before it is overwritten, because the grid still lists the unit under its old
    // hex.
    const HexCoord from = enemy->hex_position;
    enemy->hex_position = hex;
    enemy->facing = std::clamp(facing, 0, 5);
    if (scene->hex_grid) {
        // The old hex is emptied only if the grid still names this unit there, so another unit's
        // entry is not wiped. Emptying comes before the new entry: for a move to the hex it
        // already stands on, the reverse order would remove it from the grid.
        if (scene->hex_grid->get_mech(from) == enemy) scene->hex_grid->set_unit(from, nullptr);
        scene->hex_grid->set_unit(hex, enemy);
    }
    enemy->update_visual_position(scene->hex_grid);
    enemy->update_facing_visual();
    scene->update_mech_visibility();
    log_debug(LOG_CATEGORY, format_text("Forced enemy move %s -> %s facing %d", hex_text(from).c_str(),
                                        hex_text(hex).c_str(), enemy->facing));
}

// --- What the player is asked to tap, on screen ---

void TutorialManager::_bring_hexes_into_open_map(const std::vector<HexCoord>& hexes) {
    // Pans the camera, without changing the zoom, when at least one of the hexes is not wholly
    // within the part of the map the HUD leaves open. The mean of the hexes then goes to the
    // middle of that part, so hexes lying far apart may still not all fit.
    BattleScene* scene = _scene();
    auto* hud = scene ? dynamic_cast<BattleUI*>(scene->ui) : nullptr;
    if (!hud || hexes.empty() || !scene->camera || !scene->hex_grid) return;
    Camera2D* camera = scene->camera;
    const Vector2 zoom = camera->get_zoom();
    // The zoom is a divisor below. Written as a negated comparison, the test also turns away NaN,
    // which `zoom.x <= 0` would let through.
    if (!(zoom.x > 0.0f) || !(zoom.y > 0.0f)) return;
    const Rect2 open = hud->layout.open_map();
    // A whole hex, not only its centre, belongs inside.
    const float reach = static_cast<float>(scene->hex_grid->hex_size) * zoom.x;
    // The open area shrunk by one hex size on each side. With hex size 64 and zoom 0.5 the reach
    // is 32 px, so an open area of 800 by 600 at (0, 100) becomes 736 by 536 at (32, 132).
    const Rect2 inner{open.position + Vector2{reach, reach}, open.size - Vector2{2 * reach, 2 * reach}};
    Vector2 sum;
    bool all_inside = true;
    for (HexCoord hex : hexes) {
        const Vector2 world = scene->hex_grid->get_global_position() + scene->hex_grid->hex_to_pixel(hex);
        sum += world;
        if (!inner.has_point(camera->world_to_screen(world))) all_inside = false;
    }
    if (all_inside) return;
    const Vector2 middle = sum / static_cast<float>(hexes.size());
    // The camera's position is the world point at the centre of the screen.
    const Vector2 offset = (open.center() - camera->get_viewport_size() * 0.5f);
    // The offset is in screen pixels and is divided by the zoom to give world units. On a 1920 by
    // 1080 screen with the open area centred at (760, 500), it is (-200, -40), or (-400, -80) at
    // zoom 0.5. For a middle of (1000, 600) and no camera offset the target is (1400, 680), which
    // shows that middle 200 px left of the screen's centre, at x = 760.
    const Vector2 target = middle - Vector2{offset.x / zoom.x, offset.y / zoom.y} - camera->get_offset();
    // This tween belongs to the scene as well, so under a blocking hint the pan waits until the
    // game resumes.
    std::shared_ptr<Tween> tween = scene->create_tween();
    tween
        ->tween_property<Vector2>([camera] { return camera->get_position(); },
                                  [camera](const Vector2& p) { camera->set_position(p); }, target,
                                  OPEN_MAP_PAN_DURATION)
        .set_trans(TransitionType::CUBIC)
        .set_ease(EaseType::OUT);
}

// Supplies the popup's keep-clear source, in screen coordinates. An empty result, as without a
// HUD, leaves the panel in its top-right corner.
std::vector<Rect2> TutorialManager::_action_targets_on_screen() const {
    std::vector<Rect2> out;
    BattleScene* scene = _scene();
    auto* hud = scene ? dynamic_cast<BattleUI*>(scene->ui) : nullptr;
    if (!hud) return out;
    const std::vector<Control*> controls{hud->movement_selector_panel, hud->weapon_selector,
                                         hud->facing_selector,         hud->physical_attack_panel,
                                         hud->confirmation_panel,      hud->end_turn_button};
    // Controls that do not exist or are hidden, also through a hidden parent, take up no room and
    // are left out.
    for (Control* c : controls)
        if (c && c->is_visible_in_tree()) out.push_back(c->get_global_rect());
    if (battle_controller && scene->camera && scene->hex_grid) {
        const float reach = static_cast<float>(scene->hex_grid->hex_size) * scene->camera->get_zoom().x;
        for (HexCoord hex : battle_controller->hexes_to_tap()) {
            const Vector2 at = scene->camera->world_to_screen(scene->hex_grid->get_global_position() +
                                                              scene->hex_grid->hex_to_pixel(hex));
            // Each hex counts as a square around its centre. With hex size 40 and zoom 1.5 the
            // reach is 60 px, so a hex centred at (500, 300) gives a square of 120 px starting at
            // (440, 240).
            out.push_back({at - Vector2{reach, reach}, {2 * reach, 2 * reach}});
        }
    }
    return out;
}

} // namespace vordane
