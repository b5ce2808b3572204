// What the board asks of global services that later layers provide. The online client's
// NetworkManager implements MatchSeedSource; the board finds it among the scene tree's services by name
// and uses it only when the cast succeeds, so a tree without it (single player, tests, the server) simply
// has no match. The tutorial flag is plain metadata on the MechBayManager node and needs no interface.
#pragma once

#include <cstdint>

namespace vordane {

class SceneTree;

class MatchSeedSource {
  public:
    virtual ~MatchSeedSource() = default;
    // True exactly while the connection is in a match.
    virtual bool is_in_match() const = 0;
    // The current match's map seed (0 until the server has sent one).
    virtual int64_t get_current_map_seed() const = 0;
};

inline constexpr const char* NETWORK_MANAGER_SERVICE = "NetworkManager";
inline constexpr const char* MECH_BAY_MANAGER_SERVICE = "MechBayManager";

// The tree's NetworkManager as a seed source; nullptr when the tree, the service or the interface is
// missing.
MatchSeedSource* find_match_seed_source(const SceneTree* tree);
// The MechBayManager node exists, carries "is_tutorial" and its value is the boolean true.
bool is_tutorial_flag_set(const SceneTree* tree);

} // namespace vordane
