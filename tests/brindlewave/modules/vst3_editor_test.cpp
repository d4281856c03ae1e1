// The Brindlewave VST3 module's editor as a host opens it: the view, the embedded child window
// under the X display, what it shows, drags and clicks whose edits reach the host on its UI
// thread through its run loop, and many openings. The test's own thread is the host's UI
// thread: it makes every view call and runs the loop whenever it looks at the host's record.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "editorreference.h"
#include "editorsession.h"
#include "host_editor.h"
#include "host_instance.h"
#include "host_module.h"
#include "hostthreads.h"
#include "module_fixture.h"
#include "rigging/vst3/iplugview.h"
#include "threadcount.h"
#include "x11parent.h"

using namespace vst3host;
using rigging::vst3::IPlugView;
using rigging::vst3::ViewRect;
using testhost::X11Parent;

namespace {

// Sanitized builds draw many times slower.
constexpr int kFirstDrawMs = 15000;

int countCalls(const std::vector<HandlerCall>& calls, HandlerCall::Kind kind, ParamID id) {
    int n = 0;
    for (const auto& c : calls) n += c.kind == kind && c.idOrFlags == id;
    return n;
}

// What a host's UI thread needs of the edits it was handed: all on that thread; per
// parameter, begins and ends paired with every perform between them; and, when `value` is
// given, each parameter's last perform the value the plug-in holds now.
std::string checkEdits(const std::vector<HandlerCall>& calls, std::thread::id uiThread,
                       const std::function<double(ParamID)>& value) {
    std::map<ParamID, bool> open;
    std::map<ParamID, double> last;
    for (const HandlerCall& c : calls) {
        if (c.kind == HandlerCall::kRestart) continue;
        const std::string what = "parameter " + std::to_string(c.idOrFlags);
        if (c.thread != uiThread) return "an edit of " + what + " came on another thread";
        bool& isOpen = open[c.idOrFlags];
        if (c.kind == HandlerCall::kBegin && isOpen) return what + " was begun twice";
        if (c.kind != HandlerCall::kBegin && !isOpen) return what + " was edited outside a begin";
        if (c.kind == HandlerCall::kPerform) last[c.idOrFlags] = c.value;
        isOpen = c.kind != HandlerCall::kEnd;
    }
    for (const auto& [id, isOpen] : open)
        if (isOpen) return "parameter " + std::to_string(id) + " was left open";
    if (value)
        for (const auto& [id, v] : last)
            if (std::fabs(value(id) - v) > 1e-7)
                return "parameter " + std::to_string(id) + " was last performed as " +
                       std::to_string(v) + " but holds " + std::to_string(value(id));
    return {};
}

class Vst3Editor : public LoadedModuleTest<> {
protected:
    Vst3Editor() : LoadedModuleTest(BRINDLEWAVE_BUNDLE) {}

    void SetUp() override {
        LoadedModuleTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(plugin.create(factory, info.cid));
        ASSERT_TRUE(plugin.initialize(&app, &handler));
    }
    void TearDown() override {
        if (view) {
            EXPECT_EQ(view->release(), 0u);
        }
        EXPECT_TRUE(plugin.teardown());
        EXPECT_EQ(loop.eventHandlers(), 0);
        EXPECT_EQ(loop.extraRefs(), 0);
        LoadedModuleTest::TearDown();
    }
    // A view in the frame the host gives it: with the host's run loop, or (as some hosts)
    // without one.
    IPlugView* makeView(bool withRunLoop = true) {
        view = plugin.controller->createView("editor");
        if (view) view->setFrame(withRunLoop ? &frame : &frameWithoutLoop);
        return view;
    }
    // The host's record, after a pass of its run loop on this, its UI thread.
    std::vector<HandlerCall> calls() {
        loop.run();
        return handler.calls();
    }
    std::string editsOnTheUIThread(bool checkValues = true) {
        return checkEdits(
            calls(), uiThread,
            checkValues ? [this](ParamID id) { return plugin.controller->getParamNormalized(id); }
                        : std::function<double(ParamID)>());
    }
    // Attaches and waits until the child shows the reference picture.
    bool attachAndWaitForFirstDraw(X11Parent& host, const std::vector<std::uint32_t>& expected) {
        if (view->attached(host.handle(), "X11EmbedWindowID") != kResultOk) return false;
        return testhost::waitFor(
            [&] {
                loop.run();
                const unsigned long child = host.child();
                if (child == 0) return false;
                auto d = testhost::compareImages(host.grab(child, 1000, 700), expected,
                                                 editorreference::kTolerance);
                return d.pixels == 0;
            },
            kFirstDrawMs);
    }

