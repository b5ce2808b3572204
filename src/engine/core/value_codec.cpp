// MessagePack written and read directly on the value model: no intermediate document, so a small remote
// call costs a few allocations instead of a tree of them. The writer chooses the encodings the JSON
// library's MessagePack writer chose before (smallest integer form, a real as float 32 when that is
// exact, fix forms up to their limits, nil for a number that is not finite), so the bytes are unchanged. The
// reader is strict and bounded: the whole input must be one value; nesting, lengths and map keys are checked
// as they are read; a length a header announces is never trusted for reserving; maps are built with
// Dict::from_items, so a wide map costs no more per key than a narrow one and a repeated key is refused.
#include "engine/core/value_codec.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace vordane {

namespace {

inline void put_u8(Bytes& out, uint8_t v) {
    out.push_back(v);
}

// A type byte followed by `bytes` big-endian bytes of v.
// Byte by byte: a push_back stays inline, where growing by a count (resize) is a call that also clears.
inline void put_coded(Bytes& out, uint8_t code, uint64_t v, int bytes) {
    out.push_back(code);
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void put_int(Bytes& out, int64_t n) {
    if (n >= 0) {
        const uint64_t u = static_cast<uint64_t>(n);
        if (u < 128)
            put_u8(out, static_cast<uint8_t>(u));
        else if (u <= 0xFF)
            put_coded(out, 0xCC, u, 1);
        else if (u <= 0xFFFF)
            put_coded(out, 0xCD, u, 2);
        else if (u <= 0xFFFFFFFFULL)
            put_coded(out, 0xCE, u, 4);
        else
            put_coded(out, 0xCF, u, 8);
        return;
    }
    const uint64_t bits = static_cast<uint64_t>(n);
    if (n >= -32)
        put_u8(out, static_cast<uint8_t>(static_cast<int8_t>(n)));
    else if (n >= std::numeric_limits<int8_t>::min())
        put_coded(out, 0xD0, bits, 1);
    else if (n >= std::numeric_limits<int16_t>::min())
        put_coded(out, 0xD1, bits, 2);
    else if (n >= std::numeric_limits<int32_t>::min())
        put_coded(out, 0xD2, bits, 4);
    else
        put_coded(out, 0xD3, bits, 8);
}

void put_float(Bytes& out, double d) {
    // Float 32 when it holds the value exactly (NaN compares unequal and stays a float 64).
    if (d >= static_cast<double>(std::numeric_limits<float>::lowest()) &&
        d <= static_cast<double>(std::numeric_limits<float>::max()) &&
        static_cast<double>(static_cast<float>(d)) == d) {
        const float f = static_cast<float>(d);
        uint32_t bits = 0;
        std::memcpy(&bits, &f, sizeof bits);
        put_coded(out, 0xCA, bits, 4);
        return;
    }
    uint64_t bits = 0;
    std::memcpy(&bits, &d, sizeof bits);
    put_coded(out, 0xCB, bits, 8);
}

void put_header(Bytes& out, size_t n, uint8_t fix, size_t fix_limit, uint8_t code16, uint8_t code32) {
    if (n <= fix_limit)
        put_u8(out, static_cast<uint8_t>(fix | n));
    else if (n <= 0xFFFF)
        put_coded(out, code16, n, 2);
    else
        put_coded(out, code32, n, 4);
}

void put_string(Bytes& out, std::string_view s) {
    const size_t n = s.size();
    if (n <= 31)
        put_u8(out, static_cast<uint8_t>(0xA0 | n));
    else if (n <= 0xFF)
        put_coded(out, 0xD9, n, 1);
    else if (n <= 0xFFFF)
        put_coded(out, 0xDA, n, 2);
    else
        put_coded(out, 0xDB, n, 4);
    out.insert(out.end(), reinterpret_cast<const uint8_t*>(s.data()),
               reinterpret_cast<const uint8_t*>(s.data()) + n);
}

void put_value(Bytes& out, const Value& v);

// The elements of an array or the arguments of a call: small whole numbers (most of a message) are written
// here in a byte, without the call into the general writer.
inline void put_items(Bytes& out, const Value* items, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const int64_t* n = items[i].get_if<int64_t>();
        if (n && *n >= -32 && *n < 128)
            out.push_back(static_cast<uint8_t>(static_cast<int8_t>(*n)));
        else
            put_value(out, items[i]);
    }
}

void put_value(Bytes& out, const Value& v) {
    switch (v.type()) {
    case Value::Type::NIL:
        put_u8(out, 0xC0);
        break;
    case Value::Type::BOOL:
        put_u8(out, *v.get_if<bool>() ? 0xC3 : 0xC2);
        break;
    case Value::Type::INT:
        put_int(out, *v.get_if<int64_t>());
        break;
    case Value::Type::FLOAT: {
        // A number that is not finite has no JSON form and was always written as nil; so it stays.
        const double d = *v.get_if<double>();
        if (std::isfinite(d))
            put_float(out, d);
        else
            put_u8(out, 0xC0);
        break;
    }
    case Value::Type::STRING:
        put_string(out, *v.get_if<std::string>());
        break;
    case Value::Type::ARRAY: {
        const Array& items = *v.get_if<Array>();
        put_header(out, items.size(), 0x90, 15, 0xDC, 0xDD);
        put_items(out, items.data(), items.size());
        break;
    }
    case Value::Type::DICT: {
        const Dict& dict = *v.get_if<Dict>();
        put_header(out, dict.size(), 0x80, 15, 0xDE, 0xDF);
        for (const auto& [key, item] : dict) {
            put_string(out, key);
            put_items(out, &item, 1);
        }
        break;
    }
    }
}

class Reader {
  public:
    Reader(const uint8_t* data, size_t size, int max_depth, size_t max_elements)
        : _p(data), _end(data + size), _max_depth(max_depth), _elements_left(max_elements),
          _max_elements(max_elements) {}

