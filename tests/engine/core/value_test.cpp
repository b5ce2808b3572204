#include "engine/core/json.hpp"
#include "engine/core/value.hpp"
#include "engine/core/value_codec.hpp"

#include <gtest/gtest.h>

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
