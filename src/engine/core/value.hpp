// The dynamic value model: the one type used wherever data is open-ended (wire payloads, save files,
// MechData, log contexts). Records whose shape is fixed use typed structs instead.
//
// Value has value semantics: copying a Value, an Array or a Dict copies it deeply. Code that must share
// one dictionary (a record handed to the rules "itself, not as a copy") passes a reference.
// Dict keeps its keys in insertion order; JSON output can sort them on request.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace vordane {

class Value;
using Array = std::vector<Value>;

// Insertion-ordered string-keyed dictionary. Lookups are linear: the dictionaries of this game are small
// (a few dozen keys at most), where a flat vector beats a hash map. Maps from outside input, which can be
// wide, are built with from_items.
class Dict {
  public:
    using Item = std::pair<std::string, Value>;
    using iterator = std::vector<Item>::iterator;
    using const_iterator = std::vector<Item>::const_iterator;

    Dict() = default;
    Dict(std::initializer_list<Item> items);
    // The items in their order, as if each were set() in turn (a repeated key keeps its first place and
    // takes its last value), in O(n log n) time: decoders of outside input build maps this way, where one
    // set() per key would cost O(n^2) for a map of many keys. `repeated`, when given, receives the number
    // of items whose key an earlier item already had.
    static Dict from_items(std::vector<Item> items, size_t* repeated = nullptr);

    bool has(std::string_view key) const;
    // Inserts a null value at the end when the key is missing.
    Value& operator[](std::string_view key);
    // nullptr when missing.
    const Value* find(std::string_view key) const;
    Value* find(std::string_view key);
    // The value, or `fallback` when the key is missing.
    const Value& get(std::string_view key, const Value& fallback) const;
    const Value& get(std::string_view key) const; // null when missing

    // Lenient typed reads: numbers convert between int and real (a JSON round trip turns ints into reals),
    // a missing key or a value of another kind gives the fallback.
    int64_t get_int(std::string_view key, int64_t fallback = 0) const;
    double get_float(std::string_view key, double fallback = 0.0) const;
    bool get_bool(std::string_view key, bool fallback = false) const;
    std::string get_string(std::string_view key, const std::string& fallback = "") const;

    void set(std::string_view key, Value value);
    // Room for this many keys in all (a builder that knows its size grows the storage once).
    void reserve(size_t count);
    bool erase(std::string_view key);
    void clear();
    size_t size() const;
    bool empty() const;
    std::vector<std::string> keys() const;
    // Adds or overwrites every key of `other`, in its order.
    void merge(const Dict& other, bool overwrite = true);

    iterator begin();
    iterator end();
    const_iterator begin() const;
    const_iterator end() const;

    bool operator==(const Dict& other) const; // same keys and values; order does not matter

  private:
    std::vector<Item> _items;
};

class Value {
  public:
    enum class Type { NIL, BOOL, INT, FLOAT, STRING, ARRAY, DICT };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : _v(b) {}
    Value(int i) : _v(static_cast<int64_t>(i)) {}
    Value(unsigned int i) : _v(static_cast<int64_t>(i)) {}
    Value(long i) : _v(static_cast<int64_t>(i)) {}
    Value(long long i) : _v(static_cast<int64_t>(i)) {}
    Value(unsigned long i) : _v(static_cast<int64_t>(i)) {}
    Value(unsigned long long i) : _v(static_cast<int64_t>(i)) {}
    Value(double d) : _v(d) {}
    Value(float f) : _v(static_cast<double>(f)) {}
    Value(const char* s) : _v(std::string(s)) {}
    Value(std::string s) : _v(std::move(s)) {}
    Value(std::string_view s) : _v(std::string(s)) {}
    Value(Array a) : _v(std::move(a)) {}
    Value(Dict d) : _v(std::move(d)) {}

    Type type() const { return static_cast<Type>(_v.index()); }
    bool is_null() const { return type() == Type::NIL; }
    bool is_bool() const { return type() == Type::BOOL; }
    bool is_int() const { return type() == Type::INT; }
    bool is_float() const { return type() == Type::FLOAT; }
    bool is_number() const { return is_int() || is_float(); }
    bool is_string() const { return type() == Type::STRING; }
    bool is_array() const { return type() == Type::ARRAY; }
    bool is_dict() const { return type() == Type::DICT; }

    // Conversions with a fallback for other kinds. as_int truncates reals toward zero; as_bool treats
    // non-zero numbers as true.
    bool as_bool(bool fallback = false) const;
    int64_t as_int(int64_t fallback = 0) const;
    double as_float(double fallback = 0.0) const;
    // The string itself, or `fallback` for any other kind (use to_string for a text form of anything).
    std::string as_string(const std::string& fallback = "") const;
    // The stored alternative (bool, int64_t, double, std::string, Array, Dict) or nullptr: for readers
    // on a hot path (the binary codec) that already switch on the type.
    template <class T> const T* get_if() const { return std::get_if<T>(&_v); }
    template <class T> T* get_if() { return std::get_if<T>(&_v); }
    // The stored string without a copy; empty for any other kind.
    std::string_view as_string_view() const {
        const std::string* s = std::get_if<std::string>(&_v);
        return s ? std::string_view(*s) : std::string_view();
    }

    // Access to the stored container. The mutable forms turn a null value into an empty container first;
    // calling them on any other kind is a programmer error (asserted).
    const Array& array() const;
    Array& array();
    const Dict& dict() const;
    Dict& dict();
    // Empty containers for values of other kinds, so readers can iterate without checking.
    const Array& array_or_empty() const;
    const Dict& dict_or_empty() const;

    // Dictionary conveniences (on a non-dictionary: null / no-op).
    const Value& operator[](std::string_view key) const;
    Value& operator[](std::string_view key);
    const Value& get(std::string_view key, const Value& fallback) const;
    bool has(std::string_view key) const;
    int64_t get_int(std::string_view key, int64_t fallback = 0) const;
    double get_float(std::string_view key, double fallback = 0.0) const;
    bool get_bool(std::string_view key, bool fallback = false) const;
    std::string get_string(std::string_view key, const std::string& fallback = "") const;

    // Array or dictionary size; string length; 0 otherwise.
    size_t size() const;

    // Default text form: strings as they are, numbers in decimal (reals with at least one decimal),
    // true/false, "<null>", arrays and dictionaries as compact JSON.
    std::string to_string() const;

    // Numbers compare by value across int and real (1 == 1.0); other kinds need the same kind.
    bool operator==(const Value& other) const;
    bool operator!=(const Value& other) const { return !(*this == other); }

    static const Value& null_value();

  private:
    std::variant<std::monostate, bool, int64_t, double, std::string, Array, Dict> _v;
};

// Dict's members that touch its items are defined here, once Value is complete: a compiler may
// instantiate std::pair<std::string, Value> for any inline use of the item vector.
inline void Dict::clear() {
    _items.clear();
}
inline size_t Dict::size() const {
    return _items.size();
}
inline bool Dict::empty() const {
    return _items.empty();
}
inline Dict::iterator Dict::begin() {
    return _items.begin();
}
inline Dict::iterator Dict::end() {
    return _items.end();
}
inline Dict::const_iterator Dict::begin() const {
    return _items.begin();
}
inline Dict::const_iterator Dict::end() const {
    return _items.end();
}

} // namespace vordane