    bool read_root(Value& out) {
        if (!read(out, 0)) return false;
        if (_p != _end) return fail("trailing bytes after the value");
        return true;
    }
    std::string error;
    bool too_many_elements = false;

  private:
    // Charged at a container's header, so an array announcing a million elements costs nothing to refuse.
    bool take_elements(size_t n) {
        if (n > _elements_left) {
            too_many_elements = true;
            return fail("more than " + std::to_string(_max_elements) + " elements");
        }
        _elements_left -= n;
        return true;
    }
    bool fail(std::string message) {
        if (error.empty()) error = std::move(message);
        return false;
    }
    bool need(size_t n) {
        if (static_cast<size_t>(_end - _p) < n) return fail("unexpected end of input");
        return true;
    }
    uint64_t be(int bytes) {
        uint64_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v = (v << 8) | *_p++;
        return v;
    }
    bool length(int bytes, size_t& n) {
        if (!need(static_cast<size_t>(bytes))) return false;
        n = static_cast<size_t>(be(bytes));
        return true;
    }
    bool read_string_body(size_t n, std::string& out) {
        if (!need(n)) return false;
        out.assign(reinterpret_cast<const char*>(_p), n);
        _p += n;
        return true;
    }
    // A map key: any of the string forms, nothing else.
    bool read_key(std::string& out) {
        if (!need(1)) return false;
        const uint8_t c = *_p++;
        size_t n = 0;
        if (c >= 0xA0 && c <= 0xBF)
            n = c & 0x1F;
        else if (c == 0xD9) {
            if (!length(1, n)) return false;
        } else if (c == 0xDA) {
            if (!length(2, n)) return false;
        } else if (c == 0xDB) {
            if (!length(4, n)) return false;
        } else
            return fail("a map key is not a string");
        return read_string_body(n, out);
    }
    // An element of an array or a map: small whole numbers, most of a message, are read here in their one
    // byte, without the call into the general reader.
    bool read_item(Value& out, int depth) {
        if (_p != _end && (*_p <= 0x7F || *_p >= 0xE0)) {
            set(out, static_cast<int64_t>(*_p <= 0x7F ? *_p : static_cast<int8_t>(*_p)));
            ++_p;
            return true;
        }
        return read(out, depth);
    }
    bool read_array(size_t n, Value& out, int depth) {
        if (depth >= _max_depth) return fail("nesting deeper than " + std::to_string(_max_depth) + " levels");
        if (!take_elements(n)) return false;
        // An array already there lends its storage, its elements' too: a decoder that reads messages of
        // one shape into the same value again and again allocates nothing for them.
        if (!out.is_array()) out = Value(Array{});
        Array& items = *out.get_if<Array>();
        // Every element takes a byte at least: never reserve more than the input could hold, and grow
        // only as elements are actually read.
        if (items.capacity() < n) items.reserve(std::min(n, static_cast<size_t>(_end - _p)));
        size_t i = 0;
        for (; i < n; ++i) {
            if (i == items.size()) items.emplace_back();
            if (!read_item(items[i], depth + 1)) return false;
        }
        items.resize(i);
        return true;
    }
    // A scalar into `out`, in place when it holds one of the same kind already (no temporary to destroy).
    template <class T> static void set(Value& out, T v) {
        if (T* held = out.get_if<T>())
            *held = v;
        else
            out = Value(v);
    }
    bool read_string_value(size_t n, Value& out) {
        if (!need(n)) return false;
        if (std::string* held = out.get_if<std::string>())
            held->assign(reinterpret_cast<const char*>(_p), n);
        else
            out = Value(std::string(reinterpret_cast<const char*>(_p), n));
        _p += n;
        return true;
    }
    // A small map over a map of as many keys already there: its keys and values are read in place (their
    // storage reused, as an array's is), then checked for a repeated key as Dict::from_items would.
    bool read_map_in_place(Dict& dict, int depth) {
        for (auto it = dict.begin(); it != dict.end(); ++it)
            if (!read_key(it->first) || !read_item(it->second, depth + 1)) return false;
        for (auto it = dict.begin(); it != dict.end(); ++it)
            for (auto earlier = dict.begin(); earlier != it; ++earlier)
                if (earlier->first == it->first) return fail("a map repeats a key");
        return true;
    }
    bool read_map(size_t n, Value& out, int depth) {
        if (depth >= _max_depth) return fail("nesting deeper than " + std::to_string(_max_depth) + " levels");
        if (!take_elements(n)) return false;
        constexpr size_t IN_PLACE_LIMIT = 16;
        if (Dict* held = out.get_if<Dict>(); held && n <= IN_PLACE_LIMIT && held->size() == n)
            return read_map_in_place(*held, depth);
        std::vector<Dict::Item> items;
        items.reserve(std::min(n, static_cast<size_t>(_end - _p) / 2));
        for (size_t i = 0; i < n; ++i) {
            items.emplace_back();
            if (!read_key(items.back().first) || !read_item(items.back().second, depth + 1)) return false;
        }
        size_t repeated = 0;
        Dict dict = Dict::from_items(std::move(items), &repeated);
        // Our writer never repeats a key, and a Dict cannot hold one twice: such a map is damaged or forged.
        if (repeated > 0) return fail("a map repeats a key");
        out = Value(std::move(dict));
        return true;
    }

