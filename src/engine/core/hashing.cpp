/*
 * Computes SHA-256 digests, derives password keys with PBKDF2 and offers two small helpers, a
 * comparison and a string hash. The hexadecimal digest is built on the raw one, and the derived
 * key is turned to text by its own helper.
 */
#include "engine/core/hashing.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cstdio>

namespace vordane {

namespace {
// Fetched once: the library's built-in handle makes every digest look its implementation up again.
const EVP_MD* sha256_method() {
    // If the fetch gives null, the line below uses the built-in handle instead.
    static EVP_MD* fetched = EVP_MD_fetch(nullptr, "SHA2-256", nullptr);
    return fetched ? fetched : EVP_sha256();
}
} // namespace

std::vector<uint8_t> sha256_bytes(std::string_view data) {
    std::vector<uint8_t> out(32);
    unsigned int len = 0;
    EVP_Digest(data.data(), data.size(), out.data(), &len, sha256_method(), nullptr);
    out.resize(len);
    return out;
}

std::string sha256_hex(std::string_view data) {
    static const char* HEX = "0123456789abcdef";
    std::string out;
    for (uint8_t b : sha256_bytes(data)) {
        // High half first, so byte 0xAF becomes "af".
        out.push_back(HEX[b >> 4]);
        out.push_back(HEX[b & 15]);
    }
    return out;
}

namespace {
std::string to_hex(const uint8_t* data, size_t size) {
    static const char* HEX = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        out.push_back(HEX[data[i] >> 4]);
        out.push_back(HEX[data[i] & 15]);
    }
    return out;
}
} // namespace

std::string pbkdf2_sha256_hex(std::string_view password, std::string_view salt, int iterations,
                              size_t key_bytes) {
    // No rounds or no output bytes gives an empty string before OpenSSL is called.
    if (iterations < 1 || key_bytes == 0) return "";
    std::vector<uint8_t> key(key_bytes);
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                          iterations, EVP_sha256(), static_cast<int>(key.size()), key.data()) != 1)
        return "";
    return to_hex(key.data(), key.size());
}

bool constant_time_equal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // Two empty views may hold null pointers, so they are settled without reading memory.
    if (a.empty()) return true;
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

uint32_t string_hash32(std::string_view text) {
    uint32_t hash = 5381u;
    // Reading bytes as unsigned keeps those above 0x7F positive. For "a" the result is 5381 * 33 +
    // 97 = 177670.
    for (unsigned char c : text)
        hash = hash * 33u + c;
    return hash;
}

} // namespace vordane
