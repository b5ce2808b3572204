/*
 * Turns a text into a printable sealed string and back, using OpenSSL's EVP interface for the
 * cipher and the base64 helpers below for the binary packet. Both directions find the nonce,
 * ciphertext and tag by the same size constants, so changing one breaks every text sealed before.
 * Each step must succeed before the next runs, and a failed one ends the call without a partial
 * result.
 */
#include "engine/core/secret_box.hpp"

#include "engine/core/random.hpp"

#include <openssl/evp.h>

#include <memory>

namespace vordane {

namespace {

constexpr std::string_view SEALED_PREFIX = "sealed1:";
// This is OpenSSL's default nonce length for GCM, which is why no call sets it; another size would
// need one.
constexpr int NONCE_BYTES = 12;
constexpr int TAG_BYTES = 16;

// Lets the early returns below free the context without a call of their own.
struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

int base64_value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

} // namespace

std::vector<uint8_t> make_secret_key() {
    return secure_random_bytes(SECRET_KEY_BYTES);
}

std::string seal_secret(const std::vector<uint8_t>& key, std::string_view plaintext) {
    if (key.size() != SECRET_KEY_BYTES) return "";
    std::vector<uint8_t> packet = secure_random_bytes(NONCE_BYTES);
    // The nonce stays in front and the rest is filled in place. A 5-byte text makes 33 bytes, so
    // 44 base64 characters plus the 8 of the prefix.
    packet.resize(NONCE_BYTES + plaintext.size() + TAG_BYTES);
    CipherContext ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), packet.data()) != 1)
        return "";
    // GCM ciphertext is as long as its plaintext, so the output ends exactly where the tag begins.
    if (EVP_EncryptUpdate(ctx.get(), packet.data() + NONCE_BYTES, &len,
                          reinterpret_cast<const unsigned char*>(plaintext.data()),
                          static_cast<int>(plaintext.size())) != 1)
        return "";
    int tail = 0;
    if (EVP_EncryptFinal_ex(ctx.get(), packet.data() + NONCE_BYTES + len, &tail) != 1) return "";
    // The tag exists only after the final step, so this cannot move up.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, TAG_BYTES,
                            packet.data() + NONCE_BYTES + plaintext.size()) != 1)
        return "";
    return std::string(SEALED_PREFIX) + base64_encode(packet.data(), packet.size());
}

std::optional<std::string> open_secret(const std::vector<uint8_t>& key, std::string_view sealed) {
    if (key.size() != SECRET_KEY_BYTES || !is_sealed_secret(sealed)) return std::nullopt;
    auto packet = base64_decode(sealed.substr(SEALED_PREFIX.size()));
    // An empty text is valid and gives exactly 28 bytes; fewer would make the subtraction below
    // wrap around.
    if (!packet || packet->size() < static_cast<size_t>(NONCE_BYTES + TAG_BYTES)) return std::nullopt;
    const size_t text_size = packet->size() - NONCE_BYTES - TAG_BYTES;
    std::string plain(text_size, '\0');
    CipherContext ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), packet->data()) != 1)
        return std::nullopt;
    if (EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()), &len,
                          packet->data() + NONCE_BYTES, static_cast<int>(text_size)) != 1)
        return std::nullopt;
    // The expected tag must be set before the final step compares it. Until then plain holds
    // unverified bytes and must not be returned.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, TAG_BYTES,
                            packet->data() + NONCE_BYTES + text_size) != 1)
        return std::nullopt;
    int tail = 0;
    // The tag check: a wrong key or an altered byte fails here.
    if (EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()) + len, &tail) != 1)
        return std::nullopt;
    return plain;
}

bool is_sealed_secret(std::string_view text) {
    return text.substr(0, SEALED_PREFIX.size()) == SEALED_PREFIX;
}

std::string base64_encode(const uint8_t* data, size_t size) {
    static const char* ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Rounds up to whole groups: 4 bytes need (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((size + 2) / 3 * 4);
    for (size_t i = 0; i < size; i += 3) {
        // Three bytes form 24 bits, read as four 6-bit indexes. The single byte 0x4D gives 19, 16
        // and two pads: "TQ==".
        uint32_t n = static_cast<uint32_t>(data[i]) << 16;
        if (i + 1 < size) n |= static_cast<uint32_t>(data[i + 1]) << 8;
        if (i + 2 < size) n |= data[i + 2];
        out.push_back(ALPHABET[(n >> 18) & 63]);
        out.push_back(ALPHABET[(n >> 12) & 63]);
        out.push_back(i + 1 < size ? ALPHABET[(n >> 6) & 63] : '=');
        out.push_back(i + 2 < size ? ALPHABET[n & 63] : '=');
    }
    return out;
}

std::optional<std::vector<uint8_t>> base64_decode(std::string_view text) {
    // Empty text passes and decodes to an empty vector.
    if (text.size() % 4 != 0) return std::nullopt;
    std::vector<uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        int v[4];
        int pad = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = text[i + k];
            // Padding counts only as the third or fourth character of the last group; elsewhere
            // '=' has no value and is rejected.
            if (c == '=' && i + 4 == text.size() && k >= 2) {
                v[k] = 0;
                ++pad;
                continue;
            }
            if (pad > 0) return std::nullopt; // data after padding
            v[k] = base64_value(c);
            if (v[k] < 0) return std::nullopt;
        }
        const uint32_t n = (static_cast<uint32_t>(v[0]) << 18) | (static_cast<uint32_t>(v[1]) << 12) |
                           (static_cast<uint32_t>(v[2]) << 6) | static_cast<uint32_t>(v[3]);
        // Each pad drops one output byte: "TQ==" has two, so only 0x4D is written.
        out.push_back(static_cast<uint8_t>(n >> 16));
        if (pad < 2) out.push_back(static_cast<uint8_t>(n >> 8));
        if (pad < 1) out.push_back(static_cast<uint8_t>(n));
    }
    return out;
}

} // namespace vordane
