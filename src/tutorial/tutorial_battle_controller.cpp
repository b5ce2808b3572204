// The tutorial's step machine: entry actions, transitions, waits and the restriction queries.
#include "tutorial/tutorial_battle_controller.hpp"

#include "battle/battle_hud.hpp"
#include "battle/battle_scene.hpp"
#include "battle/turn_manager.hpp"
#include "battlefield/hex_grid.hpp"
#include "battlefield/mech.hpp"
#include "battlefield/tutorial_map.hpp"
#include "engine/core/camera_2d.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/tween.hpp"
#include "foundation/log.hpp"
#include "rules/text_format.hpp"
#include "tutorial/tutorial_content.hpp"
#include "tutorial/tutorial_hint_popup.hpp"
#include "tutorial/tutorial_manager.hpp"

#include <algorithm>

namespace vordane {

namespace {

constexpr const char* LOG_CATEGORY = "Tutorial";
using Step = TutorialStep;
using Phase = GameEnums::TurnPhase;

int num(Step step) {
    return static_cast<int>(step);
}

// Builds log text such as "[(1, 2), (3, 4)]"; the separator goes before every element but the
// first, and an empty list gives "[]".
std::string hexes_text(const std::vector<HexCoord>& hexes) {
    std::string out = "[";
    for (size_t i = 0; i < hexes.size(); ++i) {
        if (i) out += ", ";
        out += format_text("(%d, %d)", hexes[i].q, hexes[i].r);
    }
    return out + "]";
}

std::string facings_text(const std::vector<int>& facings) {
    std::string out = "[";
    for (size_t i = 0; i < facings.size(); ++i) {
        if (i) out += ", ";
        out += std::to_string(facings[i]);
    }
    return out + "]";
}

// Packs the hexes into an array Value, the form in which HIGHLIGHT_HEXES carries them in its Dict.
// Order is kept, and an empty vector gives an empty array.
Value hexes_value(const std::vector<HexCoord>& hexes) {
    Array list;
    for (HexCoord hex : hexes)
        list.push_back(hex_to_value(hex));
    return Value(std::move(list));
}

// Adds up the numbers in the list under key. The fallback is returned when the key is missing or
// holds something other than an array; an empty array is still a list and gives 0. For example [4,
// 5] gives 9. The sum runs in 64 bits and is clamped to one million either way, so the final cast
// to int cannot overflow.
int sum_of(const Dict& data, const char* key, int fallback) {
    const Value* list = data.find(key);
    if (list == nullptr || !list->is_array()) return fallback;
    int64_t total = 0;
    for (const Value& v : list->array())
        total += v.as_int(0);
    return static_cast<int>(std::clamp<int64_t>(total, -1000000, 1000000));
}

} // namespace

const char* tutorial_step_name(TutorialStep step) {
    // Indexed by the numeric value of the step, so the names must stand in the order of the enum.
    // A step added to the enum needs its name at the same place here: without it the later names
    // shift by one, and the lookup for the last step would read past the end of the table.
    static const char* const NAMES[] = {"WELCOME",
                                        "DEPLOYMENT_EXPLANATION",
                                        "DEPLOYMENT_SELECT_HEX",
                                        "DEPLOYMENT_FACING",
                                        "ENEMY_DEPLOYMENT",
                                        "INITIATIVE_EXPLANATION",
                                        "INITIATIVE_ROLL",
                                        "MOVEMENT_TYPES",
                                        "MOVEMENT_SELECT_WALK",
                                        "MOVEMENT_SELECT_HEX",
                                        "FACING_EXPLANATION",
                                        "FACING_SELECT",
                                        "WEAPONS_EXPLANATION",
                                        "WEAPONS_SELECT_TARGET",
                                        "WEAPONS_SELECT_WEAPONS",
                                        "WEAPONS_FIRE",
                                        "HEAT_EXPLANATION",
                                        "ENEMY_TURN_MOVEMENT",
                                        "ENEMY_TURN_ATTACK",
                                        "DAMAGE_EXPLANATION",
                                        "END_OF_TURN",
                                        "PROMPT_END_TURN",
                                        "WAITING_ROUND2_INITIATIVE",
                                        "ROUND_2_START",
                                        "PHYSICAL_APPROACH",
                                        "PHYSICAL_EXPLANATION",
                                        "PHYSICAL_ATTACK",
                                        "ENEMY_SHUTDOWN_SETUP",
                                        "SHUTDOWN_EXPLANATION",
                                        "FINAL_ATTACK",
                                        "AMMO_EXPLOSION",
                                        "AMMO_EXPLANATION",
                                        "VICTORY",
                                        "COMPLETED"};
    const int n = num(step);
    // COMPLETED serves as the upper bound, so it has to remain the last step. A value outside the
    // range, for example one cast from a bad integer, gives "UNKNOWN" instead of an out-of-bounds
    // read.
    return n >= 0 && n <= num(Step::COMPLETED) ? NAMES[n] : "UNKNOWN";
}

// --- Content ---

HexCellMap TutorialBattleController::generate_tutorial_map_data(int width, int height) {
    // The vordane:: qualifier is needed: unqualified, the name would find this member function
    // first and the call would recurse without end.
    return vordane::generate_tutorial_map_data(width, height);
}

Dict TutorialBattleController::get_tutorial_player_mech() {
    return TutorialContent::player_mech();
}

Dict TutorialBattleController::get_tutorial_enemy_mech() {
    return TutorialContent::enemy_mech();
}

// Checked at compile time, so changing the seed in just one of the two places stops the build
// instead of giving a board that does not fit the scripted hexes.
static_assert(TutorialBattleController::TUTORIAL_MAP_SEED == TUTORIAL_MAP_SEED,
              "the board and the tutorial must agree on the map seed");

// --- Lifetime and scene access ---

void TutorialBattleController::start(BattleScene* scene) {
    battle_scene = scene;
    // Remembers whether a scene was given at all. _scene_alive needs this to tell "started without
    // a scene", which counts as alive, from "the scene is gone", since the weak token is expired
    // in both cases.
    _started_with_scene = scene != nullptr;
    _scene_life = scene ? scene->life_token() : std::weak_ptr<const void>();
    is_active = true;
    current_step = Step::WELCOME;
    log_info(LOG_CATEGORY, "TutorialBattleController started");
    // Not awaited: start returns at once with current_step already at WELCOME, while the entry
    // actions of that step run after START_DELAY.
    _start_after_delay();
}

Task<> TutorialBattleController::_start_after_delay() {
    SceneTree* tree = _tree();
    if (!tree) {
        log_error(LOG_CATEGORY, "No scene tree: the tutorial cannot wait for its first step");
        co_return;
    }
    co_await tree->wait(START_DELAY);
    // The scene may have closed or the step changed during the wait; entering WELCOME then would
    // throw the script back to its beginning.
    if (!_still_in(Step::WELCOME)) co_return;
    // Passing true leaves out the "Advancing from" log line, since no earlier step is being left.
    _enter_step(Step::WELCOME, true);
}

// The token is held weakly, so it tells when the scene has been destroyed without keeping it
// alive. A controller started with a null scene has nothing to lose and stays usable.
bool TutorialBattleController::_scene_alive() const {
    return !_started_with_scene || !_scene_life.expired();
}

// The test to repeat after a co_await, before acting for a step: the tutorial may have ended,
// moved on or lost its scene while the coroutine was suspended.
bool TutorialBattleController::_still_in(TutorialStep step) const {
    return is_active && current_step == step && _scene_alive();
}

// Use this instead of battle_scene: the raw pointer keeps its old value after the scene is
// destroyed, and this turns it into null. Callers must test the result, and fetch it again after a
// wait.
BattleScene* TutorialBattleController::_scene() const {
    return _scene_alive() ? battle_scene : nullptr;
}

// Prefers the tree the scene belongs to. Without a scene, or with one that is not in a tree, the
// current tree serves, so that the timed steps can still run; the result may be null.
SceneTree* TutorialBattleController::_tree() const {
    if (BattleScene* scene = _scene(); scene && scene->get_tree()) return scene->get_tree();
    return SceneTree::current();
}

// Null when there is no scene, when it has no popup, or when the node stored there is of another
// type, as the dynamic_cast then fails.
TutorialHintPopup* TutorialBattleController::_popup() const {
    BattleScene* scene = _scene();
    return scene ? dynamic_cast<TutorialHintPopup*>(scene->tutorial_hint_popup) : nullptr;
}

// The script deals with one mech on the player's side, the first in the scene's list. An empty
// list gives null, which callers have to handle.
Mech* TutorialBattleController::_player_mech() const {
    BattleScene* scene = _scene();
    return scene && !scene->player_mechs.empty() ? scene->player_mechs.front() : nullptr;
}

Mech* TutorialBattleController::_enemy_mech() const {
    BattleScene* scene = _scene();
    return scene && !scene->enemy_mechs.empty() ? scene->enemy_mechs.front() : nullptr;
}

// --- Steps ---

void TutorialBattleController::_enter_step(TutorialStep step, bool first) {
    // A signal handler may drop the service's reference to this controller; it lives to the end here.
    std::shared_ptr<TutorialBattleController> keep = weak_from_this().lock();
    // Logged before current_step is overwritten, otherwise both numbers would show the new step.
    if (!first) log_debug(LOG_CATEGORY, format_text("Advancing from %d to %d", num(current_step), num(step)));
    current_step = step;
    // Restrictions belong to one step. They are emptied before step_entered goes out, and the
    // queries read empty as "no restriction", so a step that sets nothing in its entry actions
    // leaves the player free in that respect.
    allowed_hexes.clear();
    allowed_facings.clear();
    required_action.clear();
    step_entered.emit(step);
    // Runs after the step is stored and announced. An entry action may itself call _enter_step, as
    // PHYSICAL_ATTACK can, so current_step may differ from step when this returns; code added
    // below must not assume otherwise.
    _run_entry_actions(step);
}

void TutorialBattleController::_block() {
    input_blocked.emit();
}

void TutorialBattleController::_unblock() {
    input_unblocked.emit();
}

void TutorialBattleController::_hint(const std::string& id) {
    hint_requested.emit(TutorialContent::hint(id));
}

void TutorialBattleController::_force(const std::string& kind, Dict data) {
    force_action.emit(kind, std::move(data));
}

// Sets up a step that _enter_step has just stored. Restrictions are filled in before the force and
// hint signals of the step, so that a handler querying them during the signal sees the new values.
// A case that calls neither _block nor _unblock inherits the input state of the step before it:
// MOVEMENT_SELECT_HEX, for example, relies on the _unblock of MOVEMENT_SELECT_WALK.
void TutorialBattleController::_run_entry_actions(TutorialStep step) {
    switch (step) {
    case Step::WELCOME:
        _block();
        _hint("welcome");
        break;
    case Step::DEPLOYMENT_EXPLANATION:
        _block();
        _hint("deployment_explain");
        break;
    case Step::DEPLOYMENT_SELECT_HEX:
        _unblock();
        allowed_hexes = {PLAYER_START_HEX};
        allowed_facings = {PLAYER_START_FACING};
        required_action = "deploy";
        log_info(LOG_CATEGORY,
                 format_text("Setting up deployment hex selection: allowed_hexes=%s, allowed_facings=%s",
                             hexes_text(allowed_hexes).c_str(), facings_text(allowed_facings).c_str()));
        _force(forced_action::HIGHLIGHT_HEXES,
               Dict{{"hexes", hexes_value(allowed_hexes)}, {"color", "tutorial"}});
        _hint("deploy_hex");
        break;
    case Step::DEPLOYMENT_FACING:
        _unblock();
        allowed_facings = {PLAYER_START_FACING};
        required_action = "facing";
        _hint("deploy_facing");
        _show_deployment_facing_selector();
        break;
    case Step::ENEMY_DEPLOYMENT:
        _block();
        // Holds the initiative back while the enemy is placed and the explanation is read;
        // INITIATIVE_ROLL releases it again.
        _force(forced_action::BLOCK_INITIATIVE);
        _force(forced_action::ENEMY_DEPLOY,
               Dict{{"hex", hex_to_value(ENEMY_START_HEX)}, {"facing", ENEMY_START_FACING}});
        _hint("enemy_deploy");
        break;
    case Step::INITIATIVE_EXPLANATION:
        _block();
        _hint("initiative_explain");
        break;
    case Step::INITIATIVE_ROLL:
        // The release and the fixed outcome have to go out before the screen opens, so that the
        // roll shown there already follows them. No hint is requested here:
        // on_initiative_completed supplies one with the totals.
        _force(forced_action::UNBLOCK_INITIATIVE);
        _force(forced_action::SET_INITIATIVE, Dict{{"player_wins", true}});
        if (BattleScene* scene = _scene()) scene->show_initiative_screen();
        break;
    case Step::MOVEMENT_TYPES:
        _pan_camera_to_player();
        _unblock();
        // The hint of this step comes from this coroutine after a delay, not from here, which
        // leaves time for the camera to move to the mech first.
        _open_movement_selector_after_delay();
        break;
    case Step::MOVEMENT_SELECT_WALK:
        _unblock();
        required_action = "select_movement_type";
        _hint("select_walk");
        break;
    case Step::MOVEMENT_SELECT_HEX:
        allowed_hexes = {MOVEMENT_TARGET_HEX};
        required_action = "move";
        _force(forced_action::HIGHLIGHT_HEXES,
               Dict{{"hexes", hexes_value(allowed_hexes)}, {"color", "tutorial"}});
        _hint("select_hex");
        break;
    case Step::FACING_EXPLANATION:
        _block();
        _hint("facing_explain");
        break;
    case Step::FACING_SELECT:
        _unblock();
        // Three facings pass is_facing_allowed in this step: 0, 1 and 5. Facing 3, for example, is
        // refused.
        allowed_facings = {0, 1, 5};
        required_action = "select_facing";
        _hint("select_facing");
        break;
    case Step::WEAPONS_EXPLANATION:
        _block();
        _hint("weapons_explain");
        break;
    case Step::WEAPONS_SELECT_TARGET:
        _unblock();
        required_action = "select_target";
        _hint("select_target");
        break;
    case Step::WEAPONS_SELECT_WEAPONS:
        required_action = "select_weapons";
        _hint("select_weapons");
        break;
    case Step::WEAPONS_FIRE:
        _hint("fire_result");
        break;
    case Step::HEAT_EXPLANATION:
        _block();
        // Stays set on the service until on_hint_dismissed clears it on leaving this step. A new
        // way out of HEAT_EXPLANATION has to clear it too, or the flag outlives the lesson.
        if (auto* service = TutorialManager::find(_tree())) service->heat_phase_blocked = true;
        _force(forced_action::BLOCK_INITIATIVE);
        _hint("heat_explain");
        break;
    case Step::ENEMY_TURN_MOVEMENT:
        _block();
        _force(forced_action::ENEMY_MOVE, Dict{{"hex", hex_to_value(ENEMY_MOVEMENT_TARGET_HEX)},
                                               {"facing", ENEMY_MOVEMENT_TARGET_FACING}});
        _hint("enemy_moving");
        // The step is handed over so that the timer can recognise its own step: if the tutorial
        // has left it by then, the timer does nothing.
        _advance_after(ENEMY_MOVEMENT_DELAY, step, Step::ENEMY_TURN_ATTACK);
        break;
    case Step::ENEMY_TURN_ATTACK:
        // Input needs no new block, as ENEMY_TURN_MOVEMENT has already blocked it. There is no
        // hint to dismiss either, so the timer below is what moves the script on.
        _force(forced_action::ENEMY_ATTACK,
               Dict{{"damage", 15}, {"location", "left_torso"}, {"weapon", "AC/20"}});
        _advance_after(ENEMY_ATTACK_DELAY, step, Step::DAMAGE_EXPLANATION);
        break;
    case Step::DAMAGE_EXPLANATION:
        _block();
        _hint("damage_explain");
        break;
    case Step::END_OF_TURN:
        _block();
        _hint("end_of_turn");
        break;
    case Step::PROMPT_END_TURN:
        _unblock();
        required_action = "end_turn";
        _hint("prompt_end_turn");
        break;
    case Step::WAITING_ROUND2_INITIATIVE:
        // Both requests go out before _start_round_two, because that call may open the initiative
        // screen right away.
        _force(forced_action::STOP_FORCING_INITIATIVE);
        _force(forced_action::UNBLOCK_INITIATIVE);
        _start_round_two();
        break;
    case Step::ROUND_2_START:
        _block();
        _hint("round_2");
        break;
    case Step::PHYSICAL_APPROACH: {
        _unblock();
        Mech* enemy = _enemy_mech();
        BattleScene* scene = _scene();
        // Without an enemy, a scene or a grid the list stays empty, which is_hex_allowed reads as
        // "every hex is allowed", so the player is not locked in place.
        if (enemy && scene && scene->hex_grid) {
            for (HexCoord hex : scene->hex_grid->get_neighbors(enemy->hex_position))
                allowed_hexes.push_back(hex);
        }
        required_action = "move";
        _force(forced_action::HIGHLIGHT_HEXES,
               Dict{{"hexes", hexes_value(allowed_hexes)}, {"color", "tutorial"}});
        _hint("approach_enemy");
        break;
    }
    case Step::PHYSICAL_EXPLANATION:
        _block();
        _hint("physical_explain");
        break;
    case Step::PHYSICAL_ATTACK:
        _unblock();
        required_action = "physical_attack";
        // Reset before the phase watch starts, since _on_battle_phase_changed ignores phase
        // changes while this flag is set.
        _physical_attack_reported = false;
        _hint("do_physical");
        // Has to stay the last action of this case: it may enter HEAT_EXPLANATION before
        // returning, and anything after it would then act on the wrong step.
        _watch_physical_attack_phase();
        break;
    case Step::ENEMY_SHUTDOWN_SETUP:
        _block();
        _force(forced_action::ENEMY_OVERHEAT, Dict{{"heat", 32}});
        _hint("enemy_shutdown");
        _advance_after(ENEMY_SHUTDOWN_DELAY, step, Step::SHUTDOWN_EXPLANATION);
        break;
    case Step::SHUTDOWN_EXPLANATION:
        _block();
        _hint("shutdown_explain");
        break;
    case Step::FINAL_ATTACK:
        _unblock();
        required_action = "attack";
        _hint("final_attack");
        break;
    case Step::AMMO_EXPLOSION:
        _block();
        _force(forced_action::AMMO_EXPLOSION,
               Dict{{"location", "right_torso"}, {"ammo_type", "AC/20"}, {"damage", 20}});
        _hint("ammo_explode");
        _advance_after(AMMO_EXPLOSION_DELAY, step, Step::AMMO_EXPLANATION);
        break;
    case Step::AMMO_EXPLANATION:
        _block();
        _hint("ammo_explain");
        break;
    case Step::VICTORY:
        _block();
        _hint("victory");
        break;
    case Step::COMPLETED:
        // Cleared before the signal, so that a handler asking the hex, facing or action queries
        // already finds the restrictions lifted.
        is_active = false;
        tutorial_completed.emit();
        log_info(LOG_CATEGORY, "Tutorial completed!");
        break;
    }
}

// Moves from step to next after a delay, provided step is still the current one. Several of these
// may wait for the same step: the first to finish changes current_step and the others then end
// without effect. Without a tree there is no clock, and the step stays as it is.
Task<> TutorialBattleController::_advance_after(double seconds, TutorialStep step, TutorialStep next) {
    SceneTree* tree = _tree();
    if (!tree) co_return;
    co_await tree->wait(seconds);
    if (!_still_in(step)) co_return;
    _enter_step(next);
}

Task<> TutorialBattleController::_start_round_two() {
    // "END THE ROUND" is done: it must not stay drawn over the initiative screen.
    if (TutorialHintPopup* popup = _popup(); popup && popup->is_popup_visible()) {
        co_await popup->hide_hint_silent();
        // Hiding the popup takes time, and the step may have changed meanwhile; ending the round
        // then would disturb the battle.
        if (!_still_in(Step::WAITING_ROUND2_INITIATIVE)) co_return;
    }
    // Fetched after the wait, because a pointer taken before it could belong to a scene destroyed
    // in between.
    BattleScene* scene = _scene();
    if (!scene) co_return;
    // The END press of this step only reports itself, so the first round still waits in its end phase:
    // ending it numbers the new round (the top bar's turn) and opens its initiative screen.
    TurnManager* turns = scene->turn_manager;
    // Advancing is right only from a settled END phase; in another phase, or during a transition,
    // it would skip or double a phase change. In those cases the initiative screen is opened
    // directly below. Either way on_initiative_completed takes the script on to ROUND_2_START.
    if (turns && turns->current_phase == GameEnums::TurnPhase::END && !turns->is_phase_transitioning) {
        turns->advance_phase();
        co_return;
    }
    scene->show_initiative_screen();
}

void TutorialBattleController::_show_deployment_facing_selector() {
    BattleScene* scene = _scene();
    if (!scene) return;
    Vector2 position{FALLBACK_SCREEN_X, FALLBACK_SCREEN_Y};
    // The hex can be turned into a screen position only with both a grid and a camera; otherwise
    // the selector appears at the fixed fallback point, so the player can still choose.
    if (scene->hex_grid && scene->camera) position = scene->get_screen_position_for_hex(PLAYER_START_HEX);
    scene->_ui_show_facing_selector_tutorial(position, PLAYER_START_FACING, PLAYER_START_HEX);
}

void TutorialBattleController::_pan_camera_to_player() {
    BattleScene* scene = _scene();
    Mech* mech = _player_mech();
    if (!scene || !mech || !scene->camera || !scene->hex_grid) return;
    Camera2D* camera = scene->camera;
    // The target is worked out once, at the start: the camera glides to where the mech stands now
    // and does not follow it if it moves during the pan.
    const Vector2 target = scene->hex_grid->hex_to_pixel(mech->hex_position);
    // The scene's own tween: it stops while the game is paused and dies with the scene.
    std::shared_ptr<Tween> tween = scene->create_tween();
    tween
        ->tween_property<Vector2>([camera] { return camera->get_position(); },
                                  [camera](const Vector2& p) { camera->set_position(p); }, target,
                                  CAMERA_PAN_DURATION)
        .set_trans(TransitionType::CUBIC)
        .set_ease(EaseType::OUT);
}

Task<> TutorialBattleController::_open_movement_selector_after_delay() {
    SceneTree* tree = _tree();
    if (!tree) co_return;
    co_await tree->wait(MOVEMENT_SELECTOR_DELAY);
    // The player may have reached the weapon phase during the delay, which moves the step on
    // through on_weapon_attack_phase; the selector and its hint would then appear too late.
    if (!_still_in(Step::MOVEMENT_TYPES)) co_return;
    BattleScene* scene = _scene();
    if (Mech* mech = _player_mech(); scene && scene->ui && mech) scene->ui->show_movement_type_selector(mech);
    // Requested even if the selector could not be opened, because dismissing this hint is what
    // leads to MOVEMENT_SELECT_WALK.
    _hint("movement_types");
}

void TutorialBattleController::_end_tutorial() {
    // A handler of tutorial_completed may release the last outside reference to this controller,
    // and the lines after the signal still use its members.
    std::shared_ptr<TutorialBattleController> keep = weak_from_this().lock();
    is_active = false;
    tutorial_completed.emit();
    // Looked up after the signal, so that a scene destroyed by a handler comes back as null. The
    // tree check covers a scene that is alive but already detached.
    BattleScene* scene = _scene();
    if (scene && scene->is_inside_tree()) scene->get_tree()->change_scene_to_file(TEAM_SETUP_SCENE);
}

// --- The physical-attack step ---
//
// The step waits for the player's physical attack. When the player's mech does not stand next to the
// enemy (it stayed behind, for instance after END in the walking step), the battle offers no attack and
// the physical-attack phase passes on its own; the step would then wait for ever. It is therefore left
// for the heat lesson as soon as no attack can come: on entry when none is possible, and when the battle
// leaves the physical-attack phase without one.

void TutorialBattleController::_watch_physical_attack_phase() {
    BattleScene* scene = _scene();
    // The flag keeps the connection to one: entering the step a second time would otherwise add
    // another handler for the same signal.
    if (scene && scene->turn_manager && !_watching_phases) {
        _watching_phases = true;
        scene->turn_manager->phase_changed.connect(
            [this](std::string phase) { _on_battle_phase_changed(phase); }, this);
    }
    // Covers the case where no further phase change would help, for example a mech two hexes from
    // the enemy. _enter_step runs here inside the entry of PHYSICAL_ATTACK, so the heat hint
    // follows directly on the physical one.
    if (!_physical_attack_possible()) {
        log_info(LOG_CATEGORY, "No physical attack is possible: moving on to the heat lesson");
        _enter_step(Step::HEAT_EXPLANATION);
    }
}

void TutorialBattleController::_on_battle_phase_changed(const std::string& phase) {
    // Once an attack is reported, on_physical_attack_completed waits out its delay with the step
    // still at PHYSICAL_ATTACK. The flag stops a phase change in that time from cutting the delay
    // short.
    if (!_still_in(Step::PHYSICAL_ATTACK) || _physical_attack_reported) return;
    // The phase arrives as text and must match exactly. Other phases are ignored, as the attack
    // may still come.
    if (phase != "Heat" && phase != "End") return;
    log_info(LOG_CATEGORY, "The physical attack phase ended without an attack: moving on to the heat lesson");
    _enter_step(Step::HEAT_EXPLANATION);
}

bool TutorialBattleController::_physical_attack_possible() const {
    BattleScene* scene = _scene();
    if (!scene) return true; // nothing to look at: wait for the event as the script says
    if (scene->turn_manager) {
        const Phase phase = scene->turn_manager->current_phase;
        // By these phases the chance for a physical attack in this round has passed, wherever the
        // mechs stand.
        if (phase == Phase::HEAT || phase == Phase::END) return false;
    }
    const Mech* mech = _player_mech();
    if (!mech || mech->is_destroyed || mech->is_shutdown()) return false;
    // Looks at the whole enemy list, not just the first mech. The distance must be exactly 1: an
    // enemy next to the player counts, one at distance 2 does not, and destroyed enemies are
    // passed over.
    return std::any_of(scene->enemy_mechs.begin(), scene->enemy_mechs.end(), [&](const Mech* enemy) {
        return enemy && !enemy->is_destroyed && hex_distance(enemy->hex_position, mech->hex_position) == 1;
    });
}

// --- Event inputs ---

void TutorialBattleController::on_hint_dismissed() {
    // Closing a hint is the "continue" of the steps that merely explain. Steps that wait for a
    // player action or a timer fall to the default, so closing the hint of DEPLOYMENT_SELECT_HEX,
    // for example, leaves the step waiting for the deployment.
    switch (current_step) {
    case Step::WELCOME:
        _enter_step(Step::DEPLOYMENT_EXPLANATION);
        break;
    case Step::DEPLOYMENT_EXPLANATION:
        _enter_step(Step::DEPLOYMENT_SELECT_HEX);
        break;
    case Step::ENEMY_DEPLOYMENT:
        _enter_step(Step::INITIATIVE_EXPLANATION);
        break;
    case Step::INITIATIVE_EXPLANATION:
        _enter_step(Step::INITIATIVE_ROLL);
        break;
    // The hint closed here is the result that on_initiative_completed requested, so the movement
    // lesson starts after the player has seen the totals.
    case Step::INITIATIVE_ROLL:
        _enter_step(Step::MOVEMENT_TYPES);
        break;
    case Step::MOVEMENT_TYPES:
        _enter_step(Step::MOVEMENT_SELECT_WALK);
        break;
    case Step::FACING_EXPLANATION:
        _enter_step(Step::FACING_SELECT);
        break;
    case Step::WEAPONS_EXPLANATION:
        _enter_step(Step::WEAPONS_SELECT_TARGET);
        break;
    case Step::HEAT_EXPLANATION:
        // Released before the next step is entered, as the counterpart of the block set on
        // entering HEAT_EXPLANATION.
        if (auto* service = TutorialManager::find(_tree())) service->heat_phase_blocked = false;
        _enter_step(Step::ENEMY_TURN_MOVEMENT);
        break;
    case Step::DAMAGE_EXPLANATION:
        _enter_step(Step::END_OF_TURN);
        break;
    case Step::END_OF_TURN:
        _enter_step(Step::PROMPT_END_TURN);
        break;
    case Step::ROUND_2_START:
        // The script ends with this hint: the controller is switched off and the scene changes to
        // the team setup, without passing through VICTORY or COMPLETED.
        _end_tutorial();
        break;
    case Step::PHYSICAL_EXPLANATION:
        _enter_step(Step::PHYSICAL_ATTACK);
        break;
    case Step::SHUTDOWN_EXPLANATION:
        _enter_step(Step::FINAL_ATTACK);
        break;
    case Step::AMMO_EXPLANATION:
        _enter_step(Step::VICTORY);
        break;
    case Step::VICTORY:
        _enter_step(Step::COMPLETED);
        break;
    default:
        break;
    }
}

void TutorialBattleController::on_deployment_completed(HexCoord hex) {
    // A deployment on another hex is ignored and the step keeps waiting for PLAYER_START_HEX.
    if (current_step == Step::DEPLOYMENT_SELECT_HEX && is_hex_allowed(hex))
        _enter_step(Step::DEPLOYMENT_FACING);
}

// Does not look at the facing it is given. This and on_facing_selected can both end
// DEPLOYMENT_FACING; whichever comes first changes the step, and the second then finds nothing to
// do.
void TutorialBattleController::on_deployment_facing_selected(int) {
    if (current_step == Step::DEPLOYMENT_FACING) _enter_step(Step::ENEMY_DEPLOYMENT);
}

void TutorialBattleController::on_facing_selected(int facing) {
    if (current_step == Step::DEPLOYMENT_FACING) {
        // Another facing leaves the step unchanged, so the player can choose again.
        if (facing != 0) return;
        if (Mech* mech = _player_mech()) {
            mech->facing = 0;
            mech->update_facing_visual();
        }
        log_info(LOG_CATEGORY, format_text("Player facing set to %d (North)", facing));
        _enter_step(Step::ENEMY_DEPLOYMENT);
    } else if (current_step == Step::FACING_SELECT) {
        // A choice in this step is only logged. The step is left when the battle reports its
        // weapon phase through on_weapon_attack_phase.
        log_info(LOG_CATEGORY, format_text("Facing selected: %d", facing));
    }
}

void TutorialBattleController::on_movement_type_selected(const std::string& movement_type) {
    if (current_step == Step::MOVEMENT_SELECT_WALK && movement_type == "walk")
        _enter_step(Step::MOVEMENT_SELECT_HEX);
}

void TutorialBattleController::on_movement_completed(HexCoord hex) {
    // Tested before the step, so a move to another hex leaves the script where it is. In
    // MOVEMENT_SELECT_HEX the one hex accepted is MOVEMENT_TARGET_HEX.
    if (!is_hex_allowed(hex)) return;
    if (current_step == Step::MOVEMENT_SELECT_HEX)
        _enter_step(Step::FACING_EXPLANATION);
    else if (current_step == Step::PHYSICAL_APPROACH)
        _enter_step(Step::PHYSICAL_EXPLANATION);
}

Task<> TutorialBattleController::on_weapon_attack_phase() {
    // Copied before the wait below, so that _still_in can compare the step at the time of the
    // report with the one after it.
    const Step step = current_step;
    log_info(LOG_CATEGORY, format_text("on_weapon_attack_phase called, current_step=%d", num(step)));
    // Compares by enum order, so the movement and facing steps must stay together between these
    // two. The whole range is accepted, not just FACING_SELECT: a player who ended the movement
    // early is still brought to the weapons lesson.
    if (num(step) < num(Step::MOVEMENT_TYPES) || num(step) > num(Step::FACING_SELECT)) {
        log_info(LOG_CATEGORY, "Ignoring weapon_attack_phase - not in movement step");
        co_return;
    }
    if (TutorialHintPopup* popup = _popup(); popup && popup->is_popup_visible()) {
        co_await popup->hide_hint_silent();
        log_info(LOG_CATEGORY, "Forced hint popup to hide (silent)");
        // The phase is reported again at each of the player's activations: only the first report that
        // finds the step unchanged moves on.
        if (!_still_in(step)) co_return;
    }
    log_info(LOG_CATEGORY, format_text("Transitioning to WEAPONS_EXPLANATION from step %d", num(step)));
    _enter_step(Step::WEAPONS_EXPLANATION);
}

void TutorialBattleController::on_target_selected() {
    log_info(LOG_CATEGORY, format_text("on_target_selected called, current_step=%d", num(current_step)));
    if (current_step == Step::WEAPONS_SELECT_TARGET) _enter_step(Step::WEAPONS_SELECT_WEAPONS);
}

void TutorialBattleController::on_weapons_selected() {
    log_info(LOG_CATEGORY, format_text("on_weapons_selected called, current_step=%d", num(current_step)));
    if (current_step == Step::WEAPONS_SELECT_WEAPONS) _enter_step(Step::WEAPONS_FIRE);
}

Task<> TutorialBattleController::on_weapon_fired() {
    log_info(LOG_CATEGORY, format_text("on_weapon_fired called, current_step=%d", num(current_step)));
    // Firing several weapons may report several times. Each report in this step starts its own
    // delay, and _advance_after lets the first one through.
    if (current_step != Step::WEAPONS_FIRE) co_return;
    co_await _advance_after(WEAPON_FIRED_DELAY, Step::WEAPONS_FIRE, Step::PHYSICAL_EXPLANATION);
}

Task<> TutorialBattleController::on_physical_attack_completed() {
    if (current_step == Step::PHYSICAL_ATTACK) {
        // Set before the delay begins, because _on_battle_phase_changed may be called during it
        // and would otherwise treat the attack as missing.
        _physical_attack_reported = true;
        co_await _advance_after(PHYSICAL_ATTACK_DELAY, Step::PHYSICAL_ATTACK, Step::HEAT_EXPLANATION);
    } else if (current_step == Step::FINAL_ATTACK) {
        co_await _advance_after(PHYSICAL_ATTACK_DELAY, Step::FINAL_ATTACK, Step::AMMO_EXPLOSION);
    }
}

void TutorialBattleController::on_initiative_completed(const Dict& data) {
    if (current_step == Step::INITIATIVE_ROLL) {
        _block();
        // The totals are for display. The fallbacks, 7 against 5, keep the player ahead as the
        // script has it when the data holds no lists; player values 4 and 5 would show 9.
        const int player_total = sum_of(data, "player_initiatives", 7);
        const int enemy_total = sum_of(data, "enemy_initiatives", 5);
        hint_requested.emit(TutorialContent::initiative_result_hint(player_total, enemy_total));
    } else if (current_step == Step::WAITING_ROUND2_INITIATIVE) {
        _enter_step(Step::ROUND_2_START);
    }
}

void TutorialBattleController::on_end_turn_pressed() {
    // Presses in other steps are ignored here. The new step's entry actions then end the round
    // through _start_round_two.
    if (current_step == Step::PROMPT_END_TURN) _enter_step(Step::WAITING_ROUND2_INITIATIVE);
}

// --- Queries ---

std::vector<HexCoord> TutorialBattleController::hexes_to_tap() const {
    if (!is_active) return {};
    // Explicit hexes win over the enemy's position. The enemy's hex is given only when the step
    // sets no hexes and its required action is aimed at the enemy.
    if (!allowed_hexes.empty()) return allowed_hexes;
    const bool asks_for_enemy = required_action == "select_target" || required_action == "physical_attack" ||
                                required_action == "attack";
    if (const Mech* enemy = _enemy_mech(); asks_for_enemy && enemy && !enemy->is_destroyed)
        return {enemy->hex_position};
    return {};
}

bool TutorialBattleController::is_hex_allowed(HexCoord hex) const {
    // An empty list means "no restriction", not "nothing allowed", and an inactive tutorial
    // restricts nothing. A step that wants to forbid every hex cannot do it by leaving the list
    // empty.
    if (!is_active || allowed_hexes.empty()) return true;
    return std::find(allowed_hexes.begin(), allowed_hexes.end(), hex) != allowed_hexes.end();
}

bool TutorialBattleController::is_facing_allowed(int facing) const {
    // Follows the same rule as the hexes: after _enter_step has cleared the list, any facing
    // passes until the step sets its own.
    if (!is_active || allowed_facings.empty()) return true;
    return std::find(allowed_facings.begin(), allowed_facings.end(), facing) != allowed_facings.end();
}

bool TutorialBattleController::is_action_allowed(const std::string& action) const {
    // Compared as exact text with the name set on entry: while "move" is required, "end_turn" is
    // refused. A step without a required action accepts any name.
    if (!is_active || required_action.empty()) return true;
    return action == required_action;
}

bool TutorialBattleController::can_select_movement_type(const std::string& movement_type) const {
    // Restricts the choice during the walk lesson alone, where on_movement_type_selected also
    // waits for "walk"; in other steps any type passes.
    return current_step != Step::MOVEMENT_SELECT_WALK || movement_type == "walk";
}

bool TutorialBattleController::can_skip_movement() const {
    // These are the steps that on_movement_completed moves on, so skipping the move would leave
    // them without their event.
    return current_step != Step::MOVEMENT_SELECT_HEX && current_step != Step::PHYSICAL_APPROACH;
}

bool TutorialBattleController::can_skip_attack() const {
    // In these steps the script waits for an attack to be reported, so skipping it is refused.
    return current_step != Step::WEAPONS_FIRE && current_step != Step::PHYSICAL_ATTACK &&
           current_step != Step::FINAL_ATTACK;
}

bool TutorialBattleController::can_end_turn() const {
    // Ending the turn is refused unless the step is listed, so a new step that needs END has to be
    // added here. END in MOVEMENT_SELECT_HEX can leave the mech away from the enemy, which
    // _physical_attack_possible later deals with.
    switch (current_step) {
    case Step::MOVEMENT_SELECT_HEX:
    case Step::FACING_EXPLANATION:
    case Step::FACING_SELECT:
    case Step::PHYSICAL_APPROACH:
    case Step::PROMPT_END_TURN:
        return true;
    default:
        return false;
    }
}

} // namespace vordane