    // Where each session starts: the pointer away, the view attached and showing the default
    // picture, the handler's record emptied.
    bool openDefaultEditor(X11Parent& host, bool withRunLoop = true) {
        host.movePointer(1250, 1000);
        if (makeView(withRunLoop) == nullptr ||
            !attachAndWaitForFirstDraw(host, editorreference::renderDefaultEditor()))
            return false;
        handler.clear();
        return true;
    }
    // And where it ends: the pointer away, the view removed, no X error.
    void closeEditor(X11Parent& host) {
        host.movePointer(1250, 1000);
        EXPECT_EQ(view->removed(), kResultOk);
        EXPECT_EQ(host.errors(), 0);
    }

    // What a session sees of the host: the edits the handler heard and the controller's values.
    editorsession::Host sessionHost() {
        editorsession::Host seen;
        seen.performedValues = [this](int id) {
            std::vector<double> values;
            for (const auto& c : calls())
                if (c.kind == HandlerCall::kPerform && c.idOrFlags == static_cast<ParamID>(id))
                    values.push_back(c.value);
            return values;
        };
        seen.sequence = [this](int id) {
            std::string kinds;
            for (const auto& c : calls())
                if (c.idOrFlags == static_cast<ParamID>(id) && c.kind != HandlerCall::kRestart)
                    kinds += "bpe"[c.kind];
            return kinds;
        };
        seen.normalized = [this](int id) { return plugin.controller->getParamNormalized(id); };
        seen.automate = [this](int id, double v) { plugin.controller->setParamNormalized(id, v); };
        return seen;
    }

    HostApplication app;
    RecordingComponentHandler handler;
    // The loop outlives the plug-in, which gives back its registration when the view goes.
    HostRunLoop loop;
    HostPlugFrame frame{&loop};
    HostPlugFrame frameWithoutLoop;
    const std::thread::id uiThread = std::this_thread::get_id();
    PluginInstance plugin;
    IPlugView* view = nullptr;
};

TEST_F(Vst3Editor, TheViewReportsTheEditorBeforeAnyWindow) {
    EXPECT_EQ(plugin.controller->createView("Editor"), nullptr);
    EXPECT_EQ(plugin.controller->createView(nullptr), nullptr);
    ASSERT_NE(makeView(), nullptr);
    void* same = nullptr;
    EXPECT_EQ(view->queryInterface(IPlugView::iid, &same), kResultOk);
    EXPECT_EQ(same, view);
    view->release();
    EXPECT_EQ(view->queryInterface(IComponent::iid, &same), kNoInterface);
    EXPECT_EQ(same, nullptr);
    ViewRect r{7, 7, 7, 7};
    EXPECT_EQ(view->getSize(&r), kResultOk);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 1000);
    EXPECT_EQ(r.bottom, 700);
    EXPECT_EQ(view->getSize(nullptr), kResultFalse);
    EXPECT_EQ(view->isPlatformTypeSupported("X11EmbedWindowID"), kResultOk);
    EXPECT_EQ(view->isPlatformTypeSupported("HWND"), kResultFalse);
    EXPECT_EQ(view->isPlatformTypeSupported("NSView"), kResultFalse);
    EXPECT_EQ(view->isPlatformTypeSupported(nullptr), kResultFalse);
    // Nothing to remove yet: success, and nothing made.
    EXPECT_EQ(view->removed(), kResultOk);
    EXPECT_EQ(view->attached(reinterpret_cast<void*>(0x1234), "HWND"), kResultFalse);
}

