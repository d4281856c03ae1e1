#pragma once
// brindlewave-render run as a user runs it, as a process, in surroundings a test chooses: the
// standard descriptors, limits, another user, a system without /proc or a file system without
// unnamed files, and something done or a signal sent at a chosen moment of the run.

#include <sys/resource.h>
#include <sys/types.h>

#include <set>
#include <string>
#include <vector>

namespace brindlewave::render {

struct Outcome {
    int status = -1;  // exit status; -1 when ended by a signal
    int signal = 0;   // the signal that ended it
    std::string stderrText;
};

// What a user with no files of their own runs as; root makes the files it acts on theirs.
constexpr uid_t kOtherUser = 65534;

struct Surroundings {
    std::string folder = ".";          // where it runs
    std::string standardOutput = "";   // appended to, relative to the folder; none: /dev/null
    rlim_t fileLimit = RLIM_INFINITY;  // the largest file it may write
    bool plainUser = false;     // as root too, the files' permissions hold, as for any other user
    int killOnceOpen = 0;       // a signal sent as soon as it holds a file open in the folder
    std::string onceOpen = "";  // a command run in the folder then instead
    bool standardErrorClosed = false;
    // Root only: as kOtherUser; without /proc, so without files that have no name until complete.
    bool otherUser = false;
    bool withoutProc = false;
    bool standardOutputClosed = false;
    bool readWrite = false;            // standard output opened to read and write, not appended
    rlim_t openFiles = RLIM_INFINITY;  // how many descriptors it may have, none inherited
    // A file system that makes no unnamed files, and one that cannot swap names or rename
    // without replacing (the kernel refuses them, as such a file system does).
    bool noUnnamedFiles = false;
    bool noRenameFlags = false;
    int signalOnCreate = 0;  // sent by the kernel as the run first makes a name in the folder
};

// Under a sanitizer, whose runtime needs descriptors of its own in the renderer too.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// The status of a run that could not be set up as asked.
constexpr int kNotRun = 125;

Outcome runRenderer(const std::string& arguments, const Surroundings& around = {});

void writeFile(const std::string& path, const std::vector<unsigned char>& bytes);
std::vector<unsigned char> readFile(const std::string& path);
std::set<std::string> namesIn(const std::string& folder);

}  // namespace brindlewave::render
