// A scripted player built on the client role of NetworkManager: it answers every server event the way a
// simple player would (ready, deploy, roll, start; move towards the nearest enemy, fire everything that
// reaches, punch when adjacent, end the activation), and records the battle events it sees, so the
// end-to-end test can compare what both players were told and the load tool can drive many matches.
//
// Header-only: the end-to-end test and the load tool (bench/load) both include it.
#pragma once

#include "online/network_manager.hpp"
#include "online/network_protocol.hpp"
#include "rules/hex_coord.hpp"
#include "rules/lance_data.hpp"
#include "rules/line_of_sight.hpp"
#include "rules/movement_system.hpp"
#include "rules/unit_view.hpp"
#include "server/server_board.hpp"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vordane::test {

class ScriptedPlayer {
  public:
    struct Options {
        int mechs = 1;
        // Deploy with no armor and one point of structure per location, so the battle ends within a
        // turn or two (a damaged mech is still a legal one).
        bool fragile = true;
        // Called with the time from a request to its answer (the load tool's latency figures).
        std::function<void(double seconds)> on_latency;
    };

    ScriptedPlayer(NetworkManager& network, Options options) : _nm(network), _options(std::move(options)) {
        _nm.match_ready.connect([this](int64_t match, const std::string&) { _on_match(match); }, &_owner);
        _nm.battle_deployment_started.connect(
            [this](int64_t match, const std::string& team) {
                _record("deployment_started", {match});
                _on_deployment(team);
            },
            &_owner);
        _nm.battle_mech_deployed.connect(
            [this](int64_t id, const Dict& data, const Array& hex, int64_t facing, const std::string& team) {
                _record("mech_deployed", {id, data, hex, facing, team});
                if (team == _team) _answered();
                Unit unit{id, team, *hex_from_value(Value(hex)), data};
                unit.facing = facing;
                (team == _team ? _mine : _theirs)[id] = unit;
            },
            &_owner);
        _nm.battle_all_deployed.connect(
            [this] {
                _record("all_deployed", {});
                _send(rpc::SERVER_INITIATIVE_ROLL_READY, {_match});
            },
            &_owner);
        _nm.initiative_waiting_update.connect(
            [this](int64_t ready, int64_t total, const std::string& kind) {
                _record("waiting", {ready, total, kind});
            },
            &_owner);
        _nm.battle_initiative_result.connect(
            [this](const Dict& result) {
                _record("initiative", {result});
                _send(rpc::SERVER_START_BATTLE_READY, {_match});
            },
            &_owner);
        _nm.battle_phase_changed.connect(
            [this](const std::string& phase, int64_t turn) {
                _record("phase", {phase, turn});
                _phase = phase;
                if (phase == "initiative") _send(rpc::SERVER_INITIATIVE_ROLL_READY, {_match});
            },
            &_owner);
        _nm.battle_unit_activated.connect(
            [this](int64_t id, bool mine) {
                _record("unit_activated", {id}); // is_mine differs by design
                if (mine && hold_activation && hold_activation())
                    _held = id;
                else if (mine)
                    _act(id);
                else if (on_opponent_activation)
                    on_opponent_activation(id);
            },
            &_owner);
        _nm.battle_mech_moved.connect(
            [this](const Dict& r) {
                _record("moved", {r});
                if (_mine.count(r.get_int("mech_id"))) _answered();
                _place(r.get_int("mech_id"), r.get("to_hex"), r.get_int("facing"));
            },
            &_owner);
        _nm.battle_mech_rotated.connect([this](const Dict& r) { _record("rotated", {r}); }, &_owner);
        _nm.battle_weapons_fired.connect(
            [this](const Dict& r) {
                _record("fired", {r});
                if (_mine.count(r.get_int("attacker_id"))) _answered();
                if (r.get_bool("target_destroyed")) _destroyed(r.get_int("target_id"));
            },
            &_owner);
        _nm.battle_physical_result.connect(
            [this](const Dict& r) {
                _record("physical", {r});
                if (_mine.count(r.get_int("attacker_id"))) _answered();
                if (r.get_bool("target_destroyed")) _destroyed(r.get_int("target_id"));
            },
            &_owner);
        _nm.battle_heat_result.connect(
            [this](const Array& results) {
                _record("heat", {results});
                for (const Value& r : results)
                    if (r.get_bool("mech_destroyed")) _destroyed(r.get_int("mech_id"));
            },
            &_owner);
        _nm.battle_ended.connect(
            [this](const std::string& winner, const std::string& reason) {
                _record("ended", {winner, reason});
                ended = true;
                this->winner = winner;
            },
            &_owner);
        _nm.battle_action_rejected.connect(
            [this](const std::string& reason) {
                rejections.push_back(reason);
                _answered();
            },
            &_owner);
        _nm.battle_opponent_disconnected.connect([this] { opponent_left = true; }, &_owner);
    }

