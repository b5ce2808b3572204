// The test registration hands every test its whole environment list, not only the first entry: the
// headless SDL drivers, a sanitizer build's options and a binary's own ENV entries all arrive.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool ADDRESS_SANITIZER = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool ADDRESS_SANITIZER = true;
#else
constexpr bool ADDRESS_SANITIZER = false;
#endif
#else
constexpr bool ADDRESS_SANITIZER = false;
#endif

TEST(TestRegistration, EveryDeclaredVariableReachesTheTest) {
    if (!std::getenv("VORDANE_TEST")) GTEST_SKIP() << "only meaningful when started by CTest";
    struct Expected {
        const char* name;
        std::string value;
    };
    // SDL_VIDEODRIVER and SDL_AUDIODRIVER stand second and third in the list; the probe is this binary's own
    // ENV entry.
    std::vector<Expected> expected = {
        {"SDL_VIDEODRIVER", "offscreen"},
        {"SDL_AUDIODRIVER", "dummy"},
        {"VORDANE_TEST_ENV_PROBE", "declared-last"},
    };
    for (const Expected& e : expected) {
        const char* got = std::getenv(e.name);
        ASSERT_NE(got, nullptr) << e.name;
        EXPECT_EQ(got, e.value) << e.name;
    }
    if (ADDRESS_SANITIZER) {
        const char* options = std::getenv("ASAN_OPTIONS");
        ASSERT_NE(options, nullptr);
        EXPECT_NE(std::string(options).find("detect_leaks=1"), std::string::npos) << options;
    }
}

} // namespace
