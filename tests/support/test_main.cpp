// Test main: every test binary runs with its own empty per-user folders (data and configuration), so
// tests never touch the player's real files and never see each other's.
#include "engine/core/host.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    std::string tmpl = (std::filesystem::temp_directory_path() / "vordane-test-XXXXXX").string();
    char* dir = mkdtemp(tmpl.data());
    if (dir) setenv("VORDANE_USER_DIR", dir, 1);
    // Keys of the configuration folder likewise stay out of the player's real one.
    std::string config_tmpl =
        (std::filesystem::temp_directory_path() / "vordane-test-config-XXXXXX").string();
    char* config_dir = mkdtemp(config_tmpl.data());
    if (config_dir) setenv("VORDANE_CONFIG_DIR", config_dir, 1);
#ifdef VORDANE_TEST_SCREENSHOT_DIR
    // Screenshots go to the build tree unless the caller named a folder.
    setenv("VORDANE_SCREENSHOT_DIR", VORDANE_TEST_SCREENSHOT_DIR, 0);
#endif
    int rc = RUN_ALL_TESTS();
    std::error_code ec;
    if (dir) std::filesystem::remove_all(dir, ec);
    if (config_dir) std::filesystem::remove_all(config_dir, ec);
    return rc;
}
