// Implementation of the dynamic value model.
#include "engine/core/value.hpp"

#include "engine/core/json.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <numeric>

namespace vordane {

namespace {
// Accessors that return references point here when there is nothing to return, so a caller never
// gets a reference to a local.
const Array EMPTY_ARRAY;
const Dict EMPTY_DICT;
const Value NULL_VALUE;
} // namespace

// ---- Dict ----

Dict::Dict(std::initializer_list<Item> items) {
    // Items go through set(), so a repeated key keeps its first position and takes its last value:
    // {a:1, b:2, a:3} becomes {a:3, b:2}.
    _items.reserve(items.size());
    for (const auto& item : items)
        set(item.first, item.second);
}

// Builds a Dict from a list that may repeat keys, with the same result as calling set() for each
// item in turn. Both branches must agree on this: first position, last value. `repeated` receives
// the number of items dropped, 1 for {a:1, b:2, a:3}.
Dict Dict::from_items(std::vector<Item> items, size_t* repeated) {
    // Below this size the linear search per key is cheaper than sorting.
    constexpr size_t LINEAR_LIMIT = 16;
    Dict out;
    size_t dropped = 0;
    if (items.size() <= LINEAR_LIMIT) {
        for (Item& item : items) {
            if (Value* existing = out.find(item.first)) {
                *existing = std::move(item.second);
                ++dropped;
            } else {
                out._items.push_back(std::move(item));
            }
        }
    } else {
        // Sorting by (key, position) groups each key's items with its first one in front. A comparison
        // sort and not a hash set: its worst case holds whatever keys a peer chooses.
        std::vector<size_t> order(items.size());
        // Indices are sorted instead of the items, so the original order is still there for the
        // final pass.
        std::iota(order.begin(), order.end(), size_t{0});
        std::sort(order.begin(), order.end(), [&items](size_t a, size_t b) {
            const int c = items[a].first.compare(items[b].first);
            return c != 0 ? c < 0 : a < b;
        });
        std::vector<bool> keep(items.size(), true);
        for (size_t i = 0; i < order.size();) {
            size_t j = i + 1;
            while (j < order.size() && items[order[j]].first == items[order[i]].first)
                ++j;
            if (j - i > 1) {
                // Positions ascend within a group, so order[j - 1] is the key's last item. With
                // "a" at positions 0, 4 and 9, slot 0 takes the value from 9, slots 4 and 9 are
                // marked as dropped, and `dropped` grows by 2.
                items[order[i]].second = std::move(items[order[j - 1]].second);
                for (size_t k = i + 1; k < j; ++k)
                    keep[order[k]] = false;
                dropped += j - i - 1;
            }
            i = j;
        }
        out._items.reserve(items.size() - dropped);
        for (size_t i = 0; i < items.size(); ++i)
            if (keep[i]) out._items.push_back(std::move(items[i]));
    }
    if (repeated) *repeated = dropped;
    return out;
}

bool Dict::has(std::string_view key) const {
    return find(key) != nullptr;
}

// A missing key is added with a null value, so even reading through this overload can grow the
// Dict. A later insertion may move the items, so don't hold the reference across one.
Value& Dict::operator[](std::string_view key) {
    if (Value* v = find(key)) return *v;
    _items.emplace_back(std::string(key), Value());
    return _items.back().second;
}

const Value* Dict::find(std::string_view key) const {
    for (const auto& item : _items)
        if (item.first == key) return &item.second;
    return nullptr;
}

Value* Dict::find(std::string_view key) {
    for (auto& item : _items)
        if (item.first == key) return &item.second;
    return nullptr;
}

// Returns `fallback` itself, not a copy. A temporary passed as fallback is gone at the end of the
// full expression, so don't keep the reference in that case.
const Value& Dict::get(std::string_view key, const Value& fallback) const {
    const Value* v = find(key);
    return v ? *v : fallback;
}

const Value& Dict::get(std::string_view key) const {
    return get(key, NULL_VALUE);
}

// A value of the wrong kind, such as a string, gives the fallback just as a missing key does.
int64_t Dict::get_int(std::string_view key, int64_t fallback) const {
    const Value* v = find(key);
    return (v && v->is_number()) ? v->as_int() : fallback;
}

double Dict::get_float(std::string_view key, double fallback) const {
    const Value* v = find(key);
    return (v && v->is_number()) ? v->as_float() : fallback;
}

// Numbers are accepted too: 0 reads as false, anything else as true.
bool Dict::get_bool(std::string_view key, bool fallback) const {
    const Value* v = find(key);
    return (v && (v->is_bool() || v->is_number())) ? v->as_bool() : fallback;
}

std::string Dict::get_string(std::string_view key, const std::string& fallback) const {
    const Value* v = find(key);
    return (v && v->is_string()) ? v->as_string() : fallback;
}

// Replacing a value keeps the key's position; a new key goes to the end. The lookup before the
// append is what keeps keys unique, which operator== relies on.
void Dict::set(std::string_view key, Value value) {
    if (Value* v = find(key))
        *v = std::move(value);
    else
        _items.emplace_back(std::string(key), std::move(value));
}

void Dict::reserve(size_t count) {
    _items.reserve(count);
}

bool Dict::erase(std::string_view key) {
    for (auto it = _items.begin(); it != _items.end(); ++it) {
        if (it->first == key) {
            // Later items move up and keep their order. The iterator is invalid after this, hence
            // the immediate return.
            _items.erase(it);
            return true;
        }
    }
    return false;
}

std::vector<std::string> Dict::keys() const {
    std::vector<std::string> out;
    out.reserve(_items.size());
    for (const auto& item : _items)
        out.push_back(item.first);
    return out;
}

// Without `overwrite`, keys already present win, even those holding null: merging {a:1, b:2} into
// {a:null} gives {a:null, b:2}.
void Dict::merge(const Dict& other, bool overwrite) {
    for (const auto& item : other) {
        if (overwrite || !has(item.first)) set(item.first, item.second);
    }
}

// Order does not matter: {a:1, b:2} equals {b:2, a:1}. As keys are unique, equal sizes plus a
// match for each key on this side are enough, with no second pass over `other`.
bool Dict::operator==(const Dict& other) const {
    if (size() != other.size()) return false;
    for (const auto& item : _items) {
        const Value* v = other.find(item.first);
        if (!v || !(*v == item.second)) return false;
    }
    return true;
}

// ---- Value ----

bool Value::as_bool(bool fallback) const {
    switch (type()) {
    case Type::BOOL:
        return std::get<bool>(_v);
    case Type::INT:
        return std::get<int64_t>(_v) != 0;
    case Type::FLOAT:
        return std::get<double>(_v) != 0.0;
    default:
        return fallback;
    }
}

int64_t Value::as_int(int64_t fallback) const {
    switch (type()) {
    case Type::INT:
        return std::get<int64_t>(_v);
    case Type::FLOAT: {
        double d = std::get<double>(_v);
        // NaN and the infinities have no integer counterpart, so they give the fallback; finite
        // values saturate or lose their fraction: 1e300 gives INT64_MAX, -2.7 gives -2.
        if (!std::isfinite(d)) return fallback;
        // Out-of-range conversions are undefined behaviour: saturate (2^63 is exactly representable).
        if (d >= 9223372036854775808.0) return INT64_MAX;
        // Strictly less, because -2^63 itself fits and may go through the cast.
        if (d < -9223372036854775808.0) return INT64_MIN;
        return static_cast<int64_t>(d);
    }
    case Type::BOOL:
        return std::get<bool>(_v) ? 1 : 0;
    default:
        return fallback;
    }
}

double Value::as_float(double fallback) const {
    switch (type()) {
    case Type::INT:
        // Integers beyond 2^53 may be rounded to the nearest double.
        return static_cast<double>(std::get<int64_t>(_v));
    case Type::FLOAT:
        return std::get<double>(_v);
    case Type::BOOL:
        return std::get<bool>(_v) ? 1.0 : 0.0;
    default:
        return fallback;
    }
}

std::string Value::as_string(const std::string& fallback) const {
    return is_string() ? std::get<std::string>(_v) : fallback;
}

const Array& Value::array() const {
    // Null reads as an empty array. Another kind is a caller's mistake that stops a build with
    // asserts; with asserts off it reads as empty too. Use array_or_empty() when the kind is not
    // known beforehand.
    assert(is_array() || is_null());
    return is_array() ? std::get<Array>(_v) : EMPTY_ARRAY;
}

Array& Value::array() {
    // Null turns into an empty array so that a fresh Value can be filled directly. No other kind
    // is converted: with asserts off, std::get throws for it.
    if (is_null()) _v = Array();
    assert(is_array());
    return std::get<Array>(_v);
}

const Dict& Value::dict() const {
    assert(is_dict() || is_null());
    return is_dict() ? std::get<Dict>(_v) : EMPTY_DICT;
}

Dict& Value::dict() {
    if (is_null()) _v = Dict();
    assert(is_dict());
    return std::get<Dict>(_v);
}

const Array& Value::array_or_empty() const {
    return is_array() ? std::get<Array>(_v) : EMPTY_ARRAY;
}
const Dict& Value::dict_or_empty() const {
    return is_dict() ? std::get<Dict>(_v) : EMPTY_DICT;
}

// Never inserts: a missing key, or a value that isn't a dict, gives the shared null, so lookups
// can be chained on a const Value without checks between them.
const Value& Value::operator[](std::string_view key) const {
    return dict_or_empty().get(key);
}
// Goes through the mutable dict(), so null becomes a dict and missing keys are added: on a null v,
// v["a"]["b"] = 1 builds both levels.
Value& Value::operator[](std::string_view key) {
    return dict()[key];
}
const Value& Value::get(std::string_view key, const Value& fallback) const {
    return dict_or_empty().get(key, fallback);
}
bool Value::has(std::string_view key) const {
    return dict_or_empty().has(key);
}
int64_t Value::get_int(std::string_view key, int64_t fallback) const {
    return dict_or_empty().get_int(key, fallback);
}
double Value::get_float(std::string_view key, double fallback) const {
    return dict_or_empty().get_float(key, fallback);
}
bool Value::get_bool(std::string_view key, bool fallback) const {
    return dict_or_empty().get_bool(key, fallback);
}
std::string Value::get_string(std::string_view key, const std::string& fallback) const {
    return dict_or_empty().get_string(key, fallback);
}

size_t Value::size() const {
    switch (type()) {
    case Type::ARRAY:
        return std::get<Array>(_v).size();
    case Type::DICT:
        return std::get<Dict>(_v).size();
    case Type::STRING:
        // Counts bytes, not characters, so a UTF-8 "é" has size 2.
        return std::get<std::string>(_v).size();
    default:
        return 0;
    }
}

std::string Value::to_string() const {
    switch (type()) {
    case Type::NIL:
        return "<null>";
    case Type::BOOL:
        return std::get<bool>(_v) ? "true" : "false";
    case Type::INT:
        return std::to_string(std::get<int64_t>(_v));
    case Type::FLOAT:
        return format_real(std::get<double>(_v));
    case Type::STRING:
        // A string on its own comes out bare, without quotes or escapes; arrays and dicts go
        // through to_json() instead.
        return std::get<std::string>(_v);
    default:
        return to_json(*this);
    }
}

bool Value::operator==(const Value& other) const {
    if (is_number() && other.is_number()) {
        // Two integers are compared exactly, since as doubles 2^53 and 2^53 + 1 would look equal.
        // A mixed pair is compared as doubles, so 1 equals 1.0 although the types differ.
        if (is_int() && other.is_int()) return std::get<int64_t>(_v) == std::get<int64_t>(other._v);
        return as_float() == other.as_float();
    }
    if (type() != other.type()) return false;
    return _v == other._v;
}

const Value& Value::null_value() {
    return NULL_VALUE;
}

} // namespace vordane