    bool read(Value& out, int depth) {
        if (!need(1)) return false;
        const uint8_t c = *_p++;
        if (c <= 0x7F) {
            set(out, static_cast<int64_t>(c));
            return true;
        }
        if (c >= 0xE0) {
            set(out, static_cast<int64_t>(static_cast<int8_t>(c)));
            return true;
        }
        if (c >= 0x80 && c <= 0x8F) return read_map(c & 0x0F, out, depth);
        if (c >= 0x90 && c <= 0x9F) return read_array(c & 0x0F, out, depth);
        if (c >= 0xA0 && c <= 0xBF) return read_string_value(c & 0x1F, out);
        size_t n = 0;
        switch (c) {
        case 0xC0:
            out = Value();
            return true;
        case 0xC2:
            set(out, false);
            return true;
        case 0xC3:
            set(out, true);
            return true;
        case 0xC4:
        case 0xC5:
        case 0xC6:
            return fail("binary values are not supported");
        case 0xC7:
        case 0xC8:
        case 0xC9:
        case 0xD4:
        case 0xD5:
        case 0xD6:
        case 0xD7:
        case 0xD8:
            return fail("extension values are not supported");
        case 0xCA: {
            if (!need(4)) return false;
            const uint32_t bits = static_cast<uint32_t>(be(4));
            float f = 0.0f;
            std::memcpy(&f, &bits, sizeof f);
            set(out, static_cast<double>(f));
            return true;
        }
        case 0xCB: {
            if (!need(8)) return false;
            const uint64_t bits = be(8);
            double d = 0.0;
            std::memcpy(&d, &bits, sizeof d);
            set(out, d);
            return true;
        }
        case 0xCC:
        case 0xCD:
        case 0xCE:
        case 0xCF: {
            const int bytes = 1 << (c - 0xCC);
            if (!need(static_cast<size_t>(bytes))) return false;
            const uint64_t u = be(bytes);
            // Above the signed range a whole number can only be held as a real.
            if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
                set(out, static_cast<double>(u));
            else
                set(out, static_cast<int64_t>(u));
            return true;
        }
        case 0xD0:
        case 0xD1:
        case 0xD2:
        case 0xD3: {
            const int bytes = 1 << (c - 0xD0);
            if (!need(static_cast<size_t>(bytes))) return false;
            const uint64_t u = be(bytes);
            const int shift = 64 - 8 * bytes;
            // Sign-extend from the field's width.
            set(out, static_cast<int64_t>(u << shift) >> shift);
            return true;
        }
        case 0xD9:
        case 0xDA:
        case 0xDB: {
            if (!length(c == 0xD9 ? 1 : c == 0xDA ? 2 : 4, n)) return false;
            return read_string_value(n, out);
        }
        case 0xDC:
            return length(2, n) && read_array(n, out, depth);
        case 0xDD:
            return length(4, n) && read_array(n, out, depth);
        case 0xDE:
            return length(2, n) && read_map(n, out, depth);
        case 0xDF:
            return length(4, n) && read_map(n, out, depth);
        default:
            return fail("invalid type byte");
        }
    }

