// Damage on the server's mech record: armor, structure, transfer chains, destruction and its recorded
// causes; critical hits with scripted dice (draws in order), CASE and unvented ammunition explosions,
// engine and gyro hits.
#include "engine/core/random.hpp"
#include "rules/mech_data.hpp"
#include "rules/unit_view.hpp"
#include "rules/weapon_attack_system.hpp"
#include "support/scripted_dice.hpp"

#include <gtest/gtest.h>

using namespace vordane;

namespace {

using test::script_2d6;

// A record with every location at the given points.
Dict record_with(int armor_points, int structure_points) {
    Dict armor, structure;
    for (std::string_view loc : LOCATION_NAMES) {
        armor.set(loc, location_points(armor_points, armor_points));
        structure.set(loc, location_points(structure_points, structure_points));
    }
    // The two component lists start empty but present, because the tests push entries straight
    // into their arrays.
    return Dict{
        {"armor", armor}, {"internal_structure", structure}, {"weapons", Array{}}, {"equipment", Array{}}};
}

int armor_of(const Dict& r, const char* loc) {
    return static_cast<int>(r.get("armor")[loc].get_int("current"));
}
int structure_of(const Dict& r, const char* loc) {
    return static_cast<int>(r.get("internal_structure")[loc].get_int("current"));
}
// Overwrites just the current points of one location in either map; the rest of that entry stays
// as record_with made it. Tests use it to bring a location close to destruction.
void set_points(Dict& r, const char* map, const char* loc, int current) {
    r[map].dict()[loc].dict().set("current", current);
}

// Gives the critical hit tests scripted draws. They assert exact draw counts that start from zero,
// so a single extra or missing draw in the rules fails them.
class Dice : public test::ScriptedDice {};

} // namespace

TEST(RecordDamage, ArmorThenStructure) {
    Dict r = record_with(30, 10);
    // The 30 armor points absorb all 5, so the structure stays at 10 and no critical hit is
    // flagged.
    DamageResult d = WeaponAttackSystem::apply_damage(r, "center_torso", 5);
    EXPECT_EQ(armor_of(r, "center_torso"), 25);
    EXPECT_EQ(structure_of(r, "center_torso"), 10);
    EXPECT_EQ(d.armor_damage, 5);
    EXPECT_FALSE(d.critical_hit);

    // 10 damage against 3 armor leaves 7 for the structure, and 8 - 7 = 1 keeps the arm attached.
    // Reaching the structure is enough to flag a critical hit, even though the location survives.
    Dict arm = record_with(3, 8);
    d = WeaponAttackSystem::apply_damage(arm, "left_arm", 10);
    EXPECT_EQ(armor_of(arm, "left_arm"), 0);
    EXPECT_EQ(structure_of(arm, "left_arm"), 1);
    EXPECT_EQ(d.structure_damage, 7);
    EXPECT_TRUE(d.critical_hit);
    EXPECT_FALSE(d.location_destroyed);
    EXPECT_FALSE(d.mech_destroyed);
}

