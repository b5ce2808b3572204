/*
 * Maps logical paths to files under a per-user root and does whole-file reads, writes, moves and
 * clean-up on them. Each public operation passes its path through resolve() first, and no state is
 * kept: the roots are worked out from the environment on each call. Failures come back as false,
 * nullopt or an empty list; the filesystem calls take an error_code so that they do not throw.
 * write_atomic() carries the durability work and names its temporary files by process id, which
 * remove_stale_temporaries() later parses to decide whether the writer is still running.
 */
#include "engine/core/user_dir.hpp"

#include "engine/core/host.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace vordane {

// The first variable that is set and not empty wins; an empty one counts as unset, so the result
// can't collapse to "/vordane". Nothing is created here: write_atomic() and make_dirs() make the
// folder when it is needed.
std::string UserDir::root() {
    Host& host = Host::get();
    if (auto v = host.env("VORDANE_USER_DIR"); v && !v->empty()) return *v;
    if (auto v = host.env("XDG_DATA_HOME"); v && !v->empty()) return *v + "/vordane";
    if (auto v = host.env("HOME"); v && !v->empty()) return *v + "/.local/share/vordane";
    return "/tmp/vordane";
}

std::string UserDir::config_root() {
    Host& host = Host::get();
    if (auto v = host.env("VORDANE_CONFIG_DIR"); v && !v->empty()) return *v;
    if (auto v = host.env("XDG_CONFIG_HOME"); v && !v->empty()) return *v + "/vordane";
    if (auto v = host.env("HOME"); v && !v->empty()) return *v + "/.config/vordane";
    return "/tmp/vordane-config";
}

std::string UserDir::resolve(const std::string& path) {
    static const std::string PREFIX = "user://";
    if (path.compare(0, PREFIX.size(), PREFIX) == 0) {
        std::string rest = path.substr(PREFIX.size());
        return rest.empty() ? root() : root() + "/" + rest;
    }
    if (!path.empty() && path[0] == '/') return path;
    return root() + "/" + path;
}

bool UserDir::exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(resolve(path), ec);
}

bool UserDir::is_directory(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(resolve(path), ec);
}

// The answer comes from the final is_directory() test and not from create_directories(), which
// returns false when the folder was already there.
bool UserDir::make_dirs(const std::string& path) {
    std::error_code ec;
    std::string p = resolve(path);
    fs::create_directories(p, ec);
    return fs::is_directory(p, ec);
}

