// The saved-loadouts file and its mirror in the loaded player's inventory.
#include "frontend/saved_loadouts_store.hpp"

#include "engine/core/user_dir.hpp"
#include "engine/core/value_codec.hpp"
#include "frontend_fakes.hpp"

#include <gtest/gtest.h>

using namespace vordane;

namespace {

// Checks how saved loadouts move between dictionaries, one encoded file in the user directory and
// the mirror in the player's data. Tests start from an emptied directory, write through
// SavedLoadoutsStore or place raw bytes themselves, then inspect the file and the fake player
// separately. The two are keyed differently: the file by loadout name, the mirror by chassis and
// then by slot. Reading tells a missing file from an invalid one, and a save over an invalid one
// first moves it aside.
constexpr const char* STORE = SavedLoadoutsStore::SAVED_LOADOUTS_PATH;

// Leaves out "name" on purpose of the callers: save_entry fills it in, and the mirror listing test
// needs an entry without one. Whole numbers and fractions are mixed so that a round trip covers
// both types.
Dict entry(const std::string& mech_name, int tonnage) {
    return Dict{{"mech_name", mech_name},
                {"mech_tonnage", tonnage},
                {"engine_rating", 200},
                {"heat_sinks", 10},
                {"armor_weight", 0.0},
                {"current_weight", 18.5},
                {"loadout", Dict{{"4", Array{Dict{{"name", "Medium Laser"}, {"type", 0}}}}}}};
}

class Store : public ::testing::Test {
  protected:
    // Empties the user directory, on which the MISSING result and the file counts depend. Two
    // tests also call it halfway through to start again with no files.
    void SetUp() override {
        for (const std::string& name : UserDir::list(UserDir::root()))
            UserDir::remove(UserDir::root() + "/" + name);
    }
};

} // namespace

TEST_F(Store, ReadsWhatItWroteWithEveryValueType) {
    // No file at all is its own status, separate from INVALID, which would have the next save set
    // something aside.
    EXPECT_EQ(SavedLoadoutsStore::read().status, SavedLoadoutsStore::ReadStatus::MISSING);
    Dict written{{"Brawler", entry("Hunchback HBK-4G", 50)}};
    // Adds a boolean to the strings, numbers, lists and nested dictionaries that entry already
    // holds.
    written["Brawler"]["flag"] = true;
    ASSERT_TRUE(SavedLoadoutsStore::write(written));
    SavedLoadoutsStore::ReadResult back = SavedLoadoutsStore::read();
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back.entries, written);
    // The number types must survive as well: 50 has to come back as an integer and 18.5 as a
    // float.
    EXPECT_TRUE(back.entries.get("Brawler")["mech_tonnage"].is_int());
    EXPECT_TRUE(back.entries.get("Brawler")["current_weight"].is_float());
    // Not JSON, despite the file's name.
    EXPECT_NE(UserDir::read_text(STORE)->front(), '{');
}

TEST_F(Store, SavingANameTwiceKeepsOneEntryInTheFileAndOneMirrorSlot) {
    test::FakePlayerData player;
    player.loaded = true;
    EXPECT_EQ(SavedLoadoutsStore::save_entry("Brawler", entry("Hunchback HBK-4G", 50), &player).slot, 0);
    // Differs from the first save only in its weight, 30.0 instead of 18.5, which shows which of
    // the two was kept.
    Dict later = entry("Hunchback HBK-4G", 50);
    later.set("current_weight", 30.0);
    SavedLoadoutsStore::SaveResult again = SavedLoadoutsStore::save_entry("Brawler", later, &player);
    EXPECT_TRUE(again.written);
    // Chassis and name both match the first save, so its slot 0 is used again instead of a new
    // one.
    EXPECT_EQ(again.slot, 0);
    SavedLoadoutsStore::ReadResult file = SavedLoadoutsStore::read();
    ASSERT_EQ(file.entries.size(), 1u);
    EXPECT_EQ(file.entries.get("Brawler").get_float("current_weight"), 30.0);
    EXPECT_EQ(file.entries.get("Brawler").get_string("name"), "Brawler");
    ASSERT_EQ(player.mirror.get("Hunchback HBK-4G").array().size(), 1u);
    EXPECT_EQ(player.mirror.get("Hunchback HBK-4G").array()[0].get_float("current_weight"), 30.0);

    // The same name on another chassis replaces the file entry but adds a mirror entry.
    SavedLoadoutsStore::save_entry("Brawler", entry("Atlas AS7-D", 100), &player);
    file = SavedLoadoutsStore::read();
    EXPECT_EQ(file.entries.get("Brawler").get_string("mech_name"), "Atlas AS7-D");
    // The mirror now has two chassis keys, Hunchback and Atlas, each with a "Brawler".
    EXPECT_EQ(player.mirror.size(), 2u);
    // The listing is keyed by loadout name, so the two entries fall together into one, and the
    // Atlas, added last, wins.
    Dict listed = SavedLoadoutsStore::list_mirror(&player);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed.get("Brawler").get_string("mech_name"), "Atlas AS7-D");
}

