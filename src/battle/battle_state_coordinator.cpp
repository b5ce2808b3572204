// The battle state coordinator: phase names to game states, the signal relays and the end check.
#include "battle/battle_state_coordinator.hpp"

#include "battle/turn_manager.hpp"
#include "battlefield/mech.hpp"
#include "engine/core/engine_output.hpp"
#include "foundation/log.hpp"

#include <algorithm>
#include <array>
#include <cctype>

namespace vordane {

namespace {

// Fallback for player_mechs() and enemy_mechs() until set_mechs() has run. It is static because
// both return a reference, which must outlive the call.
const std::vector<Mech*>& empty_units() {
    static const std::vector<Mech*> none;
    return none;
}

// Null entries are skipped, so a list that is empty or holds only nulls counts 0, which
// check_battle_end() reads as a beaten side.
int alive_count(const std::vector<Mech*>& units) {
    return static_cast<int>(
        std::count_if(units.begin(), units.end(), [](const Mech* m) { return m && !m->is_destroyed; }));
}

bool contains(const std::vector<Mech*>& units, const Mech* unit) {
    return unit && std::find(units.begin(), units.end(), unit) != units.end();
}

// Raises just the first character after whitespace and leaves the rest alone: "ammo explosion"
// becomes "Ammo Explosion", while "head-on hit" becomes "Head-on Hit".
std::string capitalise_words(const std::string& text) {
    std::string out = text;
    bool word_start = true;
    for (char& c : out) {
        // isspace and toupper are undefined for negative values, which a plain char can hold for
        // non-ASCII bytes, hence the cast.
        const auto uc = static_cast<unsigned char>(c);
        if (std::isspace(uc)) {
            word_start = true;
        } else {
            if (word_start) c = static_cast<char>(std::toupper(uc));
            word_start = false;
        }
    }
    return out;
}

// One die of a two-dice array, 0 when the entry is missing.
long long die_at(const Dict& data, const char* key, size_t index) {
    const Value& dice = data.get(key);
    if (!dice.is_array() || dice.array().size() <= index) return 0;
    return static_cast<long long>(dice.array()[index].as_int());
}

// The total is read from the data, not added up here. Dice 3 and 5 with a total of 8 give "Player
// rolls: [3] + [5] = 8".
std::string roll_line(const char* who, const Dict& data, const char* dice_key, const char* total_key) {
    return std::string(who) + " rolls: [" + std::to_string(die_at(data, dice_key, 0)) + "] + [" +
           std::to_string(die_at(data, dice_key, 1)) +
           "] = " + std::to_string(static_cast<long long>(data.get_int(total_key)));
}

} // namespace

Dict BattleEndCheckResult::to_dict() const {
    // A running battle yields the "ended" key alone, so readers must test it before asking for the
    // others.
    if (!ended) return Dict{{"ended", false}};
    return Dict{{"ended", true},
                {"winner", winner},
                {"loser", loser},
                {"reason", reason},
                {"player_won", player_won}};
}

void BattleStateCoordinator::setup(TurnManager* p_turn_manager, bool p_is_multiplayer,
                                   const std::string& p_my_team) {
    // Must come before _turn_manager is replaced, because the disconnect reaches the old manager
    // through that pointer. It also keeps a repeated setup from relaying each signal twice.
    _disconnect_turn_manager();
    _turn_manager = p_turn_manager;
    // With a null manager the token is empty and so already expired, which makes turn_manager()
    // return nullptr.
    _turn_manager_life = p_turn_manager ? p_turn_manager->life_token() : std::weak_ptr<const void>{};
    is_multiplayer_mode = p_is_multiplayer;
    my_team = p_my_team;
    if (!p_turn_manager) return;
    _phase_connection =
        p_turn_manager->phase_changed.connect([this](std::string name) { _on_phase_changed(name); }, this);
    _turn_connection = p_turn_manager->turn_changed.connect(
        [this](std::string team, int turn_number) { _on_turn_changed(team, turn_number); }, this);
    _unit_connection =
        p_turn_manager->unit_activated.connect([this](Mech* unit) { _on_unit_activated(unit); }, this);
}

void BattleStateCoordinator::_disconnect_turn_manager() {
    if (TurnManager* tm = turn_manager()) {
        tm->phase_changed.disconnect(_phase_connection);
        tm->turn_changed.disconnect(_turn_connection);
        tm->unit_activated.disconnect(_unit_connection);
    }
    // The ids are cleared even when the manager is gone, since they mean nothing to the next one.
    _phase_connection = _turn_connection = _unit_connection = 0;
}

// Other methods go through this check instead of using the raw pointer, which may dangle once the
// life token has expired.
TurnManager* BattleStateCoordinator::turn_manager() const {
    return _turn_manager_life.expired() ? nullptr : _turn_manager;
}

// Keeps the addresses of the caller's vectors, not copies. Units added or removed later are seen
// at once, but both vectors must outlive their use here.
void BattleStateCoordinator::set_mechs(std::vector<Mech*>& p_player_mechs,
                                       std::vector<Mech*>& p_enemy_mechs) {
    _player_mechs = &p_player_mechs;
    _enemy_mechs = &p_enemy_mechs;
}

const std::vector<Mech*>& BattleStateCoordinator::player_mechs() const {
    return _player_mechs ? *_player_mechs : empty_units();
}

const std::vector<Mech*>& BattleStateCoordinator::enemy_mechs() const {
    return _enemy_mechs ? *_enemy_mechs : empty_units();
}

std::string BattleStateCoordinator::state_name(GameEnums::GameState state) {
    // Indexed by the enum's numeric value, so the order must match GameState. A value outside 0 to
    // 5 comes back as its number, so 6 gives "6".
    static const std::array<const char*, 6> NAMES = {
        "MOVING", "TARGETING", "WEAPON_ATTACK", "PHYSICAL_TARGETING", "ENEMY_TURN", "ANIMATION"};
    const int index = static_cast<int>(state);
    if (index < 0 || index >= static_cast<int>(NAMES.size())) return std::to_string(index);
    return NAMES[static_cast<size_t>(index)];
}

void BattleStateCoordinator::set_state(GameEnums::GameState new_state) {
    if (new_state == current_state) return;
    // Stored before the signal goes out, so a listener that reads current_state sees the new
    // value.
    current_state = new_state;
    state_changed.emit(new_state);
    log_debug("Combat", "Game state changed to: " + state_name(new_state));
}

// A phase name other than these three leaves the game state as it was, but is still stored and
// relayed.
void BattleStateCoordinator::_on_phase_changed(const std::string& phase_name) {
    current_phase = phase_name;
    if (phase_name == "Movement")
        set_state(GameEnums::GameState::MOVING);
    else if (phase_name == "Weapon Attack")
        set_state(GameEnums::GameState::WEAPON_ATTACK);
    else if (phase_name == "Physical Attack")
        set_state(GameEnums::GameState::PHYSICAL_TARGETING);
    // Sent after set_state(), so listeners find the game state already matching the phase.
    phase_changed.emit(phase_name);
}

void BattleStateCoordinator::_on_turn_changed(const std::string& team, int turn_number) {
    current_turn = turn_number;
    turn_changed.emit(team, turn_number);
}

void BattleStateCoordinator::_on_unit_activated(Mech* unit) {
    selected_unit = unit;
    unit_activated.emit(unit);
}

// Name "A", destroyer "B" and reason "ammo explosion" give "A destroyed by B", then "Ammo
// Explosion" on a second line. Empty parts are left out.
std::string BattleStateCoordinator::death_text(const Mech& mech) {
    std::string text =
        mech.destroyed_by.empty() ? mech.mech_name : mech.mech_name + " destroyed by " + mech.destroyed_by;
    if (!mech.death_reason.empty()) text += "\n" + capitalise_words(mech.death_reason);
    return text;
}

// Emits battle_ended on every call that finds a side without living units, so callers should stop
// checking once a result has ended set.
BattleEndCheckResult BattleStateCoordinator::check_battle_end() {
    const auto& players = player_mechs();
    const auto& enemies = enemy_mechs();
    const int players_alive = alive_count(players);
    const int enemies_alive = alive_count(enemies);
    BattleEndCheckResult result;
    if (players_alive > 0 && enemies_alive > 0) return result;

    // With both sides gone at once the player's side counts as the loser.
    const bool player_lost = players_alive == 0;
    const auto& winners = player_lost ? enemies : players;
    const auto& losers = player_lost ? players : enemies;
    result.ended = true;
    result.winner =
        winners.empty() || !winners.front() ? (player_lost ? "Enemy" : "Player") : winners.front()->mech_name;
    // Picks the first destroyed unit in list order, not the first to fall. If there is none, as
    // with an empty list, loser and reason keep their defaults.
    auto first_destroyed =
        std::find_if(losers.begin(), losers.end(), [](const Mech* m) { return m && m->is_destroyed; });
    if (first_destroyed != losers.end()) {
        result.loser = (*first_destroyed)->mech_name;
        result.reason = death_text(**first_destroyed);
    }
    result.player_won = players_alive > 0;
    battle_ended.emit(result.winner, result.loser, result.reason);
    return result;
}

void BattleStateCoordinator::emit_initiative_messages(const Dict& data) {
    combat_message.emit("", colors::WHITE);
    combat_message.emit("╔═══════════════════════════════╗", colors::GOLD);
    combat_message.emit("║     INITIATIVE PHASE          ║", colors::GOLD);
    combat_message.emit("╚═══════════════════════════════╝", colors::GOLD);
    combat_message.emit(roll_line("Player", data, "player_dice", "player_total"), colors::CYAN);
    combat_message.emit(roll_line("Enemy", data, "enemy_dice", "enemy_total"), colors::RED);
    combat_message.emit("", colors::WHITE);
    if (data.has("winner")) {
        const Value& winner = data.get("winner");
        // Any value other than the string "player" is announced as an enemy win.
        if (winner.is_string() && winner.as_string() == "player") {
            combat_message.emit("★ PLAYER WINS INITIATIVE! ★", colors::GREEN);
            combat_message.emit("Player team moves first", colors::CYAN);
        } else {
            combat_message.emit("★ ENEMY WINS INITIATIVE! ★", colors::ORANGE_RED);
            combat_message.emit("Enemy team moves first", colors::RED);
        }
    } else {
        EngineOutput::push_warning("Initiative data missing 'winner' key");
    }
    combat_message.emit("", colors::WHITE);
}

// In multiplayer the unit's own control flag decides; otherwise membership of the player list
// does.
bool BattleStateCoordinator::is_player_unit(const Mech* unit) const {
    if (!unit) return false;
    if (is_multiplayer_mode) return unit->is_player_controlled;
    return contains(player_mechs(), unit);
}

// In multiplayer each non-null unit is on one side or the other. In single player a unit in
// neither list is neither player nor enemy.
bool BattleStateCoordinator::is_enemy_unit(const Mech* unit) const {
    if (!unit) return false;
    if (is_multiplayer_mode) return !unit->is_player_controlled;
    return contains(enemy_mechs(), unit);
}

bool BattleStateCoordinator::can_player_act() const {
    // Multiplayer looks at the turn flag alone and ignores the selected unit.
    if (is_multiplayer_mode) return is_my_turn;
    return selected_unit != nullptr && is_player_unit(selected_unit);
}

// Changes no state here: updates come back through the signals connected in setup(). Without a
// live manager it does nothing.
void BattleStateCoordinator::end_current_activation() {
    if (TurnManager* tm = turn_manager()) tm->complete_unit_activation();
}

void BattleStateCoordinator::advance_phase() {
    if (TurnManager* tm = turn_manager()) tm->advance_phase();
}

Dict BattleStateCoordinator::get_alive_count() const {
    return Dict{{"player", alive_count(player_mechs())}, {"enemy", alive_count(enemy_mechs())}};
}

} // namespace vordane
