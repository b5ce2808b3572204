// The board view's occupant identity, apart from the header so the header needs no unit definition.
#include "rules/board_view.hpp"

#include "rules/unit_view.hpp"

namespace vordane {

const void* BoardView::get_occupant(HexCoord hex) const {
    const UnitView* unit = get_unit(hex);
    return unit != nullptr ? unit->occupant_identity() : nullptr;
}

} // namespace vordane