TEST_F(Vst3Editor, AnEmbeddedChildShowsTheOffscreenPictureAndComesAndGoes) {
    X11Parent host;
    if (!host.ok()) GTEST_SKIP() << "no X display";
    host.movePointer(1250, 1000);  // away from the editor
    const auto expected = editorreference::renderDefaultEditor();
    ASSERT_NE(makeView(), nullptr);
    EXPECT_EQ(view->attached(host.handle(), "NSView"), kResultFalse);
    EXPECT_TRUE(host.children().empty());

    ASSERT_TRUE(attachAndWaitForFirstDraw(host, expected))
        << "largest difference "
        << testhost::compareImages(host.grab(host.child(), 1000, 700), expected, 1).largest;
    const unsigned long child = host.child();
    int x = -1, y = -1, w = 0, h = 0;
    ASSERT_TRUE(host.geometry(child, x, y, w, h));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(w, 1000);
    EXPECT_EQ(h, 700);
    // Typed with its own name, as embedders check: version 0, mapped.
    std::string type;
    EXPECT_EQ(host.values32(child, "_XEMBED_INFO", &type), (std::vector<long>{0, 1}));
    EXPECT_EQ(type, "_XEMBED_INFO");

    // A second attach replaces the window: one child again, showing the same.
    ASSERT_TRUE(attachAndWaitForFirstDraw(host, expected));
    EXPECT_TRUE(testhost::waitFor([&] { return host.children().size() == 1; }));

    EXPECT_EQ(view->removed(), kResultOk);
    EXPECT_TRUE(testhost::waitFor([&] { return host.children().empty(); }));
    EXPECT_EQ(view->removed(), kResultOk);
    EXPECT_EQ(host.errors(), 0);
}

