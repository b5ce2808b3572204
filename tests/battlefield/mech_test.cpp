// The battle unit: damage with transfer and its causes of destruction, heat and shutdown, movement
// bookkeeping, piloting rolls and falls with scripted dice, its own attack estimates, status queries,
// and the unit as the rules see it.
#include "battlefield/mech.hpp"
#include "engine/core/engine_output.hpp"
#include "engine/core/random.hpp"
#include "rules/board_view.hpp"
#include "rules/movement_restrictions.hpp"
#include "rules/movement_system.hpp"
#include "rules/physical_attack_system.hpp"
#include "rules/weapon_attack_system.hpp"
#include "support/scripted_dice.hpp"
#include "support/test_env.hpp"

#include <gtest/gtest.h>

#include <limits>

using namespace vordane;

namespace {

// Checks the battle unit by forcing it into a chosen state, making a call and comparing what the
// call reports with what it leaves in the unit's fields. Most tests keep the unit out of any scene
// tree, so they assign its weapons by hand where they need them and overwrite armor or structure
// to bring a location to the edge of destruction. Tests with dice script the raw draws first and
// count them afterwards, which fixes both the outcome and the number of rolls. The last test puts
// two units on a board and asks the rules modules about them.
int armor_of(const Mech& m, const char* loc) {
    return static_cast<int>(m.armor.get(loc, Value()).get_int("current"));
}
int structure_of(const Mech& m, const char* loc) {
    return static_cast<int>(m.structure.get(loc, Value()).get_int("current"));
}
// Changes only the current points, so max keeps its value for the percentage checks. It bypasses
// take_damage: a location set to 0 here is not entered in destroyed_locations and destroys nothing
// until a later hit runs the checks.
void set_points(Dict& map, const char* loc, int current) {
    map[loc].dict().set("current", current);
}

// Fixture for the tests that script dice. They rely on the process-wide draw count being zero when
// they start, since they compare it with exact totals.
class MechDice : public test::ScriptedDice {};

} // namespace

TEST(MechDamage, ArmThroughArmorStructureAndIntoTheTorso) {
    Mech mech;
    mech.weapons = Mech::default_weapons();
    // The arm holds 34 armor and 17 structure. Of 50 points, 34 strip the armor and 16 reach the
    // structure, which leaves 1 point: enough for a critical hit, not for losing the arm.
    DamageResult first = mech.take_damage("right_arm", 50);
    EXPECT_EQ(armor_of(mech, "right_arm"), 0);
    EXPECT_EQ(structure_of(mech, "right_arm"), 1);
    EXPECT_EQ(first.structure_damage, 16);
    EXPECT_TRUE(first.critical_hit);
    EXPECT_FALSE(first.location_destroyed);

    // One of the 10 points finishes the arm and the other 9 move on to the right torso, whose
    // armor drops from 32 to 23. What the second location took is nested in transfer_result, so a
    // caller must follow it to see the whole effect of one hit.
    DamageResult second = mech.take_damage("right_arm", 10);
    EXPECT_TRUE(second.location_destroyed);
    EXPECT_EQ(structure_of(mech, "right_arm"), 0);
    EXPECT_TRUE(mech.weapons[3].get_bool("destroyed"));  // the right Medium Laser
    EXPECT_FALSE(mech.weapons[2].get_bool("destroyed")); // the left one
    EXPECT_EQ(mech.destroyed_locations, (std::vector<std::string>{"right_arm"}));
    EXPECT_EQ(second.transferred_to, "right_torso");
    ASSERT_NE(second.transfer_result, nullptr);
    EXPECT_EQ(second.transfer_result->armor_damage, 9);
    EXPECT_EQ(armor_of(mech, "right_torso"), 23);
    EXPECT_TRUE(mech.is_location_destroyed("right_arm"));
    EXPECT_EQ(mech.get_functional_weapons().size(), 3u);

    // Listed once, however often it is hit again.
    mech.take_damage("right_arm", 1);
    EXPECT_EQ(mech.destroyed_locations.size(), 1u);
}