    // The battle events in arrival order, each [name, arguments...].
    std::vector<Value> events;
    std::vector<std::string> rejections;
    bool ended = false;
    bool opponent_left = false;
    std::string winner;
    // Called when the opponent's unit is activated (the test's out-of-turn probe).
    std::function<void(int64_t)> on_opponent_activation;
    // While this returns true, an activation of an own unit waits; `tick` plays it once it returns false.
    std::function<bool()> hold_activation;
    void tick() {
        if (_held < 0 || (hold_activation && hold_activation())) return;
        const int64_t id = _held;
        _held = -1;
        _act(id);
    }

    int64_t match_id() const { return _match; }
    const std::string& team() const { return _team; }
    int64_t any_own_mech() const { return _mine.empty() ? -1 : _mine.begin()->first; }
    NetworkManager& network() { return _nm; }
    void send(const std::string& call, const Array& args) { _send(call, args); }

  private:
    struct Unit {
        int64_t id = 0;
        std::string team;
        HexCoord hex;
        Dict data;
        int64_t facing = 0;
        bool destroyed = false;
    };
    using Clock = std::chrono::steady_clock;

    void _record(const char* name, const Array& args) {
        Array event;
        event.reserve(args.size() + 1);
        event.emplace_back(std::string(name));
        for (const Value& arg : args)
            event.push_back(arg);
        events.emplace_back(std::move(event));
    }
    void _send(const std::string& call, const Array& args) {
        // Requests that the server answers with a result (or a refusal), oldest first.
        if (call == rpc::SERVER_REQUEST_DEPLOY_MECH || call == rpc::SERVER_REQUEST_MOVE ||
            call == rpc::SERVER_REQUEST_FIRE || call == rpc::SERVER_REQUEST_PHYSICAL_ATTACK)
            _asked.push_back(Clock::now());
        _nm.send_call(_nm.server_peer_id, call, args);
    }
    // A result (or a refusal) answers the oldest request still waiting.
    void _answered() {
        if (_asked.empty()) return;
        const double seconds = std::chrono::duration<double>(Clock::now() - _asked.front()).count();
        _asked.erase(_asked.begin());
        if (_options.on_latency) _options.on_latency(seconds);
    }

    void _on_match(int64_t match) {
        _match = match;
        _board = ServerBoard::generate(_nm.current_map_seed);
        _send(rpc::SERVER_CLIENT_READY, {_match});
    }

    // The same column choice for both sides: the first column whose two deployment hexes face each
    // other with a clear line of sight, so the fight starts at once.
    HexCoord _deploy_hex(int index) const {
        const int own_row = _team == "player" ? 13 : 4;
        const int other_row = _team == "player" ? 4 : 13;
        int found = 0;
        for (int q = 0; q < _board->width(); ++q) {
            const HexCoord mine{q, own_row};
            const HexCoord theirs{q, other_row};
            if (!_board->is_walkable(mine) || !_board->is_walkable(theirs)) continue;
            if (LineOfSight::calculate_los(_board->view(), mine, theirs).result ==
                    LineOfSight::Result::BLOCKED &&
                q + 1 < _board->width())
                continue;
            if (found++ == index) return mine;
        }
        // Any walkable hex of the zone.
        for (int r = own_row; r >= 0 && r < _board->height(); r += _team == "player" ? 1 : -1)
            for (int q = 0; q < _board->width(); ++q)
                if (_board->is_walkable({q, r}) && found++ >= index) return {q, r};
        return {0, own_row};
    }

    void _on_deployment(const std::string& team) {
        _team = team;
        std::vector<MechData> lance =
            team == "player" ? LanceData::get_player_lance() : LanceData::get_enemy_lance();
        for (int i = 0; i < _options.mechs; ++i) {
            MechData mech = lance[static_cast<size_t>(i) % lance.size()];
            if (_options.fragile) {
                for (auto& [loc, points] : mech["armor"].dict())
                    points.dict().set("current", 0);
                for (auto& [loc, points] : mech["internal_structure"].dict())
                    points.dict().set("current", 1);
            }
            const HexCoord hex = _deploy_hex(i);
            _send(rpc::SERVER_REQUEST_DEPLOY_MECH,
                  {_match, mech, Array{hex.q, hex.r}, int64_t{team == "player" ? 0 : 3}});
        }
        _send(rpc::SERVER_DEPLOYMENT_COMPLETE, {_match});
    }