TEST_F(Vst3Editor, DraggingTheGlobalAttackKnobReachesTheHostAndTheEditorStaysOnReattach) {
    X11Parent host;
    if (!host.ok()) GTEST_SKIP() << "no X display";
    host.movePointer(1250, 1000);
    const auto expected = editorreference::renderDefaultEditor();
    ASSERT_NE(makeView(), nullptr);
    ASSERT_TRUE(attachAndWaitForFirstDraw(host, expected));
    handler.clear();

    // Onto the knob first: the first motion after entering reports no displacement.
    host.movePointer(597, 612);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    host.movePointer(597, 607);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    host.button(1, true);
    ASSERT_TRUE(testhost::waitFor([&] { return countCalls(calls(), HandlerCall::kBegin, 62) == 1; },
                                  10000));
    host.movePointer(597, 562);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    host.button(1, false);
    ASSERT_TRUE(testhost::waitFor([&] { return countCalls(calls(), HandlerCall::kEnd, 62) == 1; }));
    EXPECT_NEAR(plugin.controller->getParamNormalized(62), 0.939, 0.01);
    const auto seen = calls();
    EXPECT_EQ(countCalls(seen, HandlerCall::kBegin, 62), 1);
    EXPECT_GE(countCalls(seen, HandlerCall::kPerform, 62), 1);
    EXPECT_EQ(editsOnTheUIThread(), "");
    host.movePointer(1250, 1000);

    // The information line now names the knob; after closing and attaching again it still
    // does, so the same editor came back rather than a new one with its welcome.
    const unsigned long child = host.child();
    ASSERT_TRUE(testhost::waitFor([&] {
        auto now = host.grab(child, 1000, 700);
        return testhost::compareImages(now, expected, 1).pixels > 0;
    }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto before = host.grab(child, 1000, 700);
    auto line = [](const std::vector<std::uint32_t>& image) {
        std::vector<std::uint32_t> out;
        for (int y = 620; y < 650; ++y)
            for (int x = 450; x < 540; ++x) out.push_back(image[y * 1000 + x]);
        return out;
    };
    EXPECT_GT(testhost::compareImages(line(before), line(expected), 1).pixels, 0);
    EXPECT_EQ(view->removed(), kResultOk);
    ASSERT_EQ(view->attached(host.handle(), "X11EmbedWindowID"), kResultOk);
    ASSERT_TRUE(testhost::waitFor([&] {
        const unsigned long c = host.child();
        return c != 0 &&
               testhost::compareImages(line(host.grab(c, 1000, 700)), line(before), 1).pixels == 0;
    }));
    EXPECT_EQ(view->removed(), kResultOk);
    EXPECT_EQ(host.errors(), 0);
}

TEST_F(Vst3Editor, AMusiciansSessionReachesTheHostAndReshapesTheBandRow) {
    X11Parent host;
    if (!host.ok()) GTEST_SKIP() << "no X display";
    host.movePointer(1250, 1000);
    const auto expected = editorreference::renderDefaultEditor();
    ASSERT_NE(makeView(), nullptr);
    ASSERT_TRUE(attachAndWaitForFirstDraw(host, expected));
    handler.clear();
    const editorsession::Host seen = sessionHost();
    EXPECT_EQ(editorsession::playSession(host, seen), "");
    EXPECT_EQ(editsOnTheUIThread(), "");
    host.movePointer(1250, 1000);
    // The narrow panels of the aligned layout replace the four even ones.
    EXPECT_TRUE(testhost::waitFor([&] {
        return testhost::compareImages(editorsession::bandRow(host.grab(host.child(), 1000, 700)),
                                       editorsession::bandRow(expected), 1)
                   .pixels > 50000;
    }));
    EXPECT_EQ(view->removed(), kResultOk);
    EXPECT_EQ(host.errors(), 0);
}

TEST_F(Vst3Editor,
       QuickClicksResetNothingADoubleClickResetsAKnobAndAGlobalKnobEditsOnlyLinkedBands) {
    X11Parent host;
    if (!host.ok()) GTEST_SKIP() << "no X display";
    ASSERT_TRUE(openDefaultEditor(host));
    const editorsession::Host seen = sessionHost();
    EXPECT_EQ(editorsession::playQuickClicks(host, seen), "");
    EXPECT_EQ(editorsession::playGlobalKnobLinks(host, seen), "");
    EXPECT_EQ(editorsession::playSoloClicks(host, seen), "");
    EXPECT_EQ(editsOnTheUIThread(), "");
    closeEditor(host);
}

// While the host's UI thread is busy, a drag's performs wait for it without piling up: the
// host then gets the begin, the latest value and the end, in that order; and a handler the
// host replaces meanwhile gets what was made for it, its successor none of it.
TEST_F(Vst3Editor, ADragWhileTheHostIsBusyReachesItAsOneBeginTheLatestValueAndOneEnd) {
    X11Parent host;
    if (!host.ok()) GTEST_SKIP() << "no X display";
    ASSERT_TRUE(openDefaultEditor(host));
    constexpr ParamID kAttackBand1 = 9;
    // Band 1's Attack knob dragged 45 px (a quarter turn) without the host's loop running;
    // returns the value the editor settled on.
    auto dragUnseen = [&](int dy) {
        const double from = plugin.controller->getParamNormalized(kAttackBand1);
        host.movePointer(57, 299);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        host.movePointer(57, 297);
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        host.button(1, true);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        for (int s = 1; s <= 45; ++s) {
            host.movePointer(57, 297 + dy * s);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        host.button(1, false);
        double value = -1;
        EXPECT_TRUE(testhost::waitFor([&] {
            const double now = plugin.controller->getParamNormalized(kAttackBand1);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            const bool still = now == plugin.controller->getParamNormalized(kAttackBand1);
            value = now;
            return still && std::fabs(now - from) > 0.2;
        }));
        return value;
    };
    const double up = dragUnseen(-1);
    // The editor has answered each motion at once, the host not yet: nothing has reached it.
    EXPECT_TRUE(handler.calls().empty());
    const auto seen = calls();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].kind, HandlerCall::kBegin);
    EXPECT_EQ(seen[1].kind, HandlerCall::kPerform);
    EXPECT_NEAR(seen[1].value, up, 1e-7);
    EXPECT_EQ(seen[2].kind, HandlerCall::kEnd);
    for (const auto& c : seen) EXPECT_EQ(c.idOrFlags, kAttackBand1);
    EXPECT_EQ(editsOnTheUIThread(), "");

    // Back down, and the host hands the plug-in a new handler before its loop runs again: the
    // old handler is told all of that drag, the new one none of it.
    handler.clear();
    dragUnseen(1);
    RecordingComponentHandler next;
    ASSERT_EQ(plugin.controller->setComponentHandler(&next), kResultOk);
    std::string kinds;
    for (const auto& c : handler.calls()) kinds += "bpe"[c.kind];
    EXPECT_EQ(kinds, "bpe");
    loop.run();
    EXPECT_TRUE(next.calls().empty());
    EXPECT_EQ(editsOnTheUIThread(), "");
    closeEditor(host);
    ASSERT_EQ(plugin.controller->setComponentHandler(&handler), kResultOk);
    EXPECT_EQ(next.extraRefs(), 0);
}

// Frames without a run loop. A host that offers none on its context either is still told of
// every edit: from the editor's own thread, the only one there is then. A host whose context
// (given to initialize) offers one is told on its UI thread.
TEST_F(Vst3Editor, WithoutARunLoopOnTheFrameTheContextServesOrTheEditorCallsTheHostItself) {
    X11Parent host;
    if (!host.ok()) GTEST_SKIP() << "no X display";
    ASSERT_TRUE(openDefaultEditor(host, false));
    EXPECT_EQ(editorsession::playGlobalKnobLinks(host, sessionHost()), "");
    const auto made = handler.calls();
    ASSERT_FALSE(made.empty());
    for (const auto& c : made) EXPECT_NE(c.thread, uiThread);
    EXPECT_EQ(checkEdits(made, made.front().thread, nullptr), "");
    closeEditor(host);
    EXPECT_EQ(view->release(), 0u);
    view = nullptr;

    ASSERT_TRUE(plugin.teardown());
    EditorHostApplication context(&loop);
    ASSERT_TRUE(plugin.create(factory, info.cid));
    ASSERT_TRUE(plugin.initialize(&context, &handler));
    ASSERT_TRUE(openDefaultEditor(host, false));
    EXPECT_EQ(loop.eventHandlers(), 1);
    EXPECT_EQ(editorsession::playGlobalKnobLinks(host, sessionHost()), "");
    EXPECT_EQ(editsOnTheUIThread(false), "");
    closeEditor(host);
    EXPECT_EQ(view->release(), 0u);
    view = nullptr;
    EXPECT_TRUE(plugin.teardown());
    EXPECT_EQ(context.extraRefs(), 0);
}

// A host that lets go of the plug-in, editor open and a global knob held, without removing
// the view or taking its handler back: the knob's edits and those of the linked bands are
// each ended once as the editor goes, on the thread that let go.
TEST_F(Vst3Editor, LettingGoOfThePlugInMidDragEndsTheGlobalKnobsEdits) {
    X11Parent host;
    if (!host.ok()) GTEST_SKIP() << "no X display";
    ASSERT_TRUE(openDefaultEditor(host));
    editorsession::Host seen = sessionHost();
    seen.destroyPlugin = [&] {
        EXPECT_EQ(view->release(), 0u);
        view = nullptr;
        EXPECT_TRUE(plugin.teardown(false));
    };
    EXPECT_EQ(editorsession::playDestroyMidDrag(host, seen), "");
    EXPECT_EQ(editsOnTheUIThread(false), "");
    EXPECT_EQ(handler.extraRefs(), 0);
}

TEST_F(Vst3Editor, RemovingTheViewMidDragEndsTheEditAndLeavesNoDragToHover) {
    X11Parent host;
    if (!host.ok()) GTEST_SKIP() << "no X display";
    ASSERT_TRUE(openDefaultEditor(host));
    editorsession::Host seen = sessionHost();
    // The end reaches the host before removed returns, and from this thread, unasked.
    seen.closeEditor = [&] {
        EXPECT_EQ(view->removed(), kResultOk);
        const auto made = handler.calls();
        ASSERT_FALSE(made.empty());
        EXPECT_EQ(made.back().kind, HandlerCall::kEnd);
        EXPECT_EQ(made.back().idOrFlags, 0u);
        EXPECT_EQ(countCalls(made, HandlerCall::kEnd, 0), 1);
        EXPECT_EQ(checkEdits(made, uiThread, nullptr), "");
        EXPECT_EQ(loop.eventHandlers(), 0);
    };
    seen.reopenEditor = [&] {
        return view->attached(host.handle(), "X11EmbedWindowID") == kResultOk &&
               testhost::waitFor([&] { return host.child() != 0; });
    };
    EXPECT_EQ(editorsession::playCloseMidDrag(host, seen), "");
    EXPECT_EQ(editsOnTheUIThread(false), "");
    closeEditor(host);
}

// DAWs hand each edit to the processor in their next block, where it is set from the single
// precision value the host received.
TEST_F(Vst3Editor, EditsHandedBackToTheProcessorAreNotSentAgainWhileADragHolds) {
    X11Parent host;
    if (!host.ok()) GTEST_SKIP() << "no X display";
    ASSERT_TRUE(openDefaultEditor(host));
    ASSERT_EQ(plugin.setArrangement(2, 2), kResultOk);
    ASSERT_EQ(plugin.setup(48000, 512), kResultOk);
    plugin.editsFrom = &handler;
    handler.keepEditsForProcessor = true;
    plugin.start();
    testhost::HostThreads audio;
    audio.run([&, l = std::vector<float>(512), r = std::vector<float>(512),
               ol = std::vector<float>(512), orr = std::vector<float>(512)](int) mutable {
        plugin.process({l.data(), r.data()}, {ol.data(), orr.data()}, 512);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    });
    EXPECT_EQ(editorsession::playHeldAtLimits(host, sessionHost()), "");
    EXPECT_EQ(editsOnTheUIThread(), "");
    closeEditor(host);
}

TEST_F(Vst3Editor, AHundredOpeningsLeaveNoThreadOrWindow) {
    X11Parent host;
    if (!host.ok()) GTEST_SKIP() << "no X display";
    ASSERT_NE(makeView(), nullptr);
    // The first opening builds the editor and its drawing pool, which stay with the plug-in.
    ASSERT_EQ(view->attached(host.handle(), "X11EmbedWindowID"), kResultOk);
    ASSERT_EQ(view->removed(), kResultOk);
    const int threads = testsupport::threadCount();
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(view->attached(host.handle(), "X11EmbedWindowID"), kResultOk) << i;
        ASSERT_EQ(host.children().size(), 1u) << i;
        if (i % 10 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(40));
        ASSERT_EQ(view->removed(), kResultOk) << i;
        ASSERT_TRUE(host.children().empty()) << i;
    }
    EXPECT_EQ(testsupport::threadCount(), threads);
    EXPECT_EQ(host.errors(), 0);
}

