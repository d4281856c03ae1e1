// The Brindlewave VST 2.4 module's editor as a host opens it through the editor opcodes: its
// rectangle, a plain child window under the X display, what it shows, a drag on a global
// knob, and many openings.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "editorreference.h"
#include "editorsession.h"
#include "hostthreads.h"
#include "threadcount.h"
#include "vst2host.h"
#include "x11parent.h"

using namespace rigging::vst;
using testhost::X11Parent;

namespace {

// Sanitized builds draw many times slower.
constexpr int kFirstDrawMs = 15000;

// Each test gets its own module load and host; SetUp stops the test when the library failed to
// load or the host got no effect from its entry point, and TearDown closes the effect only while
// host.effect() is non-null.
class Vst2Editor : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(module.loaded()) << module.error();
        ASSERT_NE(host.open(module.entry()), nullptr);
    }
    void TearDown() override {
        if (host.effect()) host.close();
    }
    // Succeeds only if effEditOpen returns 1 and, within kFirstDrawMs, the parent has a child
    // whose 1000 x 700 grab differs from `expected` in no pixel beyond
    // editorreference::kTolerance.
    bool openAndWaitForFirstDraw(X11Parent& parent, const std::vector<std::uint32_t>& expected) {
        if (host.dispatch(effEditOpen, 0, 0, parent.handle()) != 1) return false;
        return testhost::waitFor(
            [&] {
                // The child is looked up again on each poll, so after a second opening it is the
                // replacing window whose picture is compared.
                const unsigned long child = parent.child();
                return child != 0 && testhost::compareImages(parent.grab(child, 1000, 700),
                                                             expected, editorreference::kTolerance)
                                             .pixels == 0;
            },
            kFirstDrawMs);
    }
    // Where each session starts: the pointer away, the editor open and showing the default
    // picture, the host's record emptied.
    bool openDefaultEditor(X11Parent& parent) {
        // (1250, 1000) lies outside the 1000 x 700 editor, so no hovered element changes the
        // picture compared with the default one.
        parent.movePointer(1250, 1000);
        if (!openAndWaitForFirstDraw(parent, editorreference::renderDefaultEditor())) return false;
        // Clearing after the first draw keeps the calls made while opening out of the sequences
        // and counts the session reads.
        host.clearCalls();
        return true;
    }
    // And where it ends: the pointer away, the editor closed, no X error.
    void closeEditor(X11Parent& parent) {
        parent.movePointer(1250, 1000);
        EXPECT_EQ(host.dispatch(effEditClose), 1);
        EXPECT_EQ(parent.errors(), 0);
    }
    // Counts the recorded calls of one opcode for one parameter index, e.g.
    // count(audioMasterBeginEdit, 62) for the global knob's begin edits.
    int count(std::int32_t opcode, std::int32_t index) {
        int n = 0;
        for (const auto& c : host.callsWith(opcode)) n += c.index == index;
        return n;
    }

    // What a session sees of the host: the edits it was told of and the plug-in's values.
    editorsession::Host sessionHost() {
        editorsession::Host seen;
        // Each audioMasterAutomate call's opt for parameter i, in call order; repeated() and
        // playSoloClicks compare neighbouring entries of this list.
        seen.performedValues = [this](int i) {
            std::vector<double> values;
            for (const auto& c : host.callsWith(audioMasterAutomate))
                if (c.index == i) values.push_back(c.opt);
            return values;
        };
        // Calls with any other opcode add no letter, so the string holds only 'b', 'p' and 'e',
        // which begins, performs, ends and isOneEdit rely on.
        seen.sequence = [this](int i) {
            std::string kinds;
            for (const auto& c : host.calls()) {
                if (c.index != i) continue;
                if (c.opcode == audioMasterBeginEdit) kinds += 'b';
                if (c.opcode == audioMasterAutomate) kinds += 'p';
                if (c.opcode == audioMasterEndEdit) kinds += 'e';
            }
            return kinds;
        };
        seen.normalized = [this](int i) { return static_cast<double>(host.getParameter(i)); };
        // closeEditor, reopenEditor and destroyPlugin stay empty here; a test whose session calls
        // them assigns them first, since calling an empty std::function throws
        // std::bad_function_call.
        seen.automate = [this](int i, double v) { host.setParameter(i, static_cast<float>(v)); };
        return seen;
    }

    vst2host::Module module{BRINDLEWAVE_VST2_SO};
    vst2host::Host host;
};