TEST_F(Store, WithoutALoadedPlayerOnlyTheFileChanges) {
    // The fake starts out not loaded. That case and a null player must behave alike: the file is
    // written and the player gets no calls.
    test::FakePlayerData player;
    EXPECT_TRUE(SavedLoadoutsStore::save_entry("Solo", entry("Locust LCT-1V", 20), &player).written);
    EXPECT_TRUE(SavedLoadoutsStore::save_entry("Solo2", entry("Locust LCT-1V", 20), nullptr).written);
    EXPECT_TRUE(player.calls.empty());
    EXPECT_EQ(SavedLoadoutsStore::read().entries.size(), 2u);
}

TEST_F(Store, AnUnreadableStoreIsSetAsideBeforeASaveReplacesIt) {
    // The escape ends at the "n" because that is no hex digit. A text starting with a to f would
    // be read as part of the escape and change the bytes.
    const std::string garbage = "\x01not a value at all";
    UserDir::write_atomic(STORE, garbage);
    EXPECT_EQ(SavedLoadoutsStore::read().status, SavedLoadoutsStore::ReadStatus::INVALID);
    EXPECT_FALSE(SavedLoadoutsStore::delete_from_file("Anything"));
    EXPECT_EQ(UserDir::read_text(STORE), garbage) << "a delete leaves a bad file alone";

    ASSERT_TRUE(SavedLoadoutsStore::save_entry("Fresh", entry("Locust LCT-1V", 20), nullptr).written);
    // Nothing is carried over from the unreadable file, so the new store holds just the entry
    // being saved.
    EXPECT_EQ(SavedLoadoutsStore::read().entries.keys(), std::vector<std::string>{"Fresh"});
    std::vector<std::string> files = UserDir::list(UserDir::root());
    ASSERT_EQ(files.size(), 2u);
    // rfind with position 0 tests for a prefix, which leaves the rest of the name open. The test
    // counts on the listing putting the store's own, shorter name first.
    EXPECT_EQ(files[1].rfind("saved_loadouts.json.corrupt-", 0), 0u);
    EXPECT_EQ(UserDir::read_text(UserDir::root() + "/" + files[1]), garbage);

    // A well-formed value that is not a dictionary is not a store either.
    SetUp();
    // The bytes decode properly this time, so it is the kind of value that makes the store
    // invalid.
    Bytes list = ValueCodec::encode(Value(Array{1, 2}));
    UserDir::write_atomic(STORE, std::string(list.begin(), list.end()));
    EXPECT_EQ(SavedLoadoutsStore::read().status, SavedLoadoutsStore::ReadStatus::INVALID);
}

