// What damage did to one location of a unit, with the nested result of the location the rest went on
// to. The chain is nested rather than summed so that every location can roll its own critical hits
// with its own structure damage.
#pragma once

#include "engine/core/value.hpp"

#include <memory>
#include <string>

namespace vordane {

struct DamageResult {
    int armor_damage = 0;
    int structure_damage = 0;
    bool location_destroyed = false;
    bool mech_destroyed = false;
    // Damage went past the armor into a location that has a structure entry (also when no structure
    // point was left to remove).
    bool critical_hit = false;
    std::string transferred_to;
    // Present only when damage was transferred.
    std::unique_ptr<DamageResult> transfer_result;

    // The failure form, for a target that can take no damage at all.
    bool success = true;
    std::string message;

    DamageResult() = default;
    DamageResult(const DamageResult& other);
    DamageResult& operator=(const DamageResult& other);
    DamageResult(DamageResult&&) noexcept = default;
    DamageResult& operator=(DamageResult&&) noexcept = default;

    static DamageResult failure(const std::string& message);

    // Sums over the whole transfer chain.
    int total_armor_damage() const;
    int total_structure_damage() const;

    // The dictionary form of the wire and the logs: the failure form is {"success", "message"}.
    Dict to_dict() const;
};

} // namespace vordane