TEST_F(Vst2Editor, TheRectangleAndTheOpcodesAroundTheEditor) {
    EXPECT_TRUE(host.effect()->flags & effFlagsHasEditor);
    // With a null pointer argument the rectangle request is answered 0; with a pointer to fill it
    // returns 1 and a 1000 x 700 rectangle at the origin.
    EXPECT_EQ(host.dispatch(effEditGetRect, 0, 0, nullptr), 0);
    ERect* rect = nullptr;
    ASSERT_EQ(host.dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->top, 0);
    EXPECT_EQ(rect->left, 0);
    EXPECT_EQ(rect->bottom, 700);
    EXPECT_EQ(rect->right, 1000);
    for (int opcode : {19, 59, 60}) EXPECT_EQ(host.dispatch(opcode), 0) << opcode;
    // The editor exists, no window is open: closing succeeds and touches nothing.
    EXPECT_EQ(host.dispatch(effEditClose), 1);
}

TEST_F(Vst2Editor, APlainChildShowsTheOffscreenPictureAndComesAndGoes) {
    X11Parent parent;
    if (!parent.ok()) GTEST_SKIP() << "no X display";
    parent.movePointer(1250, 1000);
    const auto expected = editorreference::renderDefaultEditor();
    ASSERT_TRUE(openAndWaitForFirstDraw(parent, expected));
    const unsigned long child = parent.child();
    int x = -1, y = -1, w = 0, h = 0;
    ASSERT_TRUE(parent.geometry(child, x, y, w, h));
    EXPECT_EQ(w, 1000);
    EXPECT_EQ(h, 700);
    EXPECT_FALSE(parent.hasProperty(child, "_XEMBED_INFO"));
    // Opening again replaces the window.
    ASSERT_TRUE(openAndWaitForFirstDraw(parent, expected));
    // The second opening replaced the first window, so once the old one is gone exactly one child
    // remains.
    EXPECT_TRUE(testhost::waitFor([&] { return parent.children().size() == 1; }));
    EXPECT_EQ(host.dispatch(effEditClose), 1);
    // No wait here: the window must already be gone when effEditClose returns; the second close,
    // with nothing open, still answers 1.
    EXPECT_TRUE(parent.children().empty());
    EXPECT_EQ(host.dispatch(effEditClose), 1);
    EXPECT_EQ(parent.errors(), 0);
}

TEST_F(Vst2Editor, DraggingTheGlobalAttackKnobReachesTheHost) {
    X11Parent parent;
    if (!parent.ok()) GTEST_SKIP() << "no X display";
    ASSERT_TRUE(openDefaultEditor(parent));
    // Two moves before the press: the first motion into the knob carries no displacement, so the
    // press comes after a second, real one.
    parent.movePointer(597, 612);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    parent.movePointer(597, 607);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    parent.button(1, true);
    // The begin edit is awaited before moving, so the move reaches an editor that has already
    // taken the press and turns it into a drag.
    ASSERT_TRUE(testhost::waitFor([&] { return count(audioMasterBeginEdit, 62) == 1; }, 10000));
    // 607 to 562 is 45 px up, which should leave parameter 62 at about 0.939.
    parent.movePointer(597, 562);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    parent.button(1, false);
    ASSERT_TRUE(testhost::waitFor([&] { return count(audioMasterEndEdit, 62) == 1; }, 10000));
    EXPECT_EQ(count(audioMasterBeginEdit, 62), 1);
    EXPECT_GE(count(audioMasterAutomate, 62), 1);
    EXPECT_NEAR(host.getParameter(62), 0.939, 0.01);
    closeEditor(parent);
}

