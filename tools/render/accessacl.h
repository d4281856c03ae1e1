#pragma once
// A replaced file's POSIX access ACL, kept on the file that replaces it as its mode and owner
// are: whoever could reach the old file reaches the new one, and no one else. Without it the
// new file's group bits would show the old ACL's mask, and the group could gain access.

#include <string>

namespace brindlewave::render {

// The access ACL, as the kernel stores it, of the file open as `fd` (a descriptor opened with
// O_PATH will do). It is read through /proc; without /proc, through `name` in `folder`, if that
// is still the same file (ENOENT if not). Empty: the file has none, or its file system has no
// ACLs. On failure returns false and sets `err`.
bool readAccessAcl(int fd, int folder, const std::string& name, std::string& acl, int& err);

// Gives the file open as `fd` the access ACL `acl`, or none if it is empty. When the file's
// group is not the old file's (`groupKept` false), that group gets only what others get, as
// with a mode.
bool writeAccessAcl(int fd, std::string acl, bool groupKept, int& err);

}  // namespace brindlewave::render
