// The engine's pieces for secrets: the slow password digest (published PBKDF2-HMAC-SHA256 vectors), a
// comparison without early exit, random text from the system's source, sealed secrets, base64, owner-only
// atomic writes and a configuration folder apart from the data folder.
#include "engine/core/hashing.hpp"
#include "engine/core/random.hpp"
#include "engine/core/secret_box.hpp"
#include "engine/core/user_dir.hpp"

#include <gtest/gtest.h>

#include <map>
#include <sys/stat.h>

namespace vordane {
namespace {

TEST(Secrets, Pbkdf2MatchesThePublishedVectors) {
    EXPECT_EQ(pbkdf2_sha256_hex("password", "salt", 1),
              "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b");
    EXPECT_EQ(pbkdf2_sha256_hex("password", "salt", 2),
              "ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43");
    EXPECT_EQ(pbkdf2_sha256_hex("password", "salt", 4096),
              "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a");
    // Zero iterations are refused with an empty string instead of a digest.
    EXPECT_EQ(pbkdf2_sha256_hex("password", "salt", 0), "");
}

TEST(Secrets, ConstantTimeEqual) {
    EXPECT_TRUE(constant_time_equal("", ""));
    EXPECT_TRUE(constant_time_equal("abc", "abc"));
    EXPECT_FALSE(constant_time_equal("abc", "abd"));
    // Texts of different length are unequal even when one begins with the other.
    EXPECT_FALSE(constant_time_equal("abc", "abcd"));
}

TEST(Secrets, RandomTextUsesEveryCharacterOfTheAlphabetEvenly) {
    const std::string alphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
    // The count starts at zero so that the check below sees only this call. Secret text must not
    // come from the seeded generator, whose sequence can be repeated.
    Random::global().reset_draw_count();
    const std::string text = secure_random_text(36000, alphabet);
    EXPECT_EQ(Random::global().draw_count(), 0u) << "the dice generator is not used";
    ASSERT_EQ(text.size(), 36000u);
    std::map<char, int> counts;
    for (char c : text)
        ++counts[c];
    // As many distinct characters as the alphabet has, and each found in it: none is missing and
    // none is foreign.
    ASSERT_EQ(counts.size(), alphabet.size());
    for (const auto& [c, n] : counts) {
        EXPECT_NE(alphabet.find(c), std::string::npos);
        // 1000 expected; a biased mapping would favour the first 256 % 36 characters by a seventh.
        EXPECT_GT(n, 820) << c;
        // The standard deviation of a count is about 31, so the limits lie nearly six of them from
        // 1000 and chance alone hardly ever breaks them.
        EXPECT_LT(n, 1180) << c;
    }
    EXPECT_NE(secure_random_text(16, alphabet), secure_random_text(16, alphabet));
    // An empty alphabet has nothing to choose from and gives an empty text.
    EXPECT_EQ(secure_random_text(5, ""), "");
}

TEST(Secrets, SealedSecretsOpenOnlyWithTheirKeyAndUnaltered) {
    const auto key = make_secret_key();
    ASSERT_EQ(key.size(), SECRET_KEY_BYTES);
    const std::string sealed = seal_secret(key, "token-123");
    EXPECT_TRUE(is_sealed_secret(sealed));
    EXPECT_EQ(sealed.find("token-123"), std::string::npos);
    EXPECT_NE(seal_secret(key, "token-123"), sealed) << "a fresh nonce each time";
    EXPECT_EQ(open_secret(key, sealed), std::optional<std::string>("token-123"));
    EXPECT_EQ(open_secret(make_secret_key(), sealed), std::nullopt);
    std::string altered = sealed;
    // Picks B where an A stands and A otherwise, so the character really changes whatever the
    // random nonce produced.
    altered[altered.size() / 2] = altered[altered.size() / 2] == 'A' ? 'B' : 'A';
    EXPECT_EQ(open_secret(key, altered), std::nullopt);
    EXPECT_EQ(open_secret(key, "token-123"), std::nullopt);
    // The bare prefix, with nothing sealed behind it, is refused like text that was never sealed.
    EXPECT_EQ(open_secret(key, "sealed1:"), std::nullopt);
    // A key of the wrong length is refused on both sides: opening gives no value and sealing gives
    // an empty string.
    EXPECT_EQ(open_secret(std::vector<uint8_t>(5), sealed), std::nullopt);
    EXPECT_EQ(seal_secret(std::vector<uint8_t>(5), "x"), "");
    // An empty secret is a valid one. Its opened form is an optional holding an empty string,
    // which callers must tell apart from the nullopt of a failure.
    EXPECT_EQ(open_secret(key, seal_secret(key, "")), std::optional<std::string>(""));
}

TEST(Secrets, Base64) {
    struct Case {
        std::string plain, encoded;
    };
    // Three bytes become four characters; one byte left over is padded with two equals signs and
    // two bytes with one. The lengths from 0 to 6 go through each remainder twice or more.
    for (const auto& c : std::vector<Case>{{"", ""},
                                           {"f", "Zg=="},
                                           {"fo", "Zm8="},
                                           {"foo", "Zm9v"},
                                           {"foob", "Zm9vYg=="},
                                           {"fooba", "Zm9vYmE="},
                                           {"foobar", "Zm9vYmFy"}}) {
        EXPECT_EQ(base64_encode(reinterpret_cast<const uint8_t*>(c.plain.data()), c.plain.size()), c.encoded);
        auto back = base64_decode(c.encoded);
        // Tests for a value, not for content: the empty text decodes to an empty vector, which is
        // still a success.
        ASSERT_TRUE(back);
        EXPECT_EQ(std::string(back->begin(), back->end()), c.plain);
    }
    // In order: a length that is no multiple of four, too much padding, data after padding, a
    // character outside the alphabet, and padding at the start.
    for (const char* bad : {"Zg=", "Z===", "Zg=a", "Zm9v!A==", "=Zm9"})
        EXPECT_EQ(base64_decode(bad), std::nullopt) << bad;
}

TEST(Secrets, OwnerOnlyAtomicWritesAndAConfigurationFolderApart) {
    ASSERT_TRUE(UserDir::write_atomic("secret.txt", "one", nullptr, 0600));
    struct stat st {};
    ASSERT_EQ(::stat(UserDir::resolve("secret.txt").c_str(), &st), 0);
    // The mask keeps the permission bits and drops the file type that st_mode also carries.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_TRUE(UserDir::write_atomic("secret.txt", "two", nullptr, 0600));
    EXPECT_EQ(UserDir::read_text("secret.txt"), std::optional<std::string>("two"));
    UserDir::remove("secret.txt");
    EXPECT_NE(UserDir::config_root(), UserDir::root());
    // rfind with position 0 matches only at the start, so a result other than 0 means the data
    // folder is not a prefix. The added slash keeps a sibling whose name merely begins the same
    // way from counting as inside.
    EXPECT_NE(UserDir::config_root().rfind(UserDir::root() + "/", 0), 0u) << "not inside the data folder";
}

} // namespace
} // namespace vordane
