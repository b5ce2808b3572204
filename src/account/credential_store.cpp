#include "account/credential_store.hpp"

#include "engine/core/secret_box.hpp"
#include "engine/core/user_dir.hpp"
#include "foundation/log.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vordane {

namespace {

constexpr const char* LOG_CATEGORY = "Auth";
// A key file holds the base64 of 32 bytes and a line end at most.
constexpr size_t MAX_KEY_FILE_BYTES = 1024;

// Why `st` is not something only this user can reach ("" when it is).
std::string not_owner_only(const struct stat& st, bool folder) {
    if (folder ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode)) return folder ? "not a folder" : "not a file";
    if (st.st_uid != ::geteuid()) return "owned by another user";
    if ((st.st_mode & 077) != 0) return folder ? "folder open to others" : "file open to others";
    return "";
}

} // namespace

FileCredentialStore::FileCredentialStore(std::string folder) : _folder(std::move(folder)) {
    if (_folder.empty()) _folder = UserDir::config_root() + "/credentials";
}

std::optional<std::vector<uint8_t>> FileCredentialStore::get_key(const std::string& name) {
    const std::string path = _folder + "/" + name + ".key";
    // Not followed through a link: the key must be this file, in this folder.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ELOOP) {
            log_warning(LOG_CATEGORY, "Key refused and removed: a link", {{"key", name}});
            ::unlink(path.c_str());
        }
        return std::nullopt;
    }
    struct stat folder_st {};
    struct stat file_st {};
    std::string why;
    if (::fstat(fd, &file_st) != 0)
        why = "cannot be examined";
    else if (why = not_owner_only(file_st, false); why.empty()) {
        if (::lstat(_folder.c_str(), &folder_st) != 0)
            why = "folder cannot be examined";
        else
            why = not_owner_only(folder_st, true);
    }
    std::string text;
    if (why.empty()) {
        text.resize(MAX_KEY_FILE_BYTES + 1);
        size_t got = 0;
        for (;;) {
            const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<size_t>(n);
            if (got == text.size()) break;
        }
        text.resize(got);
    }
    ::close(fd);
    if (!why.empty()) {
        // Whoever else could read it may have opened every secret it sealed: it is no key any more. A new
        // one replaces it at the next store, and what it sealed stays unreadable.
        log_warning(LOG_CATEGORY, "Key refused and removed: not owner-only",
                    {{"key", name}, {"reason", why}});
        ::unlink(path.c_str());
        return std::nullopt;
    }
    if (text.size() > MAX_KEY_FILE_BYTES) return std::nullopt;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    auto key = base64_decode(text);
    if (!key || key->size() != SECRET_KEY_BYTES) return std::nullopt;
    return key;
}

bool FileCredentialStore::store_key(const std::string& name, const std::vector<uint8_t>& key) {
    if (!UserDir::make_dirs(_folder)) return false;
    ::chmod(_folder.c_str(), 0700);
    struct stat st {};
    if (::lstat(_folder.c_str(), &st) != 0 || !not_owner_only(st, true).empty()) {
        log_warning(LOG_CATEGORY, "Key not stored: its folder cannot be made owner-only", {{"key", name}});
        return false;
    }
    return UserDir::write_atomic(_folder + "/" + name + ".key", base64_encode(key.data(), key.size()),
                                 nullptr, 0600);
}

} // namespace vordane
