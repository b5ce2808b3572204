#include "engine/core/hashing.hpp"

#include <openssl/evp.h>

#include <cstdio>

namespace vordane {

std::vector<uint8_t> sha256_bytes(std::string_view data) {
    std::vector<uint8_t> out(32);
    unsigned int len = 0;
    EVP_Digest(data.data(), data.size(), out.data(), &len, EVP_sha256(), nullptr);
    out.resize(len);
    return out;
}

std::string sha256_hex(std::string_view data) {
    static const char* HEX = "0123456789abcdef";
    std::string out;
    for (uint8_t b : sha256_bytes(data)) {
        out.push_back(HEX[b >> 4]);
        out.push_back(HEX[b & 15]);
    }
    return out;
}

uint32_t string_hash32(std::string_view text) {
    uint32_t hash = 5381u;
    for (unsigned char c : text)
        hash = hash * 33u + c;
    return hash;
}

} // namespace vordane
