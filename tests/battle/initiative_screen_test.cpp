// The initiative roll screen in a headless tree on the manual clock: slot labelling (rows in use, destroyed
// mechs), the local roll with its dice and bonuses, the tutorial's forced dice, the timeline from ROLL to
// the report, and a layout that fits portrait and landscape windows.
#include "battle/initiative_screen.hpp"
#include "battle/support/fake_battle_tutorial.hpp"
#include "engine/core/random.hpp"
#include "engine/core/ui/button.hpp"
#include "engine/core/ui/label.hpp"
#include "engine/core/viewport.hpp"
#include "support/scripted_dice.hpp"
#include "support/test_env.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace vordane;

namespace {

// Joins the fake tutorial to a node that carries the service's name, so that a test can hand it to
// the tree's add_service and still set fields such as roll_forced.
class TutorialService : public Node, public test::FakeBattleTutorial {
  public:
    TutorialService() : Node(BattleTutorial::SERVICE_NAME) {}
};

class InitiativeScreenTest : public test::ScriptedDice {
  protected:
    // Puts a screen in the tree and fills it in afterwards. That works because the labelling is
    // deferred: names, bonuses and destroyed flags must all be set before the frame advanced at
    // the end. The tree owns the screen, and the fixture keeps a plain pointer.
    InitiativeScreen* open(std::vector<std::string> players, std::vector<std::string> enemies,
                           std::vector<int> player_bonuses, std::vector<int> enemy_bonuses,
                           std::vector<bool> player_dead = {}, std::vector<bool> enemy_dead = {}) {
        screen = h.tree->root()->add_child_as(std::make_unique<InitiativeScreen>());
        screen->player_mech_names = std::move(players);
        screen->enemy_mech_names = std::move(enemies);
        screen->player_mech_bonuses = std::move(player_bonuses);
        screen->enemy_mech_bonuses = std::move(enemy_bonuses);
        // The flags are padded to one per mech, so a caller that leaves the lists out gets a side
        // with no destroyed mechs.
        player_dead.resize(screen->player_mech_names.size(), false);
        enemy_dead.resize(screen->enemy_mech_names.size(), false);
        screen->player_mech_destroyed = player_dead;
        screen->enemy_mech_destroyed = enemy_dead;
        screen->initiative_complete.connect([this](Dict d) { reports.push_back(d); });
        h.advance(1.0 / 60.0); // the deferred labelling
        return screen;
    }
    // Reads the latest report, so at least one must have arrived. The tests assert the number of
    // reports before they call it.
    std::vector<int> totals(const char* key) const {
        std::vector<int> out;
        for (const Value& v : reports.back().get(key).array_or_empty())
            out.push_back(static_cast<int>(v.as_int()));
        return out;
    }

    test::TreeHarness h;
    InitiativeScreen* screen = nullptr;
    std::vector<Dict> reports;
};

} // namespace

TEST_F(InitiativeScreenTest, LocalRollTimelineAndResult) {
    open({"Atlas", "Kit Fox"}, {"Hunchback"}, {0, 16}, {10});
    // Rows 3 and 4 of the player's side, and 2 to 4 of the enemy's, are hidden.
    EXPECT_TRUE(screen->player_name_labels[1]->is_visible());
    EXPECT_FALSE(screen->player_name_labels[2]->is_visible());
    // Each row has two dice, so index 4 is the first die of the third row.
    EXPECT_FALSE(screen->player_dice[4]->is_visible());
    EXPECT_FALSE(screen->enemy_name_labels[1]->is_visible());
    EXPECT_EQ(screen->player_name_labels[0]->get_text(), "Atlas");
    EXPECT_FALSE(screen->continue_button->is_visible());

    // Player dice 3+4 and 6+1, enemy 2+2: the player's side first, first die first.
    for (auto [a, b] : {std::pair{3, 4}, std::pair{6, 1}, std::pair{2, 2}})
        test::script_2d6(a, b);
    screen->roll_button->press();
    EXPECT_TRUE(screen->is_rolling);
    EXPECT_TRUE(screen->roll_button->is_disabled());
    // Three mechs with two dice each make six draws, all taken at the moment of the press and not
    // during the animation.
    EXPECT_EQ(Random::global().draw_count(), 6u);
    screen->roll_button->press(); // a second press during the roll changes nothing
    EXPECT_EQ(Random::global().draw_count(), 6u);

    // The scores must be absent at 2.45 s after the press and present at 2.55 s.
    h.advance(2.45);
    EXPECT_TRUE(screen->player_score_labels.empty());
    h.advance(0.1);
    EXPECT_EQ(screen->subtitle_label->get_text(), "Initiative determined!");
    ASSERT_EQ(screen->player_score_labels.size(), 2u);
    EXPECT_EQ(screen->player_score_labels[0]->get_text(), "7");
    // The label shows the total first and the bonus in brackets: 6 + 1 + 16 = 23. A bonus of 0
    // gets no brackets, as the plain 7 above shows.
    EXPECT_EQ(screen->player_score_labels[1]->get_text(), "23 (+16)");
    EXPECT_EQ(screen->enemy_score_labels[0]->get_text(), "14 (+10)");
    // Every die shows its value once it has settled (the sixth starts at 0.5 s and settles at 1.6 s).
    EXPECT_EQ(screen->player_dice[0]->face, InitiativeScreen::dice_faces[2]);
    // The faces are indexed from zero, so the enemy's second die, a 2, shows entry 1.
    EXPECT_EQ(screen->enemy_dice[1]->face, InitiativeScreen::dice_faces[1]);

    // This brings the time to 3.25 s, still without the button. The next step reaches 3.40 s,
    // where it must be there.
    h.advance(0.7);
    EXPECT_FALSE(screen->continue_button->is_visible());
    h.advance(0.15);
    EXPECT_TRUE(screen->continue_button->is_visible());
    EXPECT_FALSE(screen->is_rolling);

    // The screen pointer dangles once the screen has freed itself, so its end is observed through
    // this token. It is taken while the screen is still alive.
    std::weak_ptr<const void> life = screen->life_token();
    screen->continue_button->press();
    // The report is not immediate: nothing at 0.55 s after the press, exactly one by 0.65 s.
    h.advance(0.55);
    EXPECT_TRUE(reports.empty());
    h.advance(0.1);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(totals("player_initiatives"), (std::vector<int>{7, 23}));
    EXPECT_EQ(totals("enemy_initiatives"), (std::vector<int>{14}));
    EXPECT_EQ(reports[0].get("player_mech_names").array_or_empty().size(), 2u);
    h.advance(0.1);
    EXPECT_TRUE(life.expired()) << "the screen frees itself";
}

