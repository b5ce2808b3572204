// Internal bridge between Value and nlohmann-json: documents for writing, SAX events for reading; used by
// the JSON text and MessagePack code.
#pragma once

#include "engine/core/value.hpp"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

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
        auto& members = obj.template get_ref<typename J::object_t&>();
        for (const auto& [key, item] : v.dict()) {
            if constexpr (std::is_same_v<J, nlohmann::ordered_json>) {
                // The ordered map looks for the key before every insertion, which makes a wide map
                // (one decoded from a peer, say) quadratic to write. A Dict's keys are distinct already.
                using Members = typename J::object_t::Container;
                static_cast<Members&>(members).emplace_back(key, to_nlohmann<J>(item));
            } else {
                members.emplace_hint(members.end(), key, to_nlohmann<J>(item));
            }
        }
        return obj;
    }
    }
    return J(nullptr);
}

// Builds a Value straight from nlohmann's SAX events, for MessagePack and JSON text alike: no
// intermediate document and no recursion, nesting refused beyond `max_depth` while the input is read,
// and each map built at its end in O(n log n) (Dict::from_items), so decoding stays near linear in the
// input whatever its shape.
class BoundedValueBuilder {
  public:
    using number_integer_t = nlohmann::json::number_integer_t;
    using number_unsigned_t = nlohmann::json::number_unsigned_t;
    using number_float_t = nlohmann::json::number_float_t;
    using string_t = nlohmann::json::string_t;
    using binary_t = nlohmann::json::binary_t;

    // LAST_WINS reads a repeated key as repeated set() calls would; REFUSE fails the input.
    enum class RepeatedKeys { LAST_WINS, REFUSE };

    BoundedValueBuilder(int max_depth, RepeatedKeys repeated) : _max_depth(max_depth), _repeated(repeated) {}

    bool null() { return put(Value()); }
    bool boolean(bool b) { return put(Value(b)); }
    bool number_integer(number_integer_t i) { return put(Value(static_cast<int64_t>(i))); }
    bool number_unsigned(number_unsigned_t u) {
        if (u > static_cast<uint64_t>(INT64_MAX)) return put(Value(static_cast<double>(u)));
        return put(Value(static_cast<int64_t>(u)));
    }
    bool number_float(number_float_t f, const string_t&) { return put(Value(static_cast<double>(f))); }
    bool string(string_t& s) { return put(Value(std::move(s))); }
    bool binary(binary_t&) {
        error = "binary values are not supported";
        return false;
    }
    bool start_object(std::size_t) { return open(true); }
    bool key(string_t& k) {
        _stack.back().key = std::move(k);
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(false); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) {
        error = ex.what();
        error_position = position;
        return false;
    }

    Value root;
    bool has_root = false;
    std::string error;
    // Byte offset of a syntax error reported by the parser (0 for the builder's own refusals).
    std::size_t error_position = 0;
    // True when the input was refused for its nesting.
    bool too_deep = false;

  private:
    // One open container. The element counts a header announces are never trusted for reserving.
    struct Frame {
        bool is_object = false;
        Array array;
        std::vector<Dict::Item> items;
        std::string key;
    };

    bool open(bool is_object) {
        if (static_cast<int>(_stack.size()) >= _max_depth) {
            error = "nesting deeper than " + std::to_string(_max_depth) + " levels";
            too_deep = true;
            return false;
        }
        _stack.emplace_back();
        _stack.back().is_object = is_object;
        return true;
    }
    bool close() {
        Frame frame = std::move(_stack.back());
        _stack.pop_back();
        if (!frame.is_object) return put(Value(std::move(frame.array)));
        size_t repeated = 0;
        Dict dict = Dict::from_items(std::move(frame.items), &repeated);
        if (repeated > 0 && _repeated == RepeatedKeys::REFUSE) {
            error = "a map repeats a key";
            return false;
        }
        return put(Value(std::move(dict)));
    }
    bool put(Value v) {
        if (_stack.empty()) {
            root = std::move(v);
            has_root = true;
            return true;
        }
        Frame& top = _stack.back();
        if (top.is_object)
            top.items.emplace_back(std::move(top.key), std::move(v));
        else
            top.array.push_back(std::move(v));
        return true;
    }

    int _max_depth;
    RepeatedKeys _repeated;
    std::vector<Frame> _stack;
};

template <class J> std::string dump_with_indent(const J& j, const std::string& indent) {
    if (indent.empty()) return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // nlohmann indents with a repeated single character; a multi-character unit is not needed here.
    return j.dump(static_cast<int>(indent.size()), indent[0], false,
                  nlohmann::json::error_handler_t::replace);
}

} // namespace vordane
