// Seeded resolution on the server's records: the to-hit terms, automatic misses and hits, the range
// cut-off that draws nothing, physical damage by tonnage, the heat phase's shutdown, restart and
// ammunition explosion, and the same result from the same seed.
#include "server/server_combat_resolver.hpp"
#include "server_test_support.hpp"

#include <gtest/gtest.h>

namespace vordane {
namespace {

using test::mech_record;

// Dice whose next draws give these dice (a die is draw % 6 + 1).
Random dice_of(std::initializer_list<int> dice) {
    Random r(7);
    std::vector<uint32_t> draws;
    // A die d is scripted as the draw d - 1, since the die is read back as draw % 6 + 1: a 6 is
    // stored as 5, and 5 % 6 + 1 gives 6 again.
    for (int d : dice)
        draws.push_back(static_cast<uint32_t>(d - 1));
    r.push_script(draws);
    return r;
}

// The bands decide the range term in the tests below: distance 2 is short and adds 0, 5 is medium
// and adds 2, and 10 is past the last band. A test that needs other values copies the record
// first, because this one is shared and const.
const Dict MEDIUM_LASER{{"name", "Medium Laser"}, {"damage", 5},       {"heat", 3},
                        {"short_range", 3},       {"medium_range", 6}, {"long_range", 9}};

// The target number is a plain sum: gunnery 4, plus 1 for the attacker's movement type, 2 for a
// target that moved 5 hexes and 2 for medium range, which makes 9. The dice 1 and 2 add up to 3,
// so the shot misses. Gunnery is not set here and comes from the default record.
TEST(ServerWeaponAttack, TargetNumberIsGunneryMovementAndRange) {
    Dict attacker = mech_record(1, 2, "player", {0, 0});
    Dict target = mech_record(2, 3, "enemy", {0, 5});
    attacker.set("movement_type_used", 1);
    target.set("hexes_moved", 5);
    Random dice = dice_of({1, 2});
    const Dict r = ServerCombatResolver::execute_weapon_attack(attacker, target, MEDIUM_LASER, 5, dice);
    EXPECT_EQ(r.get_int("target_number"), 9);
    // Comparing the whole map also fails on an additional term, which a check of the four values
    // one by one would let through.
    EXPECT_EQ(r.get("modifiers"),
              Value(Dict{{"gunnery", 4}, {"attacker_movement", 1}, {"target_movement", 2}, {"range", 2}}));
    EXPECT_EQ(r.get_int("roll"), 3);
    EXPECT_EQ(r.get("dice"), Value(Array{1, 2}));
    EXPECT_FALSE(r.get_bool("hit"));
}

// The first two cases set the fixed rule against the sum: a roll of 2 would reach target number 1
// but must miss, and 12 falls short of 13 but must hit. The last two fix the ordinary comparison,
// where 7 against 7 hits and 7 against 8 misses, so equality counts as a hit.
TEST(ServerWeaponAttack, TwoAlwaysMissesTwelveAlwaysHits) {
    struct Case {
        int gunnery, die1, die2;
        bool hit, critical_miss;
    };
    // Short range, nobody moved: the target number is the gunnery skill.
    const Case cases[] = {
        {1, 1, 1, false, true}, {13, 6, 6, true, false}, {7, 3, 4, true, false}, {8, 3, 4, false, false}};
    for (const Case& c : cases) {
        // Fresh records for each case, because a hit takes armor off the target and would change
        // the values expected of the next one.
        Dict attacker = mech_record(1, 2, "player", {0, 0});
        Dict target = mech_record(2, 3, "enemy", {0, 2});
        attacker.set("gunnery_skill", c.gunnery);
        Random dice = dice_of({c.die1, c.die2, 3, 4}); // then 7 for the location
        const Dict r = ServerCombatResolver::execute_weapon_attack(attacker, target, MEDIUM_LASER, 2, dice);
        EXPECT_EQ(r.get_bool("hit"), c.hit) << c.gunnery << " " << c.die1 + c.die2;
        EXPECT_EQ(r.get_bool("critical_miss"), c.critical_miss);
        if (c.hit) {
            EXPECT_EQ(r.get_string("location"), "center_torso");
            EXPECT_EQ(r.get_int("location_roll"), 7);
            EXPECT_EQ(r.get_int("damage"), 5);
            // The centre torso starts with 10 armor, so 5 damage leaves 5.
            EXPECT_EQ(target["armor"]["center_torso"].get_int("current"), 5);
        }
    }
}

// Distance 10 is one past the laser's long range of 9. The cut-off must come before the dice: a
// draw spent here would shift the rolls that follow from the same generator.
TEST(ServerWeaponAttack, BeyondLongRangeDrawsNothingAndChangesNothing) {
    Dict attacker = mech_record(1, 2, "player", {0, 0});
    Dict target = mech_record(2, 3, "enemy", {0, 10});
    const Dict before = target;
    Random dice(5);
    const Dict r = ServerCombatResolver::execute_weapon_attack(attacker, target, MEDIUM_LASER, 10, dice);
    // The whole record is compared, so a refused shot must not carry keys of a resolved one, such
    // as the modifiers or the dice.
    EXPECT_EQ(r, (Dict{{"hit", false}, {"reason", "out_of_range"}, {"roll", 0}, {"target_number", 0}}));
    EXPECT_EQ(dice.draw_count(), 0u);
    EXPECT_EQ(target, before);
}

TEST(ServerWeaponAttack, BuiltInLanceRangesAreHonoured) {
    // The lances name their bands "long_range": an LRM reaches 21, not the default 9.
    const Dict lrm{{"name", "LRM 20"}, {"damage", 20},       {"heat", 6},       {"min_range", 6},
                   {"short_range", 7}, {"medium_range", 14}, {"long_range", 21}};
    Dict attacker = mech_record(1, 2, "player", {0, 0});
    Dict target = mech_record(2, 3, "enemy", {0, 15});
    Random dice(1);
    // At 15 the shot lies past the medium limit of 14 and within 21, hence the range term of 4.
    // The roll may hit or miss, because neither check depends on it.
    const Dict r = ServerCombatResolver::execute_weapon_attack(attacker, target, lrm, 15, dice);
    EXPECT_NE(r.get_string("reason"), "out_of_range");
    EXPECT_EQ(r.get("modifiers").get_int("range"), 4);
}

// The target is kept through the 20 shots, so damage builds up and a difference in an early shot
// can carry into later ones. Repeating a run must give both the same results and the same final
// target.
TEST(ServerWeaponAttack, SameRecordsAndSeedGiveTheSameResult) {
    auto run = [](uint64_t seed) {
        Dict attacker = mech_record(1, 2, "player", {0, 0});
        Dict target = mech_record(2, 3, "enemy", {0, 2});
        // Structure hits roll criticals: several draws after the location.
        target["armor"]["center_torso"].dict().set("current", 0);
        target["armor"]["left_torso"].dict().set("current", 0);
        target["armor"]["right_torso"].dict().set("current", 0);
        Array results;
        for (int i = 0; i < 20; ++i) {
            Random dice(seed + static_cast<uint64_t>(i));
            results.push_back(
                ServerCombatResolver::execute_weapon_attack(attacker, target, MEDIUM_LASER, 2, dice));
        }
        return std::make_pair(results, target);
    };
    EXPECT_EQ(run(99), run(99));
    // The two runs use seeds 99 to 118 and 100 to 119. They share most seeds, but one place apart
    // and against a target with another history, so the lists are expected to differ.
    EXPECT_NE(run(99).first, run(100).first);
}

// The roll of 12 makes this a certain hit and 3 + 4 gives a location, so a target left unchanged
// is due to the damage of 0 and not to a miss.
TEST(ServerWeaponAttack, AHitOfNoDamageChangesNothingAndRollsNoCriticals) {
    Dict attacker = mech_record(1, 2, "player", {0, 0});
    Dict target = mech_record(2, 3, "enemy", {0, 2});
    const Dict before = target;
    Dict tag = MEDIUM_LASER;
    tag.set("damage", 0);
    Random dice = dice_of({6, 6, 3, 4});
    const Dict r = ServerCombatResolver::execute_weapon_attack(attacker, target, tag, 2, dice);
    EXPECT_TRUE(r.get_bool("hit"));
    EXPECT_FALSE(r.has("criticals"));
    EXPECT_EQ(target, before);
}

TEST(ServerPhysicalAttack, FiftyFiveTonsPunchFiveAndKickEleven) {
    struct Case {
        const char* type;
        std::vector<int> dice;
        const char* location;
        int damage;
    };
    // The first two dice are the to-hit roll, 12 in each row, and the third picks the location. A
    // kick goes by the parity of the raw draw, not of the die: die 2 is draw 1 and means the right
    // leg. For 55 tons, 55 / 10 is 5.5 and counts as 5, while 55 / 5 is 11.
    const Case cases[] = {
        {"punch_left", {6, 6, 3}, "center_torso", 5},
        {"punch_right", {6, 6, 6}, "head", 5},
        {"kick", {6, 6, 2}, "right_leg", 11}, // draw 1: odd
        {"kick", {6, 6, 1}, "left_leg", 11},  // draw 0: even
    };
    for (const Case& c : cases) {
        Dict attacker = mech_record(1, 2, "player", {0, 0}, 55);
        Dict target = mech_record(2, 3, "enemy", {0, 1});
        Random dice(3);
        // The script is built by hand because dice_of() takes an initializer_list, which cannot be
        // made from a vector held in the case table.
        std::vector<uint32_t> draws;
        for (int d : c.dice)
            draws.push_back(static_cast<uint32_t>(d - 1));
        dice.push_script(draws);
        const Dict r = ServerCombatResolver::execute_physical_attack(attacker, target, c.type, dice);
        EXPECT_TRUE(r.get_bool("hit")) << c.type;
        EXPECT_EQ(r.get_int("target_number"), 5) << "piloting 5, target did not move";
        EXPECT_EQ(r.get_string("location"), c.location) << c.type;
        EXPECT_EQ(r.get_int("damage"), c.damage) << c.type;
    }
}

TEST(ServerPhysicalAttack, ChargeAndDeathFromAboveHitForNothing) {
    Dict attacker = mech_record(1, 2, "player", {0, 0}, 55);
    Dict target = mech_record(2, 3, "enemy", {0, 1});
    const Dict before = target;
    // Two dice are enough for the to-hit roll; no location follows, so the result names none and
    // the target stays equal to its copy.
    Random dice = dice_of({6, 6});
    const Dict r = ServerCombatResolver::execute_physical_attack(attacker, target, "charge", dice);
    EXPECT_TRUE(r.get_bool("hit"));
    EXPECT_EQ(r.get_int("damage"), 0);
    EXPECT_EQ(r.get_string("location"), "");
    EXPECT_EQ(target, before);
}

TEST(ServerHeatPhase, ShutdownRestartDissipationAndExplosions) {
    struct Case {
        const char* what;
        int heat;
        bool shut_before;
        std::vector<int> dice;
        bool shutdown;
        // Empty means that the result must have no "restarted" key at all, which is not the same
        // as a key holding false.
        std::optional<bool> restarted;
        int final_heat;
        int dissipated;
        bool explodes;
        // The number of draws is part of the expected result: a roll too many or too few would
        // shift later rolls of a match that uses one generator.
        size_t draws;
    };
    // The shutdown roll comes before the ammunition roll. At 21, 2 + 3 = 5 shuts the mech down and
    // 6 + 6 = 12 avoids the explosion; at 26, 12 keeps it running and 1 + 1 = 2 sets the
    // ammunition off. At 30 the shutdown is not rolled, so two draws are used instead of four.
    // Cooling takes away at most the heat there is: 5 loses 5 and not 10.
    const Case cases[] = {
        {"35, shut down before: restarted at 25", 35, true, {6, 6}, false, true, 25, 10, false, 2},
        {"30, running: automatic shutdown", 30, false, {6, 6}, true, std::nullopt, 20, 10, false, 2},
        {"18: only dissipation, nothing drawn", 18, false, {}, false, std::nullopt, 8, 10, false, 0},
        {"5 heat dissipates 5", 5, false, {}, false, std::nullopt, 0, 5, false, 0},
        {"21: shutdown roll 5 below 6, ammunition roll 12 above 4",
         21,
         false,
         {2, 3, 6, 6},
         true,
         std::nullopt,
         11,
         10,
         false,
         4},
        {"26: ammunition roll 2 explodes", 26, false, {6, 6, 1, 1}, false, std::nullopt, 16, 10, true, 4},
    };
    for (const Case& c : cases) {
        Dict mech = mech_record(1, 2, "player", {0, 0});
        mech.set("heat", c.heat);
        mech.set("is_shutdown", c.shut_before);
        Random dice(11);
        std::vector<uint32_t> draws;
        for (int d : c.dice)
            draws.push_back(static_cast<uint32_t>(d - 1));
        dice.push_script(draws);
        const Dict r = ServerCombatResolver::process_mech_heat(mech, dice);
        EXPECT_EQ(r.get_int("initial_heat"), c.heat) << c.what;
        EXPECT_EQ(r.get_bool("shutdown"), c.shutdown) << c.what;
        EXPECT_EQ(r.has("restarted"), c.restarted.has_value()) << c.what;
        EXPECT_EQ(r.get_int("final_heat"), c.final_heat) << c.what;
        EXPECT_EQ(r.get_int("dissipated"), c.dissipated) << c.what;
        EXPECT_EQ(r.get_bool("ammo_explosion"), c.explodes) << c.what;
        EXPECT_EQ(dice.draw_count(), c.draws) << c.what;
        if (c.explodes) {
            // No explosive entry: the centre torso takes 20.
            EXPECT_EQ(r.get_string("ammo_explosion_location"), "center_torso");
            EXPECT_FALSE(r.get_bool("ammo_explosion_case"));
            EXPECT_TRUE(r.get_bool("mech_destroyed")) << "10 armor and 8 structure cannot take 20";
            // The cause of death is written to the mech's own record, while the checks above read
            // the returned result.
            EXPECT_EQ(mech.get_string("death_reason"), "Ammo explosion");
        }
    }
}

} // namespace
} // namespace vordane
