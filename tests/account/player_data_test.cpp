// The player's records and their save files: derived values, the changes and when they reach the disk,
// the checksum vector, the migration from version 1, every load outcome, one file per account (and the
// shared file taken over once), damaged files set aside, and the write when the program closes.
#include "account/player_data.hpp"
#include "account/player_data_manager_core.hpp"
#include "account/player_save_file.hpp"
#include "account_test_support.hpp"
#include "engine/core/engine_output.hpp"
#include "engine/core/hashing.hpp"
#include "engine/core/json.hpp"
#include "engine/core/user_dir.hpp"
#include "support/test_env.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace vordane {
namespace {

// Deletes every entry that the user directory lists, so a test never sees files from another one.
// UserDir::resolve turns the listed name into a real path, and remove_all also takes a directory
// with its contents.
void clear_files() {
    for (const std::string& name : UserDir::list("user://"))
        std::filesystem::remove_all(UserDir::resolve(name));
}

// Names of the set-aside copies of one file. rfind with position 0 can match only at the start,
// which makes it a prefix test: both "x.corrupt-1700000000" and "x.corrupt-1700000000-2" count for
// "x", while "y.corrupt-1" does not.
std::vector<std::string> corrupt_copies(const std::string& name) {
    std::vector<std::string> out;
    for (const std::string& entry : UserDir::list("user://"))
        if (entry.rfind(name + ".corrupt-", 0) == 0) out.push_back(entry);
    return out;
}

// Reads the raw object on disk, without checksum test or migration, so the tests see exactly what
// was written. A file that is missing gives an empty Dict, and the comparison that follows then
// fails instead of the read.
Dict read_save(const std::string& path) {
    auto text = UserDir::read_text(path);
    return text ? parse_json(*text).value.dict_or_empty() : Dict{};
}

// A save object as a build writes it, with its checksum unless asked not to.
std::string save_text(const Dict& progress, const Dict& inventory, int64_t version,
                      bool with_checksum = true) {
    // The version is taken as given, so callers can build files of versions 0, 1 and 3 as well as
    // the current 2.
    Dict save{{"version", version}, {"progress", progress}, {"inventory", inventory}};
    if (!with_checksum) return PlayerSaveFile::pretty(save);
    return PlayerSaveFile::serialize(save);
}

// Counts the manager's signals and keeps their arguments in order. The connected lambdas hold
// this, so an Events must stay where it is after attach() and be alive whenever the manager emits.
// What the manager reports in its constructor comes before attach() and is not counted.
struct Events {
    int loaded = 0, saved = 0;
    std::vector<DataError> errors;
    std::vector<bool> dirty;
    void attach(PlayerDataManagerCore& m) {
        m.data_loaded.connect([this](std::shared_ptr<ProgressData>) { ++loaded; });
        m.data_saved.connect([this] { ++saved; });
        m.data_error.connect([this](const DataError& e) { errors.push_back(e); });
        m.dirty_state_changed.connect([this](bool d) { dirty.push_back(d); });
    }
};

using test::BlockedWrites;

// Fixture that gives each test an empty user directory and a fixed clock. GoogleTest builds a new
// fixture object per test, so SetUp runs once per test and not once per row of a table inside it.
class PlayerDataTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Cleared here as well as in TearDown, because a run that was aborted never got to its
        // TearDown.
        clear_files();
        // The clock stands still until a test moves it. Timestamps can then be compared exactly,
        // and the periodic write cannot come due by itself.
        Host::get().set_unix_time_override(1'700'000'000);
    }
    void TearDown() override {
        clear_files();
        Host::get().reset_overrides();
    }
    // As a member it exists before SetUp and until after TearDown, so it spans the whole test.
    OutputCapture output;
};

// Levels begin at 0, 100, 300, 600 and 1000 experience, so the step from level n to n + 1 costs
// 100 * n. The rows sit on both sides of the limits: 299 is still level 2 and 300 is level 3, 999
// is level 4 and 1000 is level 5. Negative experience stays at level 1.
TEST_F(PlayerDataTest, LevelsAndTheFiguresDerivedFromProgress) {
    struct Case {
        int64_t xp, level;
    };
    for (const auto& c : std::vector<Case>{{-5, 1},
                                           {0, 1},
                                           {50, 1},
                                           {99, 1},
                                           {100, 2},
                                           {200, 2},
                                           {299, 2},
                                           {300, 3},
                                           {600, 4},
                                           {1000, 5},
                                           {999, 4}})
        EXPECT_EQ(ProgressData::calculate_level(c.xp), c.level) << c.xp;
    ProgressData p;
    // Level 3 runs from 300 to 600: with 400 experience, 400 - 300 = 100 are earned in the level
    // and 600 - 300 = 300 is its full width. The fields are set by hand, so level and experience
    // must be kept in step here.
    p.level = 3;
    p.xp = 400;
    EXPECT_EQ(p.xp_in_current_level(), 100);
    EXPECT_EQ(p.xp_for_next_level(), 300);
    p.level = 2;
    p.xp = 150;
    EXPECT_EQ(p.xp_in_current_level(), 50);
    // Level 2 starts at 100 and is 200 wide: (200 - 100) / 200 gives 50 percent.
    p.xp = 200;
    EXPECT_DOUBLE_EQ(p.level_progress_percent(), 50.0);
    p.level = 1;
    p.xp = 50;
    EXPECT_DOUBLE_EQ(p.level_progress_percent(), 50.0);
    // No matches yet: the rate must be 0 and not the result of dividing by zero.
    EXPECT_DOUBLE_EQ(p.win_rate(), 0.0);
    p.wins = 7;
    p.total_matches = 10;
    EXPECT_DOUBLE_EQ(p.win_rate(), 70.0);
}

