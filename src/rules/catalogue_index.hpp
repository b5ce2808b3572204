// Storage shared by the three catalogue tables: the records in catalogue order as one dictionary
// (id -> record), plus a hash index for constant-time lookups by id. Built once, never changed, so the
// pointers it hands out stay valid for the whole run.
#pragma once

#include "engine/core/value.hpp"

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vordane {

class CatalogueIndex {
  public:
    // Each record carries its id under "id".
    explicit CatalogueIndex(std::vector<Dict> records);
    CatalogueIndex(const CatalogueIndex&) = delete;
    CatalogueIndex& operator=(const CatalogueIndex&) = delete;

    // One record per row of a compile-time table, in the table's order. Returned as a prvalue, so a
    // function-local static can be initialised from it directly.
    template <typename Row, std::size_t N, typename ToRecord>
    static CatalogueIndex from_rows(const Row (&rows)[N], ToRecord to_record) {
        std::vector<Dict> records;
        records.reserve(N);
        for (const Row& row : rows)
            records.push_back(to_record(row));
        return CatalogueIndex(std::move(records));
    }

    const Dict& database() const { return _database; }
    // The records in catalogue order.
    const std::vector<const Dict*>& rows() const { return _rows; }
    const Dict* find(std::string_view id) const;
    bool contains(std::string_view id) const { return find(id) != nullptr; }
    // The record with that id, or empty_record().
    const Dict& get(std::string_view id) const;
    // The ids in catalogue order.
    std::vector<std::string> ids() const { return _database.keys(); }
    // The records, in catalogue order, for which `keep(record)` holds.
    template <typename Predicate> std::vector<const Dict*> rows_where(Predicate keep) const {
        std::vector<const Dict*> out;
        for (const Dict* row : _rows)
            if (keep(*row)) out.push_back(row);
        return out;
    }

    static const Dict& empty_record();

  private:
    Dict _database;
    std::vector<const Dict*> _rows;
    // Keys view the ids stored in _database, which never changes after construction.
    std::unordered_map<std::string_view, const Dict*> _by_id;
};

} // namespace vordane