// Follows one hit across two locations: the arm has no armor and 5 structure, so 10 damage uses up
// 5 there and passes 5 on to the right torso, whose armor drops from 20 to 15.
TEST(RecordDamage, DestroyedArmTransfersToItsTorso) {
    Dict r = record_with(20, 10);
    set_points(r, "armor", "right_arm", 0);
    set_points(r, "internal_structure", "right_arm", 5);
    r["weapons"].array().push_back(Dict{{"name", "Medium Laser"}, {"location", "right_arm"}});
    r["weapons"].array().push_back(Dict{{"name", "PPC"}, {"location", "left_arm"}});
    DamageResult d = WeaponAttackSystem::apply_damage(r, "right_arm", 10);
    EXPECT_TRUE(d.location_destroyed);
    EXPECT_EQ(d.structure_damage, 5);
    EXPECT_EQ(d.transferred_to, "right_torso");
    // Fatal on purpose: the next line dereferences the pointer, and a hit without a transfer would
    // leave it null.
    ASSERT_NE(d.transfer_result, nullptr);
    EXPECT_EQ(d.transfer_result->armor_damage, 5);
    EXPECT_EQ(armor_of(r, "right_torso"), 15);
    // Losing a location marks the weapons mounted there as destroyed. The PPC in the other arm
    // shows that the match is by location and not for the whole unit.
    EXPECT_TRUE(r.get("weapons").array()[0].get_bool("destroyed"));
    EXPECT_FALSE(r.get("weapons").array()[1].get_bool("destroyed"));
    EXPECT_FALSE(r.get_bool("is_destroyed"));
    // The dictionary form nests the result of the transferred hit under its own key, so a reader
    // can follow the chain step by step.
    EXPECT_EQ(d.to_dict().get("transfer_result").get_int("armor_damage"), 5);
}

TEST(RecordDamage, DestructionChainsAndCauses) {
    struct Case {
        const char* what;
        const char* location;
        int damage;
        const char* reason;
    };
    // Prepared: head 0/1, left torso 0/2 with center torso 0/3, legs: left at 0, right 0/2.
    const Case cases[] = {
        {"head", "head", 5, "head destroyed"},
        {"side torso into center", "left_torso", 10, "center_torso destroyed"},
        {"second leg", "right_leg", 4, "Both legs destroyed"},
    };
    // The record is rebuilt for each case because apply_damage changes it. Armor is 0 everywhere,
    // so the damage goes straight to the structure.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Dict r = record_with(0, 10);
        set_points(r, "internal_structure", "head", 1);
        // With 10 damage the left torso takes 2 and passes 8 on, more than the 3 points of the
        // center torso. The recorded cause therefore names the center torso, not the location that
        // was hit first.
        set_points(r, "internal_structure", "left_torso", 2);
        set_points(r, "internal_structure", "center_torso", 3);
        // The left leg is already gone before the hit. That alone does not decide the cause: the
        // head case still records the head, and the leg reason appears once the right leg loses
        // its last 2 points.
        set_points(r, "internal_structure", "left_leg", 0);
        set_points(r, "internal_structure", "right_leg", 2);
        DamageResult d = WeaponAttackSystem::apply_damage(r, c.location, c.damage);
        EXPECT_TRUE(d.mech_destroyed);
        EXPECT_TRUE(r.get_bool("is_destroyed"));
        EXPECT_EQ(r.get_string("death_reason"), c.reason);
        // The head has no transfer location, so a nested result is not required. Where there is
        // one, it must report the destruction as well, not just the outer result.
        if (d.transfer_result) {
            EXPECT_TRUE(d.transfer_result->mech_destroyed);
        }
    }
}

// A hit on a wreck: the arm is at 0 and the unit is already marked destroyed. The location still
// counts as destroyed and critical, but mech_destroyed stays false because this hit did not cause
// the loss.
TEST(RecordDamage, AlreadyDestroyedUnit) {
    Dict r = record_with(0, 5);
    r.set("is_destroyed", true);
    set_points(r, "internal_structure", "left_arm", 0);
    DamageResult d = WeaponAttackSystem::apply_damage(r, "left_arm", 8);
    EXPECT_FALSE(d.mech_destroyed);
    EXPECT_TRUE(d.location_destroyed);
    EXPECT_TRUE(d.critical_hit);
    EXPECT_EQ(d.structure_damage, 0);
    // The 8 points are not passed on once the unit is destroyed, so the left torso keeps its 5
    // structure points.
    EXPECT_EQ(d.transferred_to, "");
    EXPECT_EQ(structure_of(r, "left_torso"), 5);
}

