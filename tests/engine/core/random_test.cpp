/*
 * Pins the seeded generator to a fixed sequence, checks the bounds of its draws, feeds dice from a
 * script and compares two hash functions with known digests. The dice test works on the
 * process-wide generator, so it resets the draw count before it starts.
 */
#include "engine/core/hashing.hpp"
#include "engine/core/random.hpp"

#include <gtest/gtest.h>

using namespace vordane;

TEST(RandomTest, SameSeedGivesTheGoldenSequence) {
    Random a(12345);
    std::vector<uint32_t> got;
    for (int i = 0; i < 5; ++i)
        got.push_back(a.randi());
    // Fixed forever: maps and matches depend on it.
    EXPECT_EQ(got, (std::vector<uint32_t>{1411482639u, 3165192603u, 3360792183u, 2433038347u, 628889468u}));
    Random b(12345);
    for (uint32_t v : got)
        EXPECT_EQ(b.randi(), v);
}

TEST(RandomTest, RangesStayInsideTheirBounds) {
    Random r(7);
    for (int i = 0; i < 10000; ++i) {
        // Both ends belong to the range, so -3 and 4 may be drawn; randf() excludes 1.0.
        int64_t v = r.randi_range(-3, 4);
        ASSERT_GE(v, -3);
        ASSERT_LE(v, 4);
        double f = r.randf();
        ASSERT_GE(f, 0.0);
        ASSERT_LT(f, 1.0);
    }
}

TEST(RandomTest, ScriptedDiceAreTakenInOrderAndCounted) {
    Random& g = Random::global();
    g.reset_draw_count();
    g.push_script({5, 0, 11}); // dice 6, 1, 6
    EXPECT_EQ(roll_d6(), 6);
    // The script has 0 and 11 left, which give dice 1 and 6.
    EXPECT_EQ(roll_2d6(), 7);
    EXPECT_EQ(g.draw_count(), 3u);
    EXPECT_EQ(g.scripted_left(), 0u);
}

TEST(HashingTest, KnownValues) {
    EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(string_hash32(""), 5381u);
    EXPECT_EQ(string_hash32("a"), 5381u * 33u + 97u);
}
