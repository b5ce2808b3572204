// The remote calls' own MessagePack: written byte for byte as the value codec writes the call, and read
// back to the same name and arguments the codec would give; whatever it does not read as a call (the
// codec's refusals, and inputs that are not calls) it leaves to the codec.
#include "engine/net/call_codec.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace vordane {
namespace {

// The reference the other tests measure against: a call is a two-element array, the name and then
// the argument list, passed through the general value codec. For a name "a" with no arguments the
// bytes are 1 for the version, 0x92, 0xA1, 'a', 0x90.
Bytes codec_call(const std::string& name, const Array& args) {
    return ValueCodec::encode(Value(Array{Value(name), Value(args)}));
}

// The largest list in argument_cases() takes about 70 KB, so the byte limit leaves it room. The
// depth of 32 is what the nesting check in the last test counts against.
DecodeLimits call_limits() {
    DecodeLimits limits;
    limits.max_bytes = 1024 * 1024;
    limits.max_depth = 32;
    return limits;
}

// Argument lists at every boundary of the format's size classes.
std::vector<Array> argument_cases() {
    // Sixteen entries are one more than a one-byte map header can count (15), so this needs the
    // 16-bit form; the array of sixteen below does the same for arrays.
    Dict wide;
    for (int i = 0; i < 16; ++i)
        wide.set("k" + std::to_string(i), i);
    Array sixteen(16, Value(1));
    // 70000 is above 65535, which forces the 32-bit element count.
    Array big(70000, Value(false));
    // Numbers come in pairs around each change of width: 127 still fits in a single byte and 128
    // does not, -32 is the last one-byte negative and -33 needs a longer form.
    return {
        {},
        {Value(), true, false},
        {0, 127, 128, 255, 256, 65535, 65536, int64_t{4294967295}, int64_t{4294967296},
         std::numeric_limits<int64_t>::max()},
        {-1, -32, -33, -128, -129, -32768, -32769, int64_t{-2147483648}, int64_t{-2147483649},
         std::numeric_limits<int64_t>::min()},
        {0.5, 0.1, -2.25, 3.0e38, 1.0e300, -0.0, std::nan(""), std::numeric_limits<double>::infinity()},
        {std::string(), std::string(31, 'a'), std::string(32, 'b'), std::string(255, 'c'),
         std::string(256, 'd'), std::string(65536, 'e'), std::string("\xc3\xa1 \xff")},
        {Array{}, Array(15, Value(2)), sixteen, big},
        {Dict{}, Dict{{"a", 1}, {"b", Array{1, "x", Dict{{"c", 2.5}}}}}, wide},
    };
}

TEST(CallCodec, WritesTheCodecsBytes) {
    for (const Array& args : argument_cases()) {
        Bytes mine;
        CallCodec::write_call(mine, "server_move", args);
        EXPECT_EQ(mine, codec_call("server_move", args)) << "arguments " << args.size();
    }
    // Names of every string size class too.
    for (size_t n : {size_t{0}, size_t{31}, size_t{32}, size_t{300}}) {
        // 31 is the longest name whose length fits in the header byte, 32 needs one length byte
        // and 300 needs two.
        Bytes mine;
        CallCodec::write_call(mine, std::string(n, 'n'), {1});
        EXPECT_EQ(mine, codec_call(std::string(n, 'n'), {1})) << "name of " << n;
    }
}

TEST(CallCodec, ReadsWhatTheCodecReads) {
    for (const Array& args : argument_cases()) {
        // The input comes from the codec and not from write_call, so a mistake shared by writer
        // and reader cannot cancel itself out here.
        const Bytes wire = codec_call("client_state", args);
        std::string name;
        Array read;
        ASSERT_TRUE(CallCodec::read_call(wire.data(), wire.size(), call_limits(), name, read));
        DecodeResult decoded = ValueCodec::decode(wire, call_limits());
        ASSERT_TRUE(decoded.ok);
        EXPECT_EQ(name, "client_state");
        // Element 1 of the decoded pair is the argument list. Comparing with it, and not with
        // args, makes the codec's own result the expected one.
        EXPECT_EQ(Value(read), decoded.value.array()[1]) << "arguments " << args.size();
    }
}

TEST(CallCodec, LeavesEverythingElseToTheCodec) {
    const Bytes good = codec_call("server_ping", {1});
    // In the hand-written inputs 1 is the version, 0x92 opens the pair, 0xA1 'a' is the name and
    // 0x91 opens a list of one argument, so each case departs from a valid call at one point.
    const auto with = [&](std::initializer_list<uint8_t> bytes) { return Bytes(bytes); };
    struct Case {
        const char* what;
        Bytes wire;
    };
    Bytes trailing = good;
    trailing.push_back(0xC0);
    Bytes wrong_version = good;
    wrong_version[0] = 7;
    Bytes truncated(good.begin(), good.end() - 1);
    // The last case announces 4294967295 arguments (0xDD and four 0xFF bytes) and then ends.
    const Case cases[] = {
        {"empty", {}},
        {"trailing byte", trailing},
        {"other version", wrong_version},
        {"truncated", truncated},
        {"not an array", with({1, 0xC0})},
        {"three elements", with({1, 0x93, 0xA1, 'a', 0x90, 0xC0})},
        {"name not a string", with({1, 0x92, 0x01, 0x90})},
        {"arguments not an array", with({1, 0x92, 0xA1, 'a', 0x80})},
        {"binary argument", with({1, 0x92, 0xA1, 'a', 0x91, 0xC4, 0x01, 0x00})},
        {"extension argument", with({1, 0x92, 0xA1, 'a', 0x91, 0xD4, 0x01, 0x00})},
        {"unused byte", with({1, 0x92, 0xA1, 'a', 0x91, 0xC1})},
        {"key not a string", with({1, 0x92, 0xA1, 'a', 0x91, 0x81, 0x01, 0x02})},
        {"key twice", with({1, 0x92, 0xA1, 'a', 0x91, 0x82, 0xA1, 'k', 0x01, 0xA1, 'k', 0x02})},
        {"count beyond the input", with({1, 0x92, 0xA1, 'a', 0xDD, 0xFF, 0xFF, 0xFF, 0xFF})},
    };
    for (const Case& c : cases) {
        std::string name;
        Array args;
        EXPECT_FALSE(CallCodec::read_call(c.wire.data(), c.wire.size(), call_limits(), name, args)) << c.what;
    }
    // Limits: one byte over the size, one level over the depth.
    DecodeLimits small = call_limits();
    small.max_bytes = good.size() - 1;
    std::string name;
    Array args;
    EXPECT_FALSE(CallCodec::read_call(good.data(), good.size(), small, name, args));
    Value nested = 1;
    // 31 wraps around the number give 31 arrays; the argument list and the call itself add two
    // more.
    for (int i = 0; i < 31; ++i)
        nested = Value(Array{nested});
    const Bytes deep = codec_call("a", {nested}); // 33 levels with the call and its list
    EXPECT_FALSE(ValueCodec::decode(deep, call_limits()).ok);
    EXPECT_FALSE(CallCodec::read_call(deep.data(), deep.size(), call_limits(), name, args));
    // Taking off one wrap leaves 30 + 2 = 32 levels, exactly max_depth, which both readers must
    // still accept: the limit is inclusive.
    const Bytes ok_depth = codec_call("a", {nested.array()[0]});
    EXPECT_TRUE(ValueCodec::decode(ok_depth, call_limits()).ok);
    EXPECT_TRUE(CallCodec::read_call(ok_depth.data(), ok_depth.size(), call_limits(), name, args));
}

} // namespace
} // namespace vordane
