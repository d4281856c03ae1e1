#include "outputfile.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>

#include "accessacl.h"

namespace brindlewave::render {

namespace {

// The temporary file a signal handler removes, by its name in its folder: a fixed buffer, as a
// handler may not allocate. The fences keep the name and folder written before the flag that
// says they are there, and the flag cleared before they change.
volatile std::sig_atomic_t gHavePending = 0;
int gPendingFolder = -1;
char gPending[NAME_MAX + 1];

void setPending(int folder, const std::string& name) {
    gHavePending = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (name.size() >= sizeof gPending) return;
    gPendingFolder = folder;
    std::memcpy(gPending, name.c_str(), name.size() + 1);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    gHavePending = 1;
}

void clearPending() {
    gHavePending = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

void removePendingAndEnd(int sig) {
    if (gHavePending) {
        std::atomic_signal_fence(std::memory_order_seq_cst);
        ::unlinkat(gPendingFolder, gPending, 0);
    }
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    ::sigaction(sig, &byDefault, nullptr);
    ::raise(sig);  // delivered on return, so the status still says which signal ended it
}

// Holds every signal off while a file is made or named and the handler told of it, so that no
// signal falls between the two. The renderer has no other thread to take one meanwhile.
class SignalsHeld {
public:
    SignalsHeld() {
        sigset_t all;
        sigfillset(&all);
        ::pthread_sigmask(SIG_BLOCK, &all, &old_);
    }
    ~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t old_;
};

// A descriptor closed with its scope.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

bool writeAll(int fd, const unsigned char* p, std::size_t n, int& err) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, std::min<std::size_t>(n, std::size_t(1) << 30));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            err = w < 0 ? errno : EIO;
            return false;
        }
        p += w;
        n -= std::size_t(w);
    }
    return true;
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// "dir/" and "name" of "dir/name", "." and "name" of "name".
void split(const std::string& path, std::string& folder, std::string& name) {
    const std::size_t slash = path.rfind('/');
    folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    name = slash == std::string::npos ? path : path.substr(slash + 1);
}

// Whether a lookup failed because the path changed while it was followed.
bool changed(int err) {
    return err == 0 || err == ENOENT || err == ENOTDIR;
}

std::string procPath(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

// Whether /proc names the file open as `fd`, as naming a file that has no name yet needs.
bool procNames(int fd) {
    struct stat named {};
    struct stat open {};
    return ::stat(procPath(fd).c_str(), &named) == 0 && ::fstat(fd, &open) == 0 &&
           sameFile(named, open);
}

// Where the file the kernel opened as `fd` is, as /proc says.
bool pathOf(int fd, std::string& path) {
    char link[PATH_MAX];
    const ssize_t n = ::readlink(procPath(fd).c_str(), link, sizeof link);
    if (n <= 0 || n == sizeof link) return false;
    path.assign(link, std::size_t(n));
    return true;
}

// The name a write to `path` lands on, the symbolic links at its end followed in user space.
// Only a guess, to be checked against the file the kernel opened. On failure errno says why.
bool followLinks(std::string path, std::string& target) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) return false;
        if (!S_ISLNK(st.st_mode)) {
            target = path;
            return true;
        }
        char link[PATH_MAX];
        const ssize_t n = ::readlink(path.c_str(), link, sizeof link);
        if (n <= 0 || n == sizeof link) {
            if (n >= 0) errno = n == 0 ? ENOENT : ENAMETOOLONG;
            return false;
        }
        const std::string to(link, std::size_t(n));
        path = to[0] == '/' ? to : path.substr(0, path.rfind('/') + 1) + to;
    }
    errno = ELOOP;
    return false;
}

// A folder, opened once: for reading where the caller may, so that it can be flushed, and
// otherwise only to work in.
int openFolder(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0 || errno != EACCES) return fd;
    return ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// Hidden, named after the output, unpredictable, and short enough for any file system's name
// limit.
bool temporaryName(const std::string& name, std::string& temporary, int& err) {
    unsigned char bytes[12];
    if (::getrandom(bytes, sizeof bytes, 0) != ssize_t(sizeof bytes)) {
        err = errno;
        return false;
    }
    temporary = "." + name.substr(0, 200) + ".";
    for (unsigned char b : bytes) {
        temporary += "0123456789abcdef"[b >> 4];
        temporary += "0123456789abcdef"[b & 15];
    }
    return true;
}

bool hasCapability(int capability) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (::syscall(SYS_capget, &header, data) != 0) return false;
    return (data[capability / 32].effective >> (capability % 32)) & 1;
}

