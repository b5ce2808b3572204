/*
 * Opens the file once, judges it through that same descriptor, and reads it into a buffer that
 * grows up to one byte past the cap. Once the file is open, each way out closes the descriptor.
 */
#include "account/bounded_file.hpp"

#include "engine/core/user_dir.hpp"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vordane {

BoundedFile::Read BoundedFile::read(const std::string& path, size_t max_bytes) {
    Read result;
    const std::string target = UserDir::resolve(path);
    // Non-blocking, so that opening a pipe under the file's name cannot hang the start.
    const int fd = ::open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        result.status = errno == ENOENT ? Status::MISSING : Status::UNREADABLE;
        return result;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        result.status = Status::UNREADABLE;
        return result;
    }
    if (static_cast<unsigned long long>(st.st_size) > max_bytes) {
        ::close(fd);
        result.status = Status::TOO_LARGE;
        return result;
    }
    // The spare byte lets an unchanged file end on a read that returns 0, without growing the
    // buffer.
    std::string text(static_cast<size_t>(st.st_size) + 1, '\0');
    size_t got = 0;
    for (;;) {
        // A full buffer must grow first, since a read of zero bytes would look like the end of the
        // file. With a cap of 1000, a file first seen at 100 bytes gets 101, 266, 596, then 1001.
        if (got == text.size()) {
            if (text.size() > max_bytes) break;
            text.resize(std::min(max_bytes + 1, text.size() * 2 + 64));
        }
        const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            result.status = Status::UNREADABLE;
            return result;
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    if (got > max_bytes) {
        result.status = Status::TOO_LARGE;
        return result;
    }
    text.resize(got);
    result.status = Status::OK;
    result.text = std::move(text);
    return result;
}

} // namespace vordane
