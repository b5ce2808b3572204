// The initiative presenter with a recording screen and HUD: the screen's inputs and its deferred refresh,
// the local completion writing totals and the results box, one report per screen, the online split of
// own and opposing mechs, and the server-result path.
#include "battle/battle_initiative_presenter.hpp"
#include "battle/support/recording_battle_hud.hpp"
#include "battlefield/mech.hpp"
#include "support/test_env.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace vordane;

namespace {

// Counts refreshes instead of drawing, so a test can tell a refresh made during the call from one
// made a frame later.
class RecordingScreen : public InitiativeScreenBase {
  public:
    void refresh_mech_display() override { ++refreshes; }
    int refreshes = 0;
};

struct Line {
    std::string text;
    Color color;
    bool operator==(const Line&) const = default;
};

// The HUD's two panels calls and its log lines, into the fixture's lists.
class PresenterHud : public test::RecordingBattleHud {
  public:
    // Both pointers must be set before the presenter uses this HUD, since the overrides follow
    // them without a check. The lists belong to the fixture.
    std::vector<std::string>* events = nullptr;
    std::vector<Line>* lines = nullptr;
    void hide_main_ui() override { events->push_back("hide"); }
    void show_main_ui() override { events->push_back("show"); }
    void add_combat_message(const std::string& text, Color color) override {
        lines->push_back({text, color});
    }
};

Array ints(std::initializer_list<int> values) {
    return Array(values.begin(), values.end());
}

// The tree owns the scene node, the fixture owns the mechs, and the screens list borrows what the
// factory handed over.
class Presenter : public ::testing::Test {
  protected:
    void SetUp() override {
        harness.tree->root()->add_child(std::make_unique<Node>("BattleScene"));
        scene = harness.tree->root()->get_child(0);
        hud.events = &events;
        hud.lines = &lines;
        // The raw pointer is noted before ownership passes to the presenter, which gives tests a
        // way to emit the screen's completion signal themselves.
        presenter->setup(scene, &hud, [this] {
            auto screen = std::make_unique<RecordingScreen>();
            screens.push_back(screen.get());
            return screen;
        });
        players = {add("Atlas", 100, false, true), add("Kit Fox", 20, false, true)};
        // The Hunchback is destroyed and the Locust is not, so the tests also cover how a wreck is
        // listed.
        enemies = {add("Hunchback", 50, true, false), add("Locust", 97, false, false)};
        presenter->set_mechs(players, enemies);
    }

    Mech* add(const std::string& name, int tonnage, bool destroyed, bool controlled) {
        auto mech = std::make_unique<Mech>();
        mech->mech_name = name;
        mech->tonnage = tonnage;
        mech->is_destroyed = destroyed;
        mech->is_player_controlled = controlled;
        owned.push_back(std::move(mech));
        return owned.back().get();
    }