TEST_F(Vst3Editor, AudioAndAutomationOfBandsSolosAndViewsWhileTheEditorAnimates) {
    X11Parent host;
    if (!host.ok()) GTEST_SKIP() << "no X display";
    host.movePointer(1250, 1000);
    ASSERT_EQ(plugin.setArrangement(2, 2), kResultOk);
    ASSERT_EQ(plugin.setup(48000, 512), kResultOk);
    plugin.start();
    ASSERT_NE(makeView(), nullptr);
    ASSERT_TRUE(attachAndWaitForFirstDraw(host, editorreference::renderDefaultEditor()));
    testhost::HostThreads threads;
    threads.run([&, l = std::vector<float>(512), r = std::vector<float>(512),
                 ol = std::vector<float>(512), orr = std::vector<float>(512)](int i) mutable {
        for (int k = 0; k < 512; ++k) l[k] = r[k] = 0.5f * ((i * 512 + k) % 97 < 48 ? 1 : -1);
        plugin.process({l.data(), r.data()}, {ol.data(), orr.data()}, 512);
    });
    threads.run([&](int i) {
        plugin.controller->setParamNormalized(62 + i % 5, (i % 100) / 100.0);
        plugin.controller->setParamNormalized(9 + i % 20, (i % 50) / 50.0);
        // Band count, solos and view switches: the editor's panels come and go meanwhile.
        if (i % 7 == 0) plugin.controller->setParamNormalized(59, (i / 7 % 3) / 2.0);
        plugin.controller->setParamNormalized(118 + i % 14, (i / 14) % 2);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    });
    // The pointer drags the Release knob meanwhile; each step waits for the window to take it,
    // and presses are more than half a second apart so that none is a double click.
    for (int k = 1; k <= 3; ++k) {
        host.movePointer(665, 612);
        host.movePointer(665, 610);
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        host.button(1, true);
        ASSERT_TRUE(testhost::waitFor([&] {
            return countCalls(calls(), HandlerCall::kBegin, 63) == k;
        })) << countCalls(calls(), HandlerCall::kBegin, 63)
            << " begin edits for 63 on press " << k;
        for (int s = 1; s <= 10; ++s) {
            host.movePointer(665, 610 - 3 * s);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        host.button(1, false);
        ASSERT_TRUE(testhost::waitFor([&] {
            return countCalls(calls(), HandlerCall::kEnd, 63) == k;
        })) << countCalls(calls(), HandlerCall::kEnd, 63)
            << " end edits for 63 on release " << k;
    }
    threads.stop();
    EXPECT_EQ(view->removed(), kResultOk);
    plugin.stop();
    EXPECT_EQ(host.errors(), 0);
}

}  // namespace
