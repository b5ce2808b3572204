#include "engine/core/config_file.hpp"
#include "engine/core/engine_output.hpp"
#include "engine/core/user_dir.hpp"

#include "engine/core/host.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>

#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

namespace {

// Which fsync calls fail: none, those on files, or those on folders. No real disk can be made to fail
// on demand, so this test binary puts its own fsync in front of the C library's.
enum class FailSync { NONE, FILES, FOLDERS };
std::atomic<FailSync> g_fail_sync{FailSync::NONE};

struct SyncFailure {
    explicit SyncFailure(FailSync which) { g_fail_sync = which; }
    ~SyncFailure() { g_fail_sync = FailSync::NONE; }
};

// A pid that belonged to a process a moment ago and now to none.
pid_t dead_pid() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

void make_old(const std::string& path) {
    std::filesystem::last_write_time(UserDir::resolve(path),
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(2));
}

} // namespace

extern "C" int fsync(int fd) {
    using Real = int (*)(int);
    static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "fsync"));
    const FailSync fail = g_fail_sync;
    struct stat st {};
    if (fail != FailSync::NONE && ::fstat(fd, &st) == 0 &&
        S_ISDIR(st.st_mode) == (fail == FailSync::FOLDERS)) {
        errno = EIO;
        return -1;
    }
    return real(fd);
}

// A failed sync means the data may not be on disk: the write reports failure, and a failure before the
// rename keeps the old content and leaves no temporary file.
TEST(UserDirTest, AFailedSyncIsAFailedWrite) {
    ASSERT_TRUE(UserDir::write_atomic("user://sync/f.txt", "old"));
    std::string error;
    {
        SyncFailure files(FailSync::FILES);
        EXPECT_FALSE(UserDir::write_atomic("user://sync/f.txt", "new", &error));
    }
    EXPECT_NE(error.find("cannot sync"), std::string::npos) << error;
    EXPECT_EQ(UserDir::read_text("user://sync/f.txt").value_or(""), "old");
    EXPECT_EQ(UserDir::list("user://sync"), std::vector<std::string>{"f.txt"});
    {
        SyncFailure folders(FailSync::FOLDERS);
        EXPECT_FALSE(UserDir::write_atomic("user://sync/f.txt", "new", &error));
    }
    EXPECT_NE(error.find("cannot sync folder"), std::string::npos) << error;
    EXPECT_TRUE(UserDir::write_atomic("user://sync/f.txt", "newer", &error)) << error;
}

// Two damaged copies set aside within one second are both kept.
TEST(UserDirTest, SetAsideNeverReplacesAnEarlierCopy) {
    Host::get().set_unix_time_override(1'700'000'000);
    std::vector<std::string> names;
    for (const char* content : {"first", "second", "third"}) {
        ASSERT_TRUE(UserDir::write_atomic("user://aside/s.cfg", content));
        std::optional<std::string> aside = UserDir::set_aside("user://aside/s.cfg");
        ASSERT_TRUE(aside.has_value());
        EXPECT_EQ(UserDir::read_text(*aside).value_or(""), content);
        names.push_back(std::filesystem::path(*aside).filename().string());
    }
    Host::get().set_unix_time_override(std::nullopt);
    EXPECT_EQ(names, (std::vector<std::string>{"s.cfg.corrupt-1700000000", "s.cfg.corrupt-1700000000-2",
                                               "s.cfg.corrupt-1700000000-3"}));
    EXPECT_FALSE(UserDir::exists("user://aside/s.cfg"));
    EXPECT_FALSE(UserDir::set_aside("user://aside/s.cfg").has_value());
}

// Temporaries of writers that are gone (or older than any write takes) go; those of live writers, this
// process included, and names that only look alike stay.
TEST(UserDirTest, StaleTemporariesOfGoneWritersAreRemoved) {
    const std::string dead = std::to_string(dead_pid());
    const std::string mine = std::to_string(::getpid());
    const std::string init = "1"; // always alive
    struct File {
        std::string path;
        bool old;
        bool stays;
    };
    const std::vector<File> files = {
        {"stale/a.cfg.tmp-" + dead, false, false}, {"stale/saves/deep/b.json.tmp-" + dead, false, false},
        {"stale/c.cfg.tmp-" + init, true, false},  {"stale/d.cfg.tmp-" + init, false, true},
        {"stale/e.cfg.tmp-" + mine, false, true},  {"stale/f.cfg", true, true},
        {"stale/notes.tmp-abc", true, true},       {"stale/g.cfg.tmp-", true, true},
        {"stale/.tmp-" + dead, true, true},
    };
    for (const File& f : files) {
        ASSERT_TRUE(UserDir::write_atomic(f.path, "x"));
        if (f.old) make_old(f.path);
    }
    EXPECT_EQ(UserDir::remove_stale_temporaries("user://stale"), 3);
    for (const File& f : files)
        EXPECT_EQ(UserDir::exists(f.path), f.stays) << f.path;
    EXPECT_EQ(UserDir::remove_stale_temporaries("user://stale"), 0);
}
