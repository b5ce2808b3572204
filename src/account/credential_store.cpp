#include "account/credential_store.hpp"

#include "engine/core/secret_box.hpp"
#include "engine/core/user_dir.hpp"

#include <sys/stat.h>

namespace vordane {

FileCredentialStore::FileCredentialStore(std::string folder) : _folder(std::move(folder)) {
    if (_folder.empty()) _folder = UserDir::config_root() + "/credentials";
}

std::optional<std::vector<uint8_t>> FileCredentialStore::get_key(const std::string& name) {
    auto text = UserDir::read_text(_folder + "/" + name + ".key");
    if (!text) return std::nullopt;
    std::string trimmed = *text;
    while (!trimmed.empty() && (trimmed.back() == '\n' || trimmed.back() == '\r'))
        trimmed.pop_back();
    auto key = base64_decode(trimmed);
    if (!key || key->size() != SECRET_KEY_BYTES) return std::nullopt;
    return key;
}

bool FileCredentialStore::store_key(const std::string& name, const std::vector<uint8_t>& key) {
    if (!UserDir::make_dirs(_folder)) return false;
    ::chmod(_folder.c_str(), 0700);
    return UserDir::write_atomic(_folder + "/" + name + ".key", base64_encode(key.data(), key.size()),
                                 nullptr, 0600);
}

} // namespace vordane