TEST_F(PlayerDataTest, RecordsReadMissingKeysAsTheirDefaults) {
    // An empty object must read as a usable record. created_at stays 0 because reading does not
    // stamp the time; only create() takes it from the clock.
    auto p = ProgressData::from_dict({});
    EXPECT_EQ(p->credits, 1000);
    EXPECT_EQ(p->elo_rating, 1000);
    EXPECT_EQ(p->level, 1);
    EXPECT_EQ(p->version, 2);
    EXPECT_EQ(p->created_at, 0);
    auto created = ProgressData::create("u1");
    EXPECT_EQ(created->created_at, 1'700'000'000);
    EXPECT_EQ(created->last_updated, created->created_at);
    // A stored level that disagrees with the experience stays until the next change.
    auto odd = ProgressData::from_dict(Dict{{"xp", 50.0}, {"level", 7}, {"achievements", Array{1, "b"}}});
    EXPECT_EQ(odd->level, 7);
    EXPECT_EQ(odd->xp, 50);
    EXPECT_EQ(odd->achievements, (std::vector<std::string>{"1", "b"}));
    // A round trip through to_dict() and from_dict() must lose nothing. A field that is added to
    // only one of the two would show up here if its value differs from the default.
    EXPECT_EQ(ProgressData::from_dict(created->to_dict())->to_dict(), created->to_dict());

    // Starter mechs come from create() alone. A stored inventory without the key reads as empty,
    // so loading does not hand the starters out again.
    EXPECT_TRUE(InventoryData::from_dict({})->owned_mechs.empty());
    EXPECT_EQ(InventoryData::create("u1")->owned_mechs,
              (std::vector<std::string>{"locust", "commando", "jenner"}));

    auto s = SettingsData::from_dict(Dict{{"music_volume", 0.25}, {"language", "en"}, {"show_fps", true}});
    EXPECT_DOUBLE_EQ(s->music_volume, 0.25);
    EXPECT_EQ(s->language, "en");
    EXPECT_TRUE(s->show_fps);
    EXPECT_DOUBLE_EQ(s->master_volume, 1.0);
    // The count changes with each setting that is added to or removed from to_dict(), so this
    // number must be changed along with it.
    EXPECT_EQ(s->to_dict().size(), 22u);
}

// Settings exist from construction on, but progress and inventory are null until a load. Each
// change call must tolerate that: the void ones do nothing, the credit ones return false, and none
// of them leaves a file.
TEST_F(PlayerDataTest, BeforeALoadNothingChanges) {
    PlayerDataManagerCore m;
    EXPECT_EQ(m.progress(), nullptr);
    EXPECT_EQ(m.inventory(), nullptr);
    EXPECT_FALSE(m.is_dirty());
    ASSERT_NE(m.settings(), nullptr);
    m.add_xp(100);
    m.record_match_result(true, 50, 10);
    m.record_draw();
    m.add_mech("atlas");
    m.save_loadout("atlas", Dict{{"name", "x"}});
    EXPECT_FALSE(m.modify_credits(100));
    EXPECT_FALSE(m.modify_premium_credits(1));
    EXPECT_EQ(m.get_loadout("atlas"), Dict{});
    EXPECT_FALSE(m.is_dirty());
    EXPECT_TRUE(UserDir::list("user://").empty());
}

TEST_F(PlayerDataTest, ChangesMarkDirtyAndPurchasesAndMatchEndsReachTheDiskAtOnce) {
    PlayerDataManagerCore m;
    Events ev;
    ev.attach(m);
    m.load_offline_data();
    // There is no file yet, and the fresh record is still announced as loaded.
    EXPECT_EQ(ev.loaded, 1);
    EXPECT_EQ(m.progress()->user_id, "offline_player");

    // Loadouts wait for the next write; two changes announce "dirty" once.
    const Dict loadout{{"name", "Brawler"}, {"mech_tonnage", 65}, {"armor_weight", 10.5}};
    // Slot 2 of an empty list: the list grows to three entries, and slots 0 and 1 are filled with
    // empty objects so that the index stays valid.
    m.save_loadout("atlas", loadout, 2);
    m._mark_dirty(SaveTrigger::MECH_BAY);
    EXPECT_TRUE(m.is_dirty());
    EXPECT_EQ(ev.dirty, (std::vector<bool>{true}));
    EXPECT_FALSE(UserDir::exists(PlayerSaveFile::OFFLINE_SAVE_PATH));
    const Value& slots = m.inventory()->saved_loadouts.get("atlas");
    ASSERT_EQ(slots.array().size(), 3u);
    EXPECT_EQ(slots.array()[0], Value(Dict{}));
    EXPECT_EQ(slots.array()[2], Value(loadout));
    EXPECT_EQ(m.get_loadout("atlas", 2), loadout);
    // A slot beyond the end reads as an empty loadout and does not extend the list.
    EXPECT_EQ(m.get_loadout("atlas", 3), Dict{});

    // The end of a match is written at once, not only at logout.
    m.add_xp(100);
    EXPECT_EQ(m.progress()->level, 2);
    EXPECT_FALSE(m.is_dirty());
    EXPECT_EQ(ev.saved, 1);
    EXPECT_EQ(read_save(PlayerSaveFile::OFFLINE_SAVE_PATH).get("progress").get_int("xp"), 100);
    EXPECT_EQ(read_save(PlayerSaveFile::OFFLINE_SAVE_PATH).get("inventory")["saved_loadouts"]["atlas"],
              slots);

    // The arguments are won, experience and rating change: 100 + 50 = 150 experience and 1000 + 25
    // = 1025 rating. The loss below then gives 1025 - 20 = 1005.
    m.record_match_result(true, 50, 25);
    // Refers to the manager's own record, so the assignments below change it directly, without
    // marking it dirty or writing it.
    auto& p = *m.progress();
    EXPECT_EQ(p.wins, 1);
    EXPECT_EQ(p.season_wins, 1);
    EXPECT_EQ(p.total_matches, 1);
    EXPECT_EQ(p.xp, 150);
    EXPECT_EQ(p.elo_rating, 1025);
    EXPECT_EQ(p.last_match_at, 1'700'000'000);
    m.record_match_result(false, 25, -20);
    EXPECT_EQ(p.losses, 1);
    EXPECT_EQ(p.elo_rating, 1005);
    // 10 - 100 would be -90; the rating stops at 0.
    p.elo_rating = 10;
    m.record_match_result(false, 0, -100);
    EXPECT_EQ(p.elo_rating, 0);
    m.record_draw();
    EXPECT_EQ(p.draws, 1);
    EXPECT_EQ(p.total_matches, 4);
    // One write by add_xp(), three by the match results and one by the draw. Each call changes
    // several fields but must write only once.
    EXPECT_EQ(ev.saved, 5);

    p.credits = 100;
    // A charge above the balance is refused as a whole, leaving the 100 credits as they were.
    // Spending exactly the balance is allowed and ends at 0.
    EXPECT_FALSE(m.modify_credits(-500));
    EXPECT_EQ(p.credits, 100);
    EXPECT_TRUE(m.modify_credits(-100));
    EXPECT_EQ(p.credits, 0);
    EXPECT_FALSE(m.is_dirty());
    EXPECT_EQ(read_save(PlayerSaveFile::OFFLINE_SAVE_PATH).get("progress").get_int("credits"), 0);

    m.add_mech("atlas");
    const int saves = ev.saved;
    m.add_mech("atlas");
    EXPECT_EQ(ev.saved, saves) << "an owned mech changes nothing";
    EXPECT_EQ(std::count(m.inventory()->owned_mechs.begin(), m.inventory()->owned_mechs.end(), "atlas"), 1);
    EXPECT_TRUE(ev.errors.empty());
}

TEST_F(PlayerDataTest, LogoutWritesWhatChangedAndForgetsTheRecords) {
    PlayerDataManagerCore m;
    Events ev;
    ev.attach(m);
    m.load_offline_data();
    m.on_logout();
    EXPECT_EQ(ev.saved, 0) << "a clean record is not written";
    m.load_offline_data();
    m.save_loadout("jenner", Dict{{"name", "J"}});
    m.on_logout();
    EXPECT_EQ(ev.saved, 1);
    EXPECT_EQ(m.progress(), nullptr);
    EXPECT_FALSE(m.is_dirty());
    m.load_offline_data();
    // The previous logout dropped the records from memory, so this loadout can only have come from
    // the file.
    EXPECT_EQ(m.get_loadout("jenner"), (Dict{{"name", "J"}}));

    // The periodic check writes a change once the interval has passed since the last write.
    m.save_loadout("jenner", Dict{{"name", "K"}});
    // No time has passed since the last write, so the change must keep waiting. Once the clock is
    // moved on by 300 seconds the same call writes it.
    m.check_periodic_sync();
    EXPECT_TRUE(m.is_dirty());
    Host::get().set_unix_time_override(1'700'000'000 + 300);
    m.check_periodic_sync();
    EXPECT_FALSE(m.is_dirty());
}

// Follows records whose logout write fails. The player is signed out anyway, and the manager keeps
// the records apart from the current ones. Three ways lead them to disk: a later successful write
// for someone else, a new load of the same account, and the end of the program.
TEST_F(PlayerDataTest, ALogoutWhoseWriteFailsKeepsWhatWasEarnedUntilAWriteSucceeds) {
    const std::string first = PlayerSaveFile::account_save_path("pilot-1");
    const std::string second = PlayerSaveFile::account_save_path("pilot-2");
    PlayerDataManagerCore m;
    Events ev;
    ev.attach(m);
    // Leaves unsaved changes behind. The MECH_BAY trigger only marks the record dirty, whereas the
    // default trigger of add_xp() would write at once and leave nothing for the logout to fail on.
    auto earn = [&](int64_t xp, const char* loadout) {
        m.save_loadout("atlas", Dict{{"name", loadout}});
        m.add_xp(xp, SaveTrigger::MECH_BAY);
    };

    // Written by a later successful write of another player.
    m.load_player_data("pilot-1");
    earn(50, "Siege");
    {
        // Writes to this one path fail while the guard is in force, which lasts to the end of the
        // block unless lift() is called earlier.
        BlockedWrites blocked(first);
        EXPECT_FALSE(m.on_logout());
        ASSERT_EQ(ev.errors.size(), 1u);
        EXPECT_EQ(ev.errors[0].type, DataErrorType::SAVE_FAILED);
        EXPECT_EQ(m.progress(), nullptr) << "signed out all the same";
        // The dirty flag speaks only of the current records. Those kept from the failed logout are
        // reported by has_unsaved_records() instead, so code that asks whether anything is still
        // unwritten needs both.
        EXPECT_FALSE(m.is_dirty());
        EXPECT_TRUE(m.has_unsaved_records());
        EXPECT_FALSE(UserDir::exists(first));
        // Signing in another player must not drop or overwrite what is being kept for the first
        // one.
        m.load_player_data("pilot-2");
        EXPECT_TRUE(m.has_unsaved_records());
    }
    // Writes pilot-2 at once, and this success also brings pilot-1's kept records to disk. Each
    // goes to its own file: 50 experience in the first, 1 in the second.
    m.add_xp(1);
    EXPECT_FALSE(m.has_unsaved_records());
    // Still the single error from the logout: the kept records caused no further report in the
    // meantime.
    EXPECT_EQ(ev.errors.size(), 1u);
    EXPECT_EQ(read_save(first).get("progress").get_int("xp"), 50);
    EXPECT_EQ(read_save(first).get("inventory")["saved_loadouts"]["atlas"].array()[0].get_string("name"),
              "Siege");
    EXPECT_EQ(read_save(second).get("progress").get_int("xp"), 1);
    EXPECT_TRUE(m.on_logout());

    // Taken back by the next load of the same file while it still cannot be written, then stored.
    m.load_player_data("pilot-1");
    // The file holds 50 from before, so memory now has 50 + 25 = 75.
    earn(25, "Brawler");
    {
        BlockedWrites blocked(first);
        EXPECT_FALSE(m.on_logout());
        m.load_player_data("pilot-1");
        // The kept records have become the current ones again, so they now count as dirty and no
        // longer as kept. Reading the file here would bring back 50 and lose the last 25.
        EXPECT_FALSE(m.has_unsaved_records());
        ASSERT_NE(m.progress(), nullptr);
        EXPECT_EQ(m.progress()->xp, 75) << "the records in memory, not the older file";
        EXPECT_TRUE(m.is_dirty());
        EXPECT_EQ(read_save(first).get("progress").get_int("xp"), 50);
    }
    m.force_sync();
    EXPECT_FALSE(m.is_dirty());
    EXPECT_EQ(read_save(first).get("progress").get_int("xp"), 75);
    EXPECT_EQ(m.get_loadout("atlas").get_string("name"), "Brawler");

    // A guest's progress, written when the program closes.
    {
        // The tree owns the service and data only points to it, so the pointer must not be used
        // after this block. Nobody is signed in when the tree goes, and the kept records must be
        // written all the same.
        test::TreeHarness h;
        auto* data = static_cast<PlayerData*>(h.tree->add_service(std::make_unique<PlayerData>()));
        data->load_offline_data();
        data->save_loadout("jenner", Dict{{"name", "Runner"}});
        BlockedWrites blocked(PlayerSaveFile::OFFLINE_SAVE_PATH);
        EXPECT_FALSE(data->on_logout());
        EXPECT_TRUE(data->has_unsaved_records());
        // The path has to be writable again before the tree is destroyed, because that is when the
        // last write is made.
        blocked.lift();
    } // the tree goes, as at the end of the run
    EXPECT_EQ(read_save(PlayerSaveFile::OFFLINE_SAVE_PATH)
                  .get("inventory")["saved_loadouts"]["jenner"]
                  .array()[0]
                  .get_string("name"),
              "Runner");
}

TEST_F(PlayerDataTest, SaveAndSettingsFilesFarLargerThanTheGameWritesAreNotRead) {
    // Valid JSON, only too large: a save is set aside like a damaged one, the settings give the defaults.
    const std::string padding(PlayerDataManagerCore::MAX_SAVE_FILE_BYTES, ' ');
    ASSERT_TRUE(UserDir::write_atomic(PlayerSaveFile::OFFLINE_SAVE_PATH,
                                      save_text(Dict{{"xp", 500}}, Dict{}, 2) + padding));
    ASSERT_TRUE(UserDir::write_atomic(PlayerSaveFile::SETTINGS_PATH, "{\"master_volume\": 0.25}" + padding));
    PlayerDataManagerCore m;
    // The settings are read in the constructor, so both files have to be in place before the
    // manager is made.
    EXPECT_DOUBLE_EQ(m.settings()->master_volume, 1.0);
    Events ev;
    ev.attach(m);
    m.load_offline_data();
    ASSERT_EQ(ev.errors.size(), 1u);
    EXPECT_EQ(ev.errors[0].type, DataErrorType::INVALID_DATA);
    EXPECT_EQ(m.progress()->xp, 0);
    EXPECT_EQ(corrupt_copies(PlayerSaveFile::OFFLINE_SAVE_PATH).size(), 1u);
    EXPECT_FALSE(UserDir::exists(PlayerSaveFile::OFFLINE_SAVE_PATH));

    // Padding that keeps it under the cap is still read.
    ASSERT_TRUE(UserDir::write_atomic(PlayerSaveFile::OFFLINE_SAVE_PATH,
                                      save_text(Dict{{"xp", 500}}, Dict{}, 2) + std::string(1024, ' ')));
    m.load_offline_data();
    EXPECT_EQ(m.progress()->xp, 500);
}

// The digest must depend on the content alone, not on key order or on how a number is typed. The
// object is normalised, written compactly with sorted keys and then hashed with SHA-256.
TEST_F(PlayerDataTest, TheChecksumIsOverTheNormalisedCompactObject) {
    const Dict sample{{"version", 1}, {"test", "value"}, {"number", 42}};
    const std::string text = R"({"number":42,"test":"value","version":1})";
    EXPECT_EQ(text.size(), 40u);
    EXPECT_EQ(to_json_sorted(PlayerSaveFile::_normalize_for_checksum(Value(sample))), text);
    EXPECT_EQ(PlayerSaveFile::_calculate_checksum(sample), sha256_hex(text));
    // Whole numbers count the same as integer or real: 1.0 is written as 1 before hashing.
    // Otherwise a save whose integers come back from the parser as reals would fail its own check.
    EXPECT_EQ(PlayerSaveFile::_calculate_checksum(Dict{{"version", 1.0}, {"test", "value"}, {"number", 42}}),
              sha256_hex(text));
    EXPECT_EQ(PlayerSaveFile::_calculate_checksum(Dict{{"number", 42.0}, {"test", "value"}, {"version", 1}}),
              sha256_hex(text));
    EXPECT_NE(PlayerSaveFile::_calculate_checksum(Dict{{"version", 1}, {"test", "value"}, {"number", 43}}),
              sha256_hex(text));
    EXPECT_TRUE(PlayerSaveFile::_verify_checksum(sample, ""));
    EXPECT_FALSE(PlayerSaveFile::_verify_checksum(sample, sha256_hex("other")));
    // Nested objects and lists, reals that are not whole, and the checksum key itself left out.
    Dict nested{{"b", Array{Dict{{"z", 1.5}, {"a", 2.0}}}}, {"checksum", "ignored"}};
    EXPECT_EQ(PlayerSaveFile::_calculate_checksum(nested), sha256_hex(R"({"b":[{"a":2,"z":1.5}]})"));
}

// migrate_data() goes up one version at a time and lists the versions it reached, so 1 to 2 gives
// {2}. An object without a version counts as version 1. From version 0 the first step would have
// to produce version 1, which is why the error names 1 and not 0.
TEST_F(PlayerDataTest, MigrationFromVersionOne) {
    const Dict v1{{"version", 1},
                  {"progress", Dict{{"xp", 500}, {"level", 3}, {"achievements", Array{"first"}}}},
                  {"inventory", Dict{{"owned_mechs", Array{"atlas"}},
                                     {"saved_loadouts", Dict{{"atlas", Array{Dict{{"name", "A"}}}}}}}}};
    struct Case {
        const char* name;
        Dict data;
        bool success;
        std::string message_part;
        std::vector<int64_t> applied;
    };
    std::vector<Case> cases = {
        {"current version", Dict{{"version", 2}, {"progress", Dict{}}}, true, "", {}},
        {"newer version", Dict{{"version", 12}}, false, "más nueva", {}},
        {"version 1", v1, true, "", {2}},
        {"no version", Dict{{"progress", Dict{}}}, true, "", {2}},
        {"version 0", Dict{{"version", 0}}, false, "No existe migración para versión 1", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MigrationResult r = PlayerSaveFile::migrate_data(c.data);
        EXPECT_EQ(r.success, c.success);
        EXPECT_NE(r.error_message.find(c.message_part), std::string::npos) << r.error_message;
        EXPECT_EQ(r.migrations_applied, c.applied);
        if (c.success) {
            EXPECT_EQ(r.data.get_int("version"), 2);
        }
    }
    MigrationResult r = PlayerSaveFile::migrate_data(v1);
    EXPECT_EQ(r.from_version, 1);
    EXPECT_EQ(r.to_version, 2);
    // A reference into the result, which must outlive its use here.
    const Dict& progress = r.data.get("progress").dict();
    EXPECT_EQ(progress.get_int("xp"), 500);
    EXPECT_EQ(progress.get("achievements"), Value(Array{"first"})) << "existing values stay";
    // The fallback is true on purpose: if the migration had not added the key, this would read
    // true and fail.
    EXPECT_FALSE(progress.get_bool("tutorial_completed", true));
    EXPECT_EQ(r.data.get("inventory")["favorite_mechs"], Value(Array{}));
    EXPECT_EQ(r.data.get("inventory")["saved_loadouts"], v1.get("inventory")["saved_loadouts"]);
    EXPECT_EQ(v1.get_int("version"), 1) << "the input is not changed";

    // Loaded from disk: read, then rewritten at once as version 2 with a checksum.
    ASSERT_TRUE(UserDir::write_atomic(PlayerSaveFile::OFFLINE_SAVE_PATH,
                                      save_text(Dict{{"xp", 500}, {"level", 3}}, Dict{}, 1, false)));
    PlayerDataManagerCore m;
    Events ev;
    ev.attach(m);
    // No change is made after this load, so the version 2 file read below was written by the load
    // itself.
    m.load_offline_data();
    EXPECT_EQ(ev.loaded, 1);
    EXPECT_EQ(m.progress()->xp, 500);
    EXPECT_EQ(m.progress()->level, 3);
    Dict written = read_save(PlayerSaveFile::OFFLINE_SAVE_PATH);
    EXPECT_EQ(written.get_int("version"), 2);
    // SHA-256 is 32 bytes, which makes 64 hex digits.
    EXPECT_EQ(written.get_string("checksum").size(), 64u);
    EXPECT_EQ(written.get("progress")["achievements"], Value(Array{}));
    EXPECT_EQ(written.get("inventory")["favorite_mechs"], Value(Array{}));
}

// One row per way a load can end, each with a new manager. A refused file gives an error, no
// data_loaded and a fresh record to play on with; a file of a newer version gives both an error
// and its data.
TEST_F(PlayerDataTest, EveryLoadOutcome) {
    const Dict progress{{"xp", 120}, {"level", 2}, {"credits", 640}};
    const Dict inventory{{"owned_mechs", Array{"locust"}}};
    const std::string good = save_text(progress, inventory, 2);
    std::string edited = good;
    // Swaps the first "120" in the text for "9999" and leaves the rest alone. The text is still
    // valid JSON, but content and checksum no longer match.
    edited.replace(edited.find("120"), 3, "9999");
    struct Case {
        const char* name;
        std::optional<std::string> text; // nullopt: no file
        DataErrorType error;
        const char* message;
        // Whether data_loaded is emitted. False does not mean null records: progress() is expected
        // to be there in every row.
        bool loaded;
        bool checksum_error;
        // Experience after the load: 120 where the file was accepted, 0 where a fresh record took
        // its place.
        int64_t xp;
        // True for the refused files. A newer version is reported as an error too but stays in
        // place, since the build that wrote it can still read it.
        bool set_aside;
    };
    std::vector<Case> cases = {
        {"no file", std::nullopt, DataErrorType::NONE, "", true, false, 0, false},
        {"not JSON", "{\"progress\": {", DataErrorType::INVALID_DATA, "JSON inválido", false, false, 0, true},
        {"not an object", "[1, 2, 3]", DataErrorType::INVALID_DATA, "JSON inválido", false, false, 0, true},
        {"empty file", "", DataErrorType::INVALID_DATA, "JSON inválido", false, false, 0, true},
        {"edited by hand", edited, DataErrorType::CHECKSUM_FAILED,
         "Los datos están corruptos (checksum inválido)", false, true, 0, true},
        {"migration impossible", save_text(progress, inventory, 0, false), DataErrorType::VERSION_MISMATCH,
         "No existe migración para versión 1", false, false, 0, true},
        {"newer version", save_text(progress, inventory, 3), DataErrorType::VERSION_MISMATCH,
         "Versión más nueva", true, false, 120, false},
        {"current version", good, DataErrorType::NONE, "", true, false, 120, false},
        {"no checksum", save_text(progress, inventory, 2, false), DataErrorType::NONE, "", true, false, 120,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp ran only once for the whole table, so a file or copy from the previous row would
        // otherwise be counted in this one.
        clear_files();
        if (c.text) {
            ASSERT_TRUE(UserDir::write_atomic(PlayerSaveFile::OFFLINE_SAVE_PATH, *c.text));
        }
        PlayerDataManagerCore m;
        Events ev;
        ev.attach(m);
        m.load_offline_data();
        if (c.error == DataErrorType::NONE) {
            EXPECT_TRUE(ev.errors.empty());
        } else {
            ASSERT_EQ(ev.errors.size(), 1u);
            EXPECT_EQ(ev.errors[0].type, c.error);
            EXPECT_EQ(ev.errors[0].message, c.message);
        }
        EXPECT_EQ(ev.loaded, c.loaded ? 1 : 0);
        EXPECT_EQ(m.had_checksum_error(), c.checksum_error);
        ASSERT_NE(m.progress(), nullptr);
        EXPECT_EQ(m.progress()->xp, c.xp);
        EXPECT_EQ(m.progress()->user_id, "offline_player");
        auto copies = corrupt_copies(PlayerSaveFile::OFFLINE_SAVE_PATH);
        EXPECT_EQ(copies.size(), c.set_aside ? 1u : 0u);
        if (c.set_aside) {
            EXPECT_EQ(*UserDir::read_text(copies[0]), *c.text) << "kept as it was";
            // The next write makes a new file; the damaged one stays untouched.
            m.add_xp(10);
            EXPECT_EQ(read_save(PlayerSaveFile::OFFLINE_SAVE_PATH).get("progress").get_int("xp"), 10);
            EXPECT_EQ(*UserDir::read_text(copies[0]), *c.text);
        }
    }
}

TEST_F(PlayerDataTest, AFileOfANewerVersionIsNeverWrittenBack) {
    // future_field stands for data this build does not know. Writing the record back as version 2
    // would lose it, so the whole text is compared at the end.
    const std::string newer = save_text(Dict{{"xp", 120}, {"future_field", 5}}, Dict{}, 3);
    ASSERT_TRUE(UserDir::write_atomic(PlayerSaveFile::OFFLINE_SAVE_PATH, newer));
    PlayerDataManagerCore m;
    Events ev;
    ev.attach(m);
    m.load_offline_data();
    EXPECT_TRUE(m.is_read_only());
    // With an ordinary file this would write at once. Here it must end in SAVE_FAILED, which
    // follows the version error of the load, hence at least two errors.
    m.add_xp(100);
    m.on_logout();
    EXPECT_EQ(*UserDir::read_text(PlayerSaveFile::OFFLINE_SAVE_PATH), newer);
    EXPECT_EQ(ev.saved, 0);
    ASSERT_GE(ev.errors.size(), 2u);
    EXPECT_EQ(ev.errors.back().type, DataErrorType::SAVE_FAILED);
}

TEST_F(PlayerDataTest, EachAccountKeepsItsOwnFile) {
    PlayerDataManagerCore m;
    // The second argument is left at its default here, which selects the account's own file;
    // passing false, as at the end of this test, selects the guests' file whatever the id is.
    m.load_player_data("account-A");
    m.add_xp(100);
    const std::string a_file = PlayerSaveFile::account_save_path("account-A");
    EXPECT_EQ(m.save_path(), a_file);
    EXPECT_TRUE(UserDir::exists(a_file));
    m.on_logout();
    m.load_player_data("account-B");
    EXPECT_EQ(m.progress()->xp, 0) << "B does not load A's progress";
    m.on_logout();
    m.load_player_data("account-A");
    EXPECT_EQ(m.progress()->xp, 100);
    EXPECT_FALSE(UserDir::exists(PlayerSaveFile::LOCAL_SAVE_PATH));

    // The id never becomes a path.
    const std::string hostile = "../../etc/passwd";
    // The name uses the first 32 hex digits of the id's hash, so no slash or dot of the id can
    // reach the path. An account always gets the same name, and changing this rule would leave
    // existing files unfound.
    EXPECT_EQ(PlayerSaveFile::account_save_path(hostile),
              "player_data_" + sha256_hex(hostile).substr(0, 32) + ".save");
    m.load_player_data(hostile);
    m.add_xp(5);
    EXPECT_TRUE(UserDir::exists(PlayerSaveFile::account_save_path(hostile)));

    // Offline loads keep to the guests' file.
    m.load_player_data("account-A", false);
    EXPECT_EQ(m.mode(), DataMode::OFFLINE);
    EXPECT_EQ(m.save_path(), PlayerSaveFile::OFFLINE_SAVE_PATH);
}

// Taking over means that the first account gets the 700 experience under its own id, in its own
// file, and the shared file is renamed to ".claimed". The rename is what makes it happen once: the
// second account finds no shared file and starts at 0.
TEST_F(PlayerDataTest, TheSharedFileOfOlderBuildsIsTakenOverOnceByTheFirstAccount) {
    ASSERT_TRUE(UserDir::write_atomic(PlayerSaveFile::LOCAL_SAVE_PATH,
                                      save_text(Dict{{"xp", 700}, {"user_id", "whoever"}}, Dict{}, 2)));
    PlayerDataManagerCore m;
    Events ev;
    ev.attach(m);
    m.load_player_data("first");
    EXPECT_EQ(ev.loaded, 1);
    EXPECT_EQ(m.progress()->xp, 700);
    EXPECT_EQ(m.progress()->user_id, "first");
    EXPECT_FALSE(UserDir::exists(PlayerSaveFile::LOCAL_SAVE_PATH));
    EXPECT_TRUE(UserDir::exists(std::string(PlayerSaveFile::LOCAL_SAVE_PATH) + ".claimed"));
    // Written during the load, without any change by the player. The shared name is already gone,
    // so a wait until the next write would leave the progress in no file that a load looks for.
    EXPECT_EQ(read_save(PlayerSaveFile::account_save_path("first")).get("progress").get_int("xp"), 700);
    m.load_player_data("second");
    EXPECT_EQ(m.progress()->xp, 0);
    m.load_player_data("first");
    // This time it comes from the account's own file, not from the claimed one.
    EXPECT_EQ(m.progress()->xp, 700);
}

TEST_F(PlayerDataTest, ThePlayerDataNodeWritesUnsavedChangesWhenTheProgramCloses) {
    {
        test::TreeHarness h;
        auto* data = static_cast<PlayerData*>(h.tree->add_service(std::make_unique<PlayerData>()));
        int loaded = 0;
        data->data_loaded.connect([&](std::shared_ptr<ProgressData>) { ++loaded; });
        // The node wraps the manager and passes its signals on, so listeners connect to the node
        // and must do so before the load to hear of it.
        data->load_player_data("pilot-1");
        EXPECT_EQ(loaded, 1) << "re-emitted from the manager";
        data->save_loadout("atlas", Dict{{"name", "Siege"}});
        // Confirms that nothing has written the loadout yet; the file read after the block
        // therefore comes from the closing of the tree.
        EXPECT_TRUE(data->is_dirty());
        EXPECT_EQ(data->inventory()->saved_loadouts.get("atlas").array().size(), 1u);
    } // the tree goes, as at the end of the run
    Dict saved = read_save(PlayerSaveFile::account_save_path("pilot-1"));
    EXPECT_EQ(saved.get("inventory")["saved_loadouts"]["atlas"].array()[0].get_string("name"), "Siege");
}

TEST_F(PlayerDataTest, SettingsLiveInTheirOwnFile) {
    {
        PlayerDataManagerCore m;
        EXPECT_DOUBLE_EQ(m.settings()->music_volume, 0.8);
        m.update_setting("master_volume", 0.5);
        // An unknown name is ignored: it neither raises an error nor adds a key to the file.
        m.update_setting("no_such_setting", 3);
        EXPECT_DOUBLE_EQ(m.settings()->master_volume, 0.5);
    }
    Dict file = read_save(PlayerSaveFile::SETTINGS_PATH);
    EXPECT_DOUBLE_EQ(file.get_float("master_volume"), 0.5);
    EXPECT_FALSE(file.has("no_such_setting"));
    // A new manager reads the file in its constructor, so this checks the stored value and not one
    // left in memory.
    EXPECT_DOUBLE_EQ(PlayerDataManagerCore().settings()->master_volume, 0.5);

    // Valid JSON of the wrong kind and JSON that is cut short: both must give the defaults, here
    // 1.0 in place of the earlier 0.5.
    for (const char* broken : {"[1, 2]", "{\"master_volume\": "}) {
        ASSERT_TRUE(UserDir::write_atomic(PlayerSaveFile::SETTINGS_PATH, broken));
        EXPECT_DOUBLE_EQ(PlayerDataManagerCore().settings()->master_volume, 1.0) << broken;
    }
    PlayerDataManagerCore m;
    auto replacement = std::make_shared<SettingsData>();
    replacement->language = "en";
    m.save_settings(replacement);
    EXPECT_EQ(read_save(PlayerSaveFile::SETTINGS_PATH).get_string("language"), "en");
}

TEST_F(PlayerDataTest, FileQueriesAndClearingEverything) {
    EXPECT_FALSE(PlayerDataManagerCore::has_local_save());
    EXPECT_FALSE(PlayerDataManagerCore::has_offline_save());
    PlayerDataManagerCore m;
    // Makes one file of each kind: the account's, the guests' and the settings. The default
    // trigger of add_xp() writes at once, so both saves exist without a logout.
    m.load_player_data("a");
    m.add_xp(1);
    m.load_offline_data();
    m.add_xp(1);
    m.update_setting("show_fps", true);
    EXPECT_TRUE(PlayerDataManagerCore::has_local_save());
    EXPECT_TRUE(PlayerDataManagerCore::has_offline_save());
    // What an earlier run set aside or took over is the player's data too; other programs' files stay.
    const std::string account = PlayerSaveFile::account_save_path("a");
    const std::vector<std::string> player_leftovers = {
        std::string(PlayerSaveFile::LOCAL_SAVE_PATH) + ".claimed",
        std::string(PlayerSaveFile::LOCAL_SAVE_PATH) + ".corrupt-1700000000",
        std::string(PlayerSaveFile::OFFLINE_SAVE_PATH) + ".corrupt-1700000000-2",
        std::string(PlayerSaveFile::SETTINGS_PATH) + ".corrupt-1700000000",
        account + ".corrupt-1699999999",
    };
    // Two of these end in ".corrupt-" and a number just like the player's copies. Clearing must
    // therefore go by the name in front of that ending, not by the ending alone.
    const std::vector<std::string> others = {"users.json", "users.json.corrupt-1700000000",
                                             "mech_hangar.json", "saved_loadouts.json.corrupt-1700000000"};
    for (const auto& list : {player_leftovers, others})
        for (const std::string& name : list)
            ASSERT_TRUE(UserDir::write_atomic(name, "{}"));
    // Static, so it works on the files only; the manager above still has its records in memory.
    PlayerDataManagerCore::clear_all_local_data();
    EXPECT_FALSE(PlayerDataManagerCore::has_local_save());
    EXPECT_FALSE(PlayerDataManagerCore::has_offline_save());
    EXPECT_FALSE(UserDir::exists(PlayerSaveFile::SETTINGS_PATH));
    for (const std::string& name : player_leftovers)
        EXPECT_FALSE(UserDir::exists(name)) << name;
    for (const std::string& name : others)
        EXPECT_TRUE(UserDir::exists(name)) << name;
}

} // namespace
} // namespace vordane