TEST(RecordDamage, NothingChangesForBadInput) {
    Dict r = record_with(10, 10);
    // Keeps the whole record for the comparison after both calls, so a change to another location
    // or a newly added key would be noticed too.
    const Dict before = r;
    // An unknown location name yields a result with no damage and no critical hit, and must not
    // create an entry for that name.
    DamageResult d = WeaponAttackSystem::apply_damage(r, "tail", 10);
    EXPECT_EQ(d.armor_damage, 0);
    EXPECT_FALSE(d.critical_hit);
    // Negative damage would otherwise add armor.
    d = WeaponAttackSystem::apply_damage(r, "head", -7);
    EXPECT_EQ(d.armor_damage, 0);
    EXPECT_EQ(r, before);

    // A view that is neither a record nor applies damage itself.
    UnitView nothing;
    // The refusal is told through success and the message. The dictionary form of a failed result
    // holds just these two keys, without the damage fields.
    DamageResult failed = WeaponAttackSystem::apply_damage(nothing, "head", 5);
    EXPECT_FALSE(failed.success);
    EXPECT_EQ(failed.to_dict(), (Dict{{"success", false}, {"message", "Target cannot take damage"}}));
}

TEST(RecordDamage, RearArmorWithoutStructureLosesTheRest) {
    Dict r = record_with(10, 10);
    // The rear gets an armor entry but no structure entry under the same name. Of 20 damage the
    // armor absorbs 16, and the remaining 4 vanish instead of reaching the center torso's
    // structure.
    r["armor"].dict().set("center_torso_rear", location_points(16, 16));
    DamageResult d = WeaponAttackSystem::apply_damage(r, "center_torso_rear", 20);
    EXPECT_EQ(d.armor_damage, 16);
    EXPECT_FALSE(d.critical_hit);
    EXPECT_EQ(structure_of(r, "center_torso"), 10);
}

// Limbs pass damage to the torso on their own side, and side torsos pass it to the center. The
// empty string ends the chain, so a hit on an arm crosses at most three locations: arm, side
// torso, center torso.
TEST(Transfer, Table) {
    EXPECT_EQ(WeaponAttackSystem::get_damage_transfer_location("left_arm"), "left_torso");
    EXPECT_EQ(WeaponAttackSystem::get_damage_transfer_location("left_leg"), "left_torso");
    EXPECT_EQ(WeaponAttackSystem::get_damage_transfer_location("right_arm"), "right_torso");
    EXPECT_EQ(WeaponAttackSystem::get_damage_transfer_location("right_leg"), "right_torso");
    EXPECT_EQ(WeaponAttackSystem::get_damage_transfer_location("left_torso"), "center_torso");
    EXPECT_EQ(WeaponAttackSystem::get_damage_transfer_location("right_torso"), "center_torso");
    EXPECT_EQ(WeaponAttackSystem::get_damage_transfer_location("center_torso"), "");
    EXPECT_EQ(WeaponAttackSystem::get_damage_transfer_location("head"), "");
}

TEST_F(Dice, CriticalRollsOneTwoDSixPerStructurePoint) {
    Dict r = record_with(10, 10);
    r["weapons"].array().push_back(Dict{{"name", "Medium Laser"}, {"location", "left_arm"}});
    // Zero structure points mean zero rolls. The unchanged draw count matters because a needless
    // draw would shift every later scripted value.
    EXPECT_TRUE(WeaponAttackSystem::roll_critical_hits(r, "left_arm", 0).criticals.empty());
    EXPECT_EQ(Random::global().draw_count(), 0u);

    // Three structure points give three rolls of two dice, hence 6 draws. The totals 2, 7 and 7
    // are all too low for a critical, so nothing is picked and the laser stays intact.
    script_2d6(1, 1);
    script_2d6(3, 4);
    script_2d6(6, 1);
    CriticalHitResult c = WeaponAttackSystem::roll_critical_hits(r, "left_arm", 3);
    EXPECT_TRUE(c.criticals.empty());
    EXPECT_EQ(c.message, "");
    EXPECT_EQ(Random::global().draw_count(), 6u);
    EXPECT_FALSE(r.get("weapons").array()[0].get_bool("destroyed"));
}

