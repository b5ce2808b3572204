// The tutorial's fixed content: the flat map, the two mechs (fresh copies with the exact records) and the
// hints with the keys the popup reads.
#include "rules/hex_coord.hpp"
#include "rules/terrain_type.hpp"
#include "tutorial/tutorial_battle_controller.hpp"
#include "tutorial/tutorial_content.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace vordane {
namespace {

// The keys come back as a vector in the order keys() gives them, so comparing the result with a
// list checks the order as well as the names. A missing, extra or moved key fails the comparison.
std::vector<std::string> keys_of(const Dict& d) {
    return d.keys();
}

TEST(TutorialMap, FlatBoardWithTwentyEightLightWoodsOnTheBorder) {
    // The expected woods fit the rule (7q + 13r) mod 10 < 3, applied only to a border two hexes
    // deep: q of 0, 1, 10 or 11, or r of 0, 1, 14 or 15. For example, (4, 1) gives 28 + 13 = 41,
    // remainder 1, so it is woods. (2, 2) gives 40, remainder 0, but lies inside the border and
    // stays clear.
    const HexCellMap map = TutorialBattleController::generate_tutorial_map_data(12, 16);
    ASSERT_EQ(map.size(), 192u);
    // The hexes are written out rather than computed, so a change to the pattern or to the border
    // depth shows up here as a difference.
    const std::set<HexCoord> expected_woods = {
        {0, 0},  {0, 4},   {0, 7},   {0, 10}, {0, 14}, {1, 1},  {1, 5},   {1, 8},  {1, 11}, {1, 15},
        {3, 0},  {4, 1},   {4, 14},  {5, 15}, {6, 0},  {7, 1},  {7, 14},  {8, 15}, {10, 0}, {10, 4},
        {10, 7}, {10, 10}, {10, 14}, {11, 1}, {11, 5}, {11, 8}, {11, 11}, {11, 15}};
    std::set<HexCoord> woods;
    int clear = 0;
    for (const auto& [hex, cell] : map) {
        EXPECT_EQ(cell.elevation, 0) << hex.q << "," << hex.r;
        EXPECT_EQ(cell.unit, nullptr);
        EXPECT_FALSE(cell.walkable.has_value()) << "no walkable key on the tutorial map";
        if (cell.terrain == TerrainType::LIGHT_WOODS)
            woods.insert(hex);
        else if (cell.terrain == TerrainType::CLEAR)
            ++clear;
        else
            ADD_FAILURE() << "unexpected terrain at " << hex.q << "," << hex.r;
    }
    // Comparing whole sets catches a missing wood as well as an extra one; a count of 28 alone
    // would accept a wood that had moved.
    EXPECT_EQ(woods, expected_woods);
    // 192 hexes less the 28 woods leave 164.
    EXPECT_EQ(clear, 164);
    // (2, 0) is a border hex whose pattern value (14 mod 10 = 4) keeps it clear; the script's hexes are all
    // clear.
    for (HexCoord hex :
         {HexCoord{2, 0}, TutorialBattleController::PLAYER_START_HEX,
          TutorialBattleController::MOVEMENT_TARGET_HEX, TutorialBattleController::ENEMY_MOVEMENT_TARGET_HEX,
          TutorialBattleController::ENEMY_START_HEX})
        EXPECT_EQ(map.at(hex).terrain, TerrainType::CLEAR) << hex.q << "," << hex.r;
}

TEST(TutorialMap, OnAFourByFourBoardEveryHexIsABorderHex) {
    // With a border two hexes deep, columns 0-1 and 2-3 already cover a board four wide, so no
    // interior is left and the pattern alone decides each hex.
    const HexCellMap map = TutorialBattleController::generate_tutorial_map_data(4, 4);
    ASSERT_EQ(map.size(), 16u);
    for (const auto& [hex, cell] : map) {
        // (2, 2) gives 14 + 26 = 40, remainder 0, so it is woods here, although the same hex is
        // clear on the 12 by 16 board.
        const bool woods = (7 * hex.q + 13 * hex.r) % 10 < 3;
        EXPECT_EQ(cell.terrain, woods ? TerrainType::LIGHT_WOODS : TerrainType::CLEAR)
            << hex.q << "," << hex.r;
    }
}

TEST(TutorialMechs, RecordsHoldTheFixedUnitsInTheirKeyOrder) {
    const Dict atlas = TutorialBattleController::get_tutorial_player_mech();
    const Dict hunchback = TutorialBattleController::get_tutorial_enemy_mech();
    // The order is part of what is checked: both records must list these eleven keys in exactly
    // this sequence.
    const std::vector<std::string> order = {"name",    "chassis",   "variant", "tonnage",
                                            "walk_mp", "run_mp",    "jump_mp", "heat_sinks",
                                            "armor",   "structure", "weapons"};
    EXPECT_EQ(keys_of(atlas), order);
    EXPECT_EQ(keys_of(hunchback), order);
    EXPECT_EQ(atlas.get_string("name"), "Atlas AS7-D");
    EXPECT_EQ(atlas.get_int("tonnage"), 100);
    EXPECT_EQ(atlas.get_int("walk_mp"), 3);
    EXPECT_EQ(atlas.get_int("heat_sinks"), 20);
    EXPECT_EQ(hunchback.get_string("name"), "Hunchback HBK-4G");
    EXPECT_EQ(hunchback.get_int("tonnage"), 50);
    EXPECT_EQ(hunchback.get_int("run_mp"), 6);

    // Eleven armor keys and eight structure keys; the Atlas is at its maximum everywhere, the Hunchback's
    // armor is damaged everywhere but the head and its structure is full.
    EXPECT_EQ(atlas.get("armor").size(), 11u);
    EXPECT_EQ(atlas.get("structure").size(), 8u);
    for (const char* map : {"armor", "structure"})
        for (const auto& [location, points] : atlas.get(map).dict())
            EXPECT_EQ(points.get_int("current"), points.get_int("max")) << map << " " << location;
    // The center torso stands for the damaged locations, with 16 of 20 points left, so current and
    // max must be kept as separate values.
    EXPECT_EQ(hunchback.get("armor")["center_torso"].get_int("current"), 16);
    EXPECT_EQ(hunchback.get("armor")["center_torso"].get_int("max"), 20);
    EXPECT_EQ(hunchback.get("armor")["head"].get_int("current"), 8);
    for (const auto& [location, points] : hunchback.get("structure").dict())
        EXPECT_EQ(points.get_int("current"), points.get_int("max")) << location;

    // Weapons: "min_range" and "ammo" only where the table has them, no "type".
    const Array& weapons = atlas.get("weapons").array();
    // This has to be an assertion that stops the test, because the lines below index the array up
    // to 3.
    ASSERT_EQ(weapons.size(), 5u);
    EXPECT_EQ(keys_of(weapons[0].dict()),
              (std::vector<std::string>{"name", "damage", "heat", "short_range", "medium_range", "long_range",
                                        "ammo", "location"}));
    // "min_range" sits between "heat" and "short_range" when present. Weapon 0 above has the same
    // order without it.
    EXPECT_EQ(keys_of(weapons[3].dict()),
              (std::vector<std::string>{"name", "damage", "heat", "min_range", "short_range", "medium_range",
                                        "long_range", "ammo", "location"}));
    EXPECT_EQ(weapons[3].get_string("name"), "LRM-20");
    EXPECT_EQ(weapons[3].get_int("min_range"), 6);
    // A weapon without ammunition lacks the key altogether; a stored zero would fail here.
    EXPECT_FALSE(weapons[1].has("ammo"));
    for (const Value& w : weapons)
        EXPECT_FALSE(w.has("type"));
    EXPECT_EQ(hunchback.get("weapons").array().size(), 3u);
    EXPECT_EQ(hunchback.get("weapons").array()[1].get_string("location"), "head");
}

TEST(TutorialMechs, EachCallBuildsAFreshRecord) {
    // The copy is changed at three depths: a location inside the nested armor, a top-level value
    // and the weapons array. If calls shared any of these, the second record would show the
    // change.
    Dict first = TutorialBattleController::get_tutorial_player_mech();
    first["armor"].dict().set("head", Dict{{"current", 0}, {"max", 9}});
    first.set("name", "changed");
    first["weapons"].array().clear();
    const Dict second = TutorialBattleController::get_tutorial_player_mech();
    EXPECT_EQ(second.get_string("name"), "Atlas AS7-D");
    EXPECT_EQ(second.get("armor")["head"].get_int("current"), 9);
    EXPECT_EQ(second.get("weapons").array().size(), 5u);

    Dict enemy = TutorialBattleController::get_tutorial_enemy_mech();
    // The enemy's record comes from its own function, so it gets its own check: 1 is written here
    // and the next call must still give 16.
    enemy["structure"].dict().set("center_torso", Dict{{"current", 1}, {"max", 16}});
    const Dict next = TutorialBattleController::get_tutorial_enemy_mech();
    EXPECT_EQ(next.get("structure")["center_torso"].get_int("current"), 16);
}

TEST(TutorialHints, ThirtyOneHintsWithTheKeysThePopupReads) {
    const std::vector<std::string>& ids = TutorialContent::hint_ids();
    ASSERT_EQ(ids.size(), 31u);
    // A set drops duplicates, so its size equals the list's only when no id occurs twice.
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), 31u) << "ids are unique";
    // Blocking hints, hints without "button_text" (the popup's "GOT IT") and action-required ones (""):
    const std::set<std::string> blocking = {
        "welcome",        "deployment_explain", "enemy_deploy",     "initiative_explain", "initiative_result",
        "facing_explain", "weapons_explain",    "heat_explain",     "damage_explain",     "end_of_turn",
        "round_2",        "physical_explain",   "shutdown_explain", "ammo_explain",       "victory"};
    // These two wait for an action yet have no "button_text" key, so the popup gives them its
    // default button.
    const std::set<std::string> default_button = {"deploy_hex", "deploy_facing"};
    const std::set<std::string> normal_with_button = {"movement_types"};
    const std::set<std::string> without_tip = {"deploy_hex", "enemy_deploy"};
    for (const std::string& id : ids) {
        SCOPED_TRACE(id);
        const Dict hint = TutorialContent::hint(id);
        EXPECT_EQ(hint.get_string("id"), id);
        EXPECT_FALSE(hint.get_string("title").empty());
        EXPECT_FALSE(hint.get_string("content").empty());
        // A hint without the key counts as not blocking, so an id missing from the set above may
        // either omit it or store false.
        EXPECT_EQ(hint.get_bool("blocks_game", false), blocking.count(id) > 0);
        EXPECT_EQ(hint.has("tip"), without_tip.count(id) == 0);
        // An absent key and an empty string differ for the popup: the first gives the default
        // button, the second the corner panel without one. Presence is therefore checked apart
        // from the text.
        if (default_button.count(id)) {
            EXPECT_FALSE(hint.has("button_text"));
            EXPECT_TRUE(hint.get_bool("action_required"));
        } else if (blocking.count(id) || normal_with_button.count(id)) {
            EXPECT_FALSE(hint.get_string("button_text").empty());
        } else {
            ASSERT_TRUE(hint.has("button_text"));
            EXPECT_EQ(hint.get_string("button_text"), "") << "an action-required hint has no button";
        }
        // Lines are separated by carriage return and line feed, never by a lone line feed.
        const std::string content = hint.get_string("content");
        // Each search resumes one past the last line feed. In "one\r\ntwo" the line feed is at 4
        // and the carriage return at 3. The test i > 0 keeps a leading line feed from reading
        // before the string.
        for (size_t i = content.find('\n'); i != std::string::npos; i = content.find('\n', i + 1))
            EXPECT_TRUE(i > 0 && content[i - 1] == '\r');
    }
    EXPECT_EQ(TutorialContent::hint("welcome").get_string("title"), "🎮 WELCOME TO VORDANE!");
    EXPECT_EQ(TutorialContent::hint("welcome").get_string("button_text"), "LET'S BEGIN!");
    // The escape is an invisible variation selector that asks for the emoji form of the sign
    // before it. It belongs to the title, so the comparison fails without it.
    EXPECT_EQ(TutorialContent::hint("enemy_deploy").get_string("title"), "⚔\uFE0F ENEMY DEPLOYED!");
    EXPECT_EQ(TutorialContent::hint("round_2").get_string("button_text"), "FINISH TUTORIAL");
    EXPECT_TRUE(TutorialContent::hint("round_2").get_bool("is_final"));
    EXPECT_EQ(hex_from_value(TutorialContent::hint("deploy_hex").get("highlight_hex")), (HexCoord{6, 12}));
    EXPECT_EQ(TutorialContent::hint("prompt_end_turn").get_string("highlight_ui"), "end_turn_button");
    EXPECT_DOUBLE_EQ(TutorialContent::hint("enemy_moving").get_float("auto_dismiss"), 2.0);
    // An unknown id yields an empty record, which the popup would show as a normal panel with its
    // default title and button.
    EXPECT_TRUE(TutorialContent::hint("no_such_hint").empty());
}

