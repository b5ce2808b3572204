// Construction and lookup of the catalogue tables' shared storage.
#include "rules/catalogue_index.hpp"

namespace vordane {

CatalogueIndex::CatalogueIndex(std::vector<Dict> records) {
    for (auto& record : records) {
        // Copied out first, because the record is moved into the dictionary on the next line.
        std::string id = record.get_string("id");
        _database.set(id, Value(std::move(record)));
    }
    // Pointers and key views are taken in a second pass, when the dictionary is complete, so no
    // later insertion can disturb them.
    _rows.reserve(_database.size());
    _by_id.reserve(_database.size());
    for (const auto& [id, value] : _database) {
        const Dict* row = &value.dict();
        _rows.push_back(row);
        _by_id.emplace(std::string_view(id), row);
    }
}

const Dict* CatalogueIndex::find(std::string_view id) const {
    auto it = _by_id.find(id);
    return it != _by_id.end() ? it->second : nullptr;
}

const Dict& CatalogueIndex::get(std::string_view id) const {
    const Dict* row = find(id);
    return row != nullptr ? *row : empty_record();
}

// One shared static serves every miss, so the returned reference stays valid after the call.
const Dict& CatalogueIndex::empty_record() {
    static const Dict empty;
    return empty;
}

} // namespace vordane
