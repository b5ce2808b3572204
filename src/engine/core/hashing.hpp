// Hashes: SHA-256 (OpenSSL) for checksums and secrets, and a stable 32-bit string hash for codes and keys.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vordane {

// Lower-case hexadecimal SHA-256 of the bytes.
std::string sha256_hex(std::string_view data);
std::vector<uint8_t> sha256_bytes(std::string_view data);

// DJB2 over the UTF-8 bytes (hash * 33 + byte, from 5381), wrapping in unsigned 32-bit arithmetic.
// The same text gives the same number on every machine and in every run.
uint32_t string_hash32(std::string_view text);

} // namespace vordane
