// The outcome of every backend request: success with the answer's JSON object and the HTTP status, or
// failure with a code, a message and the status (0 when no HTTP answer came). Screens and flows read the
// typed fields; `to_dict()` gives the dictionary form for logs and for callers that pass results on.
#pragma once

#include "engine/core/value.hpp"

#include <string>

namespace vordane {

struct ApiResult {
    bool success = false;
    Dict data; // success only: the answer body as a JSON object, {} when empty or not an object
    int status_code = 0;
    std::string error_code;    // failure only
    std::string error_message; // failure only

    static ApiResult ok(Dict data, int status_code) {
        ApiResult r;
        r.success = true;
        r.data = std::move(data);
        r.status_code = status_code;
        return r;
    }
    static ApiResult fail(std::string code, std::string message, int status_code) {
        ApiResult r;
        r.error_code = std::move(code);
        r.error_message = std::move(message);
        r.status_code = status_code;
        return r;
    }

    // {"success", "data", "status_code"} or {"success", "error": {"code", "message"}, "status_code"}.
    Dict to_dict() const {
        if (success) return Dict{{"success", true}, {"data", data}, {"status_code", status_code}};
        return Dict{{"success", false},
                    {"error", Dict{{"code", error_code}, {"message", error_message}}},
                    {"status_code", status_code}};
    }
};

} // namespace vordane