TEST_F(InitiativeScreenTest, TutorialForcesTheDiceAndDestroyedMechsRollNothing) {
    // The service goes in before open(), because tutorial mode is checked as soon as open()
    // returns.
    auto* tutorial = static_cast<TutorialService*>(h.tree->add_service(std::make_unique<TutorialService>()));
    tutorial->roll_forced = true;
    // The wreck has a bonus of 9 so that its entry in the report can be told from an empty one.
    open({"Atlas", "Wreck"}, {"Hunchback"}, {0, 9}, {10}, {false, true});
    EXPECT_TRUE(screen->is_tutorial_mode);
    EXPECT_EQ(screen->player_name_labels[1]->get_text(), "☠ Wreck");
    EXPECT_TRUE(screen->player_dice[2]->is_dead);
    EXPECT_EQ(screen->player_dice[3]->face, "✕");
    screen->roll_button->press();
    EXPECT_EQ(Random::global().draw_count(), 0u) << "forced dice draw nothing";
    h.advance(3.5);
    // The forced dice favour the player: Atlas has no bonus and gets 12 from the dice, while
    // Hunchback's 12 is 10 of bonus and a roll of 2.
    EXPECT_EQ(screen->player_score_labels[0]->get_text(), "12");
    EXPECT_EQ(screen->player_score_labels[1]->get_text(), "――");
    EXPECT_EQ(screen->enemy_score_labels[0]->get_text(), "12 (+10)");
    EXPECT_EQ(screen->player_dice[3]->face, "✕") << "a dead die never moves";
    screen->continue_button->press();
    h.advance(0.7);
    ASSERT_EQ(reports.size(), 1u);
    // The wreck's entry is its bonus alone.
    EXPECT_EQ(totals("player_initiatives"), (std::vector<int>{12, 9}));
    EXPECT_EQ(totals("enemy_initiatives"), (std::vector<int>{12}));
}

TEST_F(InitiativeScreenTest, LayoutFitsPortraitAndLandscapeWindows) {
    // Four mechs on each side put all the rows in use, the fullest layout the screen has to fit.
    for (Vector2 size : {Vector2{720, 1280}, Vector2{1280, 720}, Vector2{1920, 1080}}) {
        SCOPED_TRACE(std::to_string(static_cast<int>(size.x)) + "x" +
                     std::to_string(static_cast<int>(size.y)));
        // The window gets its size before the screen is opened, so the screen is laid out for it
        // from the start.
        Viewport::main().set_size(static_cast<int>(size.x), static_cast<int>(size.y));
        open({"A", "B", "C", "D"}, {"E", "F", "G", "H"}, {0, 0, 0, 0}, {0, 0, 0, 0});
        const Rect2 roll = screen->roll_button->get_global_rect();
        const Rect2 start = screen->continue_button->get_global_rect();
        const Vector2 last_die = screen->player_dice.back()->get_position();
        // The die's position is taken as its centre, so half its size is added to reach the lower
        // edge. The checks then run down the screen: last die, roll button, continue button,
        // window edge.
        EXPECT_GT(roll.position.y, last_die.y + screen->player_dice.back()->dice_size * 0.5f);
        EXPECT_LE(start.position.y + start.size.y, size.y);
        EXPECT_GT(start.position.y, roll.position.y + roll.size.y);
        // The frame after queue_free lets the old screen go before the next size opens another in
        // the same tree.
        screen->queue_free();
        h.advance(1.0 / 60.0);
    }
    // The main viewport is shared with other tests, so a size is set again once the loop is done.
    Viewport::main().set_size(1280, 720);
}