TEST(TutorialHints, InitiativeResultCountsATieAsThePlayersWin) {
    struct Case {
        int player, enemy;
        const char* title;
    };
    // 12 against 12 is the result the tutorial's forced dice produce. 9 against 9 shows that the
    // tie rule does not depend on that number, and 2 against 3 that one point is enough for the
    // enemy to win.
    for (const Case& c : {Case{12, 12, "🎲 YOU WON INITIATIVE!"}, Case{7, 5, "🎲 YOU WON INITIATIVE!"},
                          Case{2, 3, "🎲 ENEMY WON INITIATIVE"}, Case{9, 9, "🎲 YOU WON INITIATIVE!"}}) {
        const Dict hint = TutorialContent::initiative_result_hint(c.player, c.enemy);
        EXPECT_EQ(hint.get_string("title"), c.title) << c.player << " vs " << c.enemy;
        EXPECT_EQ(hint.get_string("button_text"), "START BATTLE");
        EXPECT_TRUE(hint.get_bool("blocks_game"));
        const std::string content = hint.get_string("content");
        // Searching for the number together with its color tags ties each roll to its side. With 7
        // and 5, swapped values would fail, and a bare "2" could not match inside "12".
        EXPECT_NE(content.find("[color=cyan]" + std::to_string(c.player) + "[/color]"), std::string::npos);
        EXPECT_NE(content.find("[color=red]" + std::to_string(c.enemy) + "[/color]"), std::string::npos);
    }
}

} // namespace
} // namespace vordane
