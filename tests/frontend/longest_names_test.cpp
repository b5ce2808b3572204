// The HUD's tests of texts that must stay inside their boxes use the longest unit names the player can
// field (tests/hud/hud_test_support.hpp): no built-in lance, mech-library variant or loadout name the
// editor takes may be longer than those.
#include "frontend/mech_bay_ui.hpp"
#include "frontend/mech_library.hpp"
#include "hud/hud_test_support.hpp"
#include "rules/lance_data.hpp"

#include <gtest/gtest.h>

#include <algorithm>

using namespace vordane;

namespace {

size_t code_points(const std::string& text) {
    return static_cast<size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

} // namespace

TEST(LongestNames, TheHudsLongNameCasesCoverEveryNameThePlayerCanField) {
    const std::vector<std::string> cases = test::longest_unit_names();
    auto covered = [&](const std::string& name) {
        return std::find(cases.begin(), cases.end(), name) != cases.end();
    };
    // The longest library variant name is itself one of the cases.
    std::string longest_variant;
    for (const auto& [chassis, entry] : MechLibraryData::mech_library()) {
        (void)chassis;
        for (const auto& [variant, row] : entry.dict_or_empty().get("variants").dict_or_empty()) {
            (void)variant;
            const std::string name = row.get_string("name");
            if (code_points(name) > code_points(longest_variant)) longest_variant = name;
        }
    }
    ASSERT_FALSE(longest_variant.empty());
    EXPECT_TRUE(covered(longest_variant)) << longest_variant;
    // The built-in lances' names are no longer than the longest case.
    for (const auto& lance : {LanceData::get_player_lance(), LanceData::get_enemy_lance()})
        for (const MechData& row : lance)
            EXPECT_LE(code_points(row.get_string("name")), code_points(longest_variant))
                << row.get_string("name");
    // Loadout names: as long as the editor takes, in the widest capital and with spaces.
    EXPECT_EQ(MechBayUI::MAX_LOADOUT_NAME_LENGTH, test::LONGEST_LOADOUT_NAME);
    EXPECT_TRUE(covered(std::string(test::LONGEST_LOADOUT_NAME, 'W')));
}
