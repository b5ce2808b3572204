#include "engine/core/json.hpp"
#include "engine/core/value.hpp"
#include "engine/core/value_codec.hpp"
#include "support/hostile_input.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

using namespace vordane;

namespace {
Value sample() {
    Dict d{{"zeta", 1}, {"alpha", Array{1, 2.5, "x", nullptr, true}}, {"mid", Dict{{"b", 2}, {"a", 1}}}};
    return Value(d);
}
} // namespace

TEST(ValueModel, JsonRoundTripKeepsInsertionOrderAndKinds) {
    Value v = sample();
    std::string text = to_json(v);
    EXPECT_EQ(text, R"({"zeta":1,"alpha":[1,2.5,"x",null,true],"mid":{"b":2,"a":1}})");
    JsonParseResult parsed = parse_json(text);
    ASSERT_TRUE(parsed.ok);
    EXPECT_EQ(parsed.value, v);
    EXPECT_EQ(parsed.value.dict().keys(), (std::vector<std::string>{"zeta", "alpha", "mid"}));
    EXPECT_TRUE(parsed.value["alpha"].array()[1].is_float());
}

TEST(ValueModel, SortedCompactOutput) {
    EXPECT_EQ(to_json_sorted(sample()), R"({"alpha":[1,2.5,"x",null,true],"mid":{"a":1,"b":2},"zeta":1})");
    EXPECT_EQ(to_json(Value(1.0)), "1.0");
}

TEST(ValueModel, ParseErrorsCarryMessageAndLine) {
    JsonParseResult r = parse_json("{\n\"a\": 1,\n\"b\": }");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error_line, 3);
    EXPECT_FALSE(r.error_message.empty());
}

TEST(ValueModel, CopiesAreDeepAndLenientReadsConvertNumbers) {
    Value a = sample();
    Value b = a;
    b["mid"]["a"] = 99;
    EXPECT_EQ(a["mid"].get_int("a"), 1);
    Value reloaded = parse_json(R"({"n": 3.0, "s": "t"})").value;
    EXPECT_EQ(reloaded.get_int("n"), 3);
    EXPECT_EQ(reloaded.get_int("s", -1), -1);
    EXPECT_EQ(reloaded.get_int("missing", 7), 7);
    EXPECT_EQ(Value(1), Value(1.0));
    EXPECT_EQ(Value(1e300).as_int(), INT64_MAX);
    EXPECT_EQ(Value(-1e300).as_int(), INT64_MIN);
    EXPECT_EQ(Value(-2.9).as_int(), -2);
}

TEST(ValueCodecTest, RoundTripAndStrictDecoding) {
    Value v = sample();
    Bytes bytes = ValueCodec::encode(v);
    DecodeResult ok = ValueCodec::decode(bytes);
    ASSERT_TRUE(ok.ok) << ok.error;
    EXPECT_EQ(ok.value, v);

    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        Bytes truncated(bytes.begin(), bytes.begin() + static_cast<long>(cut));
        EXPECT_FALSE(ValueCodec::decode(truncated).ok) << "cut at " << cut;
    }
    DecodeLimits small;
    small.max_bytes = bytes.size() - 1;
    EXPECT_FALSE(ValueCodec::decode(bytes, small).ok);

    Bytes wrong_version = bytes;
    wrong_version[0] = 99;
    EXPECT_FALSE(ValueCodec::decode(wrong_version).ok);

    // 100 nested arrays against a depth limit of 64.
    Bytes deep{ValueCodec::FORMAT_VERSION};
    for (int i = 0; i < 100; ++i)
        deep.push_back(0x91); // fixarray of one element
    deep.push_back(0xc0);
    EXPECT_FALSE(ValueCodec::decode(deep).ok);
    // A huge declared length with no data behind it.
    Bytes lying{ValueCodec::FORMAT_VERSION, 0xdd, 0x7f, 0xff, 0xff, 0xff};
    EXPECT_FALSE(ValueCodec::decode(lying).ok);
}

// Building a map at once must read exactly as setting its items one by one, repeated keys included,
// on both sides of the size where the builder stops searching linearly.
TEST(ValueModel, DictFromItemsReadsAsSetInTurn) {
    for (size_t width : {size_t{3}, size_t{40}}) {
        SCOPED_TRACE(width);
        std::vector<Dict::Item> items;
        for (size_t i = 0; i < width; ++i)
            items.emplace_back("k" + std::to_string(width - i), Value(static_cast<int>(i)));
        // Repeats of the first, a middle and the last key, the last of them repeated twice.
        items.emplace_back("k" + std::to_string(width), Value("first again"));
        items.emplace_back("k2", Value("middle again"));
        items.emplace_back("k1", Value("last again"));
        items.emplace_back("k1", Value("last twice"));
        Dict expected;
        for (const auto& [key, value] : items)
            expected.set(key, value);
        size_t repeated = 0;
        Dict built = Dict::from_items(items, &repeated);
        EXPECT_EQ(built.keys(), expected.keys());
        EXPECT_EQ(built, expected);
        EXPECT_EQ(repeated, 4u);
        EXPECT_EQ(built.get_string("k1"), "last twice");
    }
}

