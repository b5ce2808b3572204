#include "engine/core/config_file.hpp"
#include "engine/core/engine_output.hpp"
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

// A key or section the text form would read back as something else (another key, a section, a comment,
// a broken line) is refused when set, with an error; everything accepted reads back as itself.
TEST(ConfigFileTest, NamesThatWouldNotReadBackAreRefused) {
    struct Case {
        std::string section, key;
        bool stored;
    };
    const std::vector<Case> cases = {
        {"s", "plain_key", true},
        {"s", "a[b]", true},
        {"s", "name with spaces", true},
        {"odd ] section", "k", true},
        {"s", "", false},
        {"s", "a=b", false},
        {"s", "[t]", false},
        {"s", "[x", false},
        {"s", "line\nbreak", false},
        {"s", "x\n[evil]\ny", false},
        {"s", "cr\r", false},
        {"s", "esc\x1b[2J", false},
        {"s", ";comment", false},
        {"s", "#comment", false},
        {"s", " padded", false},
        {"s", "padded\t", false},
        {"bad\nsection", "k", false},
    };
    ConfigFile cfg;
    OutputCapture capture;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.section + "/" + c.key));
        EXPECT_EQ(cfg.set_value(c.section, c.key, Value(Array{1, "two"})), c.stored);
        EXPECT_EQ(cfg.has_section_key(c.section, c.key), c.stored);
    }
    EXPECT_EQ(capture.errors.size(), 13u);
    ASSERT_FALSE(capture.errors.empty());
    EXPECT_NE(capture.errors[0].find("the key is empty"), std::string::npos) << capture.errors[0];
    EXPECT_EQ(capture.errors[0].find('\n'), std::string::npos);

    ASSERT_TRUE(cfg.save("user://names.cfg"));
    ConfigFile back;
    ASSERT_TRUE(back.load("user://names.cfg"));
    EXPECT_EQ(back.get_sections(), cfg.get_sections());
    for (const std::string& section : cfg.get_sections())
        EXPECT_EQ(back.get_section_keys(section), cfg.get_section_keys(section)) << section;
    EXPECT_EQ(back.get_value("odd ] section", "k"), Value(Array{1, "two"}));
}
