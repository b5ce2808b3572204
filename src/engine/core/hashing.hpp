// Hashes: SHA-256 (OpenSSL) for checksums and secrets, PBKDF2-HMAC-SHA256 for stored passwords, a
// comparison that takes the same time whatever the texts hold, and a stable 32-bit string hash for codes
// and keys.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vordane {

// Lower-case hexadecimal SHA-256 of the bytes.
std::string sha256_hex(std::string_view data);
std::vector<uint8_t> sha256_bytes(std::string_view data);

// Lower-case hexadecimal PBKDF2-HMAC-SHA256 of the password with the salt, `iterations` rounds,
// `key_bytes` bytes of output (64 hex digits for 32). Slow on purpose: a stolen digest costs an attacker
// as many rounds per guess. Empty when the library refuses (iterations below 1).
std::string pbkdf2_sha256_hex(std::string_view password, std::string_view salt, int iterations,
                              size_t key_bytes = 32);

// Equal texts, compared without an early exit, so the time taken does not tell how much of a secret
// matched. Texts of different lengths are unequal (the lengths are not secret).
bool constant_time_equal(std::string_view a, std::string_view b);

// DJB2 over the UTF-8 bytes (hash * 33 + byte, from 5381), wrapping in unsigned 32-bit arithmetic.
// The same text gives the same number on every machine and in every run.
uint32_t string_hash32(std::string_view text);

} // namespace vordane
