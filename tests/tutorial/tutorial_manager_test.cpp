// The tutorial service on its own terms: the forced actions with their defaults on a running tutorial's
// units, the queries without a step machine, and the completion record when it is damaged or cannot be
// written.
#include "tutorial/support/tutorial_battle_fixture.hpp"

#include "battle/battle_components_integrator.hpp"
#include "engine/core/value_codec.hpp"

#include <filesystem>

namespace vordane {
namespace {

using test::TutorialBattleFixture;

// Drives a running tutorial battle to the moment the enemy has been placed, then sends forced
// actions straight to the tutorial service and reads the result off the units, the grid and the
// overlay. The forced-action table replays the whole opening for each case, because an action
// leaves damage, heat or positions behind. The remaining tests need less: one toggles the
// initiative gates within a single battle, one never starts a tutorial, and one works on the
// completion file alone, where each write replaces what the previous check read.
struct TutorialService : TutorialBattleFixture {
    // A tutorial up to the enemy's forced deployment: both units placed, the step machine waiting.
    void play_to_enemy_deployment() {
        // The order matters: each hint has to be dismissed before the next one shows, and the hex
        // tap and facing choice place the Atlas before the enemy's deployment can follow. The
        // ASSERT macros need a void function, and a failed one leaves this helper, not the test
        // that called it.
        start_tutorial();
        press_hint_button("welcome");
        press_hint_button("deployment_explain");
        press_hint_button("deploy_hex");
        tap_hex(TutorialBattleController::PLAYER_START_HEX);
        choose_facing(0);
        ASSERT_TRUE(run_until([&] { return hint_on_show("enemy_deploy"); }));
        ASSERT_NE(atlas(), nullptr);
        ASSERT_NE(hunchback(), nullptr);
    }
    int armor(const Mech* m, const char* location) const {
        // A missing "current" reads as -1, so an absent entry cannot pass for a location shot down
        // to 0.
        return static_cast<int>(m->armor.get(location).get_int("current", -1));
    }
    int structure(const Mech* m, const char* location) const {
        return static_cast<int>(m->structure.get(location).get_int("current", -1));
    }
};

TEST_F(TutorialService, ForcedActionsChangeTheUnitsWithTheirDefaults) {
    struct Case {
        const char* what;
        const char* kind;
        Dict data;
        // The fixture comes in as an argument and the units are looked up through it when the
        // check runs, since the table is built before any battle exists. The three dictionaries
        // hold the state before the action.
        std::function<void(TutorialService&, const Dict& atlas_armor, const Dict& enemy_armor,
                           const Dict& enemy_structure)>
            check;
    };
    const std::vector<Case> cases = {
        {"the scripted AC/20 hit", "enemy_attack", Dict{{"damage", 15}, {"location", "left_torso"}},
         [](TutorialService& t, const Dict&, const Dict&, const Dict&) {
             // The left torso starts at 32, so 32 - 15 = 17.
             EXPECT_EQ(t.armor(t.atlas(), "left_torso"), 17);
             EXPECT_EQ(t.structure(t.atlas(), "left_torso"), 21) << "structure is not touched";
         }},
        {"a location the mech lacks", "enemy_attack", Dict{{"damage", 15}, {"location", "tail"}},
         [](TutorialService& t, const Dict& atlas_armor, const Dict&, const Dict&) {
             // Comparing the whole map catches both damage that strayed to another location and a
             // new "tail" entry.
             EXPECT_EQ(t.atlas()->armor, atlas_armor);
         }},
        {"no data: 10 to the centre torso", "enemy_attack", Dict{},
         [](TutorialService& t, const Dict&, const Dict&, const Dict&) {
             // With neither key given, the defaults apply: 47 - 10 = 37.
             EXPECT_EQ(t.armor(t.atlas(), "center_torso"), 37);
         }},
        {"more damage than armor", "enemy_attack", Dict{{"damage", 500}, {"location", "head"}},
         [](TutorialService& t, const Dict&, const Dict&, const Dict&) {
             // Armor stops at 0 instead of going negative.
             EXPECT_EQ(t.armor(t.atlas(), "head"), 0);
         }},
        {"an ammunition explosion the Hunchback survives", "ammo_explosion",
         Dict{{"location", "right_torso"}, {"damage", 20}},
         [](TutorialService& t, const Dict&, const Dict&, const Dict&) {
             // Losing a side torso completely, armor and structure both, is not enough to destroy
             // the unit. This case and the next one bracket the limit: 20 is survived, 40 is not.
             EXPECT_EQ(t.armor(t.hunchback(), "right_torso"), 0);
             EXPECT_EQ(t.structure(t.hunchback(), "right_torso"), 0);
             EXPECT_FALSE(t.hunchback()->is_destroyed);
         }},
        {"an explosion of 40", "ammo_explosion", Dict{{"damage", 40}},
         [](TutorialService& t, const Dict&, const Dict&, const Dict&) {
             EXPECT_EQ(t.structure(t.hunchback(), "right_torso"), 0) << "right torso by default";
             EXPECT_TRUE(t.hunchback()->is_destroyed);
         }},
        {"an explosion in the centre torso", "ammo_explosion", Dict{{"location", "center_torso"}},
         [](TutorialService& t, const Dict&, const Dict&, const Dict&) {
             // No damage is given here, so this also shows that the default amount is enough to
             // destroy the unit through the centre torso.
             EXPECT_TRUE(t.hunchback()->is_destroyed);
         }},
        {"an overheat without data", "enemy_overheat", Dict{},
         [](TutorialService& t, const Dict&, const Dict&, const Dict&) {
             // The default heat is 30, and the unit must be shut down by the action itself, as no
             // heat phase runs in between.
             EXPECT_EQ(t.hunchback()->heat, 30);
             EXPECT_TRUE(t.hunchback()->is_shutdown());
         }},
        {"a move to the hex the enemy stands on", "enemy_move",
         Dict{{"hex", hex_to_value({6, 3})}, {"facing", 2}},
         [](TutorialService& t, const Dict&, const Dict&, const Dict&) {
             // Start and target are the same hex, so a move that cleared the old cell after
             // filling the new one would lose the unit from the grid. The facing must still be
             // applied.
             EXPECT_EQ(t.battle()->hex_grid->get_mech({6, 3}), t.hunchback());
             EXPECT_EQ(t.hunchback()->facing, 2);
         }},
        {"a move across the board", "enemy_move", Dict{{"hex", hex_to_value({6, 8})}, {"facing", 3}},
         [](TutorialService& t, const Dict&, const Dict&, const Dict&) {
             // A move has to keep three things in step: the old cell, the new cell and the unit's
             // own hex_position.
             EXPECT_EQ(t.battle()->hex_grid->get_mech({6, 3}), nullptr) << "the old hex is free";
             EXPECT_EQ(t.battle()->hex_grid->get_mech({6, 8}), t.hunchback());
             EXPECT_EQ(t.hunchback()->hex_position, (HexCoord{6, 8}));
         }},
        {"a highlight without hexes", "highlight_hexes", Dict{{"hexes", Array{}}},
         [](TutorialService& t, const Dict&, const Dict&, const Dict&) {
             EXPECT_TRUE(t.battle()->battle_components->overlay_manager->tutorial_hexes.empty());
         }},
        {"a highlight", "highlight_hexes", Dict{{"hexes", Array{hex_to_value({1, 2}), hex_to_value({3, 4})}}},
         [](TutorialService& t, const Dict&, const Dict&, const Dict&) {
             // The hexes must arrive in the order they were given, since vectors compare element
             // by element.
             EXPECT_EQ(t.battle()->battle_components->overlay_manager->tutorial_hexes,
                       (std::vector<HexCoord>{{1, 2}, {3, 4}}));
         }},
        {"a forced facing", "force_facing", Dict{{"facing", 5}},
         [](TutorialService& t, const Dict&, const Dict&, const Dict&) { EXPECT_EQ(t.atlas()->facing, 5); }},
        {"a kind no step asks for", "teleport", Dict{{"hex", hex_to_value({0, 0})}},
         [](TutorialService& t, const Dict& atlas_armor, const Dict& enemy_armor,
            const Dict& enemy_structure) {
             // An unknown kind must be ignored without touching either unit, even though its data
             // holds a valid "hex" key that a move would use.
             EXPECT_EQ(t.atlas()->armor, atlas_armor);
             EXPECT_EQ(t.hunchback()->armor, enemy_armor);
             EXPECT_EQ(t.hunchback()->structure, enemy_structure);
             EXPECT_EQ(t.hunchback()->hex_position, (HexCoord{6, 3}));
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        play_to_enemy_deployment();
        // Read after deployment and before the action, so the cases that expect no change have a
        // baseline from the same battle.
        const Dict atlas_armor = atlas()->armor;
        const Dict enemy_armor = hunchback()->armor;
        const Dict enemy_structure = hunchback()->structure;
        tutorial->_on_force_action(k.kind, k.data);
        k.check(*this, atlas_armor, enemy_armor, enemy_structure);
        // Leaves the battle and runs a frame before the next case starts its own tutorial. Without
        // this the damage and positions of one case would carry into the next.
        h.tree->change_scene_to_file("scenes/main_menu");
        frame();
    }
}

TEST_F(TutorialService, InitiativeAndHeatGatesFollowTheirForcedActions) {
    play_to_enemy_deployment();
    // Step 4 blocked the initiative screen; "unblock_initiative" and "block_initiative" switch it.
    EXPECT_TRUE(tutorial->is_initiative_blocked());
    // The gate is switched both ways, starting from blocked, so an action that did nothing would
    // fail one of the checks.
    tutorial->_on_force_action("unblock_initiative", {});
    EXPECT_FALSE(tutorial->is_initiative_blocked());
    tutorial->_on_force_action("block_initiative", {});
    EXPECT_TRUE(tutorial->is_initiative_blocked());
    // Forcing the roll is a separate state from blocking the screen: it is still on after the
    // block was lifted and set again, and it has its own action to end it.
    EXPECT_TRUE(tutorial->is_initiative_roll_forced());
    tutorial->_on_force_action("stop_forcing_initiative", {});
    EXPECT_FALSE(tutorial->is_initiative_roll_forced());
    // Sent after the forcing has stopped, so that switching it back on would show.
    tutorial->_on_force_action("set_initiative", Dict{{"player_wins", false}});
    EXPECT_FALSE(tutorial->is_initiative_roll_forced()) << "set_initiative changes nothing";
    // Input blocks: the blocking hint of step 4 blocked the movement dialog.
    EXPECT_TRUE(tutorial->is_movement_selector_blocked());
}

// No start_tutorial() here, so there is no controller to ask. The queries must then answer
// permissively, or an ordinary battle would be held up by tutorial rules.
TEST_F(TutorialService, WithoutAStepMachineEveryQueryAllowsAndEveryHookIsIgnored) {
    EXPECT_EQ(tutorial->get_battle_controller(), nullptr);
    EXPECT_TRUE(tutorial->is_hex_allowed({99, 99}));
    EXPECT_TRUE(tutorial->is_facing_allowed(4));
    EXPECT_TRUE(tutorial->can_select_movement_type("jump"));
    EXPECT_TRUE(tutorial->can_skip_movement());
    EXPECT_TRUE(tutorial->can_skip_attack());
    EXPECT_TRUE(tutorial->can_end_turn());
    // An empty list means no restriction here, not that no facing is allowed: is_facing_allowed(4)
    // is true at the same time.
    EXPECT_TRUE(tutorial->allowed_facings().empty());
    EXPECT_FALSE(tutorial->is_initiative_blocked());
    EXPECT_FALSE(tutorial->is_heat_phase_blocked());
    // These calls have no result to check. The test passes if they return without a battle to act
    // on and leave the tutorial inactive.
    tutorial->notify_hint_dismissed();
    tutorial->notify_deployment_completed({6, 12});
    tutorial->notify_end_turn_pressed();
    tutorial->notify_weapon_attack_phase();
    tutorial->force_enemy_movement_to_target();
    tutorial->_on_force_action("enemy_attack", {});
    EXPECT_FALSE(tutorial->is_tutorial_active());
}

TEST_F(TutorialService, ADamagedOrUnwritableRecordCountsAsNotCompleted) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    auto encoded = [](const Value& v) {
        // Building the string from iterators keeps zero bytes inside the encoded value, which a C
        // string would cut off.
        const Bytes b = ValueCodec::encode(v);
        return std::string(b.begin(), b.end());
    };
    // The cases fail at different depths: bytes that do not decode, a value that is not a
    // dictionary, and a dictionary whose "completed" is false or not a boolean. The text "true"
    // must not be taken for true.
    const std::vector<Case> cases = {
        {"not the value format", "completed=true"},
        {"an empty file", ""},
        {"a list", encoded(Value(Array{Value(true)}))},
        {"completed false", encoded(Value(Dict{{"completed", false}, {"timestamp", 1.0}}))},
        {"completed as text", encoded(Value(Dict{{"completed", "true"}}))},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ASSERT_TRUE(UserDir::write_atomic(TutorialManager::COMPLETION_FILE, k.bytes));
        EXPECT_TRUE(tutorial->should_show_tutorial());
    }
    // The counterpart to the cases above: a well-formed record does suppress the tutorial, so the
    // earlier results are not just a constant answer.
    ASSERT_TRUE(UserDir::write_atomic(TutorialManager::COMPLETION_FILE,
                                      encoded(Value(Dict{{"completed", true}, {"timestamp", 5.0}}))));
    EXPECT_FALSE(tutorial->should_show_tutorial());

    // A record that cannot be written is reported as such (and the tutorial still shows next time).
    UserDir::remove(TutorialManager::COMPLETION_FILE);
    const std::string path = UserDir::resolve(TutorialManager::COMPLETION_FILE);
    // A non-empty directory now occupies the path of the file, so no file can be put there. The
    // old record has to be removed first, because create_directories cannot make a directory where
    // a file stands.
    std::filesystem::create_directories(path + "/blocked");
    EXPECT_FALSE(tutorial->write_completion_file());
    EXPECT_TRUE(tutorial->should_show_tutorial());
    // Once the path is free the same call succeeds, so an earlier failure does not stick.
    std::filesystem::remove_all(path);
    EXPECT_TRUE(tutorial->write_completion_file());
    EXPECT_FALSE(tutorial->should_show_tutorial());
}

} // namespace
} // namespace vordane
