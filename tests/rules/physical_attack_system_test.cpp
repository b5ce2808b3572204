// Physical attacks: damage with its rounding up, target numbers and their terms, the location tables,
// the checks, the fall after a missed kick and the charger's own damage.
#include "engine/core/random.hpp"
#include "rules/mech_data.hpp"
#include "rules/physical_attack_system.hpp"
#include "rules/unit_view.hpp"

#include <gtest/gtest.h>

#include <limits>

using namespace vordane;

namespace {

using PAS = PhysicalAttackSystem;

// A unit whose piloting roll is decided by the test, counting the modifiers it was asked with and
// keeping the generator it was to roll with.
struct RollingUnit : UnitView {
    // Answer the stubbed roll gives on every call; FallAfterKick clears it to get the failing
    // side.
    bool passes = true;
    std::vector<int> modifiers;
    // Not owned; only its address is compared, to tell which generator was handed on.
    const Random* dice_given = nullptr;
    bool offers_piloting_roll() const override { return true; }
    // Records its arguments and returns the preset answer without drawing from the generator, so
    // the outcome never depends on dice.
    bool check_piloting_skill_roll(int modifier, Random& dice) override {
        modifiers.push_back(modifier);
        dice_given = &dice;
        return passes;
    }
};

// Builds just the internal_structure part of a unit. A first figure of 0 is what the punch and
// kick checks read as a lost limb; a positive one, such as 3 or 5, counts as present.
Dict legs_and_arms(int left_arm, int right_arm, int left_leg, int right_leg) {
    return Dict{{"internal_structure", Dict{{"left_arm", location_points(left_arm, 10)},
                                            {"right_arm", location_points(right_arm, 10)},
                                            {"left_leg", location_points(left_leg, 10)},
                                            {"right_leg", location_points(right_leg, 10)}}}};
}

} // namespace

TEST(PhysicalDamage, RoundsUp) {
    // A punch is a tenth of the tonnage rounded up: 35 gives 3.5 and so 4, 75 gives 7.5 and so 8,
    // while 100 is exact and stays 10.
    EXPECT_EQ(PAS::calculate_punch_damage(35), 4);
    EXPECT_EQ(PAS::calculate_punch_damage(55), 6);
    EXPECT_EQ(PAS::calculate_punch_damage(75), 8);
    EXPECT_EQ(PAS::calculate_punch_damage(100), 10);
    // A kick is a fifth of the tonnage. The tonnages tried are multiples of 5, so these rows come
    // out exact, 35 / 5 = 7 for instance.
    EXPECT_EQ(PAS::calculate_kick_damage(50), 10);
    EXPECT_EQ(PAS::calculate_kick_damage(35), 7);
    EXPECT_EQ(PAS::calculate_kick_damage(55), 11);
    EXPECT_EQ(PAS::calculate_charge_damage(80, 2), 16);
    EXPECT_EQ(PAS::calculate_charge_damage(80, 5), 40);
    // This row fixes the order of the steps: 55 / 10 is rounded up to 6 first and then multiplied
    // by 3 hexes, giving 18. Rounding after the product would turn 16.5 into 17.
    EXPECT_EQ(PAS::calculate_charge_damage(55, 3), 18);
    // An absurd tonnage or distance saturates instead of overflowing.
    EXPECT_EQ(PAS::calculate_charge_damage(2000000000, 100), std::numeric_limits<int>::max());
    EXPECT_EQ(PAS::calculate_charge_damage(2000000000, -100), std::numeric_limits<int>::min());
    UnitView anyone;
    // The charger takes a tenth of the figure passed in, rounded up: 30 gives 3, and 16 gives 1.6
    // and so 2.
    EXPECT_EQ(PAS::apply_charge_self_damage(anyone, 30), 3);
    EXPECT_EQ(PAS::apply_charge_self_damage(anyone, 16), 2);
}

