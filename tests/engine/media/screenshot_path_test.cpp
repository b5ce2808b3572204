// Where the GL tests keep their screenshots: never the working folder (running a test binary from the
// source tree would litter it), unless VORDANE_SCREENSHOT_DIR asks for it.
#include "support/shared_display.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace fs = std::filesystem;

namespace {

// Sets or clears VORDANE_SCREENSHOT_DIR for one test and puts the old value back.
class ScreenshotDirEnv {
  public:
    explicit ScreenshotDirEnv(const char* value) {
        if (const char* old = std::getenv("VORDANE_SCREENSHOT_DIR")) _old = old;
        if (value)
            setenv("VORDANE_SCREENSHOT_DIR", value, 1);
        else
            unsetenv("VORDANE_SCREENSHOT_DIR");
    }
    ~ScreenshotDirEnv() {
        if (_old)
            setenv("VORDANE_SCREENSHOT_DIR", _old->c_str(), 1);
        else
            unsetenv("VORDANE_SCREENSHOT_DIR");
    }

  private:
    std::optional<std::string> _old;
};

} // namespace

TEST(ScreenshotPath, DefaultsToAFolderOutsideTheWorkingFolder) {
    ScreenshotDirEnv env(nullptr);
    const fs::path path = vordane::test::screenshot_path("shot.png");
    EXPECT_TRUE(path.is_absolute()) << path;
    EXPECT_NE(path.parent_path(), fs::current_path()) << path;
    EXPECT_EQ(path.filename(), "shot.png");
    EXPECT_TRUE(fs::is_directory(path.parent_path())) << path;
}

TEST(ScreenshotPath, TheEnvironmentChoosesTheFolderAndItIsMade) {
    const fs::path dir = fs::path(std::getenv("VORDANE_USER_DIR") ? std::getenv("VORDANE_USER_DIR")
                                                                  : fs::temp_directory_path().string()) /
                         "shots" / "nested";
    ScreenshotDirEnv env(dir.c_str());
    EXPECT_EQ(fs::path(vordane::test::screenshot_path("shot.png")), dir / "shot.png");
    EXPECT_TRUE(fs::is_directory(dir));
    // An empty value is as good as none.
    ScreenshotDirEnv empty("");
    EXPECT_NE(fs::path(vordane::test::screenshot_path("shot.png")).parent_path(), fs::current_path());
}