TEST_F(Vst2Editor, AMusiciansSessionReachesTheHostAndReshapesTheBandRow) {
    X11Parent parent;
    if (!parent.ok()) GTEST_SKIP() << "no X display";
    parent.movePointer(1250, 1000);
    const auto expected = editorreference::renderDefaultEditor();
    ASSERT_TRUE(openAndWaitForFirstDraw(parent, expected));
    host.clearCalls();
    const editorsession::Host seen = sessionHost();
    EXPECT_EQ(editorsession::playSession(parent, seen), "");
    parent.movePointer(1250, 1000);
    // bandRow keeps 1000 x 316 = 316000 pixels; after the crossovers are re-spaced more than 50000
    // of them must differ from the default picture's row.
    EXPECT_TRUE(testhost::waitFor([&] {
        return testhost::compareImages(
                   editorsession::bandRow(parent.grab(parent.child(), 1000, 700)),
                   editorsession::bandRow(expected), 1)
                   .pixels > 50000;
    }));
    EXPECT_EQ(host.dispatch(effEditClose), 1);
    EXPECT_EQ(parent.errors(), 0);
}

TEST_F(Vst2Editor, ClosingTheEditorMidDragEndsTheEditAndLeavesNoDragToHover) {
    X11Parent parent;
    if (!parent.ok()) GTEST_SKIP() << "no X display";
    ASSERT_TRUE(openDefaultEditor(parent));
    editorsession::Host seen = sessionHost();
    seen.closeEditor = [&] { EXPECT_EQ(host.dispatch(effEditClose), 1); };
    // Reopening counts only once the parent has a child again, as playCloseMidDrag grabs that
    // child straight after.
    seen.reopenEditor = [&] {
        return host.dispatch(effEditOpen, 0, 0, parent.handle()) == 1 &&
               testhost::waitFor([&] { return parent.child() != 0; });
    };
    EXPECT_EQ(editorsession::playCloseMidDrag(parent, seen), "");
    closeEditor(parent);
}

// The three sessions share one editor and one record of calls without clearing between them, so
// each measures against the counts and sequences it reads at its own start.
TEST_F(Vst2Editor,
       QuickClicksResetNothingADoubleClickResetsAKnobAndAGlobalKnobEditsOnlyLinkedBands) {
    X11Parent parent;
    if (!parent.ok()) GTEST_SKIP() << "no X display";
    ASSERT_TRUE(openDefaultEditor(parent));
    const editorsession::Host seen = sessionHost();
    EXPECT_EQ(editorsession::playQuickClicks(parent, seen), "");
    EXPECT_EQ(editorsession::playGlobalKnobLinks(parent, seen), "");
    EXPECT_EQ(editorsession::playSoloClicks(parent, seen), "");
    closeEditor(parent);
}

// A host that closes the plug-in with its editor open and a global knob held: the knob's
// edits and those of the linked bands are each ended once as the editor goes.
TEST_F(Vst2Editor, ClosingThePlugInMidDragEndsTheGlobalKnobsEdits) {
    X11Parent parent;
    if (!parent.ok()) GTEST_SKIP() << "no X display";
    ASSERT_TRUE(openDefaultEditor(parent));
    editorsession::Host seen = sessionHost();
    // host.close() tears the plug-in down with its editor still open; the child window must then
    // vanish by itself, and TearDown finds no effect left to close.
    seen.destroyPlugin = [&] { host.close(); };
    EXPECT_EQ(editorsession::playDestroyMidDrag(parent, seen), "");
    EXPECT_TRUE(testhost::waitFor([&] { return parent.children().empty(); }));
    EXPECT_EQ(parent.errors(), 0);
}

