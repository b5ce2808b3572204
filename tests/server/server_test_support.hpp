// Shared fixtures of the server tests: a match runner in a scene tree on the manual clock whose client
// calls are recorded instead of sent, deployable mechs from the built-in lances, and small builders of
// mech records for the validator and resolver tables.
#pragma once

#include "rules/lance_data.hpp"
#include "server/server_battle_manager.hpp"
#include "server/server_board.hpp"
#include "support/test_env.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vordane::test {

struct SentCall {
    int peer = 0;
    std::string call;
    Array args;
};

// A mech record with the keys the validators and the resolver read.
inline Dict mech_record(int64_t id, int owner, const std::string& team, HexCoord hex, int tonnage = 50) {
    Dict armor, structure;
    for (std::string_view loc : LOCATION_NAMES) {
        armor.set(loc, location_points(10, 10));
        structure.set(loc, location_points(8, 8));
    }
    return Dict{{"id", id},
                {"owner_peer", owner},
                {"team", team},
                {"name", "Mech " + std::to_string(id)},
                {"tonnage", tonnage},
                {"hex_position", hex_to_value(hex)},
                {"facing", 0},
                {"walk_mp", 4},
                {"run_mp", 6},
                {"jump_mp", 0},
                {"current_movement", 4},
                {"heat", 0},
                {"heat_dissipation", 10},
                {"gunnery_skill", 4},
                {"piloting_skill", 5},
                {"armor", armor},
                {"internal_structure", structure},
                {"weapons", Array{Dict{{"name", "Medium Laser"},
                                       {"damage", 5},
                                       {"heat", 3},
                                       {"short_range", 3},
                                       {"medium_range", 6},
                                       {"long_range", 9},
                                       {"location", "right_arm"}},
                                  Dict{{"name", "Small Laser"},
                                       {"damage", 3},
                                       {"heat", 1},
                                       {"short_range", 1},
                                       {"medium_range", 2},
                                       {"long_range", 3},
                                       {"location", "left_arm"}}}},
                {"equipment", Array{}},
                {"is_destroyed", false},
                {"is_shutdown", false},
                {"is_prone", false},
                {"moved_this_turn", false},
                {"fired_this_turn", false},
                {"movement_type_used", 0},
                {"hexes_moved", 0}};
}

// The first hexes of a side's zone that a mech may stand on, in board order.
inline std::vector<HexCoord> zone_hexes(const ServerBoard& board, const std::string& team) {
    std::vector<HexCoord> out;
    for (int q = 0; q < board.width(); ++q) {
        for (int r = 0; r < board.height(); ++r) {
            const HexCoord h{q, r};
            const bool in_zone = team == "player" ? r >= 13 : r < 5;
            if (in_zone && board.is_walkable(h) && board.water_depth(h) < 2) out.push_back(h);
        }
    }
    return out;
}

// A match runner under the root of a fresh tree on the manual clock; its calls land in `sent`.
class RunnerFixture : public ::testing::Test {
  protected:
    static constexpr int P1 = 2;
    static constexpr int P2 = 3;
    static constexpr int64_t MATCH = 1;
    static constexpr int64_t SEED = 12345;

    void SetUp() override {
        runner = harness.tree->root()->add_child_as(std::make_unique<ServerBattleManager>());
        runner->set_sender([this](int peer, const std::string& call, const Array& args) {
            sent.push_back({peer, call, args});
        });
        runner->start_match(P1, P2, MATCH, SEED, 42);
    }

    ServerMatchState& match() { return runner->active_battles.at(MATCH); }
    bool live() const { return runner->active_battles.count(MATCH) > 0; }

    std::vector<SentCall> calls_named(const std::string& name) const {
        std::vector<SentCall> out;
        for (const SentCall& c : sent)
            if (c.call == name) out.push_back(c);
        return out;
    }
    // The reason of the last rejection sent to a peer, "" when none.
    std::string last_rejection(int peer) const {
        for (auto it = sent.rbegin(); it != sent.rend(); ++it)
            if (it->peer == peer && it->call == "client_action_rejected") return it->args[0].as_string();
        return "";
    }

    void both_ready() {
        runner->_handle_client_ready(P1, MATCH);
        runner->_handle_client_ready(P2, MATCH);
    }
    // Deploys a built-in lance row for the peer on the n-th free hex of its zone; its new id.
    int64_t deploy(int peer, int row = 2, size_t nth = 0) {
        const std::string team = peer == P1 ? "player" : "enemy";
        std::vector<MechData> lance =
            peer == P1 ? LanceData::get_player_lance() : LanceData::get_enemy_lance();
        const HexCoord hex = zone_hexes(*match().board, team).at(nth);
        const int64_t expected = match().next_mech_id;
        runner->_handle_deploy_request(peer, MATCH, lance.at(static_cast<size_t>(row)), {hex.q, hex.r}, 0);
        return match().next_mech_id > expected ? expected : -1;
    }
    void deploy_complete() {
        runner->_handle_deployment_complete(P1, MATCH);
        runner->_handle_deployment_complete(P2, MATCH);
    }
    void roll_and_start() {
        runner->_handle_initiative_roll_ready(P1, MATCH);
        runner->_handle_initiative_roll_ready(P2, MATCH);
        runner->_handle_start_battle_ready(P1, MATCH);
        runner->_handle_start_battle_ready(P2, MATCH);
    }
    // Ends activations (as their owners) until the match leaves `phase`.
    void end_all_activations(const std::string& phase) {
        for (int guard = 0; guard < 64 && live() && match().current_phase == phase; ++guard) {
            harness.advance(ServerBattleManager::PHASE_START_DELAY + 0.05);
            if (!live() || match().current_phase != phase) break;
            if (!match().activation_open) continue;
            const int64_t id = match().units_to_activate[static_cast<size_t>(match().current_unit_index)];
            const int owner = static_cast<int>(match().find_mech(id)->get_int("owner_peer"));
            runner->_handle_end_activation(owner, MATCH, id);
        }
    }
    int owner_of(int64_t id) { return static_cast<int>(match().find_mech(id)->get_int("owner_peer")); }
    int64_t active_unit() {
        return match().units_to_activate.at(static_cast<size_t>(match().current_unit_index));
    }

    TreeHarness harness;
    ServerBattleManager* runner = nullptr;
    std::vector<SentCall> sent;
};

} // namespace vordane::test
