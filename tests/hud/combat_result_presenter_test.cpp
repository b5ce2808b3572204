// The presenter of online results, fed records in the shape the game server sends them (a volley's
// weapon results, a physical attack's result, heat-phase entries, the end of the match): the log blocks
// it writes, the defaults of missing fields, and the flash and fade on the units.
#include "hud/combat_result_presenter.hpp"

#include "battlefield/mech.hpp"
#include "hud/hud_test_support.hpp"
#include "support/test_env.hpp"

#include <gtest/gtest.h>

using namespace vordane;

namespace {

// The presenter writes through a callback into `lines`, which keeps the text and colour of each
// line in the order written. Calls add to the list, so a test clears it before it counts or
// indexes the lines of a new block from zero.
struct Presenter : ::testing::Test {
    test::TreeHarness h;
    std::vector<std::pair<std::string, Color>> lines;
    // The callback captures `this` and writes to `lines`, so `lines` has to be declared above the
    // presenter: members are built in order of declaration and destroyed in reverse, which keeps
    // the list alive for as long as the presenter exists.
    CombatResultPresenter presenter{
        [this](const std::string& t, const Color& c) { lines.emplace_back(t, c); }};
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& l : lines)
            out.push_back(l.first);
        return out;
    }
    // One weapon result as the server resolves it.
    static Dict hit(const char* weapon, int roll, int tn, const char* location, int damage,
                    bool critical = false, bool destroyed = false) {
        // The dice always add up to the roll, odd ones included: 9 gives 4 and 5. The modifiers
        // are fixed and sum to 7, the target number that the callers here pass. "hit" is set
        // outright and not worked out from roll and target number, so a caller has to pass numbers
        // that agree with it.
        return Dict{{"weapon_name", weapon},
                    {"roll", roll},
                    {"dice", Array{roll / 2, roll - roll / 2}},
                    {"target_number", tn},
                    {"modifiers",
                     Dict{{"gunnery", 4}, {"attacker_movement", 0}, {"target_movement", 1}, {"range", 2}}},
                    {"hit", true},
                    {"location", location},
                    {"location_roll", 7},
                    {"damage", damage},
                    {"damage_result", Dict{{"critical_hit", critical}, {"location_destroyed", destroyed}}}};
    }
    static Dict miss(const char* weapon, int roll, int tn) {
        Dict d{{"weapon_name", weapon}, {"roll", roll}, {"target_number", tn}, {"hit", false}};
        // The key is added just for a roll of 2 and is otherwise absent instead of false, so an
        // ordinary miss also tests how the presenter reads a missing flag.
        if (roll == 2) d.set("critical_miss", true);
        return d;
    }
};

const std::string SEP = CombatResultPresenter::separator();

} // namespace

// The four results each take a different path: a hit with both damage flags, a plain miss, a
// critical miss, and an entry without a weapon name, which is printed as "Unknown" and whose
// "reason" does not reach the log.
TEST_F(Presenter, AVolleyWritesOneBlockPerWeaponInFiringOrder) {
    // "results", "total_heat", "attacker_heat" and "target_destroyed" of the server's payload.
    const Dict payload{
        {"attacker_id", 3},
        {"target_id", 7},
        {"weapon_indices", Array{2, 0, 1, 3}},
        {"results",
         Array{hit("PPC", 9, 7, "center_torso", 10, true, true), miss("Medium Laser", 5, 7),
               miss("SRM 4", 2, 8),
               Dict{{"hit", false}, {"reason", "out_of_range"}, {"roll", 0}, {"target_number", 0}}}},
        {"total_heat", 16},
        {"attacker_heat", 21},
        {"target_destroyed", true}};
    // The ids and weapon indices stay behind in the payload. The presenter receives display names,
    // and the blocks follow the order of the results array, not the numbers in "weapon_indices".
    presenter.present_weapon_fire_result(
        "Atlas", "Locust", payload.get("results").array(), static_cast<int>(payload.get_int("total_heat")),
        static_cast<int>(payload.get_int("attacker_heat")), payload.get_bool("target_destroyed"));
    // Comparing the whole list fixes the order as well as the wording: heat comes after the last
    // weapon, destruction after heat, and a separator closes the block. The empty first string is
    // a blank line that sets the block off from earlier log text.
    EXPECT_EQ(texts(), (std::vector<std::string>{
                           "", SEP, "ATLAS FIRES AT LOCUST", SEP, "→ PPC (Roll: 9 vs TN: 7)",
                           "  ✓ HIT! Location: center_torso, Damage: 10", "    ⚠ CRITICAL HIT!",
                           "    ⚠ CENTER_TORSO DESTROYED!", "→ Medium Laser (Roll: 5 vs TN: 7)", "  ✗ MISS",
                           "→ SRM 4 (Roll: 2 vs TN: 8)", "  ✗ CRITICAL MISS!", "→ Unknown (Roll: 0 vs TN: 0)",
                           "  ✗ MISS", "Heat generated: +16 (Current: 21)", "☠ LOCUST DESTROYED! ☠", SEP}));
    // The indices count through the list above, blank line included: 4 is the PPC's heading, 5 its
    // hit, 6 the critical hit, 9 the laser's miss, 14 the heat and 15 the destruction. A line
    // added to the block shifts those after it.
    EXPECT_EQ(lines[1].second, CombatResultPresenter::YELLOW);
    EXPECT_EQ(lines[4].second, CombatResultPresenter::CYAN);
    EXPECT_EQ(lines[5].second, CombatResultPresenter::GREEN);
    EXPECT_EQ(lines[6].second, CombatResultPresenter::RED);
    EXPECT_EQ(lines[9].second, CombatResultPresenter::GREY);
    EXPECT_EQ(lines[14].second, CombatResultPresenter::ORANGE);
    EXPECT_EQ(lines[15].second, CombatResultPresenter::RED);

    lines.clear();
    // The generated heat is 0 while the current heat is 9, which shows that the heat line depends
    // on the first of the two.
    presenter.present_weapon_fire_result("Atlas", "Locust", Array{miss("AC/20", 6, 8)}, 0, 9, false);
    for (const std::string& t : texts())
        EXPECT_EQ(t.find("Heat generated"), std::string::npos) << "no heat line for a volley without heat";
    // Seven lines are the blank one, separator, title, separator, weapon, miss and closing
    // separator.
    EXPECT_EQ(texts().size(), 7u);
}

