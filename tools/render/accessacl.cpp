#include "accessacl.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace brindlewave::render {

namespace {

constexpr const char* kAccessAcl = "system.posix_acl_access";

// The stored form: a 4-byte version, then entries of a 2-byte tag, 2-byte permissions and a
// 4-byte id, all little-endian on this platform.
constexpr std::size_t kHeader = 4, kEntry = 8;
constexpr std::uint16_t kGroupObj = 0x04, kOther = 0x20;

// A file system without ACLs, or a file without one.
bool none(int err) {
    return err == ENODATA || err == ENOTSUP || err == EOPNOTSUPP;
}

// Reads the attribute with `get`, which returns its size or -1 as getxattr does; it may grow
// between the two calls.
template <typename Get>
bool readAttribute(Get get, std::string& value, int& err) {
    for (int tries = 0; tries < 10; ++tries) {
        const ssize_t size = get(nullptr, 0);
        if (size >= 0) {
            value.resize(std::size_t(size));
            const ssize_t n = get(value.data(), value.size());
            if (n >= 0) {
                value.resize(std::size_t(n));
                return true;
            }
        }
        if (none(errno)) {
            value.clear();
            return true;
        }
        if (errno != ERANGE) break;
    }
    err = errno;
    return false;
}

}  // namespace

bool readAccessAcl(int fd, int folder, const std::string& name, std::string& acl, int& err) {
    // A descriptor opened with O_PATH has no attributes to read; the file /proc names does.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (readAttribute(
            [&](char* to, std::size_t n) { return ::getxattr(self.c_str(), kAccessAcl, to, n); },
            acl, err))
        return true;
    if (err != ENOENT) return false;
    // Without /proc: opened again by its name, to read only. Its permissions need not allow
    // that, but a file the caller may write and not read is rare.
    const int again =
        ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (again < 0) {
        err = errno == ELOOP ? ENOENT : errno;  // a link now: the name changed
        return false;
    }
    struct stat found {};
    struct stat opened {};
    bool ok = ::fstat(fd, &found) == 0 && ::fstat(again, &opened) == 0;
    if (!ok) {
        err = errno;
    } else if (found.st_dev != opened.st_dev || found.st_ino != opened.st_ino) {
        err = ENOENT;
        ok = false;
    } else {
        ok = readAttribute(
            [&](char* to, std::size_t n) { return ::fgetxattr(again, kAccessAcl, to, n); }, acl,
            err);
    }
    ::close(again);
    return ok;
}

bool writeAccessAcl(int fd, std::string acl, bool groupKept, int& err) {
    if (acl.empty()) {
        // None to keep, and none that a default ACL of the folder gave the new file either.
        if (::fremovexattr(fd, kAccessAcl) == 0 || none(errno)) return true;
        err = errno;
        return false;
    }
    if (!groupKept && acl.size() >= kHeader && (acl.size() - kHeader) % kEntry == 0) {
        std::uint16_t other = 0;
        for (std::size_t at = kHeader; at < acl.size(); at += kEntry) {
            std::uint16_t tag;
            std::memcpy(&tag, &acl[at], 2);
            if (tag == kOther) std::memcpy(&other, &acl[at + 2], 2);
        }
        for (std::size_t at = kHeader; at < acl.size(); at += kEntry) {
            std::uint16_t tag;
            std::memcpy(&tag, &acl[at], 2);
            if (tag == kGroupObj) std::memcpy(&acl[at + 2], &other, 2);
        }
    }
    if (::fsetxattr(fd, kAccessAcl, acl.data(), acl.size(), 0) == 0) return true;
    err = errno;
    return false;
}

}  // namespace brindlewave::render
