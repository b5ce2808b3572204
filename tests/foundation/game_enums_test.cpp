/*
 * Pins the text and number mappings of GameEnums: hit-location names in both directions,
 * turn-phase and movement texts, and selected enumerator values. The tests share no state.
 * Integers outside the enums are passed as well, so the fallback texts are part of what is fixed
 * here.
 */
#include "foundation/game_enums.hpp"

#include <gtest/gtest.h>

namespace vordane {
namespace {

using GE = GameEnums;

TEST(GameEnums, LocationNamesRoundTripAndUnknownsFallBackToCenterTorso) {
    const char* names[] = {"head",     "center_torso", "left_torso", "right_torso",
                           "left_arm", "right_arm",    "left_leg",   "right_leg"};
    // The index doubles as the expected enumerator value, so the order of names matters: names[2],
    // "left_torso", must map to 2 and back.
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(static_cast<int>(GE::location_string_to_enum(names[i])), i);
        EXPECT_EQ(GE::location_enum_to_string(static_cast<GE::HitLocation>(i)), names[i]);
    }
    // Matching is exact: a capital, an empty name, a space for the underscore and a longer name
    // all give CENTER_TORSO. A caller therefore cannot tell an unknown name from a real
    // centre-torso hit.
    for (const char* other : {"Head", "", "center torso", "left_torso_rear"})
        EXPECT_EQ(GE::location_string_to_enum(other), GE::HitLocation::CENTER_TORSO) << other;
    EXPECT_EQ(GE::location_enum_to_string(8), "center_torso");
    EXPECT_EQ(GE::location_enum_to_string(-1), "center_torso");
}

TEST(GameEnums, PhaseAndMovementTextsAreExact) {
    const std::pair<GE::TurnPhase, const char*> phases[] = {
        {GE::TurnPhase::DEPLOYMENT, "Deployment"},
        {GE::TurnPhase::INITIATIVE, "Initiative"},
        {GE::TurnPhase::MOVEMENT, "Movement"},
        {GE::TurnPhase::WEAPON_ATTACK, "Weapon Attack"},
        {GE::TurnPhase::PHYSICAL_ATTACK, "Physical Attack"},
        {GE::TurnPhase::HEAT, "Heat"},
        {GE::TurnPhase::END, "End"}};
    for (const auto& [phase, text] : phases)
        EXPECT_EQ(GE::phase_to_string(phase), text);
    EXPECT_EQ(GE::phase_to_string(7), "Unknown");
    EXPECT_EQ(GE::phase_to_string(-1), "Unknown");

    const std::pair<int, const char*> moves[] = {
        {0, "None"}, {1, "Walk"}, {2, "Run"}, {3, "Jump"}, {4, "Unknown"}};
    for (const auto& [value, text] : moves)
        EXPECT_EQ(GE::movement_type_to_string(value), text);
    EXPECT_EQ(GE::movement_type_to_string(GE::MovementType::RUN), "Run");
}

// Inserting or reordering enumerators ahead of one of these shifts its number and fails here,
// although code that uses the names would still compile.
TEST(GameEnums, ValuesThatTravelAsIntegersAreFixed) {
    EXPECT_EQ(static_cast<int>(GE::MovementType::WALK), 1);
    EXPECT_EQ(static_cast<int>(GE::MovementType::JUMP), 3);
    EXPECT_EQ(static_cast<int>(GE::PhysicalAttackType::DFA), 4);
    EXPECT_EQ(static_cast<int>(GE::GameState::ANIMATION), 5);
    EXPECT_EQ(static_cast<int>(GE::TerrainSubtype::OUT_OF_BOUNDS), 15);
}

} // namespace
} // namespace vordane
