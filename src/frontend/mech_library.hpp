// The built-in catalogue of mech designs: seven chassis with their variants, each variant a catalogue
// row (name, movement points, armour per location, weapons, heat capacity, gunnery skill). The order of
// chassis and variants is behaviour: lists are returned in it and a chassis's first variant is its
// default. Rows name their weapon ranges "range_short" / "range_medium" / "range_long".
#pragma once

#include "engine/core/value.hpp"

#include <string>
#include <utility>
#include <vector>

namespace vordane {

class MechLibraryData {
  public:
    MechLibraryData() = delete;

    // Chassis name -> {"tonnage": int, "variants": {variant code -> row}}, in catalogue order.
    static const Dict& mech_library();

    // The seven (chassis, variant) pairs of the default hangar, in order.
    static const std::vector<std::pair<std::string, std::string>>& default_hangar();
};

} // namespace vordane