// The widest map that fits the remote-call limit decodes (one sort, not one search per key), and a map
// that repeats a key is refused instead of silently losing a value.
TEST(ValueCodecTest, WideMapsDecodeAndRepeatedKeysAreRefused) {
    DecodeLimits call;
    call.max_bytes = 1024 * 1024;
    call.max_depth = 32;
    const Bytes wide = test::wide_map_bytes(200'000);
    ASSERT_LE(wide.size(), call.max_bytes);
    DecodeResult r = ValueCodec::decode(wide, call);
    ASSERT_TRUE(r.ok) << r.error;
    const Dict& map = r.value.dict();
    ASSERT_EQ(map.size(), 200'000u);
    EXPECT_EQ(map.begin()->first, "0");
    EXPECT_EQ((map.begin() + 61)->first, "Z");
    EXPECT_EQ((map.begin() + 62)->first, "01"); // base 62, lowest digit first

    Bytes repeated = test::wide_map_bytes(3);
    repeated[repeated.size() - 2] = '0'; // the third key "2" becomes a second "0"
    DecodeResult refused = ValueCodec::decode(repeated, call);
    EXPECT_FALSE(refused.ok);
    EXPECT_NE(refused.error.find("repeats a key"), std::string::npos) << refused.error;

    // JSON text keeps its reading of a repeated key: first place, last value.
    JsonParseResult json = parse_json(R"({"a": 1, "b": 2, "a": 3})");
    ASSERT_TRUE(json.ok);
    EXPECT_EQ(json.value.dict().keys(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(json.value.get_int("a"), 3);
}

// A wide map that came from a peer or a file can be written again, in either format, without a search per
// key (that made the widest map a call may carry take minutes): the binary form is the very bytes it came
// in, the JSON text keeps the keys in order and reads back as the same map.
TEST(ValueCodecTest, WideMapsWriteBackInBothFormats) {
    const Bytes wide = test::wide_map_bytes(200'000);
    DecodeResult r = ValueCodec::decode(wide);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(ValueCodec::encode(r.value), wide);
    JsonParseResult json = parse_json(to_json(r.value));
    ASSERT_TRUE(json.ok) << json.error_message;
    EXPECT_EQ(json.value.dict().keys(), r.value.dict().keys());
    JsonParseResult sorted = parse_json(to_json_sorted(r.value));
    ASSERT_TRUE(sorted.ok) << sorted.error_message;
    std::vector<std::string> keys = r.value.dict().keys();
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(sorted.value.dict().keys(), keys);
}

// Nesting beyond the limit is refused where it starts, before anything walks the value (tens of thousands
// of brackets used to exhaust the stack); brackets inside strings are text. A NUL byte ends nothing: the
// input is refused rather than read up to it.
TEST(ValueModel, JsonRefusesDeepNestingAndNulBytes) {
    struct Case {
        const char* what;
        std::string text;
        bool ok;
        int line;            // of the error
        const char* message; // part of the error message
    };
    const std::string limit_deep = test::nested_json_arrays(JSON_MAX_DEPTH);
    const std::vector<Case> cases = {
        {"at the limit", limit_deep, true, 0, ""},
        {"one past the limit", test::nested_json_arrays(JSON_MAX_DEPTH + 1), false, 1,
         "nesting deeper than 64"},
        {"100k brackets", test::nested_json_arrays(100'000), false, 1, "nesting deeper than 64"},
        {"inside an object, line 3", "{\n\"a\":\n" + test::nested_json_arrays(70) + "}", false, 3, "nesting"},
        {"brackets in a string", "[\"" + std::string(200, '[') + "\\\"[\"]", true, 0, ""},
        {"NUL after a document", std::string("{\"a\": 1}\0{\"b\": 2}", 17), false, 1, "NUL"},
        {"NUL on line 2", std::string("[1,\n\0 2]", 8), false, 2, "NUL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JsonParseResult r = parse_json(c.text);
        EXPECT_EQ(r.ok, c.ok) << r.error_message;
        if (c.ok) continue;
        EXPECT_EQ(r.error_line, c.line);
        EXPECT_NE(r.error_message.find(c.message), std::string::npos) << r.error_message;
    }
    EXPECT_TRUE(parse_json(limit_deep).value.is_array());
    EXPECT_FALSE(parse_json("[[1]]", 1).ok);
}

// The element cap counts every array's and map's elements together, as their headers announce them: a
// call just at the cap decodes, one more element anywhere is refused with its own cause, and a header
// announcing a million is refused at once, with nothing built.
TEST(ValueCodecTest, TheElementCapCountsEveryContainerAndRefusesAtTheHeader) {
    constexpr size_t CAP = 10;
    const Array two = {1, 2};
    struct Row {
        const char* what;
        Value value;
        bool fits;
    };
    const Row rows[] = {
        {"a flat list of the cap", Value(Array(CAP, Value(1))), true},
        {"a flat list of one more", Value(Array(CAP + 1, Value(1))), false},
        {"lists inside a list: 4 + 3 x 2", Value(Array{two, two, two, 7}), true},
        {"a map's entries count once each: 3 + 2 + 2 + 2", Value(Dict{{"a", two}, {"b", two}, {"c", two}}),
         true},
        {"nested one past: 3 + 2 + 2 + 2 + 2", Value(Array{two, two, Dict{{"x", two}, {"y", 1}}}), false},
        {"empty containers cost nothing", Value(Array{Array{}, Dict{}, Array{}}), true},
    };
    DecodeLimits limits;
    limits.max_elements = CAP;
    for (const Row& row : rows) {
        const Bytes bytes = ValueCodec::encode(row.value);
        Value out = Value(Array{1, 2, 3});
        std::string error;
        DecodeFailure failure = DecodeFailure::NONE;
        const bool ok =
            ValueCodec::decode_value_into(out, error, bytes.data() + 1, bytes.size() - 1, limits, &failure);
        EXPECT_EQ(ok, row.fits) << row.what << ": " << error;
        if (row.fits) {
            EXPECT_EQ(out, row.value) << row.what;
            EXPECT_EQ(failure, DecodeFailure::NONE) << row.what;
        } else {
            EXPECT_EQ(failure, DecodeFailure::TOO_MANY_ELEMENTS) << row.what;
            EXPECT_EQ(error, "more than 10 elements") << row.what;
            EXPECT_TRUE(out.is_null()) << row.what;
        }
    }
    // Other failures keep their own cause.
    const Bytes truncated = {0x92, 0x01};
    std::string error;
    DecodeFailure failure = DecodeFailure::NONE;
    Value out;
    EXPECT_FALSE(
        ValueCodec::decode_value_into(out, error, truncated.data(), truncated.size(), limits, &failure));
    EXPECT_EQ(failure, DecodeFailure::MALFORMED);

    const Bytes million = test::call_with_integer_list_bytes("call", {}, 1'000'000, {});
    ASSERT_GT(million.size(), 1'000'000u);
    const DecodeResult refused = ValueCodec::decode(million, limits);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, "more than 10 elements");
    // Without a cap (the default, for the program's own files) the same input decodes.
    DecodeResult whole = ValueCodec::decode(million);
    ASSERT_TRUE(whole.ok) << whole.error;
    EXPECT_EQ(whole.value.array()[1].array()[0].array().size(), 1'000'000u);
}

// The logger's JSON writer gives to_json's text (insertion order) and to_json_sorted's (sorted keys)
// byte for byte, for every kind, escapes, text that is not ASCII or not UTF-8, and awkward reals.
TEST(ValueModel, AppendedCompactJsonIsTheDocumentsText) {
    const std::string broken = std::string("a\xC3") + "b\xFF\xE2\x82" + "c\xED\xA0\x80";
    const Value values[] = {
        Value(),
        Value(true),
        Value(int64_t{-9223372036854775807 - 1}),
        Value(1.0),
        Value(0.1),
        Value(-0.0),
        Value(1e30),
        Value(1e-7),
        Value(123456.789),
        Value(std::numeric_limits<double>::quiet_NaN()),
        Value(std::numeric_limits<double>::infinity()),
        Value(std::string("quote\" back\\ \b\f\n\r\t \x01\x1F\x7F end")),
        Value("ñandú ☠ 🔥"),
        Value(broken),
        Value(Array{}),
        Value(Dict{}),
        Value(Array{1, "two", Array{3.5, nullptr}, Dict{{"z", 1}, {"a", Array{}}}}),
        Value(Dict{{"zeta", 1},
                   {"Alpha", 2},
                   {"alpha", Dict{{"\xC3\xA9", 1}, {"e", 2}, {"\x7F", 3}, {"", 4}}},
                   {"\tkey\n", broken},
                   {"émile", false}}),
    };
    for (const Value& v : values) {
        std::string insertion = "prefix:", sorted = "prefix:";
        append_compact_json(insertion, v, false);
        append_compact_json(sorted, v, true);
        EXPECT_EQ(insertion, "prefix:" + to_json(v)) << to_json(v);
        EXPECT_EQ(sorted, "prefix:" + to_json_sorted(v)) << to_json_sorted(v);
        if (const Dict* d = v.get_if<Dict>()) {
            std::string direct;
            append_compact_json(direct, *d, true);
            EXPECT_EQ(direct, to_json_sorted(v));
        }
    }
}
