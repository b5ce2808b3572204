// Secrets kept on disk in sealed form: AES-256-GCM with a fresh 12-byte nonce per seal, so a sealed text
// reveals nothing of its content and any change to it is detected when it is opened. Sealed texts read
// "sealed1:" followed by base64 of nonce, ciphertext and tag; anything else is not sealed. Where the key
// lives is the caller's business.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vordane {

inline constexpr size_t SECRET_KEY_BYTES = 32;

// A new random key of SECRET_KEY_BYTES bytes from the system's secure source.
std::vector<uint8_t> make_secret_key();
// The sealed text; empty when the key is not SECRET_KEY_BYTES long or the cipher fails.
std::string seal_secret(const std::vector<uint8_t>& key, std::string_view plaintext);
// The plaintext; nullopt when the text is not sealed, was sealed with another key or was altered.
std::optional<std::string> open_secret(const std::vector<uint8_t>& key, std::string_view sealed);
// Whether the text has the sealed form's prefix (it may still fail to open).
bool is_sealed_secret(std::string_view text);

// Standard base64 with padding.
std::string base64_encode(const uint8_t* data, size_t size);
// nullopt for text that is not base64.
std::optional<std::vector<uint8_t>> base64_decode(std::string_view text);

} // namespace vordane