// A host thread automates the band count, the solos and the view switches while audio runs
// and the editor animates, so the panels come and go under the window's threads; the thread
// sanitizer watches.
TEST_F(Vst2Editor, AudioAndAutomationOfBandsSolosAndViewsWhileTheEditorAnimates) {
    X11Parent parent;
    if (!parent.ok()) GTEST_SKIP() << "no X display";
    parent.movePointer(1250, 1000);
    host.start(48000.0f, 512);
    ASSERT_TRUE(openAndWaitForFirstDraw(parent, editorreference::renderDefaultEditor()));
    std::atomic<int> blocks{0};
    testhost::HostThreads threads;
    // The buffers are init-captured, so the mutable lambda owns them across its calls instead of
    // sharing them with the test's stack.
    threads.run([&, l = std::vector<float>(512), r = std::vector<float>(512),
                 ol = std::vector<float>(512), orr = std::vector<float>(512)](int i) mutable {
        float* in[2] = {l.data(), r.data()};
        float* out[2] = {ol.data(), orr.data()};
        // A square wave of amplitude 0.5 whose phase runs on across blocks: sample k of call i is
        // +0.5 while (i * 512 + k) % 97 < 48, so 48 of each 97 samples are high.
        for (int k = 0; k < 512; ++k) l[k] = r[k] = 0.5f * ((i * 512 + k) % 97 < 48 ? 1 : -1);
        host.processReplacing(in, out, 512);
        blocks.fetch_add(1);
    });
    threads.run([&](int i) {
        // Every seventh call sets parameter 59 to 0, 0.5 or 1 in turn: i = 14 gives 14 / 7 % 3 =
        // 2, so 1.0.
        if (i % 7 == 0) host.setParameter(59, static_cast<float>(i / 7 % 3) / 2.0f);
        // Parameters 118 .. 131 get 0 for i = 0 .. 13 and 1 for i = 14 .. 27, and so on
        // alternately.
        host.setParameter(118 + i % 14, static_cast<float>((i / 14) % 2));
        // Every fifth call moves parameter 0; the others move 9 + i % 20, e.g. i = 7 sets
        // parameter 16 to 7 / 50 = 0.14.
        host.setParameter(i % 5 == 0 ? 0 : 9 + i % 20, static_cast<float>(i % 50) / 50.0f);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    });
    std::this_thread::sleep_for(std::chrono::seconds(2));
    threads.stop();
    // More than ten blocks in two seconds shows the audio thread ran alongside the editor and the
    // automation.
    EXPECT_GT(blocks.load(), 10);
    // The editor still draws and still answers: closing and opening again shows a window.
    EXPECT_EQ(host.dispatch(effEditClose), 1);
    EXPECT_EQ(host.dispatch(effEditOpen, 0, 0, parent.handle()), 1);
    EXPECT_EQ(host.dispatch(effEditClose), 1);
    EXPECT_EQ(parent.errors(), 0);
}

TEST_F(Vst2Editor, AHundredOpeningsLeaveNoThreadOrWindow) {
    X11Parent parent;
    if (!parent.ok()) GTEST_SKIP() << "no X display";
    // One opening and closing before counting, so threads that stay alive after the first opening
    // are part of the baseline and only threads left per opening change the count.
    ASSERT_EQ(host.dispatch(effEditOpen, 0, 0, parent.handle()), 1);
    ASSERT_EQ(host.dispatch(effEditClose), 1);
    const int threads = testsupport::threadCount();
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(host.dispatch(effEditOpen, 0, 0, parent.handle()), 1) << i;
        ASSERT_EQ(parent.children().size(), 1u) << i;
        // Every tenth opening lives 40 ms before closing, so its threads get to run rather than
        // being closed straight away.
        if (i % 10 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(40));
        ASSERT_EQ(host.dispatch(effEditClose), 1) << i;
        ASSERT_TRUE(parent.children().empty()) << i;
    }
    EXPECT_EQ(testsupport::threadCount(), threads);
    EXPECT_EQ(parent.errors(), 0);
}

}  // namespace