TEST(MechDamage, CausesOfDestructionInTheUnitsWording) {
    Mech head;
    set_points(head.armor, "head", 0);
    DamageResult d = head.take_damage("head", 5);
    EXPECT_EQ(structure_of(head, "head"), 0);
    EXPECT_TRUE(head.is_destroyed);
    EXPECT_EQ(head.death_reason, "Head destroyed");
    EXPECT_TRUE(d.mech_destroyed);
    // The flag belongs to the hit and not to the unit: a later hit on a unit that is already
    // destroyed reports false, so the destruction is not reported twice.
    EXPECT_FALSE(head.take_damage("left_arm", 5).mech_destroyed);

    Mech legs;
    // Emptying the left leg directly kills nothing yet. The hit then takes the right leg's last 2
    // points and the check finds both legs at 0. It has to go by structure, because the left leg
    // was never entered in destroyed_locations.
    set_points(legs.structure, "left_leg", 0);
    set_points(legs.armor, "right_leg", 0);
    set_points(legs.structure, "right_leg", 2);
    EXPECT_TRUE(legs.take_damage("right_leg", 2).mech_destroyed);
    EXPECT_EQ(legs.death_reason, "Both legs destroyed");

    Mech earlier;
    // A reason recorded before the fatal hit has to survive it, so the text is set first and must
    // not be replaced by the center torso wording.
    earlier.death_reason = "Ammo explosion";
    set_points(earlier.armor, "center_torso", 0);
    set_points(earlier.structure, "center_torso", 1);
    // The rules' damage entry point hands a unit to its own take_damage.
    EXPECT_TRUE(WeaponAttackSystem::apply_damage(earlier, "center_torso", 3).mech_destroyed);
    EXPECT_EQ(earlier.death_reason, "Ammo explosion");
    EXPECT_TRUE(earlier.needs_destruction_announcement());
}

TEST(MechDamage, RearArmorAndInvalidLocations) {
    Mech mech;
    OutputCapture capture;
    // The default armor has no rear plate, so the name is refused with an error before any points
    // are subtracted.
    DamageResult d = mech.take_damage("center_torso_rear", 20);
    EXPECT_EQ(capture.errors, (std::vector<std::string>{"Invalid location: center_torso_rear"}));
    EXPECT_EQ(d.armor_damage, 0);
    EXPECT_EQ(mech.armor, Mech::default_armor());

    // With a plate added, the same name is accepted. The plate stops 16 of the 20 points and
    // armor_damage counts just those; the error count staying at 1 shows there was no second
    // refusal.
    mech.armor.set("center_torso_rear", Dict{{"current", 16}, {"max", 16}});
    d = mech.take_damage("center_torso_rear", 20);
    EXPECT_EQ(d.armor_damage, 16);
    EXPECT_EQ(armor_of(mech, "center_torso_rear"), 0);
    EXPECT_EQ(structure_of(mech, "center_torso"), 31);
    EXPECT_EQ(capture.errors.size(), 1u);

    // Negative damage changes nothing.
    const Dict before = mech.armor;
    mech.take_damage("head", -5);
    EXPECT_EQ(mech.armor, before);
}

TEST(MechHeat, ShutdownAtThirtyWhateverTheCapacity) {
    Mech mech;
    // A capacity of 40 lies above the heat reached here, so a limit tied to capacity would not
    // trigger. The 29 is a plain assignment that checks nothing; the last point goes through
    // add_heat, which does.
    mech.heat_capacity = 40;
    mech.heat = 29;
    mech.add_heat(1);
    EXPECT_TRUE(mech.is_shutdown());
    EXPECT_FALSE(mech.can_act());
    EXPECT_EQ(mech.can_be_activated().reason, "Mech shutdown - cannot act");
    EXPECT_FALSE(mech.start_movement(Mech::WALK));

    // Dissipation below 30 restarts a unit that was down before the phase.
    HeatDissipationResult r = mech.dissipate_heat(true);
    // The unit loses 10 of its 30 heat. The 20 left is below the limit but still costs 4 movement
    // points and adds 3 to its to-hit number.
    EXPECT_EQ(r.current_heat, 20);
    EXPECT_TRUE(r.restarted);
    EXPECT_FALSE(mech.is_shutdown());
    EXPECT_EQ(mech.get_heat_movement_penalty(), 4);
    EXPECT_EQ(mech.get_heat_to_hit_penalty(), 3);
}

