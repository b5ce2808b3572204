// MessagePack written and read by hand for the remote calls' hot path. Numbers are big-endian; integers
// take the smallest form (non-negative ones the unsigned forms), reals a 32-bit float when that holds
// them exactly, as the codec's encoder does.
#include "engine/net/call_codec.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace vordane {

namespace {

// Appends the low `bytes` bytes of `v`, highest first: 0x1234 in 2 bytes gives 12 34. Higher bits
// are dropped, which lets write_int pass negative numbers as their 64-bit pattern.
void put_be(Bytes& out, uint64_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Picks the first form wide enough. 300 is past 0xFF and becomes CD 01 2C; -100 is below -32 but
// fits int8 and becomes D0 9C.
void write_int(Bytes& out, int64_t v) {
    if (v >= 0) {
        const auto u = static_cast<uint64_t>(v);
        if (u < 128) {
            out.push_back(static_cast<uint8_t>(u));
        } else if (u <= 0xFF) {
            out.push_back(0xCC);
            put_be(out, u, 1);
        } else if (u <= 0xFFFF) {
            out.push_back(0xCD);
            put_be(out, u, 2);
        } else if (u <= 0xFFFFFFFFu) {
            out.push_back(0xCE);
            put_be(out, u, 4);
        } else {
            out.push_back(0xCF);
            put_be(out, u, 8);
        }
        return;
    }
    const auto bits = static_cast<uint64_t>(v);
    // The low byte of -32 to -1 is E0 to FF, which is tag and value in one: -1 is written as FF.
    if (v >= -32) {
        out.push_back(static_cast<uint8_t>(bits));
    } else if (v >= std::numeric_limits<int8_t>::min()) {
        out.push_back(0xD0);
        put_be(out, bits, 1);
    } else if (v >= std::numeric_limits<int16_t>::min()) {
        out.push_back(0xD1);
        put_be(out, bits, 2);
    } else if (v >= std::numeric_limits<int32_t>::min()) {
        out.push_back(0xD2);
        put_be(out, bits, 4);
    } else {
        out.push_back(0xD3);
        put_be(out, bits, 8);
    }
}

void write_float(Bytes& out, double d) {
    // Non-finite reals have no place in the format: the codec writes them as nil.
    if (!std::isfinite(d)) {
        out.push_back(0xC0);
        return;
    }
    // The range is tested before the cast because converting a double outside float's range is
    // undefined. 0.5 survives the round trip and takes 5 bytes with its tag; 0.1 does not and
    // takes 9.
    if (d >= static_cast<double>(std::numeric_limits<float>::lowest()) &&
        d <= static_cast<double>(std::numeric_limits<float>::max()) &&
        static_cast<double>(static_cast<float>(d)) == d) {
        const float f = static_cast<float>(d);
        uint32_t bits = 0;
        std::memcpy(&bits, &f, sizeof bits);
        out.push_back(0xCA);
        put_be(out, bits, 4);
        return;
    }
    uint64_t bits = 0;
    std::memcpy(&bits, &d, sizeof bits);
    out.push_back(0xCB);
    put_be(out, bits, 8);
}

// Writes the tag and length of a string, array or map. Up to `fix_limit` the length sits in the
// low bits of the tag itself: an array of 5 is 95. A 40-byte string becomes D9 28, while an array
// of 40 goes straight to the 16-bit form, as arrays and maps have no 8-bit one.
void write_header(Bytes& out, size_t n, uint8_t fix, uint8_t fix_limit, uint8_t wide16, uint8_t wide32) {
    if (n <= fix_limit) {
        out.push_back(static_cast<uint8_t>(fix | n));
    } else if (fix == 0xA0 && n <= 0xFF) {
        out.push_back(0xD9); // str 8: strings only
        put_be(out, n, 1);
    } else if (n <= 0xFFFF) {
        out.push_back(wide16);
        put_be(out, n, 2);
    } else {
        out.push_back(wide32);
        put_be(out, n, 4);
    }
}

void write_string(Bytes& out, std::string_view s) {
    write_header(out, s.size(), 0xA0, 31, 0xDA, 0xDB);
    out.insert(out.end(), s.begin(), s.end());
}

// --- Reading -----------------------------------------------------------------------------------

// Containers grow as their elements are read beyond this many.
constexpr uint64_t RESERVE_LIMIT = 16;

// A cursor over bytes it does not own, which must outlive it. Reads check the remaining length
// before consuming, but a failed one may leave the cursor past a tag and the output half filled,
// so a false result has to end the whole parse.
class Reader {
  public:
    Reader(const uint8_t* data, size_t size, int max_depth)
        : _p(data), _end(data + size), _max_depth(max_depth) {}

    bool at_end() const { return _p == _end; }

    bool read_uint(int bytes, uint64_t& v) {
        // Compares the distance left instead of forming `_p + bytes`, which could point beyond the
        // buffer.
        if (_end - _p < bytes) return false;
        v = 0;
        for (int i = 0; i < bytes; ++i)
            v = (v << 8) | *_p++;
        return true;
    }
    // A string's header and bytes, or false when the next value is not a string.
    bool read_string(std::string& s) {
        if (at_end()) return false;
        const uint8_t b = *_p;
        uint64_t n = 0;
        if ((b & 0xE0) == 0xA0) {
            ++_p;
            n = b & 0x1F;
        } else if (b >= 0xD9 && b <= 0xDB) {
            ++_p;
            // Tags D9, DA and DB give length fields of 1, 2 and 4 bytes.
            if (!read_uint(1 << (b - 0xD9), n)) return false;
        } else {
            return false;
        }
        // The announced length is checked against what is left before any byte is copied, so a
        // string claiming 4 GB in a short message fails here.
        if (static_cast<uint64_t>(_end - _p) < n) return false;
        s.assign(reinterpret_cast<const char*>(_p), static_cast<size_t>(n));
        _p += n;
        return true;
    }
    // An array header, or false.
    bool read_array_header(uint64_t& n) {
        if (at_end()) return false;
        const uint8_t b = *_p;
        if ((b & 0xF0) == 0x90) {
            ++_p;
            n = b & 0x0F;
            return true;
        }
        if (b == 0xDC || b == 0xDD) {
            ++_p;
            return read_uint(b == 0xDC ? 2 : 4, n);
        }
        return false;
    }

    // One value at nesting `depth` (containers open below it); false for anything not read here.
    bool read_value(Value& out, int depth) {
        if (at_end()) return false;
        const uint8_t b = *_p;
        // Small non-negative integers are their own tag. The forms that pack data into the tag are
        // handled by range first; the switch further down gets the tags that stand alone.
        if (b <= 0x7F) {
            ++_p;
            out = Value(static_cast<int64_t>(b));
            return true;
        }
        if (b >= 0xE0) {
            ++_p;
            // The step through int8_t restores the sign: FF becomes -1, not 255.
            out = Value(static_cast<int64_t>(static_cast<int8_t>(b)));
            return true;
        }
        if ((b & 0xE0) == 0xA0 || (b >= 0xD9 && b <= 0xDB)) {
            std::string s;
            if (!read_string(s)) return false;
            out = Value(std::move(s));
            return true;
        }
        if ((b & 0xF0) == 0x90 || b == 0xDC || b == 0xDD) {
            uint64_t n = 0;
            // Checked before descending, so the recursion is bounded by the limit. With a limit of
            // 3, an argument at depth 2 may be an array, but a container inside that array is
            // refused.
            if (depth >= _max_depth || !read_array_header(n)) return false;
            // Every element takes a byte at least; an announced count is never trusted for reserving.
            if (n > static_cast<uint64_t>(_end - _p)) return false;
            Array items;
            items.reserve(static_cast<size_t>(std::min<uint64_t>(n, RESERVE_LIMIT)));
            for (uint64_t i = 0; i < n; ++i) {
                // The element is read in place. The reference from back() stays valid during the
                // call, since nested containers fill vectors of their own.
                items.emplace_back();
                if (!read_value(items.back(), depth + 1)) return false;
            }
            out = Value(std::move(items));
            return true;
        }
        if ((b & 0xF0) == 0x80 || b == 0xDE || b == 0xDF) {
            uint64_t n = 0;
            if (depth >= _max_depth) return false;
            // No header helper exists for maps, so the tag is consumed here and the count taken
            // from its low four bits or from the field after it.
            ++_p;
            if ((b & 0xF0) == 0x80)
                n = b & 0x0F;
            else if (!read_uint(b == 0xDE ? 2 : 4, n))
                return false;
            if (n > static_cast<uint64_t>(_end - _p)) return false;
            std::vector<Dict::Item> items;
            items.reserve(static_cast<size_t>(std::min<uint64_t>(n, RESERVE_LIMIT)));
            for (uint64_t i = 0; i < n; ++i) {
                items.emplace_back();
                // The key has to be read before its value; a key that is not a string ends the
                // parse.
                if (!read_string(items.back().first) || !read_value(items.back().second, depth + 1))
                    return false;
            }
            size_t repeated = 0;
            Dict dict = Dict::from_items(std::move(items), &repeated);
            // A map with a repeated key is refused whole, not settled in favour of one of the
            // values.
            if (repeated > 0) return false;
            out = Value(std::move(dict));
            return true;
        }
        // From here on the tag is one byte, followed by nothing or by a field of fixed width.
        ++_p;
        uint64_t u = 0;
        switch (b) {
        case 0xC0:
            out = Value();
            return true;
        case 0xC2:
            out = Value(false);
            return true;
        case 0xC3:
            out = Value(true);
            return true;
        case 0xCA: {
            if (!read_uint(4, u)) return false;
            const auto bits = static_cast<uint32_t>(u);
            float f = 0;
            std::memcpy(&f, &bits, sizeof f);
            out = Value(static_cast<double>(f));
            return true;
        }
        case 0xCB: {
            if (!read_uint(8, u)) return false;
            double d = 0;
            std::memcpy(&d, &u, sizeof d);
            out = Value(d);
            return true;
        }
        case 0xCC:
        case 0xCD:
        case 0xCE:
        case 0xCF:
            // CC to CF map to widths of 1, 2, 4 and 8 bytes.
            if (!read_uint(1 << (b - 0xCC), u)) return false;
            // Above the signed range a whole number is read as a real, as the codec does.
            if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
                out = Value(static_cast<double>(u));
            else
                out = Value(static_cast<int64_t>(u));
            return true;
        case 0xD0:
        case 0xD1:
        case 0xD2:
        case 0xD3: {
            const int bytes = 1 << (b - 0xD0);
            if (!read_uint(bytes, u)) return false;
            // Sign-extend from the field's width.
            const int shift = 64 - 8 * bytes;
            // Moves the field's top bit to bit 63, then shifts back with the sign. For D0 9C the
            // shift is 56 and 0x9C comes out as -100; an 8-byte field shifts by 0.
            const auto v = static_cast<int64_t>(u << shift) >> shift;
            out = Value(v);
            return true;
        }
        default:
            return false; // binary, extensions, the unused byte: the codec's to judge
        }
    }

  private:
    // Moves forward only and stays at or before `_end`.
    const uint8_t* _p;
    const uint8_t* _end;
    int _max_depth;
};

} // namespace

// Arrays and dicts write their header, then recurse for each item; dict entries go out in the
// dict's own iteration order, key first.
void CallCodec::write_value(Bytes& out, const Value& value) {
    switch (value.type()) {
    case Value::Type::NIL:
        out.push_back(0xC0);
        return;
    case Value::Type::BOOL:
        out.push_back(value.as_bool() ? 0xC3 : 0xC2);
        return;
    case Value::Type::INT:
        write_int(out, value.as_int());
        return;
    case Value::Type::FLOAT:
        write_float(out, value.as_float());
        return;
    case Value::Type::STRING:
        write_string(out, value.as_string());
        return;
    case Value::Type::ARRAY:
        write_header(out, value.array().size(), 0x90, 15, 0xDC, 0xDD);
        for (const Value& item : value.array())
            write_value(out, item);
        return;
    case Value::Type::DICT:
        write_header(out, value.dict().size(), 0x80, 15, 0xDE, 0xDF);
        for (const auto& [key, item] : value.dict()) {
            write_string(out, key);
            write_value(out, item);
        }
        return;
    }
    // Reached only for a type the switch does not name; a nil keeps the count in an enclosing
    // header true.
    out.push_back(0xC0);
}

// Name "hp" with the single argument 5 gives the version byte, then 92, A2 68 70, 91, 05.
void CallCodec::write_call(Bytes& out, std::string_view name, const Array& args) {
    out.push_back(ValueCodec::FORMAT_VERSION);
    out.push_back(0x92); // [name, args]
    write_string(out, name);
    write_header(out, args.size(), 0x90, 15, 0xDC, 0xDD);
    for (const Value& arg : args)
        write_value(out, arg);
}

bool CallCodec::read_call(const uint8_t* data, size_t size, const DecodeLimits& limits, std::string& name,
                          Array& args) {
    // The size test comes before data[0] is read, and two bytes are the least that hold a version
    // and an array tag.
    if (!data || size < 2 || size > limits.max_bytes || data[0] != ValueCodec::FORMAT_VERSION) return false;
    // The call array itself is the first level of nesting, its argument list the second.
    if (limits.max_depth < 2) return false;
    // The reader starts after the version byte, hence size - 1.
    Reader in(data + 1, size - 1, limits.max_depth);
    uint64_t n = 0;
    if (!in.read_array_header(n) || n != 2 || !in.read_string(name)) return false;
    // The argument list is read into `args` itself, which keeps its capacity from call to call.
    uint64_t count = 0;
    // Each argument takes at least one byte, so a count above the message size cannot be genuine.
    if (!in.read_array_header(count) || count > size) return false;
    for (uint64_t i = 0; i < count; ++i) {
        // Arguments are appended and nothing here clears `args`, so it has to come in empty. After
        // a false result `name` and `args` may hold part of a call.
        args.emplace_back();
        // Arguments sit inside the two arrays already open, so they start at depth 2.
        if (!in.read_value(args.back(), 2)) return false;
    }
    // Bytes left over after the last argument make the whole input a refusal.
    return in.at_end();
}

} // namespace vordane
