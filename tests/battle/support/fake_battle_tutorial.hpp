// A guided tutorial for battle tests: its gates answer from plain fields, its notices are recorded as
// text lines in call order, and a source hands it out while `present` is set (the tutorial can be switched
// on and off under a running component, as the real one starts and ends).
#pragma once

#include "battle/battle_tutorial.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vordane::test {

// Stands in for the guided tutorial by letting a test set fields that the gate queries return,
// while the notify calls append to `notices`. The code under test reaches it through
// FakeTutorialSource, so there are two separate switches: `present` decides whether a tutorial
// pointer is handed out, `active` what that tutorial then says of itself. Queries and
// set_tutorial_active() leave no notice, so the list holds only start, cleanup, notify and
// forced-movement calls.
class FakeBattleTutorial : public BattleTutorial {
  public:
    bool active = true;
    bool initiative_blocked = false;
    bool roll_forced = false;
    bool heat_blocked = false;
    // Must hold a callable, because is_hex_allowed() calls it unchecked and an empty std::function
    // throws. The default admits every hex; replace it to restrict the player.
    std::function<bool(HexCoord)> hex_allowed = [](HexCoord) { return true; };
    std::vector<int> facings;
    Dict player_mech, enemy_mech;
    std::vector<std::string> notices;
    std::function<void()> on_force_enemy_movement;
    // Not owned, null until start_tutorial() runs, and still set after
    // cleanup_battle_controller().
    BattleScene* started_with = nullptr;

    void start_tutorial(BattleScene& scene) override {
        started_with = &scene;
        notices.push_back("start_tutorial");
    }
    void cleanup_battle_controller() override { notices.push_back("cleanup_battle_controller"); }
    bool is_tutorial_active() const override { return active; }
    void set_tutorial_active(bool value) override { active = value; }
    Dict get_tutorial_player_mech() override { return player_mech; }
    Dict get_tutorial_enemy_mech() override { return enemy_mech; }
    std::unique_ptr<Node> create_hint_popup() override { return nullptr; }

    bool is_initiative_blocked() const override { return initiative_blocked; }
    bool is_initiative_roll_forced() const override { return roll_forced; }
    bool is_heat_phase_blocked() const override { return heat_blocked; }
    bool is_hex_allowed(HexCoord hex) const override { return hex_allowed(hex); }
    // Accepts any facing, whatever `facings` holds; that list is reported only through
    // allowed_facings().
    bool is_facing_allowed(int) const override { return true; }
    bool can_skip_movement() const override { return true; }
    bool can_skip_attack() const override { return true; }
    std::vector<int> allowed_facings() const override { return facings; }

    // Coordinates are written q first, without brackets: q 3 and r -1 give "deployment_completed
    // 3,-1".
    void notify_deployment_completed(HexCoord hex) override {
        notices.push_back("deployment_completed " + std::to_string(hex.q) + "," + std::to_string(hex.r));
    }
    void notify_deployment_facing_selected(int facing) override {
        notices.push_back("deployment_facing " + std::to_string(facing));
    }
    void notify_movement_type_selected(const std::string& type) override {
        notices.push_back("movement_type_selected " + type);
    }
    void notify_movement_completed(HexCoord hex) override {
        notices.push_back("movement_completed " + std::to_string(hex.q) + "," + std::to_string(hex.r));
    }
    void notify_facing_selected(int facing) override {
        notices.push_back("facing_selected " + std::to_string(facing));
    }
    void notify_weapon_attack_phase() override { notices.push_back("weapon_attack_phase"); }
    void notify_target_selected() override { notices.push_back("target_selected"); }
    void notify_weapons_selected() override { notices.push_back("weapons_selected"); }
    void notify_weapon_fired() override { notices.push_back("weapon_fired"); }
    void notify_physical_attack_completed() override { notices.push_back("physical_attack_completed"); }
    void notify_initiative_completed(const Dict&) override { notices.push_back("initiative_completed"); }
    // The notice goes in before the callback runs, so whatever the callback causes to be recorded
    // comes after it. An empty callback is allowed and leaves just the notice.
    void force_enemy_movement_to_target() override {
        notices.push_back("force_enemy_movement_to_target");
        if (on_force_enemy_movement) on_force_enemy_movement();
    }
};

// Hands out the tutorial while `present` is true.
class FakeTutorialSource : public BattleTutorialSource {
  public:
    // Mutable because active_tutorial() is const yet must return a pointer through which the
    // battle can change the tutorial.
    mutable FakeBattleTutorial tutorial;
    bool present = true;
    BattleTutorial* active_tutorial() const override { return present ? &tutorial : nullptr; }
};

} // namespace vordane::test
