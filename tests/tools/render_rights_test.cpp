// brindlewave-render gives its output the rights its user expects: a replaced file keeps its
// access ACL as it keeps its mode, and a new one gets what any new file in its folder gets.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "renderer_process.h"

namespace brindlewave::render {
namespace {

constexpr const char* kAccess = "system.posix_acl_access";
constexpr const char* kDefault = "system.posix_acl_default";

struct Entry {
    std::uint16_t tag;  // 1 owner, 2 a user, 4 the group, 0x10 the mask, 0x20 others
    std::uint16_t perm;
    std::uint32_t id = ~0u;
};

// An ACL as the kernel stores it: version 2, then each entry.
std::string acl(std::initializer_list<Entry> entries) {
    std::string stored(4, '\0');
    stored[0] = 2;
    for (const Entry& e : entries) {
        char bytes[8];
        std::memcpy(bytes, &e.tag, 2);
        std::memcpy(bytes + 2, &e.perm, 2);
        std::memcpy(bytes + 4, &e.id, 4);
        stored.append(bytes, 8);
    }
    return stored;
}

// The attribute's value; empty: none.
std::string attribute(const std::string& path, const char* name) {
    char value[512];
    const ssize_t n = ::getxattr(path.c_str(), name, value, sizeof value);
    EXPECT_TRUE(n >= 0 || errno == ENODATA) << path << ": " << std::strerror(errno);
    return n > 0 ? std::string(value, std::size_t(n)) : "";
}

mode_t modeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// In a folder whose default ACL gives user 4242 read and write: a file with an access ACL, one
// without, and a new one, on a file system with unnamed files and on one without them or
// rename flags (where the new file has a name from the start).
TEST(RenderRights, AReplacedFileKeepsItsAclAndANewOneGetsWhatAnyNewFileThereGets) {
    std::string dirTemplate = ::testing::TempDir() + "render_rights_XXXXXX";
    ASSERT_NE(::mkdtemp(dirTemplate.data()), nullptr);
    const std::string dir = dirTemplate;
    const std::string named = acl({{1, 6}, {2, 6, 4242}, {4, 4}, {0x10, 6}, {0x20, 0}});
    if (::setxattr(dir.c_str(), kDefault, named.data(), named.size(), 0) != 0) {
        std::filesystem::remove_all(dir);
        GTEST_SKIP() << "no ACLs in " << dir << ": " << std::strerror(errno);
    }
    const std::string render = "--signal noise:-10 --seconds 0.1 --output ";
    for (const Surroundings& around :
         {Surroundings{.folder = dir},
          Surroundings{.folder = dir, .noUnnamedFiles = true, .noRenameFlags = true}}) {
        SCOPED_TRACE(around.noUnnamedFiles ? "an old file system" : "unnamed files");
        writeFile(dir + "/acl.wav", {'o', 'l', 'd'});
        writeFile(dir + "/plain.wav", {'o', 'l', 'd'});
        ASSERT_EQ(::setxattr((dir + "/acl.wav").c_str(), kAccess, named.data(), named.size(), 0),
                  0);
        ASSERT_EQ(::removexattr((dir + "/plain.wav").c_str(), kAccess), 0);  // the default's
        ASSERT_EQ(::chmod((dir + "/plain.wav").c_str(), 0640), 0);
        const mode_t aclMode = modeOf(dir + "/acl.wav");
        // What touch gives.
        const int touched = ::open((dir + "/touched").c_str(), O_CREAT | O_EXCL | O_WRONLY, 0666);
        ASSERT_GE(touched, 0);
        ::close(touched);

        for (const char* name : {"acl.wav", "plain.wav", "new.wav"}) {
            const Outcome r = runRenderer(render + name, around);
            EXPECT_EQ(r.status, 0) << name << ": " << r.stderrText;
        }
        EXPECT_EQ(attribute(dir + "/acl.wav", kAccess), named);
        EXPECT_EQ(modeOf(dir + "/acl.wav"), aclMode);
        EXPECT_EQ(attribute(dir + "/plain.wav", kAccess), "");
        EXPECT_EQ(modeOf(dir + "/plain.wav"), 0640u);
        EXPECT_NE(attribute(dir + "/touched", kAccess), "");
        EXPECT_EQ(attribute(dir + "/new.wav", kAccess), attribute(dir + "/touched", kAccess));
        EXPECT_EQ(modeOf(dir + "/new.wav"), modeOf(dir + "/touched"));
        EXPECT_EQ(namesIn(dir),
                  (std::set<std::string>{"acl.wav", "plain.wav", "new.wav", "touched"}));
        for (const std::string& name : namesIn(dir)) std::filesystem::remove(dir + "/" + name);
    }
    std::filesystem::remove_all(dir);
}

// Another user who may write root's file but not give the new one root's group: the group's
// entry gets what others get, as the group bits of a mode would, and the rest stays.
TEST(RenderRights, AGroupThatCannotBeKeptGetsOnlyWhatOthersGetInTheAcl) {
    std::string dirTemplate = ::testing::TempDir() + "render_rights_XXXXXX";
    ASSERT_NE(::mkdtemp(dirTemplate.data()), nullptr);
    const std::string dir = dirTemplate;
    ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);
    const std::string file = dir + "/shared.wav";
    writeFile(file, {'o', 'l', 'd'});
    const std::string before = acl({{1, 6}, {2, 6, kOtherUser}, {4, 6}, {0x10, 6}, {0x20, 4}});
    if (::setxattr(file.c_str(), kAccess, before.data(), before.size(), 0) != 0) {
        std::filesystem::remove_all(dir);
        GTEST_SKIP() << "no ACLs in " << dir << ": " << std::strerror(errno);
    }
    const Outcome r = runRenderer("--signal noise:-10 --seconds 0.1 --output shared.wav",
                                  {.folder = dir, .otherUser = true});
    if (r.status == kNotRun) {
        std::filesystem::remove_all(dir);
        GTEST_SKIP() << "needs root";
    }
    EXPECT_EQ(r.status, 0) << r.stderrText;
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    ASSERT_NE(st.st_gid, 0u);
    EXPECT_EQ(attribute(file, kAccess),
              acl({{1, 6}, {2, 6, kOtherUser}, {4, 4}, {0x10, 6}, {0x20, 4}}));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace brindlewave::render