TEST_F(Presenter, PhysicalAttacksHeatAndTheEndOfTheMatch) {
    // A PhysicalAttackPayload's "result"; a hit without location or damage still prints its line.
    presenter.present_physical_attack_result("Atlas", "Locust", "punch_left",
                                             Dict{{"attack_type", "punch_left"},
                                                  {"roll", 8},
                                                  {"dice", Array{4, 4}},
                                                  {"target_number", 6},
                                                  {"hit", true},
                                                  {"location", ""}},
                                             true);
    // The empty location leaves nothing between "Location: " and the comma, and the absent damage
    // reads as 0. The destruction line is indented here, unlike the one that ends a volley.
    EXPECT_EQ(texts(),
              (std::vector<std::string>{"", SEP, "ATLAS PHYSICAL ATTACK vs LOCUST", SEP,
                                        "→ Punch (Left) (Roll: 8 vs TN: 6)", "  ✓ HIT! Location: , Damage: 0",
                                        "  ☠ LOCUST DESTROYED! ☠", SEP}));
    EXPECT_EQ(lines[1].second, CombatResultPresenter::MAGENTA);
    lines.clear();
    // The last argument reports the target as destroyed although the attack missed, so the missing
    // destruction line below comes from the miss and not from the flag.
    presenter.present_physical_attack_result("Atlas", "Locust", "dfa",
                                             Dict{{"roll", 2}, {"target_number", 9}, {"hit", false}}, true);
    EXPECT_EQ(texts()[4], "→ Dfa (Roll: 2 vs TN: 9)");
    EXPECT_EQ(texts()[5], "  ✗ MISS") << "a roll of 2 is not singled out, and a miss destroys nothing";
    EXPECT_EQ(texts().size(), 7u);
    for (auto [kind, name] : {std::pair{"punch_right", "Punch (Right)"},
                              {"kick", "Kick"},
                              {"charge", "Charge"},
                              {"death_from_above", "Death From Above"}})
        EXPECT_EQ(CombatResultPresenter::attack_type_name(kind), name);

    // HeatPhaseResult entries, then the separator.
    lines.clear();
    // The first unit has "restarted" set and the second lacks the key. Neither gets a line for it,
    // because the call below passes on just the three heat values and the shutdown flag.
    const Array heat{Dict{{"mech_id", 3},
                          {"initial_heat", 35},
                          {"dissipated", 10},
                          {"final_heat", 25},
                          {"shutdown", false},
                          {"restarted", true},
                          {"ammo_explosion", false},
                          {"mech_destroyed", false}},
                     Dict{{"mech_id", 7},
                          {"initial_heat", 30},
                          {"dissipated", 10},
                          {"final_heat", 20},
                          {"shutdown", true},
                          {"ammo_explosion", false},
                          {"mech_destroyed", false}}};
    const char* names[] = {"Atlas", "Locust"};
    // Names are paired with entries by position, not looked up through "mech_id", so both arrays
    // must keep the same order.
    for (size_t i = 0; i < heat.size(); ++i) {
        const Value& e = heat[i];
        presenter.present_heat_phase_result(
            names[i], static_cast<int>(e.get_int("initial_heat")), static_cast<int>(e.get_int("final_heat")),
            static_cast<int>(e.get_int("dissipated")), e.get_bool("shutdown"));
    }
    // The separator is a call of its own, made once after the loop, so that one line closes the
    // phase however many units reported.
    presenter.present_heat_phase_separator();
    EXPECT_EQ(texts(), (std::vector<std::string>{"Atlas: 35 → 25 heat (dissipated: 10)",
                                                 "Locust: 30 → 20 heat (dissipated: 10)",
                                                 "  ☠ LOCUST SHUTDOWN!", SEP}));
    EXPECT_EQ(lines.back().second, CombatResultPresenter::ORANGE);

    lines.clear();
    presenter.present_battle_end(true, "All enemy mechs destroyed");
    // The box character takes several bytes in UTF-8, so the rule is built by appending a string
    // 42 times; the string constructor that repeats a character takes a single char.
    std::string rule;
    for (int i = 0; i < 42; ++i)
        rule += "═";
    EXPECT_EQ(texts(),
              (std::vector<std::string>{"", "╔" + rule + "╗", "║          🏆 VICTORY! 🏆                 ║",
                                        "╚" + rule + "╝", "All enemy mechs destroyed"}));
    EXPECT_EQ(lines[1].second, CombatResultPresenter::GOLD);
    EXPECT_EQ(lines[2].second, CombatResultPresenter::GREEN);
    lines.clear();
    presenter.present_battle_end(false, "All player mechs destroyed");
    EXPECT_EQ(lines[2].first, "║          💀 DEFEAT 💀                   ║");
    EXPECT_EQ(lines[2].second, CombatResultPresenter::RED);
}