TEST(MechMovement, TargetMovementModifierAndMovementPoints) {
    struct Case {
        int type, moves, expected;
    };
    // Distance gives 1 at 3 hexes, 2 at 5, 3 at 7 and 4 at 10, and a jump adds 1 on top: 3 hexes
    // jumped make 1 + 1 = 2, and 1 hex jumped makes 0 + 1 = 1.
    const Case cases[] = {{Mech::RUN, 3, 1}, {Mech::JUMP, 3, 2}, {Mech::WALK, 1, 0}, {Mech::JUMP, 1, 1},
                          {Mech::RUN, 5, 2}, {Mech::RUN, 7, 3},  {Mech::RUN, 10, 4}};
    for (const Case& c : cases) {
        Mech mech;
        mech.jump_mp = 4;
        ASSERT_TRUE(mech.start_movement(c.type));
        // The runs of 7 and 10 hexes go beyond the 5 points of a run, yet every step is counted.
        // Staying within the budget is the caller's task, not that of move_to_hex.
        for (int i = 0; i < c.moves; ++i)
            mech.move_to_hex({i + 1, 0}, 1);
        EXPECT_EQ(mech.hexes_moved_this_turn, c.moves);
        EXPECT_EQ(mech.target_movement_modifier, c.expected);
        EXPECT_EQ(mech.hex_position, (HexCoord{c.moves, 0}));
    }

    Mech runner;
    // Heat has to be set before start_movement, which works out the points for the turn from it.
    runner.heat = 25;
    runner.start_movement(Mech::RUN);
    EXPECT_EQ(runner.get_attacker_movement_modifier(), 2);
    EXPECT_EQ(runner.current_movement, 1); // walk 3 less 5 for heat, at least 1; run trunc(1.5)
    runner.reset_movement();
    EXPECT_EQ(runner.movement_type_used, Mech::NONE);
    EXPECT_EQ(runner.target_movement_modifier, 0);

    Mech mech;
    EXPECT_EQ(mech.get_available_movement(Mech::NONE), 0);
    EXPECT_EQ(mech.get_available_movement(Mech::RUN), 5);
    // Assigning heat does not shut the unit down, so it still gets the minimum of 1 point. Lying
    // prone gives 1 point even with no movement type chosen, and the shutdown flag outranks the
    // minimum with 0.
    mech.heat = 30;
    EXPECT_EQ(mech.get_available_movement(Mech::WALK), 1);
    EXPECT_EQ(mech.get_available_movement(Mech::JUMP), 1);
    mech.is_prone = true;
    EXPECT_EQ(mech.get_available_movement(Mech::NONE), 1);
    mech.set_is_shutdown(true);
    EXPECT_EQ(mech.get_available_movement(Mech::WALK), 0);

    Mech turner;
    turner.current_movement = 1;
    // The argument is the facing to end in, not a number of steps, and is reduced modulo 6: -1
    // becomes 5, and 8 becomes 2 whatever the facing was before. Passing true skips the movement
    // cost, which is why the last turn works with no points left.
    turner.change_facing(-1);
    EXPECT_EQ(turner.facing, 5);
    EXPECT_EQ(turner.current_movement, 0);
    turner.change_facing(2);
    EXPECT_EQ(turner.facing, 5); // no points left
    turner.change_facing(8, true);
    EXPECT_EQ(turner.facing, 2);
}