    test::TreeHarness harness;
    Node* scene = nullptr;
    PresenterHud hud;
    std::shared_ptr<BattleInitiativePresenter> presenter = std::make_shared<BattleInitiativePresenter>();
    std::vector<std::unique_ptr<Mech>> owned;
    std::vector<Mech*> players, enemies;
    std::vector<RecordingScreen*> screens;
    std::vector<std::string> events;
    std::vector<Line> lines;
    std::vector<Dict> reports;
};

TEST(InitiativeTonnageBonus, TruncatesAndClampsAtZero) {
    // The values fit one point for each full 5 tons below 100: 97 leaves 3 tons and gives 0, 95
    // gives 1 and 55 gives 9. At 130 the difference is negative and the result stays at 0.
    const std::vector<std::pair<int, int>> cases = {{100, 0}, {130, 0}, {97, 0},  {95, 1},
                                                    {55, 9},  {50, 10}, {20, 16}, {0, 20}};
    for (auto [tonnage, bonus] : cases)
        EXPECT_EQ(BattleInitiativePresenter::tonnage_bonus(tonnage), bonus) << tonnage;
}

TEST_F(Presenter, ScreenReceivesBothSidesAndRefreshesDeferred) {
    // Just one enemy gets an id, so the expected list shows both outcomes: 12 where it is set and
    // -1 where it is missing.
    enemies[0]->set_meta("network_id", 12);
    presenter->show_initiative_screen();
    ASSERT_EQ(screens.size(), 1u);
    RecordingScreen& s = *screens[0];
    EXPECT_EQ(events, (std::vector<std::string>{"hide"}));
    EXPECT_EQ(s.get_parent(), scene);
    EXPECT_EQ(s.get_layer(), 100);
    EXPECT_EQ(s.player_mech_names, (std::vector<std::string>{"Atlas", "Kit Fox"}));
    EXPECT_EQ(s.player_mech_bonuses, (std::vector<int>{0, 16}));
    // The wreck stays in the list with its flag set and keeps its bonus of 10 for 50 tons; it is
    // not filtered out.
    EXPECT_EQ(s.enemy_mech_destroyed, (std::vector<bool>{true, false}));
    EXPECT_EQ(s.enemy_mech_bonuses, (std::vector<int>{10, 0}));
    EXPECT_EQ(s.enemy_mech_ids, (std::vector<int>{12, -1}));
    // The lists are already filled at this point but the display has not been refreshed; that
    // happens once the next frame has run.
    EXPECT_EQ(s.refreshes, 0);
    harness.advance(1.0 / 60.0);
    EXPECT_EQ(s.refreshes, 1);
}

TEST_F(Presenter, LocalCompletionWritesTotalsLogsAndReportsOncePerScreen) {
    presenter->initiative_complete.connect([this](Dict data, bool first) {
        // Checked inside the handler, so it also holds for the report of the second screen further
        // down.
        EXPECT_TRUE(first);
        reports.push_back(data);
    });
    presenter->show_initiative_screen();
    Dict result;
    result.set("player_initiatives", ints({9, 4, 11})); // the extra entry is ignored
    result.set("enemy_initiatives", ints({7}));         // Locust keeps its value
    // Set before the result arrives. The enemy list has one entry for two mechs, so this 5 must
    // survive and appear in the results box.
    enemies[1]->initiative = 5;
    screens[0]->initiative_complete.emit(result);
    // The repeated signal from the same screen must be swallowed: one report, one "show" and one
    // results box.
    screens[0]->initiative_complete.emit(result);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(players[0]->initiative, 9);
    EXPECT_EQ(players[1]->initiative, 4);
    EXPECT_EQ(enemies[0]->initiative, 7);
    EXPECT_EQ(enemies[1]->initiative, 5);
    EXPECT_EQ(events, (std::vector<std::string>{"hide", "show"}));
    const Color W = colors::WHITE, G = colors::GOLD;
    EXPECT_EQ(lines, (std::vector<Line>{{"", W},
                                        {"╔═══════════════════════════════╗", G},
                                        {"║     INITIATIVE RESULTS        ║", G},
                                        {"╚═══════════════════════════════╝", G},
                                        {"", W},
                                        {"PLAYER LANCE:", colors::CYAN},
                                        {"  • Atlas: 9", W},
                                        {"  • Kit Fox: 4", W},
                                        {"", W},
                                        {"ENEMY FORCE:", colors::RED},
                                        {"  • Hunchback: 7", colors::ORANGE_RED},
                                        {"  • Locust: 5", colors::ORANGE_RED},
                                        {"", W}}));

    // A second screen reports on its own; the latest result is stored until cleared.
    lines.clear();
    presenter->show_initiative_screen();
    Dict partial;
    // A result with one side alone is still reported and stored, but it changes no mech: the 2 for
    // the Atlas is dropped and its 9 remains.
    partial.set("player_initiatives", ints({2}));
    screens[1]->initiative_complete.emit(partial);
    EXPECT_EQ(reports.size(), 2u);
    EXPECT_EQ(players[0]->initiative, 9); // no enemy list in the result: nothing written
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(presenter->get_stored_initiative().has("player_initiatives"));
    // The earlier result had an enemy list, so its absence shows that storing replaces the old
    // data and does not merge into it.
    EXPECT_FALSE(presenter->get_stored_initiative().has("enemy_initiatives"));
    presenter->clear_initiative_data();
    EXPECT_TRUE(presenter->get_stored_initiative().empty());
}

TEST_F(Presenter, OnlineNewTurnPutsControlledMechsOnThePlayerSide) {
    // One mech on each side changes hands, so a split by the original lists would give the wrong
    // names. Within a side, mechs from the player list come before those from the enemy list.
    enemies[1]->is_player_controlled = true;
    players[1]->is_player_controlled = false;
    presenter->show_initiative_screen_multiplayer_new_turn();
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_EQ(screens[0]->player_mech_names, (std::vector<std::string>{"Atlas", "Locust"}));
    EXPECT_EQ(screens[0]->enemy_mech_names, (std::vector<std::string>{"Kit Fox", "Hunchback"}));
    EXPECT_TRUE(screens[0]->get_meta("is_multiplayer").as_bool(false));
}

TEST_F(Presenter, ServerResultPathStoresThePayloadAndWritesNoInitiative) {
    // Replaces the setup made by the fixture, adding a fourth argument that supplies the local
    // team; the screen must receive its answer, "enemy".
    presenter->setup(
        scene, &hud,
        [this] {
            auto screen = std::make_unique<RecordingScreen>();
            screens.push_back(screen.get());
            return screen;
        },
        [] { return std::string("enemy"); });
    presenter->initiative_complete.connect([this](Dict data, bool) { reports.push_back(data); });
    Dict payload;
    payload.set("player_total", 8);
    payload.set("enemy_total", 6);
    presenter->show_initiative_screen_with_server_result(payload);
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_TRUE(screens[0]->get_meta("server_mode").as_bool(false));
    EXPECT_EQ(screens[0]->my_team, "enemy");
    Dict screen_result;
    // These values differ from the payload on purpose: if the screen's result were used, the mechs
    // would end up at 1.
    screen_result.set("player_initiatives", ints({1, 1}));
    screen_result.set("enemy_initiatives", ints({1, 1}));
    screens[0]->initiative_complete.emit(screen_result);
    ASSERT_EQ(reports.size(), 1u);
    // The report carries the stored payload with its total of 8, not the dictionary the screen
    // emitted.
    EXPECT_EQ(reports[0].get("player_total").as_int(), 8);
    // Neither the screen's 1 nor the payload's 8 has reached the mech; the test itself never
    // assigns this 7.
    EXPECT_EQ(players[0]->initiative, 7);
    ASSERT_EQ(lines.size(), 6u);
    // The payload holds two totals and names no winner, and the line then shows a question mark in
    // that place.
    EXPECT_EQ(lines[4], (Line{"Player: 8 (? wins!)", colors::CYAN}));
    EXPECT_EQ(lines[5], (Line{"Enemy: 6", colors::RED}));
}

TEST_F(Presenter, WithoutHudOrFactoryNothingBreaks) {
    // Drops both the HUD and the factory set by the fixture, so showing a screen must cope with a
    // null HUD and creating one must return null.
    presenter->setup(scene, nullptr, {});
    presenter->show_initiative_screen();
    EXPECT_TRUE(screens.empty());
    EXPECT_EQ(presenter->create_initiative_screen(), nullptr);
}

} // namespace
