// A save must survive the process dying at any moment: a child process saves in a loop and is killed with
// SIGKILL at a random moment (a seeded generator picks how many of its saves to let finish and how long
// to wait after that), 100 times; after each kill the save file must be a complete save (JSON, checksum
// right) holding the last progress written before or a later one.
#include "account/player_data_manager_core.hpp"
#include "account/player_save_file.hpp"
#include "engine/core/json.hpp"
#include "engine/core/random.hpp"
#include "engine/core/user_dir.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace vordane {
namespace {

TEST(SaveUnderKill, EveryKillLeavesTheOldOrTheNewCompleteSave) {
    for (const std::string& name : UserDir::list("user://"))
        std::filesystem::remove_all(UserDir::resolve(name));
    {
        PlayerDataManagerCore first;
        first.load_offline_data();
        first.force_sync();
    }
    Random moments(20240611);
    int64_t last_xp = 0;
    int advanced = 0;
    for (int round = 0; round < 100; ++round) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            PlayerDataManagerCore saver;
            saver.load_offline_data();
            const char tick = 1;
            if (::write(ready[1], &tick, 1) != 1) ::_exit(2);
            for (;;) {
                saver.add_xp(1); // each one a whole save written at once
                if (::write(ready[1], &tick, 1) != 1) ::_exit(2);
            }
        }
        ::close(ready[1]);
        // The start, then a number of finished saves, then a moment inside the saves that follow.
        const int64_t finished = moments.randi_range(0, 3);
        char tick = 0;
        for (int64_t n = 0; n <= finished; ++n)
            ASSERT_EQ(::read(ready[0], &tick, 1), 1) << "the child stopped";
        ::usleep(static_cast<useconds_t>(moments.randi_range(0, 2000)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        ::close(ready[0]);

        auto text = UserDir::read_text(PlayerSaveFile::OFFLINE_SAVE_PATH);
        ASSERT_TRUE(text) << "round " << round << ": the save is gone";
        JsonParseResult parsed = parse_json(*text);
        ASSERT_TRUE(parsed.ok && parsed.value.is_dict()) << "round " << round << ": damaged save";
        Dict save = parsed.value.dict();
        const std::string checksum = save.get_string("checksum");
        save.erase("checksum");
        ASSERT_EQ(checksum.size(), 64u);
        ASSERT_TRUE(PlayerSaveFile::_verify_checksum(save, checksum)) << "round " << round;
        ASSERT_EQ(save.get_int("version"), 2);
        const int64_t xp = save.get("progress").get_int("xp", -1);
        ASSERT_GE(xp, last_xp + finished) << "round " << round << ": a finished save was lost";
        if (xp > last_xp) ++advanced;
        last_xp = xp;
    }
    EXPECT_GT(advanced, 0);
    int leftovers = 0;
    for (const std::string& name : UserDir::list("user://"))
        if (name.find(".tmp-") != std::string::npos) {
            ++leftovers;
            UserDir::remove(name);
        }
    // Some kills landed in the middle of a write (its temporary file stayed behind) and still did no harm.
    RecordProperty("kills_during_a_write", leftovers);
    EXPECT_GT(leftovers, 0);
}

} // namespace
} // namespace vordane
