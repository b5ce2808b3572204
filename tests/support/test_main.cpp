// Test main: every test binary runs with its own empty per-user folder, so tests never touch the
// player's real files and never see each other's.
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
    int rc = RUN_ALL_TESTS();
    if (dir) {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    return rc;
}
