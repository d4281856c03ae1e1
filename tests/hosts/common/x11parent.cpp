/*
 * Implements the host-side X11 parent for tests. It opens its own X connection, maps an
 * override-redirect window at the screen's origin, and reads what a plug-in's child window
 * exposes: the tree, geometry, 32-bit properties and pixels. It fakes pointer, button and key
 * input through XTest. The Display pointer is held as void* and cast back by dpy(). Every query
 * and input call passes display_ to Xlib as it is, so callers check ok() first.
 */
#include "x11parent.h"

// clang-format off
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>
// clang-format on

#include <algorithm>
#include <atomic>
#include <cstdlib>

namespace testhost {

namespace {

// Xlib's error handler is process-wide. This counter therefore gathers errors from every
// connection in the process, across all X11Parent objects, and is only ever incremented.
std::atomic<int> g_errors{0};

// Returning 0 lets Xlib carry on after an error, rather than ending the process as the default
// handler does.
int countError(Display*, XErrorEvent*) {
    g_errors++;
    return 0;
}

Display* dpy(void* d) {
    return static_cast<Display*>(d);
}

}  // namespace

X11Parent::X11Parent(int width, int height) {
    const char* name = std::getenv("DISPLAY");
    // Without DISPLAY, display_ stays null: ok() is false and the destructor does nothing.
    if (name == nullptr || *name == 0) return;
    Display* d = XOpenDisplay(nullptr);
    // This gives a server up to about two seconds (40 tries, 50 ms apart) to accept the
    // connection.
    for (int attempt = 0; d == nullptr && attempt < 40; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        d = XOpenDisplay(nullptr);
    }
    if (d == nullptr) return;
    display_ = d;
    XSetErrorHandler(countError);
    XSetWindowAttributes a{};
    // Override-redirect keeps a window manager from moving or framing the window, so the parent
    // stays at the origin, which the root-coordinate input calls rely on.
    a.override_redirect = True;
    a.background_pixel = 0;
    parent_ = XCreateWindow(d, DefaultRootWindow(d), 0, 0, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), 0, CopyFromParent, InputOutput,
                            CopyFromParent, CWOverrideRedirect | CWBackPixel, &a);
    XMapRaised(d, parent_);
    // This clears buttons, Alt or Ctrl that an earlier client left pressed. XSync then waits until
    // the server has handled the map and the releases.
    releaseButtons();
    XSync(d, False);
}

X11Parent::~X11Parent() {
    if (display_ == nullptr) return;
    // Releases come before the window is destroyed, so no synthetic press outlives this
    // connection.
    releaseButtons();
    XDestroyWindow(dpy(display_), parent_);
    XSync(dpy(display_), False);
    XCloseDisplay(dpy(display_));
}

std::vector<unsigned long> X11Parent::children() const {
    Window root = 0, parent = 0, *list = nullptr;
    unsigned int n = 0;
    std::vector<unsigned long> out;
    // The child list from XQueryTree is owned by Xlib and must be freed with XFree, even when it
    // is copied out.
    if (XQueryTree(dpy(display_), parent_, &root, &parent, &list, &n)) out.assign(list, list + n);
    if (list) XFree(list);
    return out;
}

unsigned long X11Parent::child() const {
    const auto c = children();
    // This returns 0 both when there is no child and when there is more than one.
    return c.size() == 1 ? c[0] : 0;
}

bool X11Parent::geometry(unsigned long w, int& x, int& y, int& width, int& height) const {
    Window root = 0;
    unsigned int ww = 0, hh = 0, border = 0, depth = 0;
    // X and y come back relative to the window's parent. Width and height exclude the border.
    if (!XGetGeometry(dpy(display_), w, &root, &x, &y, &ww, &hh, &border, &depth)) return false;
    width = static_cast<int>(ww);
    height = static_cast<int>(hh);
    return true;
}

bool X11Parent::hasProperty(unsigned long w, const char* atom) const {
    int n = 0;
    Atom* atoms = XListProperties(dpy(display_), w, &n);
    const Atom wanted = XInternAtom(dpy(display_), atom, False);
    bool found = false;
    // Once found is set it stays true; the loop still walks every atom.
    for (int i = 0; i < n; ++i) found = found || atoms[i] == wanted;
    if (atoms) XFree(atoms);
    return found;
}

