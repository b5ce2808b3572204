// Tween steps whose lengths do not add up exactly in binary, and float properties.
#include "engine/core/tween.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace vordane {
namespace {

TEST(TweenSteps, CallbackAfterStepsOfOddLengthsRuns) {
    // 0.15 * 0.3 and 0.15 * 0.7: advancing by the same pieces lands within rounding of the step ends.
    for (double first : {0.15 * 0.3, 0.1, 1.0 / 3.0}) {
        auto tween = std::make_shared<Tween>();
        float value = 0.0f;
        bool called = false;
        tween->tween_method<float>([&](const float& v) { value = v; }, 0.0f, 1.0f, first);
        tween->tween_method<float>([&](const float& v) { value = v; }, 1.0f, 2.0f, 0.15 * 0.7);
        tween->tween_callback([&] { called = true; });
        EXPECT_TRUE(tween->step(first));
        EXPECT_FLOAT_EQ(value, 1.0f);
        EXPECT_FALSE(tween->step(0.15 * 0.7)) << first;
        EXPECT_FLOAT_EQ(value, 2.0f);
        EXPECT_TRUE(called) << first;
    }
}

TEST(TweenSteps, FloatPropertyInterpolatesAndEndsExactly) {
    auto tween = std::make_shared<Tween>();
    float alpha = 0.2f;
    tween->tween_property<float>([&] { return alpha; }, [&](const float& a) { alpha = a; }, 1.0f, 0.4);
    tween->step(0.1);
    EXPECT_FLOAT_EQ(alpha, 0.4f);
    tween->step(0.3);
    EXPECT_EQ(alpha, 1.0f);
}

} // namespace
} // namespace vordane
