// Internal bridge between Value and nlohmann-json documents; used by the JSON text and MessagePack code.
#pragma once

#include "engine/core/value.hpp"

#include <nlohmann/json.hpp>

#include <cmath>
#include <string>

namespace vordane {

template <class J> J to_nlohmann(const Value& v) {
    switch (v.type()) {
    case Value::Type::NIL:
        return J(nullptr);
    case Value::Type::BOOL:
        return J(v.as_bool());
    case Value::Type::INT:
        return J(v.as_int());
    case Value::Type::FLOAT: {
        double d = v.as_float();
        if (!std::isfinite(d)) return J(nullptr);
        return J(d);
    }
    case Value::Type::STRING:
        return J(v.as_string());
    case Value::Type::ARRAY: {
        J arr = J::array();
        for (const auto& item : v.array())
            arr.push_back(to_nlohmann<J>(item));
        return arr;
    }
    case Value::Type::DICT: {
        J obj = J::object();
        for (const auto& [key, item] : v.dict())
            obj[key] = to_nlohmann<J>(item);
        return obj;
    }
    }
    return J(nullptr);
}

template <class J> Value from_nlohmann(const J& j) {
    switch (j.type()) {
    case nlohmann::json::value_t::null:
        return Value();
    case nlohmann::json::value_t::boolean:
        return Value(j.template get<bool>());
    case nlohmann::json::value_t::number_integer:
        return Value(j.template get<int64_t>());
    case nlohmann::json::value_t::number_unsigned: {
        uint64_t u = j.template get<uint64_t>();
        if (u > static_cast<uint64_t>(INT64_MAX)) return Value(static_cast<double>(u));
        return Value(static_cast<int64_t>(u));
    }
    case nlohmann::json::value_t::number_float:
        return Value(j.template get<double>());
    case nlohmann::json::value_t::string:
        return Value(j.template get<std::string>());
    case nlohmann::json::value_t::array: {
        Array arr;
        arr.reserve(j.size());
        for (const auto& item : j)
            arr.push_back(from_nlohmann(item));
        return Value(std::move(arr));
    }
    case nlohmann::json::value_t::object: {
        Dict d;
        for (auto it = j.begin(); it != j.end(); ++it)
            d.set(it.key(), from_nlohmann(it.value()));
        return Value(std::move(d));
    }
    default:
        return Value();
    }
}

template <class J> std::string dump_with_indent(const J& j, const std::string& indent) {
    if (indent.empty()) return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // nlohmann indents with a repeated single character; a multi-character unit is not needed here.
    return j.dump(static_cast<int>(indent.size()), indent[0], false,
                  nlohmann::json::error_handler_t::replace);
}

} // namespace vordane
