// A combat-log line as tests record it (text and colour), compared with colours to three decimals: the
// rules write some colours with more digits than the named ones.
#pragma once

#include "engine/core/math_types.hpp"

#include <cmath>
#include <ostream>
#include <string>

namespace vordane::test {

struct LogLine {
    std::string text;
    Color color;
    bool operator==(const LogLine& o) const {
        auto near = [](float a, float b) { return std::fabs(a - b) < 1e-3f; };
        return text == o.text && near(color.r, o.color.r) && near(color.g, o.color.g) &&
               near(color.b, o.color.b) && near(color.a, o.color.a);
    }
};

inline std::ostream& operator<<(std::ostream& os, const LogLine& l) {
    return os << '"' << l.text << "\" (" << l.color.r << ", " << l.color.g << ", " << l.color.b << ")";
}

} // namespace vordane::test