TEST_F(Presenter, HitsFlashTheUnitRedOnceAndDestructionFadesIt) {
    // The tree takes ownership of the unit, and the raw pointer stays usable while the harness
    // keeps it there.
    Mech* unit = h.tree->root()->add_child_as(std::make_unique<Mech>());
    const Color own{0.8f, 0.9f, 1.0f, 1.0f};
    // A tint other than white lets the checks tell a return to the unit's own colour from a reset
    // to plain white.
    unit->set_modulate(own);
    // Two hits of one volley in the same frame, and the destruction.
    presenter.present_weapon_fire_result(
        "Atlas", "Locust", Array{hit("PPC", 9, 7, "left_arm", 10), hit("AC/5", 8, 7, "left_leg", 5)}, 0, 0,
        true, unit);
    // The flag is already set when the call returns, before any frame has run.
    EXPECT_TRUE(unit->is_in_visual_effect);
    h.advance(0.05);
    EXPECT_NEAR(unit->get_modulate().g, 0.0f, 0.05f) << "red at 0.05 s";
    h.advance(0.16);
    // At 0.21 s in all the flash is over. Had the second hit stored the colour of a unit already
    // turned red as the one to go back to, green would stay near 0 here instead of returning to
    // 0.9.
    EXPECT_NEAR(unit->get_modulate().r, own.r, 0.02f);
    EXPECT_NEAR(unit->get_modulate().g, own.g, 0.02f);
    EXPECT_FALSE(unit->is_in_visual_effect);
    // The steps add up: 0.05 + 0.16 + 0.9 makes 1.11 s, just past the end of the fade.
    h.advance(0.9);
    EXPECT_NEAR(unit->get_modulate().a, 0.0f, 0.01f) << "faded out after a second";
    EXPECT_EQ(unit->get_parent(), h.tree->root()) << "and still in the tree";
    // No node: only the lines.
    presenter.show_hit_effect(nullptr);
    presenter.show_destruction_effect(nullptr);
}

using HudFixtureForPresenter = test::HudFixture;

TEST_F(HudFixtureForPresenter, TheHudsPresenterWritesIntoItsLog) {
    build();
    CombatResultPresenter* p = ui->get_combat_result_presenter();
    ASSERT_TRUE(p);
    p->present_heat_phase_result("Atlas", 12, 2, 10, false);
    // This has to be an ASSERT, since back() on an empty history in the next check would be
    // undefined.
    ASSERT_FALSE(ui->log_panel->get_message_history().empty());
    EXPECT_EQ(ui->log_panel->get_message_history().back().text, "Atlas: 12 → 2 heat (dissipated: 10)");
}
