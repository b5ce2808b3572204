// The result of a network operation that can fail: nothing in this layer throws.
#pragma once

#include <string>

namespace vordane {

struct NetResult {
    bool ok = false;
    std::string error;

    static NetResult success() { return {true, ""}; }
    static NetResult failure(std::string error) { return {false, std::move(error)}; }
};

} // namespace vordane