TEST_F(Dice, TripleCriticalPicksUntilCandidatesRunOut) {
    Dict r = record_with(10, 10);
    r["weapons"].array().push_back(Dict{{"name", "Medium Laser"}, {"location", "right_torso"}});
    r["equipment"].array().push_back(Dict{{"name", "Heat Sink"}, {"location", "right_torso"}});
    r["equipment"].array().push_back(Dict{{"name", "Jump Jet"}, {"location", "left_leg"}});
    // A total of 12 allows three picks. The candidates are the intact parts in the right torso,
    // weapons before equipment: index 0 is the laser and index 1 the heat sink. The jump jet sits
    // in another location and is not offered.
    script_2d6(6, 6);
    Random::global().push_script({1, 0}); // picks: the heat sink, then the laser; then none are left
    CriticalHitResult c = WeaponAttackSystem::roll_critical_hits(r, "right_torso", 1);
    // Two dice and two picks make 4 draws. The third pick finds no candidate and must not draw.
    EXPECT_EQ(Random::global().draw_count(), 4u);
    // One roll gives one entry, however many parts it destroys. The entry names the part destroyed
    // last, here the laser, while both parts are marked in the record.
    ASSERT_EQ(c.criticals.size(), 1u);
    EXPECT_EQ(c.criticals[0].roll, 12);
    EXPECT_EQ(c.criticals[0].description, "Triple Critical");
    EXPECT_EQ(c.criticals[0].component_hit, "Medium Laser");
    EXPECT_EQ(c.criticals[0].effect, "Component destroyed");
    EXPECT_EQ(c.message, "\nCritical Hit in right_torso! (rolled 12): Triple Critical");
    EXPECT_TRUE(r.get("weapons").array()[0].get_bool("destroyed"));
    EXPECT_TRUE(r.get("equipment").array()[0].get_bool("destroyed"));
    EXPECT_FALSE(r.get("equipment").array()[1].get_bool("destroyed"));
}

TEST_F(Dice, CriticalDrawsFollowRollOrder) {
    Dict r = record_with(10, 10);
    for (const char* name : {"A", "B", "C"})
        r["equipment"].array().push_back(Dict{{"name", name}, {"location", "left_torso"}});
    // First point: 8 (single) picking index 2 of three; second: 10 (double) picking 0 then 0.
    script_2d6(4, 4);
    // The pick is scripted between the two rolls because each point's picks are resolved before
    // the next point is rolled. If both rolls came first, this value would be read as a die.
    Random::global().push_script({2});
    script_2d6(5, 5);
    // Each index counts among the parts still intact. With C gone, the first 0 takes A, and the
    // second 0 then takes B because A has left the list. The double critical reports B, its last
    // part.
    Random::global().push_script({0, 0});
    CriticalHitResult c = WeaponAttackSystem::roll_critical_hits(r, "left_torso", 2);
    EXPECT_EQ(Random::global().draw_count(), 7u);
    ASSERT_EQ(c.criticals.size(), 2u);
    EXPECT_EQ(c.criticals[0].component_hit, "C");
    EXPECT_EQ(c.criticals[0].description, "Single Critical");
    EXPECT_EQ(c.criticals[1].component_hit, "B");
    EXPECT_EQ(c.criticals[1].description, "Double Critical");
    // Nothing intact left: no draw for the pick.
    script_2d6(4, 4);
    // The roll still happens and still leaves an entry, with none as the component. The count
    // rises from 7 to 9, for the two dice alone.
    c = WeaponAttackSystem::roll_critical_hits(r, "left_torso", 1);
    ASSERT_EQ(c.criticals.size(), 1u);
    EXPECT_EQ(c.criticals[0].component_hit, "none");
    EXPECT_EQ(c.criticals[0].effect, "No components to damage");
    EXPECT_EQ(Random::global().draw_count(), 9u);
}

