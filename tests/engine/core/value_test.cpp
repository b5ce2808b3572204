#include "engine/core/json.hpp"
#include "engine/core/value.hpp"
#include "engine/core/value_codec.hpp"
#include "support/hostile_input.hpp"

#include <gtest/gtest.h>

#include <algorithm>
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
