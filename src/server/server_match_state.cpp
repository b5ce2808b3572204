// Match records and their dice.
#include "server/server_match_state.hpp"

#include "engine/core/hashing.hpp"

#include <algorithm>
#include <cstring>

namespace vordane {

// Turns a 32-byte secret and a step counter into generator seeds, and answers lookups in one match
// record. The constructors fill the secret, seed_for_step hashes it together with the step, and
// seeded restarts the shared generator from that hash. Seeding leaves the step alone, so two calls
// with no advance between them yield the same draws.
ServerMatchDice::ServerMatchDice() {
    const std::vector<uint8_t> bytes = secure_random_bytes(_secret.size());
    std::memcpy(_secret.data(), bytes.data(), std::min(bytes.size(), _secret.size()));
}

ServerMatchDice::ServerMatchDice(uint64_t secret) {
    for (size_t i = 0; i < 8; ++i)
        _secret[i] = static_cast<uint8_t>(secret >> (8 * i));
}

uint64_t ServerMatchDice::seed_for_step() const {
    std::string message(reinterpret_cast<const char*>(_secret.data()), _secret.size());
    for (size_t i = 0; i < 8; ++i)
        message.push_back(static_cast<char>(_step >> (8 * i)));
    const std::vector<uint8_t> digest = sha256_bytes(message);
    uint64_t seed = 0;
    for (size_t i = 0; i < 8 && i < digest.size(); ++i)
        seed |= static_cast<uint64_t>(digest[i]) << (8 * i);
    return seed;
}

Random& ServerMatchDice::seeded() {
    _rng.set_seed(seed_for_step());
    return _rng;
}

// The pointer leads into the mechs vector itself, so adding or removing records can leave it
// dangling.
Dict* ServerMatchState::find_mech(int64_t mech_id) {
    for (auto& [id, mech] : mechs)
        if (id == mech_id) return &mech;
    return nullptr;
}

const Dict* ServerMatchState::find_mech(int64_t mech_id) const {
    for (const auto& [id, mech] : mechs)
        if (id == mech_id) return &mech;
    return nullptr;
}

int ServerMatchState::mech_count_of(int peer_id) const {
    return peer_id == player1_peer ? player1_mech_count : player2_mech_count;
}

} // namespace vordane
