// printf-style formatting into a std::string, for the catalogue's fixed message and report texts
// (the standard library on our compiler has no std::format yet).
#pragma once

#include <string>

namespace vordane {

std::string format_text(const char* format, ...) __attribute__((format(printf, 1, 2)));
// ASCII letters in capitals; other bytes (UTF-8 signs included) unchanged.
std::string upper_case(std::string text);

} // namespace vordane
