// The game server's record of one match (`ServerMatchState`) and of its dice.
//
// Mech records (`ServerMechState`) stay dictionaries, because the rules change them in place through
// DictUnitView; everything else of a match is typed. The mechs keep the order of deployment, which is
// the order the initiative roll and the heat phase visit them in.
//
// The dice: each match draws a secret seed from the operating system's secure source when it is
// created, separate from the public map seed the clients receive. Every resolution (a weapon, a
// physical attack, one mech's heat, an initiative roll) seeds the match's own generator with the seed
// of its step, SHA-256 of the secret and the step number, and the step then advances by one. So the
// same secret and the same requests give the same results, a refused request moves nothing, and no
// number a client ever sees tells it the next step's seed.
#pragma once

#include "engine/core/random.hpp"
#include "engine/core/value.hpp"
#include "server/server_board.hpp"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vordane {

class ServerMatchDice {
  public:
    // A fresh secret from the secure source.
    ServerMatchDice();
    // A known secret (tests, replays).
    explicit ServerMatchDice(uint64_t secret);

    // The seed of the current step.
    uint64_t seed_for_step() const;
    uint64_t step() const { return _step; }
    void advance() { ++_step; }

    // The match's generator, seeded with the current step's seed (the caller advances afterwards).
    Random& seeded();
    // The generator as the last resolution left it: draws that are made without reseeding.
    Random& current() { return _rng; }

  private:
    std::array<uint8_t, 32> _secret{};
    uint64_t _step = 0;
    Random _rng{0};
};

struct ServerMatchState {
    int64_t match_id = 0;
    int player1_peer = 0; // side "player"
    int player2_peer = 0; // side "enemy"
    int current_turn = 0;
    std::string current_phase = "waiting_for_clients";
    std::string initiative_winner;
    // Mech id -> ServerMechState, in deployment order.
    std::vector<std::pair<int64_t, Dict>> mechs;
    bool player1_deployed = false, player2_deployed = false;
    bool player1_ready = false, player2_ready = false;
    bool player1_roll_ready = false, player2_roll_ready = false;
    bool player1_start_ready = false, player2_start_ready = false;
    std::vector<int64_t> units_to_activate;
    int current_unit_index = 0;
    // Whether the unit at current_unit_index has been announced: between a phase message and the first
    // activation (the half-second pause) no unit acts, so no request can move the order on early.
    bool activation_open = false;
    // Counts activations, so a time-limit timer of an earlier activation recognises it is stale.
    uint64_t activation_serial = 0;
    // Counts the waits on both players' notices, for the same reason.
    uint64_t wait_serial = 0;
    // The active unit made its physical attack.
    bool physical_attack_made = false;
    int player1_mech_count = 0;
    int player2_mech_count = 0;
    // Mech ids count up within the match: unique, never a hash.
    int64_t next_mech_id = 1;
    int64_t map_seed = 0;
    ServerMatchDice dice;
    // The board both clients build from the map seed; shared by matches on the same seed.
    std::shared_ptr<const ServerBoard> board;

    Dict* find_mech(int64_t mech_id);
    const Dict* find_mech(int64_t mech_id) const;
    bool is_player(int peer_id) const { return peer_id == player1_peer || peer_id == player2_peer; }
    // "player" for the first player, "enemy" for anyone else.
    std::string team_for_peer(int peer_id) const { return peer_id == player1_peer ? "player" : "enemy"; }
    int opponent_of(int peer_id) const { return peer_id == player1_peer ? player2_peer : player1_peer; }
    int mech_count_of(int peer_id) const;
};

} // namespace vordane
