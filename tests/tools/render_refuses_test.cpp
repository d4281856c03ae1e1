// brindlewave-render on bad arguments and bad input: one line on stderr saying what is wrong and
// a non-zero exit, never an abort, and nothing of a refused length is made or read first. Nor
// does it ever destroy a file or leave a partial one.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "renderer_process.h"
#include "testsignal.h"
#include "wav.h"

namespace brindlewave::render {
namespace {

struct Case {
    const char* what;
    std::string arguments;
    int status;           // 2: bad arguments; 1: bad input; 0: accepted
    const char* message;  // part of the one line; accepted runs print nothing to stderr
};

TEST(RenderRefuses, EachBadArgumentOrInputWithOneLineAndAnExitStatus) {
    std::string dirTemplate = ::testing::TempDir() + "render_refuses_XXXXXX";
    ASSERT_NE(::mkdtemp(dirTemplate.data()), nullptr);
    const std::string dir = dirTemplate;

    // A header that says 16-bit stereo at 48 kHz with a data chunk of 600 MB, in a sparse file
    // that long: more frames than a render holds, refused from the header alone.
    const std::string huge = dir + "/huge.wav";
    std::vector<unsigned char> header = encodeWav(AudioBuffer(2, 0, 48000), WavSampleFormat::pcm16);
    const std::uint32_t claimed = 600000000;
    std::memcpy(&header[40], &claimed, 4);
    writeFile(huge, header);
    ASSERT_EQ(::truncate(huge.c_str(), off_t(header.size()) + claimed), 0);
    // A short file at a rate no host runs at.
    const std::string slow = dir + "/4000hz.wav";
    writeFile(slow, encodeWav(AudioBuffer(1, 100, 4000), WavSampleFormat::pcm16));

    const std::string sig = "--signal silence --seconds 0.01 ";
    const Case cases[] = {
        // Layout: negative counts mean "any" to the plug-in's own check.
        {"negative layout", sig + "--layout -1,2", 2, "--layout '-1,2'"},
        {"three inputs", sig + "--layout 3,2", 2, "--layout '3,2'"},
        {"layout with trailing text", sig + "--layout 2,2x", 2, "--layout '2,2x'"},
        // Lengths whose frame count overflows int, or wraps positive and grows past 5 GB.
        {"50000 s at 48 kHz", "--signal silence --seconds 50000", 2, "2400000000 frames"},
        {"11200 s at 192 kHz", "--signal silence --rate 192000 --seconds 11200", 2,
         "2150400000 frames"},
        {"1e6 s", "--signal silence --seconds 1e6", 2, "48000000000 frames"},
        {"one frame over the cap", "--signal silence --rate 8000 --seconds 8388.608125", 2,
         "67108865 frames"},
        {"infinite length", "--signal silence --seconds inf", 2, "--seconds: 'inf'"},
        {"zero length", "--signal silence --seconds 0", 2, "--seconds must be above 0"},
        {"under one frame", "--signal silence --seconds 1e-9", 2, "less than one frame"},
        {"infinite rate", sig + "--rate inf", 2, "--rate: 'inf'"},
        {"rate below hosts'", sig + "--rate 7999", 2, "--rate must be within"},
        {"rate above hosts'", sig + "--rate 768001", 2, "--rate must be within"},
        {"rate not a number", sig + "--rate fast", 2, "--rate: 'fast'"},
        {"block not a number", sig + "--block abc", 2, "--block: 'abc'"},
        {"block 0", sig + "--block 0", 2, "--block: '0'"},
        {"oversized block", sig + "--block 65537", 2, "--block: '65537'"},
        {"block past long", sig + "--block 99999999999999999999", 2, "--block: '9999"},
        {"parameter above 1", sig + "--param 3=1.5", 2, "--param '3=1.5'"},
        {"parameter below 0", sig + "--param 3=-0.01", 2, "--param '3=-0.01'"},
        {"parameter not a number", sig + "--param 3=nan", 2, "--param '3=nan'"},
        {"parameter index", sig + "--param 100000=0.5", 2, "index outside"},
        {"parameter syntax", sig + "--param 3", 2, "not INDEX=VALUE"},
        {"no source", "--seconds 1", 2, "give --input FILE.wav or --signal SIGNAL"},
        {"two sources", "--signal silence --input '" + slow + "'", 2, "exclude each other"},
        {"option without value", "--signal silence --block", 2, "--block needs a value"},
        {"unknown option", sig + "--bogus", 2, "unknown option --bogus"},
        {"bad signal", "--signal square:3", 1, "bad signal 'square:3'"},
        // Input files.
        {"directory", "--input '" + dir + "'", 1, "is a directory"},
        {"missing file", "--input '" + dir + "/none.wav'", 1, "cannot open"},
        {"endless device", "--input /dev/zero", 1, "/dev/zero: not a RIFF/WAVE file"},
        {"longer than a render holds", "--input '" + huge + "'", 1,
         "holds 150000000 frames, more than the 67108864 allowed"},
        {"file rate", "--input '" + slow + "'", 1, "sample rate 4000 Hz is outside"},
        // The edges that are taken.
        {"every edge within range",
         "--signal silence --seconds 0.01 --rate 8000 --block 65536 --layout 1,2 --param 0=0 "
         "--param 1=1",
         0, ""},
        {"highest rate, block 1", "--signal noise:-6 --seconds 0.001 --rate 768000 --block 1", 0,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.what << ": " << c.arguments);
        const Outcome r = runRenderer(c.arguments);
        EXPECT_EQ(r.status, c.status) << r.stderrText;
        if (c.status == 0) {
            EXPECT_EQ(r.stderrText, "");
            continue;
        }
        EXPECT_EQ(r.stderrText.rfind("brindlewave-render: ", 0), 0u) << r.stderrText;
        EXPECT_NE(r.stderrText.find(c.message), std::string::npos) << r.stderrText;
        EXPECT_EQ(std::count(r.stderrText.begin(), r.stderrText.end(), '\n'), 1) << r.stderrText;
    }
    std::remove(huge.c_str());
    std::remove(slow.c_str());
    ::rmdir(dir.c_str());
}

// However the output fails, the input and an output already there keep their bytes, and nothing
// partial is left: no output, no temporary file, nothing added to a file as standard output.
// A link to a file is written through, a dangling one refused, and an input cut short rendered
// as far as it goes. The output goes into the folder found at the start, wherever it is moved.
TEST(RenderRefuses, NeverDestroysAFileNorLeavesAPartialOne) {
    std::string dirTemplate = ::testing::TempDir() + "render_keeps_XXXXXX";
    ASSERT_NE(::mkdtemp(dirTemplate.data()), nullptr);
    const std::string dir = dirTemplate;
    const AudioBuffer noiseFrames = makeNoise(2, 4800, 48000, -10, 3);
    const std::vector<unsigned char> input = encodeWav(noiseFrames, WavSampleFormat::float32);
    const std::vector<unsigned char> old = {'o', 'l', 'd'};
    // What a render of x.wav is, and of its first 619 frames: all a copy cut to 5000 bytes holds.
    const Surroundings here{.folder = dir, .standardOutput = ""};
    AudioBuffer head = noiseFrames;
    for (auto& channel : head.channels) channel.resize(619);
    writeFile(dir + "/x.wav", encodeWav(head, WavSampleFormat::float32));
    ASSERT_EQ(runRenderer("--input x.wav --output rendered.wav", here).status, 0);
    const std::vector<unsigned char> headRendered = readFile(dir + "/rendered.wav");
    writeFile(dir + "/x.wav", input);
    ASSERT_EQ(runRenderer("--input x.wav --output rendered.wav", here).status, 0);
    const std::vector<unsigned char> rendered = readFile(dir + "/rendered.wav");
    ASSERT_EQ(rendered.size(), input.size());
    std::remove((dir + "/rendered.wav").c_str());

    ASSERT_EQ(::symlink("x.wav", (dir + "/link.wav").c_str()), 0);
    ASSERT_EQ(::link((dir + "/x.wav").c_str(), (dir + "/hard.wav").c_str()), 0);
    writeFile(dir + "/old.wav", old);
    ASSERT_EQ(::chmod((dir + "/old.wav").c_str(), 0640), 0);
    writeFile(dir + "/locked.wav", old);
    ASSERT_EQ(::chmod((dir + "/locked.wav").c_str(), 0444), 0);
    ASSERT_EQ(::symlink("new.wav", (dir + "/dangling.wav").c_str()), 0);
    writeFile(dir + "/cut.wav", std::vector<unsigned char>(input.begin(), input.begin() + 5000));
    ASSERT_EQ(::mkdir((dir + "/sub").c_str(), 0755), 0);
    ASSERT_EQ(::symlink("../old.wav", (dir + "/sub/up.wav").c_str()), 0);
    // A folder to move away and replace with a link to the other, and an input that holds the
    // render back until then.
    ASSERT_EQ(::mkdir((dir + "/d").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((dir + "/e").c_str(), 0755), 0);
    ASSERT_EQ(::mkfifo((dir + "/fifo").c_str(), 0600), 0);
    // As root: a folder the other user may enter, with a file of theirs in it, and a sticky folder
    // with a file of root's that they may write.
    ASSERT_EQ(::mkdir((dir + "/sticky").c_str(), 0755), 0);
    ASSERT_EQ(::chmod((dir + "/sticky").c_str(), 01777), 0);
    writeFile(dir + "/sticky/root.wav", old);
    ASSERT_EQ(::chmod((dir + "/sticky/root.wav").c_str(), 0666), 0);
    if (::geteuid() == 0) {
        ASSERT_EQ(::chmod(dir.c_str(), 0711), 0);
        ASSERT_EQ(::chown((dir + "/old.wav").c_str(), kOtherUser, kOtherUser), 0);
    }
    // A full file to open as standard output, to read and write; and files with no name, a
    // deleted one and a memory one, open as descriptors the runs inherit.
    const std::vector<unsigned char> full(100000, 'f');
    writeFile(dir + "/full.out", full);
    // (The deleted one elsewhere: a run holds it, but no file in the folder.)
    std::string deletedName = ::testing::TempDir() + "render_deleted_XXXXXX";
    const int deleted = ::mkstemp(deletedName.data());
    const int memory = ::memfd_create("render", 0);
    ASSERT_EQ(::unlink(deletedName.c_str()), 0);
    for (int fd : {deleted, memory}) ASSERT_EQ(::write(fd, old.data(), old.size()), 3);
    const std::set<std::string> fixture = namesIn(dir);
    std::map<std::string, std::set<std::string>> folders;
    for (const char* name : {"sub", "d", "e", "sticky"}) folders[name] = namesIn(dir + "/" + name);
    std::map<std::string, std::vector<unsigned char>> before;
    std::map<std::string, uid_t> owners;
    for (const char* name : {"x.wav", "old.wav", "locked.wav", "cut.wav", "sticky/root.wav"}) {
        before[name] = readFile(dir + "/" + name);
        struct stat st {};
        ASSERT_EQ(::stat((dir + "/" + name).c_str(), &st), 0);
        owners[name] = st.st_uid;
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // Where the file system names no file until it is complete, nothing is left whatever ends
    // the renderer.
    const int probe = ::open(dir.c_str(), O_TMPFILE | O_WRONLY, 0600);
    const bool unnamedFiles = probe >= 0;
    if (probe >= 0) ::close(probe);

    struct Case {
        const char* what;
        std::string arguments;
        Surroundings around;
        int status;
        const char* message;  // part of the one line; for an accepted run, how stderr begins
        const char* result;   // the file that holds the render afterwards, if any
        const std::vector<unsigned char>* render = nullptr;  // what it holds; none: x.wav's
    };
    const rlim_t small = 65536;  // a render of a second does not fit
    auto with = [&](const char* standardOutput, rlim_t limit = RLIM_INFINITY) {
        return Surroundings{.folder = dir, .standardOutput = standardOutput, .fileLimit = limit};
    };
    const std::string noise = "--signal noise:-10 --seconds 1 ";
    const Surroundings plainUser{.folder = dir, .plainUser = true};
    const Surroundings killed{.folder = dir, .killOnceOpen = SIGKILL};
    const Surroundings noStandardError{.folder = dir, .standardErrorClosed = true};
    const Surroundings folderSwapped{.folder = dir,
                                     .onceOpen = "mv d d.old && ln -s e d && cat x.wav > fifo"};
    const Surroundings otherUser{.folder = dir, .otherUser = true};
    const Surroundings noProc{.folder = dir, .withoutProc = true};
    const Surroundings abortedNoProc{.folder = dir, .killOnceOpen = SIGABRT, .withoutProc = true};
    const Surroundings fullDisk{.folder = dir, .standardOutput = "/dev/full"};
    const Surroundings noStandardOutput{.folder = dir, .standardOutputClosed = true};
    const Surroundings neither{
        .folder = dir, .standardErrorClosed = true, .standardOutputClosed = true};
    const Surroundings fullReadWrite{
        .folder = dir, .standardOutput = "full.out", .fileLimit = small, .readWrite = true};
    const Surroundings fewFiles{.folder = dir, .openFiles = 4};
    // A file system without unnamed files; one that cannot swap names or rename without
    // replacing either.
    const Surroundings noUnnamed{.folder = dir, .noUnnamedFiles = true};
    const Surroundings oldFs{.folder = dir, .noUnnamedFiles = true, .noRenameFlags = true};
    // The render held until its input comes, while old.wav is replaced by a copy of itself, or
    // y.wav is made.
    const std::string replacedMeanwhile =
        "{ cp -p old.wav copy && mv copy old.wav && cat x.wav; } > fifo";
    const std::string madeMeanwhile = "{ cat old.wav > y.wav && cat x.wav; } > fifo";
    auto meanwhile = [&](const std::string& command, Surroundings around) {
        around.onceOpen = command;
        return around;
    };
    auto terminated = [&](Surroundings around, bool onCreate) {
        (onCreate ? around.signalOnCreate : around.killOnceOpen) = SIGTERM;
        return around;
    };
    const Case cases[] = {
        {"output is the input", "--input x.wav --output x.wav", here, 2,
         "--output x.wav is the input file", nullptr},
        {"through a symbolic link", "--input x.wav --output link.wav", here, 2, "is the input",
         nullptr},
        {"through a hard link", "--input hard.wav --output x.wav", here, 2, "is the input",
         nullptr},
        {"another spelling", "--input x.wav --output '" + dir + "/./x.wav'", here, 2,
         "is the input", nullptr},
        {"standard output appends to the input", "--input x.wav --output -", with("x.wav"), 2,
         "standard output is the input file", nullptr},
        {"empty output path", "--input x.wav --output ''", here, 2, "--output needs a file name",
         nullptr},
        {"missing folder", noise + "--output none/y.wav", here, 1,
         "cannot create none/y.wav: No such file or directory", nullptr},
        {"disk full over an output already there", noise + "--output old.wav", with("", small), 1,
         "cannot write old.wav: File too large", nullptr},
        {"disk full on standard output", noise + "--output -", with("out.wav", small), 1,
         "cannot write standard output: File too large", nullptr},
        {"input fails after the output is made", "--input none.wav --output y.wav", here, 1,
         "cannot open none.wav", nullptr},
        {"a new file", "--input x.wav --output y.wav", here, 0, "", "y.wav"},
        {"over an output already there", "--input x.wav --output old.wav", here, 0, "", "old.wav"},
        {"standard output to a regular file", "--input x.wav --output -", with("out.wav"), 0,
         "frames 4800,", "out.wav"},
        {"/dev/stdout to a regular file", "--input x.wav --output /dev/stdout", with("out.wav"), 0,
         "frames 4800,", "out.wav"},
        {"write-protected output", noise + "--output locked.wav", plainUser, 1,
         "cannot write locked.wav: Permission denied", nullptr},
        {"through a dangling symbolic link", "--input x.wav --output dangling.wav", here, 1,
         "cannot write dangling.wav: not writing through a dangling symbolic link", nullptr},
        {"through a relative link in a subfolder", "--input x.wav --output sub/up.wav", here, 0, "",
         "old.wav"},
        {"through a link, without /proc", "--input x.wav --output sub/up.wav", noProc, 0, "",
         "old.wav"},
        {"standard error closed", "--input cut.wav --output y.wav", noStandardError, 0, "", "y.wav",
         &headRendered},
        {"folder swapped for a link while it renders", "--input fifo --output d/y.wav",
         folderSwapped, 0, "", "d.old/y.wav"},
        {"another user over root's file in a sticky folder", noise + "--output sticky/root.wav",
         otherUser, 1,
         "cannot replace sticky/root.wav: in a sticky folder only the file's owner or the "
         "folder's owner may replace it",
         nullptr},
        {"input cut short", "--input cut.wav --output y.wav", here, 0,
         "brindlewave-render: cut.wav: cut short: its data chunk declares 4800 frames, the file "
         "holds 619\n",
         "y.wav", &headRendered},
        // -1: ended by the signal.
        {"killed while it renders", "--signal noise:-10 --seconds 60 --output y.wav", killed, -1,
         "", nullptr},
        {"aborted while it renders, without /proc",
         "--signal noise:-10 --seconds 60 --output y.wav", abortedNoProc, -1, "", nullptr},
        {"terminated while it renders", "--signal noise:-10 --seconds 60 --output y.wav",
         terminated(here, false), -1, "", nullptr},
        {"terminated while it renders, without unnamed files",
         "--signal noise:-10 --seconds 60 --output y.wav", terminated(noUnnamed, false), -1, "",
         nullptr},
        {"terminated as its temporary file is made", noise + "--output y.wav",
         terminated(noUnnamed, true), -1, "", nullptr},
        {"terminated as the new file is named beside the old", "--input x.wav --output old.wav",
         terminated(here, true), -1, "", nullptr},
        // What the output's name names is checked when it is replaced or taken.
        {"old.wav replaced while it renders", "--input fifo --output old.wav",
         meanwhile(replacedMeanwhile, here), 1, "cannot replace old.wav: it no longer names",
         nullptr},
        {"old.wav replaced while it renders, on an old file system",
         "--input fifo --output old.wav", meanwhile(replacedMeanwhile, oldFs), 1,
         "cannot replace old.wav: it no longer names", nullptr},
        {"y.wav made while it renders", "--input fifo --output y.wav",
         meanwhile(madeMeanwhile, here), 1, "a file of that name appeared during the render",
         "y.wav", &old},
        {"y.wav made while it renders, without unnamed files", "--input fifo --output y.wav",
         meanwhile(madeMeanwhile, noUnnamed), 1, "a file of that name appeared during the render",
         "y.wav", &old},
        {"y.wav made while it renders, on an old file system", "--input fifo --output y.wav",
         meanwhile(madeMeanwhile, oldFs), 1, "a file of that name appeared during the render",
         "y.wav", &old},
        {"a new file without unnamed files", "--input x.wav --output y.wav", noUnnamed, 0, "",
         "y.wav"},
        {"a new file on an old file system", "--input x.wav --output y.wav", oldFs, 0, "", "y.wav"},
        {"over an output already there, on an old file system", "--input x.wav --output old.wav",
         oldFs, 0, "", "old.wav"},
        {"out of descriptors", noise + "--output old.wav", fewFiles, 1,
         "cannot create old.wav: Too many open files", nullptr},
        {"a deleted file named through /proc",
         noise + "--output /proc/self/fd/" + std::to_string(deleted), here, 1,
         "it is a deleted file or a memory file", nullptr},
        {"a memory file named through /proc",
         noise + "--output /proc/self/fd/" + std::to_string(memory), here, 1,
         "it is a deleted file or a memory file", nullptr},
        {"a read-write standard output that fills up", noise + "--output -", fullReadWrite, 1,
         "cannot write standard output: File too large", nullptr},
        // The report fails as a write does; what was written stays.
        {"report to a full disk", "--signal noise:-10 --seconds 0.5", fullDisk, 1,
         "cannot write the report to standard output: No space left on device", nullptr},
        {"report with standard output closed", "--input x.wav --output y.wav", noStandardOutput, 1,
         "cannot write the report to standard output: Bad file descriptor", "y.wav"},
        {"help to a full disk", "--help", fullDisk, 1,
         "cannot write standard output: No space left on device", nullptr},
        {"standard output and standard error closed", "--input cut.wav --output y.wav", neither, 1,
         "", "y.wav", &headRendered},
    };
    for (const Case& c : cases) {
        // SIGKILL cannot be caught: only a file with no name yet goes with the process then.
        if (c.around.killOnceOpen == SIGKILL && !unnamedFiles) continue;
        if (c.around.openFiles != RLIM_INFINITY && kSanitized) continue;
        SCOPED_TRACE(testing::Message() << c.what << ": " << c.arguments);
        // What standard output held before: nothing of a failed run is added, nor is it cut.
        const bool relativeOutput =
            !c.around.standardOutput.empty() && c.around.standardOutput[0] != '/';
        const std::size_t outputBefore =
            relativeOutput ? readFile(dir + "/" + c.around.standardOutput).size() : 0;
        const Outcome r = runRenderer(c.arguments, c.around);
        // Not root, or no mount namespace to be had.
        if (r.status == kNotRun && (c.around.otherUser || c.around.withoutProc)) continue;
        EXPECT_EQ(r.status, c.status) << r.stderrText;
        if (c.status == 0) {
            EXPECT_EQ(r.stderrText.rfind(c.message, 0), 0u) << r.stderrText;
            if (!*c.message) {
                EXPECT_EQ(r.stderrText, "");
            }
        } else if (c.status < 0) {
            EXPECT_EQ(r.signal,
                      c.around.killOnceOpen ? c.around.killOnceOpen : c.around.signalOnCreate);
        } else if (c.around.standardErrorClosed) {
            EXPECT_EQ(r.stderrText, "");
        } else if (c.status > 0) {
            EXPECT_EQ(r.stderrText.rfind("brindlewave-render: ", 0), 0u) << r.stderrText;
            EXPECT_NE(r.stderrText.find(c.message), std::string::npos) << r.stderrText;
            EXPECT_EQ(std::count(r.stderrText.begin(), r.stderrText.end(), '\n'), 1);
        }
        const std::string result = c.result ? c.result : "";
        for (const auto& [name, bytes] : before)
            if (name != result) {
                EXPECT_TRUE(readFile(dir + "/" + name) == bytes) << name << " changed";
            }
        std::set<std::string> expected = fixture;
        for (const std::string& made : {result, relativeOutput ? c.around.standardOutput : ""})
            if (!made.empty()) expected.insert(made.substr(0, made.find('/')));
        EXPECT_EQ(namesIn(dir), expected);
        for (const auto& [folder, names] : folders)
            EXPECT_EQ(namesIn(dir + "/" + folder), names) << folder;
        if (!result.empty()) {
            EXPECT_TRUE(readFile(dir + "/" + result) == (c.render ? *c.render : rendered))
                << result << " is not the render";
            // What a plain creation gives, or what the file had: its mode and its owner.
            struct stat st {};
            // (One that is not there has failed above, and the next case still runs.)
            if (::stat((dir + "/" + result).c_str(), &st) == 0 && c.around.standardOutput.empty()) {
                EXPECT_EQ(st.st_mode & 0777, fixture.count(result) ? 0640 : (0666 & ~mask));
                EXPECT_EQ(st.st_uid, owners.count(result) ? owners[result] : ::geteuid());
            }
        } else if (relativeOutput && c.around.standardOutput != "x.wav") {
            EXPECT_EQ(readFile(dir + "/" + c.around.standardOutput).size(), outputBefore);
        }
        // Back to the fixture for the next case; a folder swapped for a link is one again.
        for (const std::string& made : namesIn(dir))
            if (!fixture.count(made)) std::filesystem::remove_all(dir + "/" + made);
        for (const auto& [folder, names] : folders) {
            if (std::filesystem::is_symlink(dir + "/" + folder)) {
                std::filesystem::remove(dir + "/" + folder);
                std::filesystem::create_directory(dir + "/" + folder);
            }
            for (const std::string& made : namesIn(dir + "/" + folder))
                if (!names.count(made))
                    std::filesystem::remove_all(dir + "/" + folder + "/" + made);
        }
        writeFile(dir + "/old.wav", old);
        writeFile(dir + "/full.out", full);
    }
    // Nothing was written to the files with no name.
    for (int fd : {deleted, memory}) {
        unsigned char held[4] = {};
        EXPECT_EQ(::pread(fd, held, sizeof held, 0), 3);
        EXPECT_EQ(std::memcmp(held, old.data(), 3), 0);
        ::close(fd);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace brindlewave::render