std::vector<long> X11Parent::values32(unsigned long w, const char* atom, std::string* type) const {
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<long> out;
    if (type) type->clear();
    // This reads at most 16 32-bit items, from offset 0, so longer properties come back cut short.
    // For format 32, Xlib hands each item back as a long.
    if (XGetWindowProperty(dpy(display_), w, XInternAtom(dpy(display_), atom, False), 0, 16, False,
                           AnyPropertyType, &actualType, &format, &count, &after,
                           &data) == Success &&
        data != nullptr && format == 32) {
        const long* values = reinterpret_cast<const long*>(data);
        out.assign(values, values + count);
        if (type) {
            char* name = XGetAtomName(dpy(display_), actualType);
            if (name) {
                *type = name;
                XFree(name);
            }
        }
    }
    if (data) XFree(data);
    return out;
}

std::vector<std::uint32_t> X11Parent::grab(unsigned long w, int width, int height) const {
    std::vector<std::uint32_t> out;
    XImage* image = XGetImage(dpy(display_), w, 0, 0, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr) return out;
    out.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out[static_cast<std::size_t>(y) * width + x] =
                static_cast<std::uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF);
    XDestroyImage(image);
    return out;
}

void X11Parent::movePointer(int x, int y) const {
    // Screen -1 means the screen the pointer is on, and CurrentTime sends the event with no delay.
    // XFlush pushes it out without waiting for the server.
    XTestFakeMotionEvent(dpy(display_), -1, x, y, CurrentTime);
    XFlush(dpy(display_));
}

void X11Parent::button(int number, bool press) const {
    XTestFakeButtonEvent(dpy(display_), static_cast<unsigned>(number), press ? True : False,
                         CurrentTime);
    XFlush(dpy(display_));
}

void X11Parent::key(unsigned long keysym, bool press) const {
    const KeyCode code = XKeysymToKeycode(dpy(display_), keysym);
    XTestFakeKeyEvent(dpy(display_), code, press ? True : False, CurrentTime);
    XFlush(dpy(display_));
}

void X11Parent::altKey(bool press) const {
    key(XK_Alt_L, press);
}

void X11Parent::ctrlKey(bool press) const {
    key(XK_Control_L, press);
}

void X11Parent::releaseButtons() const {
    Window root = 0, child = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(dpy(display_), DefaultRootWindow(dpy(display_)), &root, &child, &rx, &ry,
                       &wx, &wy, &mask))
        return;
    // Only buttons 1 to 3 are checked. Mask b maps to button number b + 1.
    const unsigned int masks[] = {Button1Mask, Button2Mask, Button3Mask};
    for (int b = 0; b < 3; ++b)
        if (mask & masks[b])
            XTestFakeButtonEvent(dpy(display_), static_cast<unsigned>(b + 1), False, CurrentTime);
    // Mod1 and Control are cleared by releasing left Alt and left Ctrl, the same keys altKey and
    // ctrlKey press.
    if (mask & Mod1Mask) altKey(false);
    if (mask & ControlMask) ctrlKey(false);
    XSync(dpy(display_), False);
}

void X11Parent::sync() const {
    XSync(dpy(display_), False);
}

int X11Parent::errors() const {
    return g_errors.load();
}

// A size mismatch gives pixels = -1. Otherwise each pixel's worst difference among its blue, green
// and red bytes is compared with the tolerance. For example, 0x102030 against 0x10203A differs by
// 10 in blue, so with tolerance 8 that pixel counts and largest becomes 10.
ImageDifference compareImages(const std::vector<std::uint32_t>& a,
                              const std::vector<std::uint32_t>& b, int tolerance) {
    ImageDifference d;
    if (a.size() != b.size()) {
        d.pixels = -1;
        return d;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        int worst = 0;
        for (int shift : {0, 8, 16}) {
            const int ca = static_cast<int>((a[i] >> shift) & 0xFF);
            const int cb = static_cast<int>((b[i] >> shift) & 0xFF);
            worst = std::max(worst, std::abs(ca - cb));
        }
        if (worst > tolerance) d.pixels++;
        d.largest = std::max(d.largest, worst);
    }
    return d;
}

}  // namespace testhost