    void _place(int64_t id, const Value& hex, int64_t facing) {
        auto h = hex_from_value(hex);
        if (!h) return;
        for (auto* side : {&_mine, &_theirs}) {
            if (auto it = side->find(id); it != side->end()) {
                it->second.hex = *h;
                it->second.facing = facing;
            }
        }
    }
    void _destroyed(int64_t id) {
        if (auto it = _mine.find(id); it != _mine.end()) it->second.destroyed = true;
        if (auto it = _theirs.find(id); it != _theirs.end()) it->second.destroyed = true;
    }
    const Unit* _nearest_enemy(HexCoord from) const {
        const Unit* best = nullptr;
        for (const auto& [id, u] : _theirs) {
            if (u.destroyed) continue;
            if (!best || hex_distance(from, u.hex) < hex_distance(from, best->hex)) best = &u;
        }
        return best;
    }

    void _act(int64_t id) {
        auto it = _mine.find(id);
        if (it == _mine.end() || it->second.destroyed)
            return _send(rpc::SERVER_REQUEST_END_ACTIVATION, {_match, id});
        Unit& unit = it->second;
        const Unit* enemy = _nearest_enemy(unit.hex);
        if (enemy && _phase == "movement") _move_towards(unit, *enemy);
        if (enemy && _phase == "weapon_attack") {
            Array all;
            const Array& weapons = unit.data.get("weapons").array_or_empty();
            for (size_t i = 0; i < weapons.size() && all.size() < 10; ++i)
                all.emplace_back(static_cast<int64_t>(i));
            const bool clear = LineOfSight::calculate_los(_board->view(), unit.hex, enemy->hex).result !=
                               LineOfSight::Result::BLOCKED;
            if (clear && !all.empty()) _send(rpc::SERVER_REQUEST_FIRE, {_match, id, enemy->id, all});
        }
        if (enemy && _phase == "physical_attack" && hex_distance(unit.hex, enemy->hex) == 1)
            _send(rpc::SERVER_REQUEST_PHYSICAL_ATTACK, {_match, id, enemy->id, "punch_left"});
        _send(rpc::SERVER_REQUEST_END_ACTIVATION, {_match, id});
    }

    // Walks to the reachable hex nearest the enemy, if that closes in and the line of sight is not
    // already clear at weapon range.
    void _move_towards(Unit& unit, const Unit& enemy) {
        const bool in_sight = LineOfSight::calculate_los(_board->view(), unit.hex, enemy.hex).result !=
                              LineOfSight::Result::BLOCKED;
        if (in_sight && hex_distance(unit.hex, enemy.hex) <= 9) return;
        std::vector<HexCoord> occupied;
        for (const auto* side : {&_mine, &_theirs})
            for (const auto& [oid, u] : *side)
                if (oid != unit.id && !u.destroyed) occupied.push_back(u.hex);
        const CellMapBoard board = _board->with_occupied(occupied);
        Dict record = unit.data;
        record.set("hex_position", hex_to_value(unit.hex));
        record.set("facing", unit.facing);
        DictUnitView view(record);
        const int walk = static_cast<int>(unit.data.get_int("walk_mp", 4));
        HexCoord best = unit.hex;
        for (const auto& [hex, entry] :
             MovementSystem::get_reachable_hexes_with_details(unit.hex, walk, 1, board, &view)) {
            if (hex_distance(hex, enemy.hex) < hex_distance(best, enemy.hex)) best = hex;
        }
        if (best != unit.hex)
            _send(rpc::SERVER_REQUEST_MOVE, {_match, unit.id, Array{best.q, best.r}, int64_t{1}});
    }

    NetworkManager& _nm;
    Options _options;
    Object _owner; // the signal connections live as long as this player
    int64_t _match = -1;
    int64_t _held = -1;
    std::string _team;
    std::string _phase;
    std::shared_ptr<const ServerBoard> _board;
    std::map<int64_t, Unit> _mine, _theirs;
    std::vector<Clock::time_point> _asked;
};

} // namespace vordane::test
