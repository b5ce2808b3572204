// Shared by the fuzz targets: a property check that stops the run with a message, so libFuzzer keeps the
// input that broke it (an assert would vanish from an optimised build).
#pragma once

#include <cstdio>
#include <cstdlib>

namespace vordane::fuzz {

inline void require(bool holds, const char* property) {
    if (holds) return;
    std::fprintf(stderr, "fuzz property broken: %s\n", property);
    std::abort();
}

} // namespace vordane::fuzz
