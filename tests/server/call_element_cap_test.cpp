// The element cap of a remote call against the largest calls the game itself sends: a deployment of
// every unit the client can field (library variants, the built-in lances, team-setup saved loadouts), a
// full lobby of the longest names, and the server's echo of a deployed unit. Each must fit with room to
// spare, so no honest call comes near the cap while a hostile one is refused cheaply.
#include "battle/battle_scene.hpp"
#include "battlefield/mech.hpp"
#include "battlefield/mech_factory.hpp"
#include "engine/net/multiplayer_api.hpp"
#include "frontend/mech_bay_manager.hpp"
#include "frontend/mech_library.hpp"
#include "online/network_manager.hpp"
#include "online/network_protocol.hpp"
#include "rules/lance_data.hpp"
#include "server/fielded_units.hpp"
#include "server/saved_loadout_fixtures.hpp"
#include "support/test_env.hpp"

#include <gtest/gtest.h>

#include <iostream>

namespace vordane {
namespace {

// Every row the client can field, and the saved loadouts through team setup.
std::vector<MechData> every_fieldable_row() {
    std::vector<MechData> rows = test::every_fieldable_row();
    for (const test::SavedLoadout& saved : test::SAVED_LOADOUTS)
        rows.push_back(test::team_setup_row(saved));
    return rows;
}

using test::deployment_record;

TEST(CallElementCap, TheLargestCallsTheGameSendsFitWithRoom) {
    size_t largest_deployment = 0;
    std::string heaviest;
    const std::vector<MechData> rows = every_fieldable_row();
    ASSERT_GT(rows.size(), 20u);
    for (const MechData& row : rows) {
        const Dict record = deployment_record(row);
        const size_t deploy = MultiplayerApi::count_elements({int64_t{1}, record, Array{4, 13}, int64_t{0}});
        const size_t echo =
            MultiplayerApi::count_elements({int64_t{1}, record, Array{4, 13}, int64_t{0}, "player"});
        if (std::max(deploy, echo) > largest_deployment) {
            largest_deployment = std::max(deploy, echo);
            heaviest = row.get_string("name");
        }
    }
    Array lobby;
    for (int peer = 2; peer < 2 + NetworkManager::MAX_CLIENTS; ++peer)
        lobby.push_back(
            Dict{{"id", peer}, {"name", std::string(NetworkManager::MAX_PLAYER_NAME_LENGTH, 'W')}});
    const size_t full_lobby = MultiplayerApi::count_elements(Array{Value(lobby)});
    RecordProperty("largest_deployment_elements", static_cast<int>(largest_deployment));
    RecordProperty("heaviest_unit", heaviest);
    RecordProperty("full_lobby_elements", static_cast<int>(full_lobby));
    std::cout << "largest deployment call: " << largest_deployment << " elements (" << heaviest
              << "); full lobby: " << full_lobby << " elements; cap " << MultiplayerApi::MAX_CALL_ELEMENTS
              << "\n";
    EXPECT_LE(largest_deployment * 4, MultiplayerApi::MAX_CALL_ELEMENTS) << heaviest;
    EXPECT_LE(full_lobby * 4, MultiplayerApi::MAX_CALL_ELEMENTS);
}

// The sender refuses a call over the cap, as the receiver would drop it, and counts as the receiver does.
TEST(CallElementCap, TheSenderCountsAsTheReceiverAndRefusesOverTheCap) {
    EXPECT_EQ(MultiplayerApi::count_elements({}), 0u);
    EXPECT_EQ(MultiplayerApi::count_elements({1, Array{1, 2}, Dict{{"a", Array{1}}, {"b", 2}}}),
              3u + 2u + 2u + 1u);
    MultiplayerApi server;
    server.set_table(NetworkProtocol::make_table());
    ASSERT_TRUE(server.get_peer().create_server(0, 2, "127.0.0.1").ok);
    const Array just_over{Value(Array(MultiplayerApi::MAX_CALL_ELEMENTS, Value(1)))};
    ASSERT_EQ(MultiplayerApi::count_elements(just_over), MultiplayerApi::MAX_CALL_ELEMENTS + 1);
    const NetResult refused = server.rpc_id(2, rpc::CLIENT_LOBBY_UPDATE, just_over);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, std::string(rpc::CLIENT_LOBBY_UPDATE) + ": too many elements");
    server.get_peer().close(0);
}

} // namespace
} // namespace vordane
