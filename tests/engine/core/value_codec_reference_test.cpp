// The binary codec writes and reads MessagePack itself; the JSON library's MessagePack writer and its
// bounded SAX reader are the reference. The same bytes for every value (boundary numbers and lengths
// included), and the same verdict and value for any input, valid, mutated or random.
#include "engine/core/json_bridge.hpp"
#include "engine/core/random.hpp"
#include "engine/core/value_codec.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vordane {
namespace {

Bytes reference_encode(const Value& value) {
    nlohmann::ordered_json j = to_nlohmann<nlohmann::ordered_json>(value);
    Bytes out;
    out.push_back(ValueCodec::FORMAT_VERSION);
    nlohmann::ordered_json::to_msgpack(j, nlohmann::detail::output_adapter<uint8_t>(out));
    return out;
}

DecodeResult reference_decode(const Bytes& data, const DecodeLimits& limits) {
    DecodeResult result;
    if (data.empty() || data.size() > limits.max_bytes || data[0] != ValueCodec::FORMAT_VERSION)
        return result;
    BoundedValueBuilder builder(limits.max_depth, BoundedValueBuilder::RepeatedKeys::REFUSE);
    bool ok = false;
    try {
        ok = nlohmann::json::sax_parse(data.data() + 1, data.data() + data.size(), &builder,
                                       nlohmann::json::input_format_t::msgpack, true);
    } catch (const std::exception&) {
        ok = false;
    }
    result.ok = ok && builder.has_root;
    if (result.ok) result.value = std::move(builder.root);
    return result;
}

std::string text_of_length(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s.push_back(static_cast<char>('a' + i % 26));
    return s;
}

Value random_value(Random& rng, int depth) {
    static const int64_t edges[] = {0,
                                    1,
                                    127,
                                    128,
                                    255,
                                    256,
                                    65535,
                                    65536,
                                    4294967295LL,
                                    4294967296LL,
                                    std::numeric_limits<int64_t>::max(),
                                    -1,
                                    -32,
                                    -33,
                                    -128,
                                    -129,
                                    -32768,
                                    -32769,
                                    -2147483648LL,
                                    -2147483649LL,
                                    std::numeric_limits<int64_t>::min()};
    static const double reals[] = {0.5,        -0.25,
                                   0.1,        1e300,
                                   -1e-300,    3.4028234663852886e38,
                                   1e39,       std::numeric_limits<double>::infinity(),
                                   16777217.0, 2.5};
    static const size_t lengths[] = {0, 1, 31, 32, 255, 256, 65535, 65536};
    const uint32_t kind = rng.randi() % (depth >= 4 ? 6 : 8);
    switch (kind) {
    case 0:
        return Value();
    case 1:
        return Value(rng.randi() % 2 == 0);
    case 2: {
        // An edge, or one off it where that stays in range.
        const int64_t edge = edges[rng.randi() % std::size(edges)];
        const int64_t nudge = rng.randi() % 3 == 0 ? int64_t(rng.randi() % 3) - 1 : 0;
        const bool fits = !(edge == std::numeric_limits<int64_t>::max() && nudge > 0) &&
                          !(edge == std::numeric_limits<int64_t>::min() && nudge < 0);
        return Value(fits ? edge + nudge : edge);
    }
    case 3:
        return Value(static_cast<int64_t>(rng.randi()) * (rng.randi() % 2 ? 1 : -1) *
                     int64_t(rng.randi() % 5 + 1));
    case 4:
        return Value(rng.randi() % 2 ? reals[rng.randi() % std::size(reals)] : rng.randf() * 1e4 - 5e3);
    case 5:
        return Value(text_of_length(rng.randi() % 4 == 0 ? lengths[rng.randi() % std::size(lengths)]
                                                         : rng.randi() % 40));
    case 6: {
        Array a;
        const uint32_t n = rng.randi() % 4 == 0 ? 14 + rng.randi() % 4 : rng.randi() % 5;
        for (uint32_t i = 0; i < n; ++i)
            a.push_back(random_value(rng, depth + 1));
        return Value(a);
    }
    default: {
        Dict d;
        const uint32_t n = rng.randi() % 4 == 0 ? 14 + rng.randi() % 4 : rng.randi() % 5;
        for (uint32_t i = 0; i < n; ++i)
            d.set("key" + std::to_string(i) + text_of_length(rng.randi() % 3), random_value(rng, depth + 1));
        return Value(d);
    }
    }
}

TEST(ValueCodecReference, TheSameBytesAsTheReferenceWriter) {
    Random rng(4242);
    for (int i = 0; i < 3000; ++i) {
        const Value v = random_value(rng, 0);
        const Bytes mine = ValueCodec::encode(v);
        const Bytes theirs = reference_encode(v);
        if (mine != theirs) {
            size_t at = 0;
            while (at < mine.size() && at < theirs.size() && mine[at] == theirs[at])
                ++at;
            std::string context;
            for (size_t k = at; k < at + 10; ++k)
                context += std::to_string(k < mine.size() ? mine[k] : -1) + "/" +
                           std::to_string(k < theirs.size() ? theirs[k] : -1) + " ";
            FAIL() << "first difference at byte " << at << ": " << context;
        }
    }
    // The long forms of arrays and maps.
    Array wide(70000, Value(1));
    EXPECT_EQ(ValueCodec::encode(Value(wide)), reference_encode(Value(wide)));
    EXPECT_EQ(ValueCodec::encode(Value(std::nan(""))), reference_encode(Value(std::nan(""))));
}

// A random value's encoding, as it is, with a few bytes changed, cut or inserted, or replaced by noise.
Bytes random_input(Random& rng) {
    Bytes input = reference_encode(random_value(rng, 0));
    const uint32_t how = rng.randi() % 4;
    if (how == 1 || how == 2) {
        const uint32_t edits = 1 + rng.randi() % 3;
        for (uint32_t e = 0; e < edits && input.size() > 1; ++e) {
            const size_t at = 1 + rng.randi() % (input.size() - 1);
            switch (rng.randi() % 3) {
            case 0:
                input[at] = static_cast<uint8_t>(rng.randi());
                break;
            case 1:
                input.resize(at);
                break;
            default:
                input.insert(input.begin() + static_cast<std::ptrdiff_t>(at),
                             static_cast<uint8_t>(rng.randi()));
            }
        }
    } else if (how == 3) {
        input.resize(1 + rng.randi() % 24);
        for (size_t k = 1; k < input.size(); ++k)
            input[k] = static_cast<uint8_t>(rng.randi());
    }
    return input;
}

TEST(ValueCodecReference, TheSameVerdictAndValueAsTheReferenceReader) {
    Random rng(777);
    DecodeLimits limits;
    limits.max_bytes = 1 << 20;
    limits.max_depth = 8;
    int agreed_ok = 0;
    for (int i = 0; i < 20000; ++i) {
        const Bytes input = random_input(rng);
        const DecodeResult mine = ValueCodec::decode(input, limits);
        const DecodeResult theirs = reference_decode(input, limits);
        ASSERT_EQ(mine.ok, theirs.ok) << "input " << i << ": " << mine.error;
        if (mine.ok) {
            ++agreed_ok;
            // Compared as bytes: a NaN equals nothing, not even itself.
            ASSERT_EQ(ValueCodec::encode(mine.value), ValueCodec::encode(theirs.value)) << "input " << i;
        }
    }
    EXPECT_GT(agreed_ok, 5000) << "enough valid inputs among the mutated ones";
}

// A decoder that reads every message into the same value reuses what the last one left there (arrays,
// maps of as many keys, strings, numbers in place): the verdict, the reason and the value must be what
// a fresh decode gives, whatever shape came before.
TEST(ValueCodecReference, DecodingIntoAKeptValueMatchesAFreshDecode) {
    Random rng(31337);
    DecodeLimits limits;
    limits.max_bytes = 1 << 20;
    limits.max_depth = 8;
    Value kept;
    std::string error;
    // Messages of one shape in a row, as a stream of the same call brings them, then another shape.
    std::vector<Bytes> inputs;
    for (int i = 0; i < 6000; ++i) {
        Random shape(static_cast<uint64_t>(rng.randi() % 40));
        inputs.push_back(i % 3 == 0 ? random_input(rng) : random_input(shape));
    }
    for (size_t i = 0; i < inputs.size(); ++i) {
        const Bytes& input = inputs[i];
        if (input.size() < 2) continue;
        const DecodeResult fresh = ValueCodec::decode_value(input.data() + 1, input.size() - 1, limits);
        error.clear();
        const bool ok =
            ValueCodec::decode_value_into(kept, error, input.data() + 1, input.size() - 1, limits);
        ASSERT_EQ(ok, fresh.ok) << "input " << i << ": " << error << " / " << fresh.error;
        if (ok)
            ASSERT_EQ(ValueCodec::encode(kept), ValueCodec::encode(fresh.value)) << "input " << i;
        else
            ASSERT_EQ(error, fresh.error) << "input " << i;
    }
    // A map of the kept map's size that repeats a key is refused as a fresh decode refuses it.
    const Bytes two_keys = ValueCodec::encode(Value(Dict{{"a", 1}, {"b", 2}}));
    Bytes repeated = two_keys;
    for (size_t k = 0; k + 1 < repeated.size(); ++k)
        if (repeated[k] == 0xA1 && repeated[k + 1] == 'b') repeated[k + 1] = 'a';
    ASSERT_TRUE(ValueCodec::decode_value_into(kept, error, two_keys.data() + 1, two_keys.size() - 1));
    EXPECT_FALSE(ValueCodec::decode_value_into(kept, error, repeated.data() + 1, repeated.size() - 1));
    EXPECT_EQ(error, "a map repeats a key");
    EXPECT_TRUE(kept.is_null());
}

} // namespace
} // namespace vordane
