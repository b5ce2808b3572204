#include "engine/core/config_file.hpp"
#include "engine/core/user_dir.hpp"

#include <gtest/gtest.h>

using namespace vordane;

TEST(UserDirTest, AtomicWriteReplacesAndCreatesFolders) {
    ASSERT_TRUE(UserDir::write_atomic("user://a/b/c.txt", "one"));
    ASSERT_TRUE(UserDir::write_atomic("user://a/b/c.txt", "two"));
    EXPECT_EQ(UserDir::read_text("user://a/b/c.txt").value_or(""), "two");
    EXPECT_EQ(UserDir::list("user://a/b"), (std::vector<std::string>{"c.txt"}));
    EXPECT_TRUE(UserDir::modified_time("user://a/b/c.txt").has_value());
    EXPECT_TRUE(UserDir::copy("user://a/b/c.txt", "user://a/d.txt"));
    EXPECT_TRUE(UserDir::remove("user://a/b/c.txt"));
    EXPECT_FALSE(UserDir::exists("user://a/b/c.txt"));
    EXPECT_FALSE(UserDir::read_text("user://nothing").has_value());
}

TEST(ConfigFileTest, RoundTripAndMalformedInput) {
    ConfigFile cfg;
    cfg.set_value("audio", "master_volume", 0.8);
    cfg.set_value("audio", "muted", false);
    cfg.set_value("video", "name", "a=b");
    ASSERT_TRUE(cfg.save("user://settings.cfg"));
    ConfigFile back;
    ASSERT_TRUE(back.load("user://settings.cfg"));
    EXPECT_DOUBLE_EQ(back.get_value("audio", "master_volume").as_float(), 0.8);
    EXPECT_EQ(back.get_value("video", "name").as_string(), "a=b");
    EXPECT_EQ(back.get_value("x", "y", 3).as_int(), 3);
    ConfigFile bad;
    EXPECT_FALSE(bad.parse("[a]\nkey=\"unterminated\n"));
    EXPECT_FALSE(bad.parse("key=1\n"));
}
