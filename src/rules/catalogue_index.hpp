// Storage shared by the three catalogue tables: the records in catalogue order as one dictionary
// (id -> record), plus a hash index for constant-time lookups by id. Built once, never changed, so the
// pointers it hands out stay valid for the whole run.
#pragma once

#include "engine/core/value.hpp"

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

    const Dict& database() const { return _database; }
    // The records in catalogue order.
    const std::vector<const Dict*>& rows() const { return _rows; }
    const Dict* find(std::string_view id) const;

    static const Dict& empty_record();

  private:
    Dict _database;
    std::vector<const Dict*> _rows;
    // Keys view the ids stored in _database, which never changes after construction.
    std::unordered_map<std::string_view, const Dict*> _by_id;
};

} // namespace vordane
