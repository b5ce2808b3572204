// Asset paths resolve against one root, with or without "res://".
#include "engine/core/asset_path.hpp"

#include "engine/core/host.hpp"

#include <gtest/gtest.h>

namespace vordane {
namespace {

TEST(AssetPath, ResolvesAgainstTheRootAndKeepsAbsolutePaths) {
    Host::get().set_env_override("VORDANE_ASSET_ROOT", std::string("/opt/vordane"));
    EXPECT_EQ(AssetPath::root(), "/opt/vordane");
    EXPECT_EQ(AssetPath::resolve("assets/audio/sfx/ui_click.ogg"),
              "/opt/vordane/assets/audio/sfx/ui_click.ogg");
    EXPECT_EQ(AssetPath::resolve("res://assets/audio/x.ogg"), "/opt/vordane/assets/audio/x.ogg");
    EXPECT_EQ(AssetPath::resolve("/tmp/x.ogg"), "/tmp/x.ogg");
    Host::get().reset_overrides();

    // Without the override the committed assets are found.
    EXPECT_TRUE(AssetPath::exists("assets/audio/sfx/ui_click.ogg"));
    EXPECT_FALSE(AssetPath::exists("assets/audio/sfx"));
    EXPECT_FALSE(AssetPath::exists("assets/audio/sfx/none.ogg"));
}

} // namespace
} // namespace vordane
