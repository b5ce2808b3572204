// Copying and the dictionary form of a damage result.
#include "rules/damage_result.hpp"

namespace vordane {

// The owning pointer to the next link rules out a generated copy, so the members are listed by
// hand, and a field added to the struct must be added here too. Copying the pointed-to result
// calls this constructor again, link by link, until a null pointer ends the chain; the two chains
// then share nothing.
DamageResult::DamageResult(const DamageResult& other)
    : armor_damage(other.armor_damage), structure_damage(other.structure_damage),
      location_destroyed(other.location_destroyed), mech_destroyed(other.mech_destroyed),
      critical_hit(other.critical_hit), transferred_to(other.transferred_to),
      transfer_result(other.transfer_result ? std::make_unique<DamageResult>(*other.transfer_result)
                                            : nullptr),
      success(other.success), message(other.message) {}

// The full copy is made before anything in this object changes, so a failed allocation leaves it
// as it was, and assigning a result from its own transfer chain works. The std::move selects the
// defaulted move assignment; without it this operator would call itself endlessly.
DamageResult& DamageResult::operator=(const DamageResult& other) {
    if (this != &other) {
        DamageResult copy(other);
        *this = std::move(copy);
    }
    return *this;
}

DamageResult DamageResult::failure(const std::string& message) {
    DamageResult r;
    r.success = false;
    r.message = message;
    return r;
}

// Recurses down the chain: 10 here and 5 at the next location give 15.
int DamageResult::total_armor_damage() const {
    return armor_damage + (transfer_result ? transfer_result->total_armor_damage() : 0);
}

int DamageResult::total_structure_damage() const {
    return structure_damage + (transfer_result ? transfer_result->total_structure_damage() : 0);
}

Dict DamageResult::to_dict() const {
    if (!success) return Dict{{"success", false}, {"message", message}};
    Dict d{{"armor_damage", armor_damage},
           {"structure_damage", structure_damage},
           {"location_destroyed", location_destroyed},
           {"mech_destroyed", mech_destroyed},
           {"critical_hit", critical_hit},
           {"transferred_to", transferred_to}};
    if (transfer_result) d.set("transfer_result", transfer_result->to_dict());
    return d;
}

} // namespace vordane
