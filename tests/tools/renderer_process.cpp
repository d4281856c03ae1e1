#include "renderer_process.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <linux/audit.h>
#include <linux/capability.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

namespace brindlewave::render {

namespace {

// What is masked for a run without /proc. A sanitizer reads its options and its threads there:
// under one, only what the renderer itself uses of /proc goes.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr const char* kProc = "/proc/self/fd";
#else
constexpr const char* kProc = "/proc";
#endif

// Whether `child` holds a file in `folder` open.
bool holdsFileIn(pid_t child, const std::string& folder) {
    const std::string fds = "/proc/" + std::to_string(child) + "/fd";
    bool found = false;
    if (DIR* d = ::opendir(fds.c_str())) {
        while (const dirent* e = ::readdir(d)) {
            char to[PATH_MAX];
            const ssize_t n = ::readlink((fds + "/" + e->d_name).c_str(), to, sizeof to - 1);
            if (n > 0 && std::string(to, std::size_t(n)).rfind(folder + "/", 0) == 0) found = true;
        }
        ::closedir(d);
    }
    return found;
}

// Makes the kernel refuse, for this process and all it runs, what a file system without
// unnamed files (O_TMPFILE: EOPNOTSUPP) or without renameat2's flags (EINVAL) refuses.
bool refuseAsAnOldFileSystem(bool unnamedFiles, bool renameFlags) {
    auto arg = [](int i) { return std::uint32_t(offsetof(seccomp_data, args) + 8 * i); };
    // A flag test against 0 never holds: what is not refused is allowed.
    const std::uint32_t tmpFile = unnamedFiles ? O_TMPFILE & ~O_DIRECTORY : 0;
    const std::uint32_t anyFlag = renameFlags ? ~0u : 0;
    sock_filter program[] = {
        /* 0 */ BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        /* 1 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 0, 9),
        /* 2 */ BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        /* 3 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat, 0, 3),
        /* 4 */ BPF_STMT(BPF_LD | BPF_W | BPF_ABS, arg(2)),  // the flags' low half
        /* 5 */ BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, tmpFile, 0, 5),
        /* 6 */ BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EOPNOTSUPP),
        /* 7 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_renameat2, 0, 3),
        /* 8 */ BPF_STMT(BPF_LD | BPF_W | BPF_ABS, arg(4)),
        /* 9 */ BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, anyFlag, 0, 1),
        /* 10 */ BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EINVAL),
        /* 11 */ BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog filter{sizeof program / sizeof program[0], program};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter, 0, 0) == 0;
}

}  // namespace

