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
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace vordane {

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

bool UserDir::remove(const std::string& path) {
    std::error_code ec;
    return fs::remove(resolve(path), ec);
}

bool UserDir::copy(const std::string& from, const std::string& to) {
    auto text = read_text(from);
    if (!text) return false;
    return write_atomic(to, *text);
}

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

bool UserDir::write_atomic(const std::string& path, const std::string& content, std::string* error,
                           unsigned mode) {
    std::string target = resolve(path);
    fs::path parent = fs::path(target).parent_path();
    std::error_code ec;
    if (!parent.empty()) fs::create_directories(parent, ec);
    std::string tmp = target + ".tmp-" + std::to_string(::getpid());
    // A temporary file left by a killed run is replaced, not appended to.
    ::unlink(tmp.c_str());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd < 0) {
        if (error) *error = std::strerror(errno);
        return false;
    }
    size_t written = 0;
    while (written < content.size()) {
        ssize_t n = ::write(fd, content.data() + written, content.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (error) *error = std::strerror(errno);
            ::close(fd);
            ::unlink(tmp.c_str());
            return false;
        }
        written += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0) {
        if (error) *error = std::strerror(errno);
        ::close(fd);
        ::unlink(tmp.c_str());
        return false;
    }
    if (::close(fd) != 0) {
        if (error) *error = std::strerror(errno);
        ::unlink(tmp.c_str());
        return false;
    }
    if (::rename(tmp.c_str(), target.c_str()) != 0) {
        if (error) *error = std::strerror(errno);
        ::unlink(tmp.c_str());
        return false;
    }
    // The rename itself reaches the disk with the folder's entry.
    const std::string folder = parent.empty() ? std::string(".") : parent.string();
    int dir_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd >= 0) {
        ::fsync(dir_fd);
        ::close(dir_fd);
    }
    return true;
}

std::optional<std::string> UserDir::set_aside(const std::string& path) {
    std::string target = resolve(path);
    std::string aside = target + ".corrupt-" + std::to_string(Host::get().unix_time());
    std::error_code ec;
    fs::rename(target, aside, ec);
    if (ec) return std::nullopt;
    return aside;
}

} // namespace vordane
