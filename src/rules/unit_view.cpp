// The unit interface's default rules (those of the server's mech record) and the record adapter.
#include "rules/unit_view.hpp"

namespace vordane {

// Fallback for units that do not apply damage themselves; one that answers true to
// offers_take_damage has to override it.
DamageResult UnitView::take_damage(const std::string& location, int damage) {
    (void)location;
    (void)damage;
    return DamageResult::failure("Target cannot take damage");
}

// An entry without "current" reads as 0 here, whereas check_destroyed_state counts it as intact.
std::optional<int> UnitView::points_current(const Dict* map, const std::string& location) {
    if (map == nullptr) return std::nullopt;
    const Value* entry = map->find(location);
    if (entry == nullptr) return std::nullopt;
    return static_cast<int>(entry->get_int("current", 0));
}

// Changes existing locations only; an unknown one is ignored, not added. An entry that is not a
// dictionary is replaced by one, while an existing dictionary keeps its other keys, such as "max".
void UnitView::set_points_current(Dict* map, const std::string& location, int value) {
    if (map == nullptr) return;
    Value* entry = map->find(location);
    if (entry == nullptr) return;
    if (!entry->is_dict()) *entry = Dict{};
    entry->dict().set("current", value);
}

// Expects the location's structure to be at 0 already, because the closing check reads the
// structure map again.
void UnitView::handle_location_destroyed(const std::string& location) {
    if (Array* weapons = get_weapons_list()) {
        for (Value& w : *weapons) {
            if (w.is_dict() && w.get_string("location", "") == location) w.dict().set("destroyed", true);
        }
    }
    if (location == "head" || location == "center_torso") {
        set_is_destroyed(true);
        if (get_death_reason().empty()) set_death_reason(location + " destroyed");
    }
    // The first cause stays: on a record, losing the head has just written "head destroyed", so
    // this text is skipped. It is meant for the second leg, which is not vital by itself.
    if (check_destroyed_state() && get_death_reason().empty()) set_death_reason("Both legs destroyed");
}

bool UnitView::check_destroyed_state() {
    // A missing location or a missing "current" counts as intact.
    const Dict* structure = get_structure_map();
    auto gone = [&](const char* loc) {
        if (structure == nullptr) return false;
        const Value* entry = structure->find(loc);
        if (entry == nullptr || !entry->is_dict() || !entry->has("current")) return false;
        return entry->get_int("current", 0) <= 0;
    };
    // One lost leg is not enough: left 0 and right 3 answers false.
    return gone("head") || gone("center_torso") || (gone("left_leg") && gone("right_leg"));
}

std::optional<HexCoord> DictUnitView::get_hex_position() const {
    const Value* v = _record->find("hex_position");
    if (v == nullptr) return std::nullopt;
    // Both entries must be numbers; further entries are ignored. Anything that fits neither form
    // counts as no position.
    if (v->is_array() && v->array().size() >= 2 && v->array()[0].is_number() && v->array()[1].is_number()) {
        return HexCoord{static_cast<int>(v->array()[0].as_int()), static_cast<int>(v->array()[1].as_int())};
    }
    if (v->is_dict() && v->has("q") && v->has("r")) {
        return HexCoord{static_cast<int>(v->get_int("q")), static_cast<int>(v->get_int("r"))};
    }
    return std::nullopt;
}

// A lookup, not a clamp: a missing movement type or a value such as 4 gives 0.
int DictUnitView::get_attacker_movement_modifier() const {
    switch (_record->get_int("movement_type_used", 0)) {
    case 1:
        return 1;
    case 2:
        return 2;
    case 3:
        return 3;
    default:
        return 0;
    }
}

// A "pilot_skill" that is present but not a number also falls through to the gunnery skill.
std::optional<int> DictUnitView::get_pilot_skill() const {
    if (auto v = _int("pilot_skill")) return v;
    return _int("gunnery_skill");
}

// Returns nullopt instead of a default, so each rule can apply its own. A number stored as text
// counts as absent.
std::optional<int> DictUnitView::_int(const char* key) const {
    const Value* v = _record->find(key);
    if (v == nullptr || !v->is_number()) return std::nullopt;
    return static_cast<int>(v->as_int());
}

// Strict about the kind: a stored 1 is not taken as true.
std::optional<bool> DictUnitView::_bool(const char* key) const {
    const Value* v = _record->find(key);
    if (v == nullptr || !v->is_bool()) return std::nullopt;
    return v->as_bool();
}

const Dict* DictUnitView::_dict(const char* key) const {
    const Value* v = _record->find(key);
    return v != nullptr && v->is_dict() ? &v->dict() : nullptr;
}

// Points into the record itself, so writes through it change the record. A missing key is not
// created.
Dict* DictUnitView::_dict(const char* key) {
    Value* v = _record->find(key);
    return v != nullptr && v->is_dict() ? &v->dict() : nullptr;
}

const Array* DictUnitView::_array(const char* key) const {
    const Value* v = _record->find(key);
    return v != nullptr && v->is_array() ? &v->array() : nullptr;
}

Array* DictUnitView::_array(const char* key) {
    Value* v = _record->find(key);
    return v != nullptr && v->is_array() ? &v->array() : nullptr;
}

} // namespace vordane