    const uint8_t* _p;
    const uint8_t* _end;
    int _max_depth;
    size_t _elements_left;
    size_t _max_elements;
};

} // namespace

Bytes ValueCodec::encode(const Value& value) {
    Bytes out;
    out.push_back(FORMAT_VERSION);
    put_value(out, value);
    return out;
}

void ValueCodec::append(Bytes& out, const Value& value) {
    put_value(out, value);
}

void ValueCodec::append_values(Bytes& out, const Value* values, size_t count) {
    put_items(out, values, count);
}

void ValueCodec::append_array_header(Bytes& out, size_t count) {
    put_header(out, count, 0x90, 15, 0xDC, 0xDD);
}

void ValueCodec::append_string(Bytes& out, std::string_view text) {
    put_string(out, text);
}

DecodeResult ValueCodec::decode(const Bytes& data, const DecodeLimits& limits) {
    return decode(data.data(), data.size(), limits);
}

DecodeResult ValueCodec::decode(const uint8_t* data, size_t size, const DecodeLimits& limits) {
    DecodeResult result;
    if (size == 0 || data == nullptr) {
        result.error = "empty input";
        return result;
    }
    if (size > limits.max_bytes) {
        result.error = "input of " + std::to_string(size) + " bytes exceeds the limit of " +
                       std::to_string(limits.max_bytes);
        return result;
    }
    if (data[0] != FORMAT_VERSION) {
        result.error = "unknown format version " + std::to_string(data[0]);
        return result;
    }
    return decode_value(data + 1, size - 1, limits);
}

DecodeResult ValueCodec::decode_value(const uint8_t* data, size_t size, const DecodeLimits& limits) {
    DecodeResult result;
    result.ok = decode_value_into(result.value, result.error, data, size, limits);
    return result;
}

bool ValueCodec::decode_value_into(Value& out, std::string& error, const uint8_t* data, size_t size,
                                   const DecodeLimits& limits, DecodeFailure* failure) {
    if (failure) *failure = DecodeFailure::NONE;
    if (size > limits.max_bytes) {
        error = "input of " + std::to_string(size) + " bytes exceeds the limit of " +
                std::to_string(limits.max_bytes);
        out = Value();
        if (failure) *failure = DecodeFailure::TOO_LARGE;
        return false;
    }
    Reader reader(data, size, limits.max_depth, limits.max_elements);
    if (!reader.read_root(out)) {
        error = reader.error.empty() ? "malformed input" : reader.error;
        out = Value();
        if (failure)
            *failure = reader.too_many_elements ? DecodeFailure::TOO_MANY_ELEMENTS : DecodeFailure::MALFORMED;
        return false;
    }
    return true;
}

} // namespace vordane