// The owner and group of the file replaced, where the caller may set them, as its mode is kept.
// A group that cannot be kept gets only what others get, so that no one gains access.
bool keepOwner(int fd, const struct stat& old, mode_t& mode, bool& groupKept, int& err) {
    groupKept = true;
    struct stat now {};
    if (::fstat(fd, &now) != 0) {
        err = errno;
        return false;
    }
    if (now.st_uid == old.st_uid && now.st_gid == old.st_gid) return true;
    // EPERM: not ours to give away; EINVAL: an id this user namespace cannot name.
    auto refused = [] { return errno == EPERM || errno == EINVAL; };
    if (::fchown(fd, old.st_uid, old.st_gid) == 0) return true;
    if (!refused()) {
        err = errno;
        return false;
    }
    if (now.st_gid == old.st_gid || ::fchown(fd, uid_t(-1), old.st_gid) == 0) return true;
    if (!refused()) {
        err = errno;
        return false;
    }
    mode = (mode & ~mode_t(070)) | ((mode & 07) << 3);
    groupKept = false;
    return true;
}

}  // namespace

bool OutputFile::fail(const char* what, int err, std::string& error) {
    return refuse(std::string(what) + " " + path_ + ": " + std::strerror(err), error);
}

bool OutputFile::refuse(const std::string& why, std::string& error) {
    error = why;
    discard();
    return false;
}

bool OutputFile::open(const std::string& path, std::string& error) {
    discard();
    standardOutput_ = regularStdout_ = false;
    start_ = size_ = 0;
    path_ = path == "-" ? "standard output" : path;
    if (path == "-") return openStandardOutput(error);
    if (path.empty()) return fail("cannot create", ENOENT, error);
    if (path.back() == '/') return fail("cannot create", EISDIR, error);
    // Each try resolves the path once; another is needed only when it changed in between.
    for (int tries = 0; tries < 10; ++tries) {
        const int resolved = resolve(path, error);
        if (resolved >= 0) return resolved == 1;
        discard();
    }
    return refuse("cannot create " + path_ + ": it kept changing while it was opened", error);
}

