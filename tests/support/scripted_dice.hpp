// Dice for rules tests: a scripted 2d6 roll, and a fixture that starts each test with no scripted draws
// and a zero draw count, and leaves no script behind for the next test.
#pragma once

#include "engine/core/random.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace vordane::test {

// Scripted draws giving that roll: roll_d6 is draw % 6 + 1, first die first.
inline void script_2d6(int first_die, int second_die) {
    Random::global().push_script(
        {static_cast<uint32_t>(first_die - 1), static_cast<uint32_t>(second_die - 1)});
}

class ScriptedDice : public ::testing::Test {
  protected:
    void SetUp() override {
        Random::global().clear_script();
        Random::global().reset_draw_count();
    }
    void TearDown() override { Random::global().clear_script(); }
};

} // namespace vordane::test
