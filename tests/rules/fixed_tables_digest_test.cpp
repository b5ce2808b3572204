// The fixed game tables (weapons, ammunition, equipment, terrain and the built-in lances) were checked
// value by value against the design tables. These digests pin that reviewed state, so a slip while the
// table code is reworked (a changed number, a real turned integer, a key gained or lost, rows
// reordered) fails here. A deliberate balance change updates the digest after the rows are re-checked;
// the failure message carries the table's JSON for the comparison.
#include "rules/ammo_database.hpp"
#include "rules/equipment_database.hpp"
#include "rules/lance_data.hpp"
#include "rules/terrain_type.hpp"
#include "rules/weapons_database.hpp"

#include "engine/core/hashing.hpp"
#include "engine/core/json.hpp"

#include <gtest/gtest.h>

using namespace vordane;

namespace {

// Rows in table order, each row's keys sorted: key order inside a row is not part of the data.
Array rows_of(const Dict& table) {
    Array rows;
    for (const auto& [id, row] : table)
        rows.push_back(row);
    return rows;
}

template <class Container> Array as_array(const Container& items) {
    Array out;
    for (const auto& item : items)
        out.push_back(item);
    return out;
}

Array terrain_rows() {
    Array rows;
    for (int kind = 0; kind < TerrainType::TYPE_COUNT; ++kind)
        rows.push_back(TerrainType::get_row_dict(kind));
    return rows;
}

struct DigestCase {
    const char* table;
    Array rows;
    const char* sha256;
};

} // namespace

TEST(FixedTablesDigestTest, TablesMatchTheReviewedRows) {
    const DigestCase cases[] = {
        {"weapons", rows_of(WeaponsDatabase::database()),
         "d3365e84275d2406cc42cd8129fbb25cb063a67469e8dbe923741a3e17b51956"},
        {"ammunition", rows_of(AmmoDatabase::database()),
         "2e15c45cd567081a687e3592c7b3a9be6479c5333f9e8925bd7eb9f59a3666b5"},
        {"equipment", rows_of(EquipmentDatabase::database()),
         "3b6a4abc05f1b524c9a97cc0b017552f987c1debaf4d1c937162ae83ef55b5f4"},
        {"terrain", terrain_rows(), "b0dcb7f7c39c227e99ea959cdc31488bc7daacde489a389bdf5cca48ea1f9f97"},
        {"player lance", as_array(LanceData::get_player_lance()),
         "df94bb7df26e2df9fb9fcf65080175b5408a07dfad76d6da24687bbc597741f2"},
        {"enemy lance", as_array(LanceData::get_enemy_lance()),
         "3d9240d6e79e7c9c91402742e3f0a45597c4b5ecc234a9b493dba0a01e62ee7d"},
    };
    for (const auto& c : cases) {
        const std::string json = to_json_sorted(Value(c.rows));
        EXPECT_EQ(sha256_hex(json), c.sha256) << c.table << " table changed:\n" << json;
    }
}
