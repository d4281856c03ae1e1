#pragma once
// How many threads this process has now, as the kernel lists them: windows and editors must
// give back every thread they start.

#include <dirent.h>

namespace testsupport {

inline int threadCount() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/task")) {
        while (dirent* e = readdir(d)) n += e->d_name[0] != '.';
        closedir(d);
    }
    return n;
}

}  // namespace testsupport
