// Every rule that rolls draws from the generator it is handed and from no other, so a server that gives
// each match its own generator resolves the matches independently of one another and of the process-wide
// generator, with the same number and order of draws as before.
#include "engine/core/json.hpp"
#include "engine/core/random.hpp"
#include "rules/component_database.hpp"
#include "rules/heat_system.hpp"
#include "rules/mech_data.hpp"
#include "rules/physical_attack_system.hpp"
#include "rules/unit_view.hpp"
#include "rules/weapon_attack_system.hpp"
#include "support/scripted_dice.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace vordane;

namespace {

using WAS = WeaponAttackSystem;
using PAS = PhysicalAttackSystem;

// A unit that rolls its own piloting checks, with the generator it is given.
struct PilotedUnit : UnitView {
    int skill = 5;
    bool offers_piloting_roll() const override { return true; }
    bool check_piloting_skill_roll(int modifier, Random& dice) override {
        return roll_2d6(dice) >= skill + modifier;
    }
};

// A server record whose left torso holds two weapons and an explosive ammunition bin.
Dict torso_record() {
    Dict parts;
    for (const char* location : {"head", "center_torso", "left_torso", "right_torso", "left_arm", "right_arm",
                                 "left_leg", "right_leg"})
        parts.set(location, location_points(20, 20));
    return Dict{{"armor", parts},
                {"internal_structure", parts},
                {"weapons", Array{Dict{{"name", "Medium Laser"}, {"location", "left_torso"}},
                                  Dict{{"name", "SRM 4"}, {"location", "left_torso"}}}},
                {"equipment", Array{Dict{{"name", "SRM Ammo"},
                                         {"location", "left_torso"},
                                         {"explosive", true},
                                         {"shots_per_ton", 25},
                                         {"type", ComponentDatabase::ComponentType::EQUIPMENT_AMMO}}}}};
}

std::string criticals_text(const CriticalHitResult& result) {
    std::string text = result.message;
    for (const CriticalHit& crit : result.criticals)
        text += " [" + crit.component_hit + (crit.ammo_explosion ? " exploded" : "") + "]";
    return text;
}

std::string yes_no(bool value) {
    return value ? "yes" : "no";
}

// One call of each rule that rolls, as one text, so that two sequences compare as a whole.
std::string roll_every_rule(Random& dice) {
    std::string out = std::to_string(WAS::roll_to_hit(dice));
    out += " " + WAS::roll_hit_location(dice) + " " + WAS::roll_hit_location_upper_only(dice);
    Dict record = torso_record();
    out += " " + criticals_text(WAS::roll_critical_hits(record, "left_torso", 8, dice));
    out += " " + std::to_string(PAS::roll_to_hit(dice));
    out += " " + PAS::roll_punch_location(dice) + " " + PAS::roll_kick_location(dice);
    PilotedUnit kicker;
    out += " fell:" + yes_no(PAS::check_fall_after_kick(kicker, dice));
    out += " " + to_json(HeatSystem::check_shutdown(24, dice).to_dict());
    out += " " + to_json(HeatSystem::check_ammo_explosion(27, dice).to_dict());
    return out;
}

} // namespace

class MatchDice : public test::ScriptedDice {};

// The scripted draws of a match's generator decide each rule, which takes exactly its stated number of
// draws from it and none from the process-wide generator.
TEST_F(MatchDice, EachRuleDrawsItsStatedNumberFromTheGeneratorGiven) {
    struct Case {
        const char* rule;
        std::vector<uint32_t> script;
        std::function<std::string(Random&)> run;
        uint64_t draws;
        std::string expected;
    };
    const Case cases[] = {
        {"weapon to-hit roll", {2, 3}, [](Random& d) { return std::to_string(WAS::roll_to_hit(d)); }, 2, "7"},
        {"hit location",
         {0, 0},
         [](Random& d) { return WAS::roll_hit_location(d); },
         2,
         WAS::HIT_LOCATION_TABLE[0]},
        {"upper hit location",
         {5, 5},
         [](Random& d) { return WAS::roll_hit_location_upper_only(d); },
         2,
         WAS::UPPER_HIT_LOCATION_TABLE[10]},
        // A miss, then a triple critical whose first pick is the bin (weapons first, then equipment).
        {"criticals with an ammunition explosion",
         {0, 0, 5, 5, 2, 0, 0},
         [](Random& d) {
             Dict record = torso_record();
             return criticals_text(WAS::roll_critical_hits(record, "left_torso", 2, d));
         },
         7,
         "\nCritical Hit in left_torso! (rolled 12): Triple Critical [SRM 4 exploded]"},
        {"physical to-hit roll",
         {1, 1},
         [](Random& d) { return std::to_string(PAS::roll_to_hit(d)); },
         2,
         "4"},
        {"punch location",
         {0, 1},
         [](Random& d) { return PAS::roll_punch_location(d); },
         2,
         PAS::PUNCH_LOCATION_TABLE[1]},
        {"kick location",
         {3, 3},
         [](Random& d) { return PAS::roll_kick_location(d); },
         2,
         PAS::KICK_LOCATION_TABLE[6]},
        {"fall after a missed kick",
         {0, 0},
         [](Random& d) {
             PilotedUnit kicker;
             return yes_no(PAS::check_fall_after_kick(kicker, d));
         },
         2,
         "yes"},
        {"shutdown roll",
         {2, 2},
         [](Random& d) { return yes_no(HeatSystem::check_shutdown(24, d).must_shutdown); },
         2,
         "yes"},
        {"no shutdown risk",
         {},
         [](Random& d) { return yes_no(HeatSystem::check_shutdown(0, d).must_shutdown); },
         0,
         "no"},
        {"heat ammunition explosion roll",
         {0, 1},
         [](Random& d) { return yes_no(HeatSystem::check_ammo_explosion(19, d).explodes); },
         2,
         "yes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        Random match(1);
        match.push_script(c.script);
        EXPECT_EQ(c.run(match), c.expected);
        EXPECT_EQ(match.draw_count(), c.draws);
        EXPECT_EQ(match.scripted_left(), 0u);
        EXPECT_EQ(Random::global().draw_count(), 0u);
    }
}

// Two matches rolling in turns get the very sequences each gets alone, whatever the process-wide
// generator does in between.
TEST_F(MatchDice, TwoMatchesRollIndependentlyAndReproducibly) {
    constexpr int ROUNDS = 6;
    std::vector<std::string> alone_a, alone_b;
    Random solo_a(1001), solo_b(2002);
    for (int i = 0; i < ROUNDS; ++i)
        alone_a.push_back(roll_every_rule(solo_a));
    for (int i = 0; i < ROUNDS; ++i)
        alone_b.push_back(roll_every_rule(solo_b));
    EXPECT_NE(alone_a, alone_b);

    Random match_a(1001), match_b(2002);
    for (int i = 0; i < ROUNDS; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(roll_every_rule(match_a), alone_a[static_cast<size_t>(i)]);
        Random::global().randi();
        EXPECT_EQ(roll_every_rule(match_b), alone_b[static_cast<size_t>(i)]);
    }
    EXPECT_EQ(match_a.draw_count(), solo_a.draw_count());
    EXPECT_EQ(Random::global().draw_count(), static_cast<uint64_t>(ROUNDS));

    // Reseeding a match's generator replays it, as the server does before each weapon it resolves.
    match_a.set_seed(1001);
    EXPECT_EQ(roll_every_rule(match_a), alone_a[0]);
}
