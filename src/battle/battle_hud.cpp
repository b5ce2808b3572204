// The HUD factory installed by the HUD layer at start-up.
#include "battle/battle_hud.hpp"

#include <utility>

namespace vordane {

namespace {

BattleHudFactory& factory_slot() {
    static BattleHudFactory factory;
    return factory;
}

} // namespace

void set_battle_hud_factory(BattleHudFactory factory) {
    factory_slot() = std::move(factory);
}

const BattleHudFactory& get_battle_hud_factory() {
    return factory_slot();
}

} // namespace vordane
