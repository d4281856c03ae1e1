// The editor's window as a host opens and closes it, under a real (virtual) X display.

// clang-format off
#include "x11fixture.h"
// clang-format on

#include <cstdlib>
#include <string>

#include "guitree.h"
#include "rigging/gui/offscreen.h"
#include "rigging/window/x11display.h"
#include "rigging/window/x11window.h"
#include "threadcount.h"

using namespace windowtest;
using guitest::Tree;
using rigging::DAW;
using rigging::GraphicsBackend;
using testsupport::threadCount;

namespace {

// What the window should show: the same tree rendered off-screen, as 0xRRGGBB.
std::vector<unsigned long> offscreenPicture() {
    // Renders a fresh Tree for one tick with the off-screen driver, giving the reference picture
    // the X window is compared against.
    Tree t;
    rigging::OffscreenDriver d(*t.root);
    d.open();
    d.tick();
    std::vector<unsigned long> out;
    for (rigging::RGBA p : guitest::pixelsOf(d.image()))
        out.push_back((static_cast<unsigned long>(p.r) << 16) | (p.g << 8) | p.b);
    return out;
}

void* openIn(Tree& t, unsigned long parent) {
    // The parent X window id travels as the pointer argument, as the embed-window backend expects.
    return t.root->openUI(reinterpret_cast<void*>(parent), nullptr, DAW::unknown,
                          GraphicsBackend::x11EmbedWindowID);
}

Window windowOf(void* handle) {
    return static_cast<Window>(reinterpret_cast<std::uintptr_t>(handle));
}

using GUIWindow = X11Test;

// The timer asks for the first frame and the event thread draws it; the server then holds
// exactly the off-screen picture.
TEST_F(GUIWindow, OpenUIGivesAChildShowingTheRenderWithOrWithoutSharedMemoryAndCloseUIRemovesIt) {
    const std::vector<unsigned long> expected = offscreenPicture();
    // The whole open, draw and close cycle runs once with shared memory requested and once
    // without.
    for (bool shared : {true, false}) {
        Tree t;
        t.root->setWindowOptions({.useSharedMemory = shared});
        int w = 0, h = 0;
        t.root->getGUISize(&w, &h);
        // The reference picture must hold exactly w*h pixels, because the loop below indexes it as
        // y*w+x.
        ASSERT_EQ(expected.size(), static_cast<std::size_t>(w) * h);
        void* handle = openIn(t, parent_);
        ASSERT_NE(handle, nullptr);
        // XSync makes the server finish creating the window before its child list is read.
        XSync(dpy_, False);
        EXPECT_EQ(childrenOf(parent_), std::vector<Window>{windowOf(handle)});
        auto* window = static_cast<rigging::X11Window*>(t.root->window());
        int major = 0, minor = 0;
        Bool pixmaps = False;
        // Shared memory is expected only when it was requested and the server answers the MIT-SHM
        // version query.
        EXPECT_EQ(window->usesSharedMemory(),
                  shared && XShmQueryVersion(dpy_, &major, &minor, &pixmaps));
        // Stays -1 if no image could ever be fetched, and the failure message then shows that.
        long differing = -1;
        // Polled because the event thread paints asynchronously; a comparison right after opening
        // could see an undrawn window.
        const bool same = waitUntil([&] {
            XImage* image = XGetImage(dpy_, windowOf(handle), 0, 0, w, h, AllPlanes, ZPixmap);
            if (image == nullptr) return false;
            differing = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    differing += (XGetPixel(image, x, y) & 0xFFFFFF) != expected[y * w + x];
            XDestroyImage(image);
            return differing == 0;
        });
        EXPECT_TRUE(same) << differing << " pixels differ, shared " << shared;
        t.root->closeUI();
        EXPECT_EQ(t.root->window(), nullptr);
        XSync(dpy_, False);
        EXPECT_TRUE(childrenOf(parent_).empty());
        t.root->closeUI();  // nothing left to close
    }
}

TEST_F(GUIWindow, WithoutAWindowOpenUIGivesNullAndLeavesNothingHalfMade) {
    Tree t;
    // Backends for other platforms must be refused without creating any X11 window.
    for (GraphicsBackend b : {GraphicsBackend::hwnd, GraphicsBackend::nsView}) {
        EXPECT_EQ(t.root->openUI(reinterpret_cast<void*>(parent_), nullptr, DAW::unknown, b),
                  nullptr);
        EXPECT_EQ(t.root->window(), nullptr);
        EXPECT_EQ(rigging::x11WindowCount(), 0);
    }

    // No display to be had.
    const std::string display = std::getenv("DISPLAY");
    // DISPLAY is pointed at an unreachable display only for this one call and restored right
    // after, so later opens connect normally.
    setenv("DISPLAY", ":31999", 1);
    void* none = t.root->openUI(nullptr, nullptr, DAW::unknown, GraphicsBackend::unspecified);
    setenv("DISPLAY", display.c_str(), 1);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(t.root->window(), nullptr);
    // The failed attempt must leave no shared display connection behind.
    EXPECT_EQ(rigging::x11SharedDisplay(), nullptr);

    // A parent that does not exist: the server refuses the window.
    allowWindowErrors_ = true;
    // An id offset from the real parent names no window, so the server refuses to create the child
    // and openUI must return null.
    EXPECT_EQ(openIn(t, parent_ + 0x7777), nullptr);
    EXPECT_EQ(t.root->window(), nullptr);
    t.root->closeUI();

    // The next real opening works.
    EXPECT_NE(openIn(t, parent_), nullptr);
    t.root->closeUI();
}

TEST_F(GUIWindow, ASecondOpenUIClosesTheFirstAndLeaksNothing) {
    Tree t;
    ASSERT_NE(openIn(t, parent_), nullptr);
    // Taken while one editor is open, so each reopening must leave the thread count unchanged.
    const int threads = threadCount();
    for (int i = 0; i < 5; ++i) {
        void* again = openIn(t, parent_);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(threadCount(), threads) << "one event and one timer thread, not two pairs";
        EXPECT_EQ(rigging::x11WindowCount(), 1);
        XSync(dpy_, False);
        EXPECT_EQ(
            childrenOf(parent_),
            std::vector<Window>{static_cast<Window>(reinterpret_cast<std::uintptr_t>(again))});
    }
    t.root->closeUI();
    // Closing the last editor removes both its event and timer threads.
    EXPECT_EQ(threadCount(), threads - 2);
}

}  // namespace