TEST_F(Store, AStoreLargerThanTheCapIsNotReadAndIsSetAsideLikeADamagedOne) {
    // A well-formed dictionary, only too large: no loadout the game saves comes near it.
    Dict huge{{"Huge", entry("Atlas AS7-D", 100)}};
    // The note alone is as long as the cap, so the names and the other values push the encoded
    // size over it.
    huge["Huge"]["notes"] = std::string(SavedLoadoutsStore::MAX_FILE_BYTES, 'x');
    Bytes bytes = ValueCodec::encode(Value(huge));
    ASSERT_GT(bytes.size(), SavedLoadoutsStore::MAX_FILE_BYTES);
    ASSERT_TRUE(UserDir::write_atomic(STORE, std::string(bytes.begin(), bytes.end())));
    EXPECT_EQ(SavedLoadoutsStore::read().status, SavedLoadoutsStore::ReadStatus::INVALID);

    ASSERT_TRUE(SavedLoadoutsStore::save_entry("Fresh", entry("Locust LCT-1V", 20), nullptr).written);
    EXPECT_EQ(SavedLoadoutsStore::read().entries.keys(), std::vector<std::string>{"Fresh"});
    std::vector<std::string> files = UserDir::list(UserDir::root());
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[1].rfind("saved_loadouts.json.corrupt-", 0), 0u);
    // Comparing sizes shows that the copy was not cut off at the cap.
    EXPECT_EQ(UserDir::read_text(UserDir::root() + "/" + files[1])->size(), bytes.size()) << "kept whole";

    // Just under the cap is still a store.
    SetUp();
    Dict big{{"Big", entry("Atlas AS7-D", 100)}};
    // Leaves 1024 bytes for the rest of the entry and the encoding; the size assertion below
    // confirms that this is enough.
    big["Big"]["notes"] = std::string(SavedLoadoutsStore::MAX_FILE_BYTES - 1024, 'x');
    bytes = ValueCodec::encode(Value(big));
    ASSERT_LE(bytes.size(), SavedLoadoutsStore::MAX_FILE_BYTES);
    ASSERT_TRUE(UserDir::write_atomic(STORE, std::string(bytes.begin(), bytes.end())));
    EXPECT_TRUE(SavedLoadoutsStore::read().ok());
}

TEST_F(Store, DeletingFromTheFileKeepsTheOtherEntriesAndTheMirror) {
    test::FakePlayerData player;
    player.loaded = true;
    // Three names on the same chassis fill three slots under a single mirror key.
    for (const char* name : {"A", "B", "C"})
        SavedLoadoutsStore::save_entry(name, entry("Hunchback HBK-4G", 50), &player);
    EXPECT_TRUE(SavedLoadoutsStore::delete_from_file("B"));
    EXPECT_EQ(SavedLoadoutsStore::read().entries.keys(), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(player.mirror.get("Hunchback HBK-4G").array().size(), 3u);

    // The saves above may have marked the player too, so only the difference is checked.
    const int dirty_before = player.dirty_marks;
    // The entry supplies the chassis and "A" the loadout name. The file keeps its own "A", as the
    // last check shows.
    EXPECT_TRUE(SavedLoadoutsStore::delete_from_mirror(entry("Hunchback HBK-4G", 50), "A", &player));
    EXPECT_EQ(player.dirty_marks, dirty_before + 1);
    EXPECT_EQ(player.mirror.get("Hunchback HBK-4G").array().size(), 2u);
    EXPECT_EQ(SavedLoadoutsStore::read().entries.keys(), (std::vector<std::string>{"A", "C"}));
}

TEST_F(Store, TheMirrorListingNamesSlotsAndSkipsFillers) {
    test::FakePlayerData player;
    player.loaded = true;
    Dict unnamed = entry("Atlas AS7-D", 100);
    Dict named_a = entry("Atlas AS7-D", 100);
    named_a.set("name", "Twin");
    Dict named_b = entry("Locust LCT-1V", 20);
    named_b.set("name", "Twin");
    // The empty dictionary is a filler: it is not listed but still takes slot 0. The unnamed entry
    // is therefore in slot 1 and gets the name "Atlas AS7-D_slot_1".
    player.mirror.set("Atlas AS7-D", Array{Dict{}, unnamed, named_a});
    player.mirror.set("Locust LCT-1V", Array{named_b});
    Dict listed = SavedLoadoutsStore::list_mirror(&player);
    EXPECT_EQ(listed.keys(), (std::vector<std::string>{"Atlas AS7-D_slot_1", "Twin"}));
    // Both chassis have a "Twin", and the one met later replaces the earlier one.
    EXPECT_EQ(listed.get("Twin").get_string("mech_name"), "Locust LCT-1V");
    // The id goes before the name when both are present; with neither, the key is an empty string.
    EXPECT_EQ(SavedLoadoutsStore::mech_key(Dict{{"mech_id", "m-7"}, {"mech_name", "X"}}), "m-7");
    EXPECT_EQ(SavedLoadoutsStore::mech_key(Dict{}), "");
}
