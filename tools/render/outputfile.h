#pragma once
// Where a rendered file goes, without ever leaving a partial one. A regular file, or a name not
// yet taken, is written as a new file in the same folder, flushed to the disk and renamed over
// the name at the end: a failure leaves no partial file, and a file already there as it was.
// The new file has no name until it is complete where the file system allows, so that nothing
// is left whatever ends the process; elsewhere it has a hidden temporary one.
//
// The output is resolved once, by the kernel, as any program's open resolves it, with the
// kernel's protections on links: a symbolic link to a file is written through (the file lands
// at its target, and the link stays), a dangling one is refused. Its folder is opened once too,
// and every later step happens in that folder, wherever it is moved meanwhile. A file is
// replaced only if its name still names the file found at the start, and a new file takes only
// a name that is still free. A pipe, FIFO, terminal or other device cannot be replaced so and is
// written directly, as is standard output.

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace brindlewave::render {

class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile() { discard(); }  // what was not committed is removed

    // "-", or any name of the file standard output is, means standard output. The new file is
    // made here, so that a missing folder, one that cannot be written, a write-protected output
    // or one that the sticky bit keeps from the caller fails before any work is done. A replaced
    // file keeps its mode and access ACL, and its owner and group where the caller may set them;
    // a new one gets what any new file in its folder gets. A name that
    // is a dangling link, or that names a deleted file or a memory file, is refused. On failure
    // returns false and says why in `error`.
    bool open(const std::string& path, std::string& error);
    // Sets aside `bytes` of disk for the new file, so that a full disk or a file-size
    // limit fails before the work that fills them. Does nothing for a direct write or where
    // the file system cannot.
    bool reserve(std::uint64_t bytes, std::string& error);
    // Writes everything, flushes it to the disk and puts it in place, then flushes the folder so
    // that the rename survives a power loss. On failure nothing of it stays: the new file is
    // removed, and what went to a regular file as standard output is cut off again, though never
    // below the size that file had.
    bool commit(std::span<const unsigned char> bytes, std::string& error);
    void discard() noexcept;

    bool isStandardOutput() const { return standardOutput_; }

private:
    struct FileId {
        dev_t dev;
        ino_t ino;
    };
    bool fail(const char* what, int err, std::string& error);
    bool refuse(const std::string& why, std::string& error);
    // open()'s steps; -1 from resolve: the path changed while it was resolved, try again.
    int resolve(const std::string& path, std::string& error);
    bool openStandardOutput(std::string& error);
    // Puts the new file, under its temporary name, in place of the file found at the start,
    // and of no other. `written`: the new file.
    bool replace(FileId written, std::string& error);
    // old: the file replaced, and acl: its access ACL.
    bool makeNewFile(const struct stat* old, const std::string& acl, std::string& error);

    std::string path_;       // as given, for messages
    int folder_ = -1;        // the folder the new file is made in, opened once
    std::string name_;       // the output's name in that folder; none: a direct write
    std::string temporary_;  // the new file's name while it has one; none: named once complete
    std::optional<FileId> replaced_;  // the file found under that name at the start, if any
    int fd_ = -1;
    bool standardOutput_ = false;
    bool regularStdout_ = false;  // standard output is a regular file
    off_t start_ = 0;             // where the write into it begins
    off_t size_ = 0;              // its size then: a failed write never cuts it below that
};

// Whether writing `output` (as OutputFile::open takes it) would overwrite the stored file that
// `input` names: the same device and inode, links followed, so that a symbolic or hard link or
// another spelling of the path is found too.
bool sameStoredFile(const std::string& input, const std::string& output);

// When a signal whose default is to end the process ends it (all but those the caller ignores
// or handles otherwise), a pending temporary file goes with it. A file-size limit then fails a
// write, as a full disk does, instead of ending the process.
void cleanUpOnSignals();

}  // namespace brindlewave::render