TEST(PhysicalToHit, TermsAndOrder) {
    struct Case {
        const char* what;
        Dict attacker, target;
        int type;
        int expected;
    };
    // A default pilot_skill of 4 plus a base of 4 makes the plain punch 8; a kick adds 2 and a
    // charge takes 2 off. A prone target lowers the number by 2. The row with a target modifier of
    // -4 still expects 8, so a negative movement modifier is not applied.
    const Case cases[] = {
        {"punch", Dict{}, Dict{}, PAS::PUNCH, 8},
        {"kick", Dict{}, Dict{}, PAS::KICK, 10},
        {"charge", Dict{}, Dict{}, PAS::CHARGE, 6},
        {"prone target", Dict{}, Dict{{"is_prone", true}}, PAS::PUNCH, 6},
        {"moving target", Dict{}, Dict{{"target_movement_modifier", 2}}, PAS::PUNCH, 10},
        {"shut-down target", Dict{}, Dict{{"target_movement_modifier", -4}}, PAS::PUNCH, 8},
        {"heat 10", Dict{{"heat", 10}}, Dict{}, PAS::PUNCH, 10},
        {"heat 4", Dict{{"heat", 4}}, Dict{}, PAS::PUNCH, 8},
        {"dfa", Dict{}, Dict{}, PAS::DFA, 8},
        {"push", Dict{}, Dict{}, PAS::PUSH, 8},
        {"gunnery 3", Dict{{"pilot_skill", 3}}, Dict{}, PAS::KICK, 9},
        {"absurd skill saturates", Dict{{"pilot_skill", std::numeric_limits<int>::max()}, {"heat", 30}},
         Dict{}, PAS::KICK, std::numeric_limits<int>::max()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The table is const, so each case is copied into dictionaries the views can be built
        // over. The copies have to outlive the views, which read through to them.
        Dict a = c.attacker, t = c.target;
        DictUnitView attacker(a), target(t);
        EXPECT_EQ(PAS::calculate_to_hit(attacker, target, c.type).target_number, c.expected);
    }
    Dict a{{"heat", 12}}, t{{"target_movement_modifier", 1}, {"is_prone", true}};
    DictUnitView attacker(a), target(t);
    PhysicalToHitResult r = PAS::calculate_to_hit(attacker, target, PAS::KICK);
    // Terms are filed in the order they are applied. The base of 4 has no key, so adding up the
    // modifiers alone falls 4 short of the target number.
    EXPECT_EQ(r.modifiers.keys(),
              (std::vector<std::string>{"pilot_skill", "kick", "target_tmm", "heat", "target_prone"}));
    // In order: base 4, pilot 4, kick 2, target movement 1, heat 2 (from heat 12) and prone -2,
    // which makes 11.
    EXPECT_EQ(r.target_number, 4 + 4 + 2 + 1 + 2 - 2);
    EXPECT_EQ(PAS::calculate_to_hit(attacker, target, PAS::DFA).modifiers.has("kick"), false);
}

TEST(PhysicalRolls, TablesAndHitCheck) {
    // The global generator is shared by the tests in this program, so leftover scripted values
    // would be drawn ahead of the ones pushed below and shift each result.
    Random::global().clear_script();
    Random::global().reset_draw_count();
    for (int sum = 2; sum <= 12; ++sum) {
        // Splits the sum into two valid faces: up to 7 the first die is 1 and the second takes the
        // rest; above that the second is held at 6. A sum of 9 becomes 3 and 6.
        const int first = sum <= 7 ? 1 : sum - 6;
        // Script entries are zero-based, one less than the face, so faces 3 and 6 are pushed as 2
        // and 5.
        Random::global().push_script(
            {static_cast<uint32_t>(first - 1), static_cast<uint32_t>(sum - first - 1)});
        const std::string punch = PAS::roll_punch_location();
        // The table starts at the lowest possible sum, 2, hence the shift by 2; a punch must never
        // land on a leg.
        EXPECT_EQ(punch, PAS::PUNCH_LOCATION_TABLE[static_cast<size_t>(sum - 2)]);
        EXPECT_EQ(punch.find("leg"), std::string::npos);
        Random::global().push_script(
            {static_cast<uint32_t>(first - 1), static_cast<uint32_t>(sum - first - 1)});
        const std::string kick = PAS::roll_kick_location();
        // The split is uneven: sums 2 to 6 go to the left leg, and 7 to 12 to the right.
        EXPECT_EQ(kick, sum <= 6 ? "left_leg" : "right_leg");
    }
    // Eleven sums, two location rolls each and two dice per roll make 44 draws; scripted values
    // count as draws too.
    EXPECT_EQ(Random::global().draw_count(), 44u);
    // A rolled 2 misses even where it reaches the target number, and a 12 hits even against 20;
    // between those the roll must be at least the target.
    EXPECT_FALSE(PAS::check_hit(2, 2));
    EXPECT_TRUE(PAS::check_hit(12, 20));
    EXPECT_TRUE(PAS::check_hit(8, 8));
    EXPECT_FALSE(PAS::check_hit(7, 8));
}

TEST(PhysicalChecks, PunchKickCharge) {
    Dict left_gone = legs_and_arms(0, 5, 5, 5);
    DictUnitView a(left_gone);
    EXPECT_EQ(PAS::can_punch(a, "left").to_dict(), (Dict{{"can_punch", false}, {"reason", "Arm destroyed"}}));
    EXPECT_TRUE(PAS::can_punch(a, "right").allowed);
    // An arm name that is neither left nor right is not refused, although the left arm here is
    // gone.
    EXPECT_TRUE(PAS::can_punch(a, "anything").allowed);

    Dict legless = legs_and_arms(5, 5, 0, 0);
    // Both reasons to refuse apply at once, so the reason returned shows that the legs are
    // examined before the prone state.
    legless.set("is_prone", true);
    DictUnitView b(legless);
    EXPECT_EQ(PAS::can_kick(b).reason, "Both legs destroyed");
    Dict one_leg = legs_and_arms(5, 5, 0, 3);
    one_leg.set("is_prone", true);
    DictUnitView c(one_leg);
    EXPECT_EQ(PAS::can_kick(c).reason, "Cannot kick while prone");
    // Changing the dictionary is enough: the view reads through to it, so the next check sees the
    // unit standing. One remaining leg suffices for a kick.
    one_leg.set("is_prone", false);
    EXPECT_TRUE(PAS::can_kick(c).allowed);

    struct Case {
        Dict unit;
        bool allowed;
        const char* reason;
    };
    // The movement type is tested before the distance: type 1 is refused despite 4 hexes. With
    // type 2 a single hex is too few. A unit that carries neither key is allowed to charge.
    const Case charges[] = {
        {Dict{{"movement_type_used", 1}, {"hexes_moved_this_turn", 4}}, false, "Must run to charge"},
        {Dict{{"movement_type_used", 2}, {"hexes_moved_this_turn", 1}}, false, "Must move at least 2 hexes"},
        {Dict{{"movement_type_used", 2}, {"hexes_moved_this_turn", 4}}, true, ""},
        {Dict{}, true, ""},
    };
    for (const Case& ch : charges) {
        Dict u = ch.unit;
        DictUnitView v(u);
        PhysicalAttackCheck check = PAS::can_charge(v);
        EXPECT_EQ(check.allowed, ch.allowed);
        EXPECT_EQ(check.reason, ch.reason);
        EXPECT_EQ(check.check, "can_charge");
    }
}

TEST(PhysicalChecks, FallAfterKick) {
    RollingUnit passes;
    // The result is the reverse of the roll: a passed roll means no fall. One roll is asked for,
    // with a modifier of +1.
    EXPECT_FALSE(PAS::check_fall_after_kick(passes));
    EXPECT_EQ(passes.modifiers, (std::vector<int>{1}));
    // Without a generator argument the global one is used; the call below hands over its own, and
    // that one must reach the unit.
    EXPECT_EQ(passes.dice_given, &Random::global());
    Random match(1);
    PAS::check_fall_after_kick(passes, match);
    EXPECT_EQ(passes.dice_given, &match);
    RollingUnit fails;
    fails.passes = false;
    EXPECT_TRUE(PAS::check_fall_after_kick(fails));

    Random::global().reset_draw_count();
    UnitView no_roll;
    // A unit that keeps the base class's behaviour does not fall, and no dice are spent on it,
    // which keeps the random sequence unchanged for later rolls.
    EXPECT_FALSE(PAS::check_fall_after_kick(no_roll));
    EXPECT_EQ(Random::global().draw_count(), 0u);
}
