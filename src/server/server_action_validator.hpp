// Whether a client's request is legal in the current state of its match. Each operation runs its checks
// in a fixed order and the first failure decides: its reason is what the requester is told, its context
// goes only to the server's log. Nothing here changes the match.
//
// With the match's board (the map both clients build from the seed) the movement check also bounds the
// hex by the real board, refuses impassable terrain and deep water for walkers, and asks the rules'
// reach search whether the hex can be reached with the points at all; the weapon check asks the rules'
// line of sight. Without a board (unit tests of the plain rules) those steps are skipped and the hex
// bounds are 0 to 50.
#pragma once

#include "engine/core/value.hpp"
#include "rules/hex_coord.hpp"
#include "server/server_match_state.hpp"

#include <optional>
#include <string>

namespace vordane {

class ServerBoard;

class ServerActionValidator {
  public:
    ServerActionValidator() = delete;

    struct ValidationResult {
        bool valid = false;
        std::string reason;
        Dict context;

        static ValidationResult success() { return {true, "", {}}; }
        static ValidationResult failure(std::string reason, Dict context = {}) {
            return {false, std::move(reason), std::move(context)};
        }
    };

    static constexpr int MAX_MOVEMENT_POINTS = 20;
    static constexpr int MAX_JUMP_POINTS = 10;
    static constexpr int MAX_WEAPONS_PER_SALVO = 10;
    static constexpr int MIN_FACING = 0;
    static constexpr int MAX_FACING = 5;
    static constexpr int MOVEMENT_WALK = 1;
    static constexpr int MOVEMENT_RUN = 2;
    static constexpr int MOVEMENT_JUMP = 3;
    static constexpr int MAX_MECHS_PER_PLAYER = 4;
    static constexpr int UNBOUNDED_BOARD_LIMIT = 50;

    // [q, r] with two whole numbers within any sane board; nullopt otherwise.
    static std::optional<HexCoord> read_hex(const Array& hex);

    // On success `checked_record` (when given) receives the catalogue-checked MechData to store and echo.
    static ValidationResult validate_deployment(const ServerMatchState& match, int peer_id,
                                                const Array& hex_pos, const std::string& team,
                                                const Dict& mech_data, int64_t facing,
                                                Dict* checked_record = nullptr);
    static ValidationResult validate_movement(const ServerMatchState& match, int64_t mech_id, int peer_id,
                                              const Array& target_hex, int64_t movement_type);
    static ValidationResult validate_stand_up(const ServerMatchState& match, int64_t mech_id, int peer_id);
    static ValidationResult validate_rotation(const ServerMatchState& match, int64_t mech_id, int peer_id,
                                              int64_t new_facing);
    static ValidationResult validate_weapon_attack(const ServerMatchState& match, int64_t attacker_id,
                                                   int64_t target_id, const Array& weapon_indices,
                                                   int peer_id);
    static ValidationResult validate_physical_attack(const ServerMatchState& match, int64_t attacker_id,
                                                     int64_t target_id, const std::string& attack_type,
                                                     int peer_id);
    static ValidationResult validate_end_activation(const ServerMatchState& match, int64_t mech_id,
                                                    int peer_id);

    // The activation-order step shared by the unit requests.
    static ValidationResult check_activation_order(const ServerMatchState& match, int64_t mech_id);

    // The movement points a move of this type may still use: the type's points less what turns in place
    // spent this turn.
    static int move_allowance(const Dict& mech, int64_t movement_type);
    // Whether a weapon entry's shots are used up ("uses_ammo" with "current_ammo", or a counted "ammo").
    static bool is_out_of_ammo(const Dict& weapon);
};

} // namespace vordane
