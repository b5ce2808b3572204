// Where the keys that seal secrets on disk are kept: never beside what they seal. The default store keeps
// each key as an owner-only file in the per-user configuration folder (UserDir::config_root), apart from
// the data folder that holds the sealed files, so a copy of the data folder alone opens nothing. Tests
// may hand the core a store of their own.
//
// A key is only as secret as its file: the file store takes a key only from a regular file (no link) that
// belongs to this user and that nobody else may read (0600), in a folder nobody else may enter (0700).
// Any other key file is refused and removed, so a fresh key replaces it, and what it sealed can no longer
// be opened (the player signs in again).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vordane {

class CredentialStore {
  public:
    virtual ~CredentialStore() = default;
    // The key stored under that name; nullopt when there is none or it cannot be read.
    virtual std::optional<std::vector<uint8_t>> get_key(const std::string& name) = 0;
    // Stores the key under that name; false when it could not be kept.
    virtual bool store_key(const std::string& name, const std::vector<uint8_t>& key) = 0;
};

class FileCredentialStore : public CredentialStore {
  public:
    // Keys go to "<folder>/<name>.key"; the folder defaults to "credentials" under the configuration root.
    explicit FileCredentialStore(std::string folder = "");
    std::optional<std::vector<uint8_t>> get_key(const std::string& name) override;
    bool store_key(const std::string& name, const std::vector<uint8_t>& key) override;
    const std::string& folder() const { return _folder; }

  private:
    std::string _folder;
};

} // namespace vordane
