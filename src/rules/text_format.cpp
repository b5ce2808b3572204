// printf-style formatting into a std::string.
#include "rules/text_format.hpp"

#include <cstdarg>
#include <cstdio>

namespace vordane {

// Formats twice: first to measure, then to write. The measuring pass uses up its argument list,
// hence the copy. An empty result or a formatting error returns an empty string.
std::string format_text(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int size = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string out;
    if (size > 0) {
        out.resize(static_cast<size_t>(size));
        // The extra byte is for the terminator, which lands on the string's own closing null.
        std::vsnprintf(out.data(), out.size() + 1, format, args);
    }
    va_end(args);
    return out;
}

std::string upper_case(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

} // namespace vordane