int OutputFile::resolve(const std::string& path, std::string& error) {
    // Following links as any open does, under the kernel's protections on them.
    const Descriptor file{::open(path.c_str(), O_PATH | O_CLOEXEC)};
    if (file.fd < 0) {
        if (errno != ENOENT) return fail("cannot create", errno, error);
        // A name not taken yet, a dangling link, or a missing folder.
        std::string folder;
        split(path, folder, name_);
        folder_ = openFolder(folder);
        if (folder_ < 0) return fail("cannot create", errno, error);
        struct stat st {};
        if (::fstatat(folder_, name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            if (!S_ISLNK(st.st_mode)) return -1;  // made meanwhile
            return refuse(
                "cannot write " + path_ + ": not writing through a dangling symbolic link", error);
        }
        if (errno != ENOENT) return fail("cannot create", errno, error);
        return makeNewFile(nullptr, {}, error);
    }
    struct stat st {};
    struct stat out1 {};
    if (::fstat(file.fd, &st) != 0) return fail("cannot create", errno, error);
    // A device is shared by everyone: /dev/null here and as standard output is no sign that
    // standard output was meant.
    if (::fstat(STDOUT_FILENO, &out1) == 0 && sameFile(st, out1) && !S_ISCHR(st.st_mode))
        return openStandardOutput(error);
    if (S_ISDIR(st.st_mode)) return fail("cannot create", EISDIR, error);
    if (!S_ISREG(st.st_mode)) {
        // The very file found, opened again to write. Blocks until a FIFO has a reader, as any
        // writer does.
        fd_ = ::open(procPath(file.fd).c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        int err = errno;
        if (fd_ < 0 && err == ENOENT) {  // without /proc
            fd_ = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
            err = errno;
            struct stat now {};
            if (fd_ >= 0 && (::fstat(fd_, &now) != 0 || !sameFile(now, st))) return -1;
        }
        if (fd_ < 0) return fail("cannot create", err, error);
        return 1;
    }
    // A regular file with no name (deleted, or a memory file, named as /proc/self/fd/N) has no
    // folder to make the new file in, and the name /proc gives it is none to make one under.
    if (st.st_nlink == 0)
        return refuse("cannot write " + path_ +
                          ": it is a deleted file or a memory file, which cannot be replaced "
                          "(redirect standard output to it and give --output -)",
                      error);
    // Its folder: where /proc says the file is, or failing that (without /proc), where the
    // links lead when followed by hand. Either is taken only if the name in the folder opened
    // is the file the kernel opened. `err` is why the last try failed; 0: another file.
    int err = 0;
    auto pin = [&](const std::string& where) {
        std::string folder;
        split(where, folder, name_);
        if (folder_ >= 0) ::close(folder_);
        folder_ = openFolder(folder);
        struct stat there {};
        err = folder_ < 0 || ::fstatat(folder_, name_.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0
                  ? errno
                  : 0;
        return err == 0 && sameFile(there, st);
    };
    std::string where;
    bool pinned = pathOf(file.fd, where) && pin(where);
    if (!pinned && followLinks(path, where))
        pinned = pin(where);
    else if (!pinned)
        err = errno;
    if (!pinned) {
        // Only a path that changed meanwhile is worth another try; running out of descriptors
        // or memory, or a folder the caller may not enter, is not.
        if (!changed(err)) return fail("cannot create", err, error);
        return -1;
    }
    // What the file's permissions refuse the caller, replacing it would do all the same.
    if (::faccessat(folder_, name_.c_str(), W_OK, AT_EACCESS) != 0)
        return fail("cannot write", errno, error);
    // In a sticky folder the kernel lets only the file's owner, the folder's owner or a caller
    // allowed to act as any owner replace it.
    struct stat dir {};
    if (::fstat(folder_, &dir) != 0) return fail("cannot create", errno, error);
    const uid_t me = ::geteuid();
    if ((dir.st_mode & S_ISVTX) && me != st.st_uid && me != dir.st_uid &&
        !hasCapability(CAP_FOWNER))
        return refuse("cannot replace " + path_ +
                          ": in a sticky folder only the file's owner or the folder's owner may "
                          "replace it",
                      error);
    std::string acl;
    if (!readAccessAcl(file.fd, folder_, name_, acl, err)) {
        if (!changed(err)) return fail("cannot read the access ACL of", err, error);
        return -1;
    }
    replaced_ = FileId{st.st_dev, st.st_ino};
    return makeNewFile(&st, acl, error);
}

bool OutputFile::openStandardOutput(std::string& error) {
    struct stat out {};
    const int flags = ::fcntl(STDOUT_FILENO, F_GETFL);
    if (::fstat(STDOUT_FILENO, &out) != 0 || flags < 0 || (flags & O_ACCMODE) == O_RDONLY)
        return fail("cannot write", EBADF, error);
    standardOutput_ = true;
    fd_ = STDOUT_FILENO;
    if (S_ISREG(out.st_mode)) {
        regularStdout_ = true;
        size_ = out.st_size;
        start_ = (flags & O_APPEND) ? out.st_size : ::lseek(STDOUT_FILENO, 0, SEEK_CUR);
        if (start_ < 0) return fail("cannot write", errno, error);
    }
    return true;
}

bool OutputFile::makeNewFile(const struct stat* old, const std::string& acl, std::string& error) {
    // A new output gets what any new file there gets: the kernel applies the umask, or the
    // folder's default ACL, to 0666. One that replaces a file is the caller's alone until it has
    // that file's rights.
    const mode_t created = old ? 0600 : 0666;
    // With no name yet. Naming it later goes through /proc, so where /proc cannot name it, it
    // is as if the file system did not offer it.
    fd_ = ::openat(folder_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, created);
    int err = fd_ < 0 ? errno : 0;
    if (fd_ >= 0 && !procNames(fd_)) {
        ::close(fd_);
        fd_ = -1;
        err = EOPNOTSUPP;
    }
    // Elsewhere under a temporary name, made only if it was free. The signal handler knows of
    // the file from the moment it has that name.
    for (int tries = 0;
         fd_ < 0 && (err == EOPNOTSUPP || err == EISDIR || err == EINVAL || err == EEXIST) &&
         tries < 100;
         ++tries) {
        std::string name;
        if (!temporaryName(name_, name, err)) break;
        const SignalsHeld held;
        fd_ = ::openat(folder_, name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC,
                       created);
        if (fd_ < 0) {
            err = errno;
            continue;
        }
        temporary_ = name;
        setPending(folder_, temporary_);
    }
    if (fd_ < 0 && old && (err == EACCES || err == EPERM))
        return refuse("cannot replace " + path_ +
                          ": the new file is made beside it, and its folder cannot be written (" +
                          std::strerror(err) + ")",
                      error);
    if (fd_ < 0) return fail("cannot create", err, error);
    if (!old) return true;
    // What the file it replaces had: owner, mode, then the ACL, which sets the mode's group bits
    // to its mask again.
    mode_t mode = old->st_mode & 0777;
    bool groupKept;
    if (!keepOwner(fd_, *old, mode, groupKept, err)) return fail("cannot create", err, error);
    if (::fchmod(fd_, mode) != 0) return fail("cannot create", errno, error);
    if (!writeAccessAcl(fd_, acl, groupKept, err)) return fail("cannot create", err, error);
    return true;
}

bool OutputFile::reserve(std::uint64_t bytes, std::string& error) {
    if (name_.empty() || fd_ < 0 || bytes == 0) return true;
    if (bytes > std::uint64_t(std::numeric_limits<off_t>::max()))
        return fail("cannot write", EFBIG, error);
    if (::fallocate(fd_, 0, 0, off_t(bytes)) == 0) return true;
    if (errno == EOPNOTSUPP || errno == ENOSYS) return true;
    return fail("cannot write", errno, error);
}

bool OutputFile::commit(std::span<const unsigned char> bytes, std::string& error) {
    if (fd_ < 0) return fail("cannot write", EBADF, error);
    int err = 0;
    if (name_.empty()) {
        // A regular file as standard output is flushed too, to hear of a failure now, and cut
        // back to where this write began when it fails, but never below the size it had: what
        // the write overwrote is gone either way, and nothing more goes. A pipe or device cannot
        // be cut back.
        bool ok = writeAll(fd_, bytes.data(), bytes.size(), err);
        if (ok && regularStdout_ && ::fsync(fd_) != 0) ok = false, err = errno;
        if (!ok && regularStdout_) {
            const off_t keep = std::max(start_, size_);
            struct stat now {};
            if (::fstat(fd_, &now) == 0 && now.st_size > keep) ::ftruncate(fd_, keep);
            ::lseek(fd_, start_, SEEK_SET);
        }
        if (!ok) return fail("cannot write", err, error);
        if (!standardOutput_) ::close(fd_);
        fd_ = -1;
        return true;
    }
    if (!writeAll(fd_, bytes.data(), bytes.size(), err)) return fail("cannot write", err, error);
    // The reservation may have been longer than what was written.
    if (::ftruncate(fd_, off_t(bytes.size())) != 0) return fail("cannot write", errno, error);
    if (::fsync(fd_) != 0) return fail("cannot write", errno, error);
    const std::string appeared = "cannot write " + path_ +
                                 ": a file of that name appeared during the render; it is left "
                                 "as it is";
    if (temporary_.empty()) {
        // The unnamed file is named only now that it is complete. A new output takes its name
        // directly, as a link never replaces a name. One that replaces a file gets a temporary
        // name for the moment until the rename.
        const std::string self = procPath(fd_);
        if (!replaced_) {
            if (::linkat(AT_FDCWD, self.c_str(), folder_, name_.c_str(), AT_SYMLINK_FOLLOW) != 0)
                return errno == EEXIST ? refuse(appeared, error)
                                       : fail("cannot write", errno, error);
            ::fsync(folder_);
            discard();
            return true;
        }
        for (int tries = 0; temporary_.empty(); ++tries) {
            std::string name;
            if (!temporaryName(name_, name, err)) return fail("cannot write", err, error);
            const SignalsHeld held;
            if (::linkat(AT_FDCWD, self.c_str(), folder_, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                temporary_ = name;
                setPending(folder_, temporary_);
            } else if (errno != EEXIST || tries == 100) {
                return fail("cannot write", errno, error);
            }
        }
    }
    struct stat written {};
    if (::fstat(fd_, &written) != 0) return fail("cannot write", errno, error);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) return fail("cannot write", errno, error);
    {
        const SignalsHeld held;
        if (replaced_) {
            if (!replace(FileId{written.st_dev, written.st_ino}, error)) return false;
        } else {
            // A new output replaces nothing. Where the file system cannot rename so, a link
            // cannot replace a name either.
            bool named = ::renameat2(folder_, temporary_.c_str(), folder_, name_.c_str(),
                                     RENAME_NOREPLACE) == 0;
            if (!named && (errno == EINVAL || errno == ENOSYS) &&
                ::linkat(folder_, temporary_.c_str(), folder_, name_.c_str(), 0) == 0) {
                named = true;
                ::unlinkat(folder_, temporary_.c_str(), 0);
            }
            if (!named)
                return errno == EEXIST ? refuse(appeared, error)
                                       : fail("cannot write", errno, error);
        }
        clearPending();
        temporary_.clear();
    }
    // Without this the rename may not outlive a power loss; the file data already would, so
    // either the old file or the new one is found, and a folder that cannot be flushed is no
    // reason to call the render failed.
    ::fsync(folder_);
    discard();
    return true;
}

bool OutputFile::replace(FileId written, std::string& error) {
    auto names = [&](const std::string& name, FileId id) {
        struct stat st {};
        return ::fstatat(folder_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
               st.st_dev == id.dev && st.st_ino == id.ino;
    };
    const std::string moved = "cannot replace " + path_ +
                              ": it no longer names the file it named when the render began; "
                              "what it names now is left as it is";
    // Swapped in one step, so that no file can take the name between a check and the rename;
    // the temporary name then holds what the output's name held.
    if (::renameat2(folder_, temporary_.c_str(), folder_, name_.c_str(), RENAME_EXCHANGE) == 0) {
        if (names(temporary_, *replaced_)) {
            if (::unlinkat(folder_, temporary_.c_str(), 0) == 0) return true;
            const int err = errno;
            const std::string stays = temporary_;
            clearPending();  // the old file's data: not to be removed by a later step
            temporary_.clear();
            return refuse("replaced " + path_ + ", but its old data stays as " + stays + ": " +
                              std::strerror(err),
                          error);
        }
        // A file that took the name meanwhile gets it back, and ours goes. What came back
        // instead of ours, had a third file taken the name in that instant, stays too.
        const bool back =
            ::renameat2(folder_, temporary_.c_str(), folder_, name_.c_str(), RENAME_EXCHANGE) == 0;
        const int err = errno;
        const std::string other = temporary_;
        if (!back || !names(temporary_, written)) {
            clearPending();
            temporary_.clear();
        }
        if (!back)
            return refuse("cannot replace " + path_ +
                              ": it no longer names the file it named when the render began, and "
                              "the file that took the name could not be given it back; it is " +
                              other + " (" + std::strerror(err) + ")",
                          error);
        return refuse(moved, error);
    }
    const int err = errno;
    if (!names(name_, *replaced_)) return refuse(moved, error);
    if (err != EINVAL && err != ENOSYS && err != EOPNOTSUPP)
        return fail("cannot write", err, error);
    // A file system that cannot swap names: checked just before, then renamed over.
    if (::renameat(folder_, temporary_.c_str(), folder_, name_.c_str()) != 0)
        return fail("cannot write", errno, error);
    return true;
}

void OutputFile::discard() noexcept {
    if (fd_ >= 0 && !standardOutput_) ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) {
        // Forgotten by the signal handler only once it is gone, so that a signal in between
        // still removes it.
        ::unlinkat(folder_, temporary_.c_str(), 0);
        clearPending();
        temporary_.clear();
    }
    if (folder_ >= 0) ::close(folder_);
    folder_ = -1;
    name_.clear();
    replaced_.reset();
}

bool sameStoredFile(const std::string& input, const std::string& output) {
    struct stat in = {};
    struct stat out = {};
    if (::stat(input.c_str(), &in) != 0) return false;
    // Reading a pipe or device writes nothing back to it.
    if (!S_ISREG(in.st_mode) && !S_ISBLK(in.st_mode)) return false;
    const int r = output == "-" ? ::fstat(STDOUT_FILENO, &out) : ::stat(output.c_str(), &out);
    return r == 0 && sameFile(in, out);
}

void cleanUpOnSignals() {
    // Not to be caught, or by default no end: stopping, going on, or nothing. A file-size limit
    // is ignored, below.
    constexpr int kNoEnd[] = {SIGKILL, SIGSTOP, SIGTSTP, SIGTTIN,  SIGTTOU,
                              SIGCONT, SIGCHLD, SIGURG,  SIGWINCH, SIGXFSZ};
    struct sigaction sa {};
    sa.sa_handler = removePendingAndEnd;
    sigfillset(&sa.sa_mask);  // one handler at a time
    for (int sig = 1; sig < NSIG; ++sig) {
        if (std::find(std::begin(kNoEnd), std::end(kNoEnd), sig) != std::end(kNoEnd)) continue;
        struct sigaction old {};
        // The C library refuses its own signals. A signal the caller chose to ignore stays
        // ignored, and one that already has a handler (a sanitizer's) keeps it.
        if (::sigaction(sig, nullptr, &old) != 0 || (old.sa_flags & SA_SIGINFO) ||
            old.sa_handler != SIG_DFL)
            continue;
        ::sigaction(sig, &sa, nullptr);
    }
    std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace brindlewave::render