Outcome runRenderer(const std::string& arguments, const Surroundings& around) {
    const std::string errPath =
        ::testing::TempDir() + "render_refuses_" + std::to_string(::getpid()) + ".err";
    const std::string out = around.standardOutput.empty() ? "/dev/null" : around.standardOutput;
    // Another user may not reach the build: they run the renderer through a descriptor.
    const int binary = around.otherUser ? ::open(BRINDLEWAVE_RENDER, O_RDONLY) : -1;
    const std::string render =
        around.otherUser ? "/proc/self/fd/" + std::to_string(binary) : BRINDLEWAVE_RENDER;
    const std::string toOut = around.standardOutputClosed ? " >&-"
                              : around.readWrite          ? " 1<> '" + out + "'"
                                                          : " >> '" + out + "'";
    // The shell's own redirections need descriptors above 10: the limit is set only for the
    // renderer, by a program that sets it and runs it.
    const std::string limited = around.openFiles == RLIM_INFINITY
                                    ? ""
                                    : "prlimit --nofile=" + std::to_string(around.openFiles) + " ";
    const std::string cmd = "cd '" + around.folder + "' && exec " + limited + render + " " +
                            arguments + toOut + " < /dev/null" +
                            (around.standardErrorClosed ? " 2>&-" : "");
    // Held back until the parent watches the folder.
    int gate[2] = {-1, -1};
    if (around.signalOnCreate && ::pipe(gate) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (err < 0 || ::dup2(err, STDERR_FILENO) != STDERR_FILENO) ::_exit(126);
        ::close(err);
        // SIGXFSZ stays as it is: the renderer itself makes the limit fail a write.
        const rlimit limit{around.fileLimit, around.fileLimit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        // None inherited but the standard ones, so that the limit counts only its own.
        if (around.openFiles != RLIM_INFINITY && ::close_range(3, ~0u, 0) != 0) ::_exit(kNotRun);
        // Gone from what this process and all it runs may ever have.
        if (around.plainUser && ::geteuid() == 0 &&
            ::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0) != 0)
            ::_exit(126);
        // An empty file system over /proc, in a mount namespace of its own. (/proc/self is this
        // process, as the shell and the renderer it becomes are.)
        if (around.withoutProc &&
            (::geteuid() != 0 || ::unshare(CLONE_NEWNS) != 0 ||
             ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
             ::mount("none", kProc, "tmpfs", 0, "size=16k") != 0))
            ::_exit(kNotRun);
        if (around.otherUser && (binary < 0 || ::geteuid() != 0 || ::setgroups(0, nullptr) != 0 ||
                                 ::setgid(kOtherUser) != 0 || ::setuid(kOtherUser) != 0 ||
                                 ::access(around.folder.c_str(), X_OK) != 0))
            ::_exit(kNotRun);
        if ((around.noUnnamedFiles || around.noRenameFlags) &&
            !refuseAsAnOldFileSystem(around.noUnnamedFiles, around.noRenameFlags))
            ::_exit(kNotRun);
        if (gate[0] >= 0) {
            char go;
            ::close(gate[1]);
            if (::read(gate[0], &go, 1) != 1) ::_exit(kNotRun);
            ::close(gate[0]);
        }
        ::execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (binary >= 0) ::close(binary);
    int raw = 0;
    Outcome r;
    if (child < 0) return r;
    int watch = -1;
    if (gate[0] >= 0) {
        // dnotify: the kernel sends the signal to the renderer from within the call that makes
        // the name, so that it is pending the moment that call returns.
        watch = ::open(around.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        EXPECT_TRUE(watch >= 0 && ::fcntl(watch, F_SETSIG, around.signalOnCreate) == 0 &&
                    ::fcntl(watch, F_SETOWN, child) == 0 &&
                    ::fcntl(watch, F_NOTIFY, DN_CREATE) == 0)
            << std::strerror(errno);
        ::close(gate[0]);
        EXPECT_EQ(::write(gate[1], "g", 1), 1);
        ::close(gate[1]);
    }
    pid_t ended = 0;
    if (around.killOnceOpen || !around.onceOpen.empty()) {
        char* folder = ::realpath(around.folder.c_str(), nullptr);
        for (int waited = 0; waited < 10000 && (ended = ::waitpid(child, &raw, WNOHANG)) == 0;
             ++waited) {
            if (folder && holdsFileIn(child, folder)) {
                if (around.killOnceOpen) ::kill(child, around.killOnceOpen);
                if (!around.onceOpen.empty()) {
                    const std::string command = "cd '" + around.folder + "' && " + around.onceOpen;
                    EXPECT_EQ(std::system(command.c_str()), 0) << command;
                }
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::free(folder);
    }
    if (ended != child && ::waitpid(child, &raw, 0) != child) return r;
    if (watch >= 0) ::close(watch);
    if (WIFEXITED(raw)) r.status = WEXITSTATUS(raw);
    if (WIFSIGNALED(raw)) r.signal = WTERMSIG(raw);
    std::ifstream f(errPath);
    r.stderrText.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    std::remove(errPath.c_str());
    return r;
}

void writeFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<unsigned char> readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                names.insert(e->d_name);
        ::closedir(d);
    }
    return names;
}

}  // namespace brindlewave::render