TEST_F(Dice, AmmoExplosionWithCaseDestroysExactlyItsLocation) {
    Dict r = record_with(10, 12);
    // The ammunition is added before the CASE entry so that the scripted index 0 picks it.
    r["equipment"].array().push_back(Dict{{"name", "AC/10 Ammo"},
                                          {"type", 10},
                                          {"explosive", true},
                                          {"shots_per_ton", 10},
                                          {"location", "left_torso"}});
    r["equipment"].array().push_back(Dict{{"id", "case"}, {"name", "CASE"}, {"location", "left_torso"}});
    script_2d6(4, 4);
    Random::global().push_script({0});
    CriticalHitResult c = WeaponAttackSystem::roll_critical_hits(r, "left_torso", 1);
    ASSERT_EQ(c.criticals.size(), 1u);
    EXPECT_EQ(c.criticals[0].effect, "Component destroyed - AMMO EXPLOSION!");
    EXPECT_TRUE(c.criticals[0].ammo_explosion);
    // The location loses its 10 armor and 12 structure completely, while the center torso and the
    // left arm keep their armor: CASE stops the blast from spreading.
    EXPECT_EQ(armor_of(r, "left_torso"), 0);
    EXPECT_EQ(structure_of(r, "left_torso"), 0);
    EXPECT_EQ(armor_of(r, "center_torso"), 10);
    EXPECT_EQ(armor_of(r, "left_arm"), 10);
    EXPECT_FALSE(r.get_bool("is_destroyed"));
    // Two dice and one pick. The explosion itself draws nothing.
    EXPECT_EQ(Random::global().draw_count(), 3u);
}

// A CASE-vented blast in the center torso still destroys the unit, and that is reported and recorded.
TEST_F(Dice, CaseExplosionThatDestroysTheUnitIsMarked) {
    Dict r = record_with(10, 12);
    r["equipment"].array().push_back(
        Dict{{"name", "SRM Ammo"}, {"type", 10}, {"explosive", true}, {"location", "center_torso"}});
    r["equipment"].array().push_back(Dict{{"id", "case"}, {"name", "CASE"}, {"location", "center_torso"}});
    script_2d6(4, 4);
    Random::global().push_script({0});
    CriticalHitResult c = WeaponAttackSystem::roll_critical_hits(r, "center_torso", 1);
    EXPECT_TRUE(r.get_bool("is_destroyed"));
    EXPECT_EQ(r.get_string("death_reason"), "center_torso destroyed");
    // The loss comes from the explosion, not from a direct hit, so it has to be carried up into
    // both the overall result and the entry of the critical that set it off.
    EXPECT_TRUE(c.mech_destroyed);
    EXPECT_TRUE(c.criticals[0].mech_destroyed);
}

// The center torso is struck twice, once directly and once as a neighbour of the left torso: 20 -
// 10 - 5 = 5. The left arm takes the neighbour's share alone: 20 - 5 = 15. The bin's own location
// keeps its armor.
TEST_F(Dice, AmmoExplosionWithoutCaseHitsCenterTorsoThenNeighbours) {
    Dict r = record_with(20, 20);
    r["equipment"].array().push_back(Dict{{"name", "AC/20 Ammo"},
                                          {"type", 10},
                                          {"explosive", true},
                                          {"shots_per_ton", 5},
                                          {"location", "left_torso"}});
    script_2d6(4, 4);
    Random::global().push_script({0});
    WeaponAttackSystem::roll_critical_hits(r, "left_torso", 1);
    EXPECT_EQ(armor_of(r, "center_torso"), 5); // 10, then 5
    EXPECT_EQ(armor_of(r, "left_arm"), 15);
    EXPECT_EQ(armor_of(r, "left_torso"), 20);
    EXPECT_EQ(armor_of(r, "right_arm"), 20);
}

