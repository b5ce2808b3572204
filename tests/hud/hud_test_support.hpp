// A stand-in battle scene for HUD tests (it records every call the HUD makes and answers its questions
// from fields a test sets), fake tutorial and network services, and a fixture that builds the HUD over
// that scene at a chosen window size and taps its controls with synthetic pointer events.
#pragma once

#include "battle/battle_hud_host.hpp"
#include "battle/turn_manager.hpp"
#include "battlefield/mech.hpp"
#include "engine/core/node_2d.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/viewport.hpp"
#include "hud/battle_ui.hpp"
#include "hud/hud_services.hpp"
#include "support/test_env.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace vordane::test {

class FakeBattleScene : public Node2D, public BattleHudHost {
  public:
    FakeBattleScene() : Node2D("BattleScene") {}

    std::vector<std::string> calls;
    std::vector<Mech*> player_mechs;
    std::vector<Mech*> enemy_mechs;
    bool multiplayer = false;
    bool can_end = true;
    TurnManager* turn_manager = nullptr;
    std::vector<int> last_weapon_indices;
    double cooldown = 0.0;
    int ignore_click_ms = 0;
    Vector2 hex_screen_position{400, 300};

    int count(const std::string& prefix) const {
        return static_cast<int>(std::count_if(calls.begin(), calls.end(),
                                              [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
    }
    bool called(const std::string& call) const {
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }

    TurnManager* get_turn_manager() override { return turn_manager; }
    const std::vector<Mech*>& get_player_mechs() const override { return player_mechs; }
    const std::vector<Mech*>& get_enemy_mechs() const override { return enemy_mechs; }
    bool is_multiplayer_mode() const override { return multiplayer; }
    bool can_end_current_activation() const override { return can_end; }
    const BattleInputRouter* get_input_router() const override { return nullptr; }
    Vector2 get_screen_position_for_hex(HexCoord) override { return hex_screen_position; }
    void end_current_activation() override { calls.push_back("end_current_activation"); }
    void select_movement_type(int type) override {
        calls.push_back("select_movement_type " + std::to_string(type));
    }
    void select_turn_only() override { calls.push_back("select_turn_only"); }
    void cancel_movement_selection() override { calls.push_back("cancel_movement_selection"); }
    void on_facing_selected(int facing) override {
        calls.push_back("on_facing_selected " + std::to_string(facing));
    }
    void execute_weapon_attack(Mech*, Mech*, std::vector<int> indices, int range) override {
        last_weapon_indices = std::move(indices);
        calls.push_back("execute_weapon_attack " + std::to_string(range));
    }
    void execute_physical_attack(Mech* attacker, Mech* target, const std::string& kind) override {
        calls.push_back("execute_physical_attack " + kind + " " + (attacker ? attacker->mech_name : "-") +
                        " " + (target ? target->mech_name : "-"));
    }
    void start_ignore_click_timer(int ms) override {
        ignore_click_ms = ms;
        calls.push_back("start_ignore_click_timer " + std::to_string(ms));
    }
    void notify_ui_interaction() override { calls.push_back("notify_ui_interaction"); }
    void set_ui_interaction_cooldown(double seconds) override {
        cooldown = seconds;
        calls.push_back("set_ui_interaction_cooldown");
    }
    void update_overlays() override { calls.push_back("update_overlays"); }
};

class FakeHudTutorial : public Node, public HudTutorialService {
  public:
    FakeHudTutorial() : Node(TUTORIAL_MANAGER_SERVICE) {}
    bool active = true;
    bool movement_blocked = false;
    int end_presses = 0;
    int weapons_selected = 0;
    bool is_tutorial_active() const override { return active; }
    bool is_movement_selector_blocked() const override { return movement_blocked; }
    void notify_end_turn_pressed() override { ++end_presses; }
    void notify_weapons_selected() override { ++weapons_selected; }
};

class FakeHudNetwork : public Node, public HudNetworkService {
  public:
    FakeHudNetwork() : Node("NetworkManager") {}
    bool in_match = false;
    int disconnects = 0;
    std::vector<std::string> sent;
    Signal<std::string, std::string> received;
    bool is_in_match() const override { return in_match; }
    void disconnect_from_server() override {
        ++disconnects;
        in_match = false;
    }
    std::string get_local_player_name() const override { return "Ana"; }
    void send_chat_message(const std::string& text) override { sent.push_back(text); }
    Signal<std::string, std::string>& chat_message_received() override { return received; }
};

// The longest unit names the client can field, for the texts that must stay inside their boxes: the
// longest mech-library variant names, and names as long as the loadout editor takes (saved loadouts keep
// their name as the unit's), once with spaces to wrap at and once in the widest capital without any.
// tests/frontend/longest_names_test.cpp checks that no catalogue, library or editor name is longer.
inline constexpr int LONGEST_LOADOUT_NAME = 64;
inline std::vector<std::string> longest_unit_names() {
    return {"Mad Cat (Timber Wolf) Prime", "Daishi (Dire Wolf) Prime",
            "Longshot Mad Cat (Timber Wolf) Prime with two ER Large Lasers v2",
            std::string(LONGEST_LOADOUT_NAME, 'W')};
}

// A mech as the HUD reads it.
inline std::unique_ptr<Mech> make_unit(const std::string& name, int walk = 4, int run = 6, int jump = 0) {
    auto m = std::make_unique<Mech>();
    m->mech_name = name;
    m->walk_mp = walk;
    m->run_mp = run;
    m->jump_mp = jump;
    m->current_movement = walk;
    m->tonnage = 50;
    m->armor = Mech::default_armor();
    m->structure = Mech::default_structure();
    return m;
}

struct HudFixture : ::testing::Test {
    TreeHarness h;
    FakeBattleScene* scene = nullptr;
    BattleUI* ui = nullptr;
    Vector2 window{1280, 720};

    // Builds the scene and its HUD at the given window size (services first, when a test adds them).
    void build(Vector2 size = {1280, 720}) {
        window = size;
        Viewport::main().set_size(static_cast<int>(size.x), static_cast<int>(size.y));
        auto s = std::make_unique<FakeBattleScene>();
        scene = s.get();
        h.tree->root()->add_child(std::move(s));
        ui = scene->add_child_as(std::make_unique<BattleUI>());
        frame();
    }
    void TearDown() override {
        h.tree->set_pause(false);
        Viewport::main().set_size(1280, 720);
    }
    void frame(int n = 1) {
        for (int i = 0; i < n; ++i)
            h.advance(1.0 / 60.0);
    }
    void wait(double seconds) { h.advance(seconds); }
    // A press and release at a screen point; whether the press was taken by a control.
    bool tap(Vector2 at) {
        Viewport::main().set_mouse_position(at);
        InputEvent down = InputEvent::mouse_button(MouseButton::LEFT, at, true);
        h.tree->push_input(down);
        InputEvent up = InputEvent::mouse_button(MouseButton::LEFT, at, false);
        h.tree->push_input(up);
        return down.handled;
    }
    // Taps the middle of the control's screen rectangle (after laying the HUD out).
    bool tap(const Control* c) {
        frame();
        EXPECT_TRUE(c) << "no control";
        if (!c) return false;
        EXPECT_TRUE(c->is_visible_in_tree()) << c->get_name() << " is not visible";
        return tap(c->get_global_rect().center());
    }
};

} // namespace vordane::test