std::vector<std::string> UserDir::list(const std::string& path) {
    std::vector<std::string> out;
    std::error_code ec;
    for (fs::directory_iterator it(resolve(path), ec), end; !ec && it != end; it.increment(ec))
        out.push_back(it->path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

std::optional<int64_t> UserDir::modified_time(const std::string& path) {
    struct stat st {};
    if (::stat(resolve(path).c_str(), &st) != 0) return std::nullopt;
    return static_cast<int64_t>(st.st_mtime);
}

// False also when nothing was there to remove. A folder goes only when it is empty.
bool UserDir::remove(const std::string& path) {
    std::error_code ec;
    return fs::remove(resolve(path), ec);
}

// The whole content passes through memory, and the copy gets write_atomic()'s default mode, not
// the permissions of the source. Missing parent folders of the destination are created.
bool UserDir::copy(const std::string& from, const std::string& to) {
    auto text = read_text(from);
    if (!text) return false;
    return write_atomic(to, *text);
}

// An existing destination file is replaced. Unlike write_atomic(), this neither creates parent
// folders nor syncs anything.
bool UserDir::rename(const std::string& from, const std::string& to) {
    std::error_code ec;
    fs::rename(resolve(from), resolve(to), ec);
    return !ec;
}

std::optional<std::string> UserDir::read_text(const std::string& path) {
    std::ifstream in(resolve(path), std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return ss.str();
}

namespace {

// Reads errno, so call it right after the failing call, before a close() or unlink() can change
// the value.
std::string errno_text(const char* what, const std::string& path) {
    return std::string(what) + " " + path + ": " + std::strerror(errno);
}

// Makes a rename in `folder` durable; a folder that cannot be opened cannot be synced either.
bool sync_folder(const std::string& folder, std::string* error) {
    // The parent path of a bare file name is empty, which stands for the current folder.
    const std::string name = folder.empty() ? "." : folder;
    int fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        if (error) *error = errno_text("cannot open folder", name);
        return false;
    }
    bool ok = ::fsync(fd) == 0;
    if (!ok && error) *error = errno_text("cannot sync folder", name);
    ::close(fd);
    return ok;
}

// rename() that never replaces: 0, or the errno (EEXIST when `to` is taken).
int rename_no_replace(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    // EINVAL and ENOSYS mean the filesystem or the kernel lacks the flag, so the next method is
    // tried. Any other errno, EEXIST included, is the final answer.
    if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
    // A filesystem without it: a hard link is made only under a free name.
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return 0;
    }
    if (errno == EEXIST) return EEXIST;
    // Nor hard links: check, then rename (a race between two programs could still lose one copy here).
    std::error_code ec;
    if (fs::exists(to, ec)) return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// The pid of a "<name>.tmp-<pid>" file name; nullopt for any other name.
std::optional<pid_t> temporary_owner(const std::string& name) {
    static const std::string MARK = ".tmp-";
    // The last mark counts: "a.tmp-1.tmp-22" belongs to pid 22. A mark at position 0 has no file
    // name before it and is refused.
    const size_t at = name.rfind(MARK);
    if (at == std::string::npos || at == 0) return std::nullopt;
    const std::string digits = name.substr(at + MARK.size());
    // Nine digits at most keep the number within 32 bits, so stol() cannot throw and the cast to
    // pid_t loses nothing.
    if (digits.empty() || digits.size() > 9) return std::nullopt;
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const long pid = std::stol(digits);
    // kill() treats zero and negative pids as process groups, so they must not reach
    // process_alive().
    if (pid <= 0) return std::nullopt;
    return static_cast<pid_t>(pid);
}

bool process_alive(pid_t pid) {
    if (pid == ::getpid()) return true;
    // EPERM: it exists, under another user.
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

} // namespace

bool UserDir::write_atomic(const std::string& path, const std::string& content, std::string* error,
                           unsigned mode) {
    std::string target = resolve(path);
    fs::path parent = fs::path(target).parent_path();
    std::error_code ec;
    if (!parent.empty()) fs::create_directories(parent, ec);
    // The temporary file sits beside the target because rename() cannot cross filesystems.
    std::string tmp = target + ".tmp-" + std::to_string(::getpid());
    // A leftover of this pid would keep its old permissions: it goes first.
    ::unlink(tmp.c_str());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd < 0) {
        if (error) *error = std::strerror(errno);
        return false;
    }
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        ::unlink(tmp.c_str());
        return false;
    };
    size_t written = 0;
    while (written < content.size()) {
        // write() may take only part of the data: of 10 bytes it may accept 6, and the next round
        // then sends 4 from offset 6.
        ssize_t n = ::write(fd, content.data() + written, content.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            // The message is taken before close(), which may overwrite errno.
            std::string why = std::strerror(errno);
            ::close(fd);
            return fail(why);
        }
        written += static_cast<size_t>(n);
    }
    // A failed sync or close means the data may never reach the disk: the old file must stay.
    if (::fsync(fd) != 0) {
        std::string why = errno_text("cannot sync", tmp);
        ::close(fd);
        return fail(why);
    }
    if (::close(fd) != 0) return fail(errno_text("cannot close", tmp));
    if (::rename(tmp.c_str(), target.c_str()) != 0) return fail(std::strerror(errno));
    // Until the folder is synced, a power loss may undo the rename.
    return sync_folder(parent.string(), error);
}

std::optional<std::string> UserDir::set_aside(const std::string& path) {
    std::string target = resolve(path);
    // The time is read once, so all attempts share one base: at time 500 they are "x.corrupt-500",
    // "x.corrupt-500-2", "x.corrupt-500-3".
    const std::string base = target + ".corrupt-" + std::to_string(Host::get().unix_time());
    for (int n = 1; n <= 1000; ++n) {
        std::string aside = n == 1 ? base : base + "-" + std::to_string(n);
        const int err = rename_no_replace(target, aside);
        if (err == 0) {
            // The move has already happened, so a failed sync does not change the result.
            sync_folder(fs::path(target).parent_path().string(), nullptr);
            return aside;
        }
        // Only a taken name is worth another number; a missing source or a refused permission
        // would fail the same way each time.
        if (err != EEXIST) return std::nullopt;
    }
    return std::nullopt;
}

int UserDir::remove_stale_temporaries(const std::string& folder) {
    const int64_t now = Host::get().unix_time();
    constexpr int64_t OLDEST_LIVE_SECONDS = 3600;
    int removed = 0;
    std::error_code ec;
    const auto options = fs::directory_options::skip_permission_denied;
    for (fs::recursive_directory_iterator it(resolve(folder), options, ec), end; !ec && it != end;
         it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const std::string name = it->path().filename().string();
        const std::optional<pid_t> owner = temporary_owner(name);
        if (!owner) continue;
        struct stat st {};
        if (::stat(it->path().c_str(), &st) != 0) continue;
        // Age overrides the pid test: a file 3601 seconds old goes even if its pid is running,
        // while one of exactly 3600 seconds stays as long as the pid is alive.
        const bool old = now - static_cast<int64_t>(st.st_mtime) > OLDEST_LIVE_SECONDS;
        if (!old && process_alive(*owner)) continue;
        if (::unlink(it->path().c_str()) == 0) ++removed;
    }
    return removed;
}

} // namespace vordane