// A bin with an absurd shot count (the server's records hold what the client sent) deals the most
// damage there is, without overflowing.
TEST_F(Dice, AmmoExplosionOfAnAbsurdBinSaturates) {
    Dict r = record_with(20, 20);
    // A shot count of 2 to the power of 40 does not fit in 32 bits. A wrapped product could turn
    // small or negative and leave the armor standing; the saturated blast empties the center torso
    // and also strips the right torso, the arm's neighbour.
    r["equipment"].array().push_back(Dict{{"name", "Odd Ammo"},
                                          {"type", 10},
                                          {"explosive", true},
                                          {"shots_per_ton", int64_t{1} << 40},
                                          {"location", "right_arm"}});
    script_2d6(4, 4);
    Random::global().push_script({0});
    WeaponAttackSystem::roll_critical_hits(r, "right_arm", 1);
    EXPECT_EQ(armor_of(r, "center_torso"), 0);
    EXPECT_EQ(armor_of(r, "right_torso"), 0);
    EXPECT_TRUE(r.get_bool("is_destroyed"));
    EXPECT_EQ(r.get_string("death_reason"), "center_torso destroyed");
}

TEST_F(Dice, ExplosiveWeaponIsDestroyedWithoutExplosion) {
    Dict r = record_with(20, 20);
    // The explosive flag alone does not cause a blast. This part carries type 1, while the bins
    // that explode in the tests above carry type 10. The center torso, where an unvented blast
    // would land, keeps its 20 armor.
    r["weapons"].array().push_back(
        Dict{{"name", "Gauss Rifle"}, {"type", 1}, {"explosive", true}, {"location", "right_torso"}});
    script_2d6(4, 4);
    Random::global().push_script({0});
    CriticalHitResult c = WeaponAttackSystem::roll_critical_hits(r, "right_torso", 1);
    EXPECT_EQ(c.criticals[0].effect, "Component destroyed");
    EXPECT_EQ(armor_of(r, "center_torso"), 20);
}

TEST_F(Dice, EngineAndGyroHits) {
    Dict r = record_with(20, 20);
    // The three engine entries take indices 0 to 2 and the gyro index 3, so picking 3 hits the
    // gyro first and leaves the engine untouched.
    for (int i = 0; i < 3; ++i)
        r["equipment"].array().push_back(Dict{{"name", "Fusion Engine"}, {"location", "center_torso"}});
    r["equipment"].array().push_back(Dict{{"name", "Standard Gyro"}, {"location", "center_torso"}});
    script_2d6(4, 4);
    Random::global().push_script({3});
    CriticalHitResult c = WeaponAttackSystem::roll_critical_hits(r, "center_torso", 1);
    EXPECT_EQ(c.criticals[0].effect, "Component destroyed - Mech falls, +3 PSR to stand");
    for (int i = 0; i < 2; ++i) {
        script_2d6(4, 4);
        // Index 0 works each time because a destroyed engine entry drops out of the candidates and
        // the next one moves up. The engine count carries on across separate calls on the same
        // record.
        Random::global().push_script({0});
        c = WeaponAttackSystem::roll_critical_hits(r, "center_torso", 1);
        EXPECT_EQ(c.criticals[0].effect,
                  "Component destroyed - Engine damaged (" + std::to_string(i + 1) + "/3)");
        EXPECT_FALSE(r.get_bool("is_destroyed"));
    }
    script_2d6(4, 4);
    Random::global().push_script({0});
    c = WeaponAttackSystem::roll_critical_hits(r, "center_torso", 1);
    // The third engine hit replaces the counter text and destroys the unit, though no location has
    // lost a point. The recorded cause is therefore the engine and not a location.
    EXPECT_EQ(c.criticals[0].effect, "Component destroyed - ENGINE DESTROYED!");
    EXPECT_TRUE(r.get_bool("is_destroyed"));
    EXPECT_EQ(r.get_string("death_reason"), "Engine destroyed");
    EXPECT_TRUE(c.mech_destroyed);
}