TEST_F(MechDice, PilotingRollAgainstSkillPlusModifier) {
    Mech mech;
    // Scripted values are raw draws, one less than the face of the die. The same 5 passes without
    // a modifier and fails at +1, so a roll equal to the target succeeds.
    Random::global().push_script({1, 2}); // 2 + 3 = 5
    EXPECT_TRUE(mech.check_piloting_skill_roll());
    Random::global().push_script({1, 2});
    EXPECT_FALSE(mech.check_piloting_skill_roll(1));
    EXPECT_EQ(Random::global().draw_count(), 4u);
    // The kick fall check rolls through the unit at +1.
    Random::global().push_script({5, 5});
    // The result says whether the unit falls, so false means it kept its footing, here with two
    // sixes.
    EXPECT_FALSE(PhysicalAttackSystem::check_fall_after_kick(mech));
}

TEST_F(MechDice, FallMakesOneHitPerTenTons) {
    Mech heavy;
    // A draw picks a limb in the order left leg, right leg, left arm, right arm, and higher values
    // wrap round, so 4 is the left leg again. Each hit costs 1 point: the left leg takes draws 0,
    // 4 and 8 and goes from 41 to 38, the right arm takes 3 and 7 and goes from 34 to 32.
    Random::global().push_script({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    FallResult fall = heavy.fall_prone();
    EXPECT_TRUE(heavy.is_prone);
    EXPECT_EQ(Random::global().draw_count(), 10u);
    EXPECT_EQ(fall.locations,
              (std::vector<std::string>{"left_leg", "right_leg", "left_arm", "right_arm", "left_leg",
                                        "right_leg", "left_arm", "right_arm", "left_leg", "right_leg"}));
    EXPECT_EQ(armor_of(heavy, "left_leg"), 38);
    EXPECT_EQ(armor_of(heavy, "right_arm"), 32);
    EXPECT_FALSE(fall.mech_destroyed);

    Mech light;
    // 15 tons make 15 / 10 = 1 hit, with the remainder dropped. The count is reset because the
    // heavy unit's ten draws are still in it.
    light.tonnage = 15;
    Random::global().reset_draw_count();
    light.fall_prone();
    EXPECT_EQ(Random::global().draw_count(), 1u);

    // Standing up uses whatever movement is left, all 4 points here.
    light.current_movement = 4;
    light.stand_up();
    EXPECT_FALSE(light.is_prone);
    EXPECT_EQ(light.current_movement, 0);
    light.current_movement = 4;
    light.stand_up(); // standing already: nothing changes
    EXPECT_EQ(light.current_movement, 4);
}

// A match's own generator decides the unit's own rolls; the process-wide one is left alone.
TEST_F(MechDice, OwnRollsDrawFromTheGeneratorGiven) {
    Mech mech;
    mech.tonnage = 20;
    Random match(5);
    // The values are used in call order: two for the piloting roll, two for the fall of a 20 ton
    // unit (3 is the right arm, 0 the left leg) and two for the kick check. A roll taken from the
    // wrong generator would shift the rest and show in both counts.
    match.push_script({1, 2, 3, 0, 5, 5});
    EXPECT_TRUE(mech.check_piloting_skill_roll(0, match)); // 2 + 3 = 5
    FallResult fall = mech.fall_prone(match);
    EXPECT_EQ(fall.locations, (std::vector<std::string>{"right_arm", "left_leg"}));
    EXPECT_FALSE(PhysicalAttackSystem::check_fall_after_kick(mech, match)); // 6 + 6 at +1
    EXPECT_EQ(match.draw_count(), 6u);
    EXPECT_EQ(Random::global().draw_count(), 0u);
}

// A unit whose numbers no catalogue unit has (set directly, as a server record could) falls with the
// heaviest unit's ten points and charges with saturated damage instead of looping or overflowing.
TEST_F(MechDice, ExtremeTonnageStaysBounded) {
    Mech giant;
    giant.tonnage = std::numeric_limits<int>::max();
    EXPECT_EQ(giant.fall_prone().points, 10);
    EXPECT_EQ(Random::global().draw_count(), 10u);
    // The fall left the unit prone, so it is put back on its feet before it charges.
    giant.is_prone = false;
    // The product of tonnage and hexes is far beyond an int, so it is held at the upper limit, and
    // at the lower one when the tonnage is negative.
    EXPECT_EQ(giant.perform_charge(std::numeric_limits<int>::max()).get_int("damage"),
              std::numeric_limits<int>::max());
    giant.tonnage = std::numeric_limits<int>::min();
    EXPECT_EQ(giant.perform_charge(std::numeric_limits<int>::max()).get_int("damage"),
              std::numeric_limits<int>::min());
    Random::global().reset_draw_count();
    // A negative tonnage yields no hits rather than a negative count, so nothing is drawn.
    EXPECT_EQ(giant.fall_prone().points, 0);
    EXPECT_EQ(Random::global().draw_count(), 0u);
}

// A fall that destroys the unit is reported, so the battle can announce it like any other destruction.
TEST_F(MechDice, FallThatDestroysTheUnitIsReported) {
    Mech mech;
    mech.tonnage = 20;
    set_points(mech.armor, "left_leg", 0);
    set_points(mech.armor, "right_leg", 0);
    set_points(mech.structure, "left_leg", 1);
    set_points(mech.structure, "right_leg", 1);
    // Two draws for 20 tons: the first takes the left leg's last point, which alone is not fatal,
    // and the second takes the right leg's. The result must therefore cover the whole series of
    // hits, not just the first.
    Random::global().push_script({0, 1});
    FallResult fall = mech.fall_prone();
    EXPECT_TRUE(fall.mech_destroyed);
    EXPECT_TRUE(mech.is_destroyed);
    EXPECT_EQ(mech.death_reason, "Both legs destroyed");
    EXPECT_TRUE(mech.needs_destruction_announcement());
    mech.mark_destruction_announced();
    EXPECT_FALSE(mech.needs_destruction_announcement());
}

// The heat phase's CASE-vented explosion (10 points to the bin's location) can destroy the unit too.
TEST(MechDamage, VentedExplosionThatDestroysTheUnitIsReported) {
    Mech mech;
    // 4 armor and 6 structure add up to exactly the 10 points, so the torso ends at 0 with nothing
    // left to pass on.
    set_points(mech.armor, "center_torso", 4);
    set_points(mech.structure, "center_torso", 6);
    DamageResult blast = mech.take_damage("center_torso", 10);
    EXPECT_TRUE(blast.mech_destroyed);
    EXPECT_EQ(mech.death_reason, "Center torso destroyed");
    EXPECT_TRUE(mech.needs_destruction_announcement());
}

TEST(MechAmmo, AmmoInLocation) {
    Mech mech;
    mech.weapons = Mech::default_weapons();
    EXPECT_TRUE(mech.has_ammo_in_location("right_torso"));
    EXPECT_FALSE(mech.has_ammo_in_location("left_arm"));
    mech.destroy_ammo_in_location("right_torso");
    EXPECT_EQ(mech.weapons[0].get_int("ammo"), 0);
    EXPECT_FALSE(mech.has_ammo_in_location("right_torso"));
    // An ammo value of -1 marks a weapon that uses none. Such a weapon does not count as ammo in
    // its location, and emptying another location leaves the -1 alone.
    EXPECT_EQ(mech.weapons[2].get_int("ammo"), -1);
}

TEST(MechEstimates, WeaponChecksInOrder) {
    Mech mech;
    mech.weapons = Mech::default_weapons();
    EXPECT_EQ(mech.can_fire_weapon(9, 3).get_string("reason"), "Invalid weapon");
    EXPECT_EQ(mech.can_fire_weapon(1, 3).get_string("reason"), "Target too close"); // LRM minimum 6
    EXPECT_EQ(mech.can_fire_weapon(2, 10).get_string("reason"), "Target out of range");
    EXPECT_TRUE(mech.can_fire_weapon(1, 20).get_bool("can_fire"));
    mech.weapons[0].dict().set("ammo", 0);
    EXPECT_EQ(mech.can_fire_weapon(0, 3).get_string("reason"), "No ammo");
    mech.weapons[2].dict().set("destroyed", true);
    EXPECT_EQ(mech.can_fire_weapon(2, 3).get_string("reason"), "Weapon destroyed");

    // The modifier adds the range step, the heat penalty and a fixed 4. Heat is added before the
    // sum is made, so a shot pays for its own heat: the second one goes from 21 to 27 and has the
    // penalty of 27.
    Dict shot = mech.fire_weapon(3, 5); // medium range, heat 3 after firing
    EXPECT_EQ(shot.get_int("damage"), 5);
    EXPECT_EQ(shot.get_int("to_hit_modifier"), 2 + 0 + 4);
    EXPECT_EQ(shot.get_string("weapon_name"), "Medium Laser");
    EXPECT_EQ(mech.heat, 3);
    mech.heat = 21;
    Dict lrm = mech.fire_weapon(1, 15); // long range, heat 27
    EXPECT_EQ(lrm.get_int("to_hit_modifier"), 4 + 4 + 4);
    EXPECT_EQ(mech.weapons[1].get_int("ammo"), 5);
    mech.heat = 30;
    mech.set_is_shutdown(true);
    EXPECT_EQ(mech.can_fire_weapon(3, 3).get_string("reason"), "Mech shutdown");
}

TEST(MechEstimates, PhysicalEstimatesTruncate) {
    Mech mech;
    mech.tonnage = 55;
    EXPECT_EQ(mech.perform_punch("left").get_int("damage"), 5);
    EXPECT_EQ(mech.perform_kick().get_int("damage"), 11);
    // 55 tons over 3 hexes make 55 * 3 / 10 = 16.5, cut to 16. Dividing first would give 5 * 3 =
    // 15, so the order matters. The charger itself takes half, 8.
    Dict charge = mech.perform_charge(3);
    EXPECT_EQ(charge.get_int("damage"), 16);
    EXPECT_EQ(charge.get_int("self_damage"), 8);
    EXPECT_EQ(charge.get_int("to_hit_modifier"), 5);

    EXPECT_EQ(mech.perform_charge(0).get_string("reason"), "Must move before charging");
    mech.can_punch_left = false;
    EXPECT_EQ(mech.can_perform_punch("left").get_string("reason"), "Left arm cannot punch");
    // The flag from the step above is still false, so the new reason shows that a destroyed arm is
    // checked before the flag.
    set_points(mech.structure, "left_arm", 0);
    EXPECT_EQ(mech.can_perform_punch("left").get_string("reason"), "Arm destroyed");
    set_points(mech.structure, "right_arm", 0);
    EXPECT_EQ(mech.can_perform_push().get_string("reason"), "Both arms destroyed");
    set_points(mech.structure, "left_leg", 0);
    EXPECT_EQ(mech.can_perform_charge(2).get_string("reason"), "Need both legs to charge");
    // One leg is enough to kick, while a charge needs both.
    EXPECT_TRUE(mech.can_perform_kick().get_bool("can_kick"));
    mech.is_prone = true;
    EXPECT_EQ(mech.can_perform_kick().get_string("reason"), "Mech is prone");
}

TEST(MechQueries, StatusAndDefaults) {
    Mech mech;
    // A location missing from the structure map is still listed, with zeros, and its percentage is
    // 0 rather than a division by zero. The list keeps its fixed order and length.
    mech.structure.erase("head");
    auto status = mech.get_all_locations_status();
    ASSERT_EQ(status.size(), 8u);
    EXPECT_EQ(status[0].first, "head");
    EXPECT_EQ(status[0].second, (LocationStatus{9, 9, 0, 0}));
    EXPECT_EQ(status[7].first, "right_leg");
    EXPECT_EQ(status[7].second, (LocationStatus{41, 41, 21, 21}));
    EXPECT_DOUBLE_EQ(mech.get_structure_percentage("head"), 0.0);
    set_points(mech.armor, "left_arm", 17);
    EXPECT_DOUBLE_EQ(mech.get_armor_percentage("left_arm"), 50.0);
    EXPECT_DOUBLE_EQ(mech.get_armor_percentage("tail"), 0.0);

    // The armor entry of a location is a nested dictionary, while its structure is added as flat
    // keys with a suffix. Both read 17 here by coincidence: the armor was lowered to 17 and the
    // structure is full.
    Dict ui = mech.get_armor_data_for_ui();
    EXPECT_EQ(ui.get("left_arm", Value()).get_int("current"), 17);
    EXPECT_EQ(ui.get_int("left_arm_structure"), 17);
    EXPECT_EQ(ui.get_int("left_arm_structure_max"), 17);
    EXPECT_EQ(mech.get_status_summary().substr(0, 45), "Mech: Atlas (100 tons)\nHeat: 0/30\nMovement: 3");
    EXPECT_TRUE(mech.get_weapon_by_index(0).empty());
}

TEST(MechQueries, EnteringTheTreeGivesDefaultWeapons) {
    // Entering the tree is what fills the weapon list, which is why a unit outside it has none in
    // the test above.
    test::TreeHarness harness;
    Mech* mech = harness.tree->root()->add_child_as(std::make_unique<Mech>());
    ASSERT_EQ(mech->weapons.size(), 4u);
    EXPECT_EQ(mech->weapons[0].get_string("name"), "AC/20");
    EXPECT_EQ(mech->get_weapon_by_index(1).get_string("location"), "left_torso");
    EXPECT_EQ(mech->get_combat_status().get_int("total_weapons"), 4);
}

TEST(MechAsUnit, RulesSeeItsMembers) {
    CellMapBoard board(12, 16);
    Mech player, enemy;
    player.is_player_controlled = true;
    // A cell's unit and walkable flag are set by hand to match the units' own positions, since the
    // rules read both the board and the unit.
    player.hex_position = {5, 5};
    enemy.hex_position = {5, 4};
    board.cells.at({5, 5}).unit = &player;
    board.cells.at({5, 5}).walkable = false;
    board.cells.at({5, 4}).unit = &enemy;
    board.cells.at({5, 4}).walkable = false;

    PilotingCheck leave =
        MovementRestrictions::requires_piloting_check({5, 5}, {5, 6}, board, Mech::WALK, &player);
    EXPECT_EQ(leave, (PilotingCheck{true, "Salir de hex adyacente a enemigo", 4}));
    // A friend next to it asks for nothing.
    enemy.is_player_controlled = true;
    EXPECT_FALSE(
        MovementRestrictions::requires_piloting_check({5, 5}, {5, 6}, board, Mech::WALK, &player).required);

    // A unit may land on the hex it occupies although that cell is not walkable; a hex held by
    // another unit is refused even when that unit is a friend, as it is by now.
    EXPECT_TRUE(MovementSystem::can_land_on_hex({5, 5}, &player, board));
    EXPECT_FALSE(MovementSystem::can_land_on_hex({5, 4}, &player, board));
    // The budget of 4 is passed in and exceeds the unit's own walk of 3. With 3 points the hex
    // behind it would be out of reach.
    ReachableHexDetails reach =
        MovementSystem::get_reachable_hexes_with_details({5, 5}, 4, Mech::WALK, board, &player);
    EXPECT_FALSE(reach.contains({5, 4}));
    EXPECT_TRUE(reach.contains({5, 6}));
    EXPECT_EQ(reach.find({5, 6})->cost, 4); // from facing north: three hexsides and the step
    EXPECT_EQ(MovementSystem::calculate_walk_distance(player), 3);
}
