/*
 * Shared setup for the widget tests: a host stub that turns each edit call into a string, a lookup
 * of embedded resources, three pictures for lit drawing, and a base fixture that owns a client, a
 * root element and the widgets added to it. Tests add widgets with add, drive them with pointer,
 * and read host.calls, parameters and the context's dirty lists. The destructor runs destroyOwned
 * before the strip and client are freed.
 */
#pragma once
// The plug-in's client with a host that logs edits, the embedded font and knob strip, a small
// tree to place widgets in, and pictures to draw lit widgets into, for the editor widget tests.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "brindlewave/client.h"
#include "brindlewave/gfx/resources.h"
#include "brindlewave/globals.h"
#include "brindlewave/messagequeue.h"
#include "pointer.h"
#include "rigging/client/hostcommand.h"
#include "rigging/core/nogc.h"
#include "rigging/graphics/drawex.h"
#include "rigging/graphics/font.h"
#include "rigging/gui/element.h"

namespace editortest {

using geom::box2i;
using rigging::RGBA;

struct LoggingHost : rigging::IHostCommand {
    std::vector<std::string> calls;
    void beginParamEdit(int i) override { calls.push_back("begin " + std::to_string(i)); }
    void paramAutomate(int i, float v) override {
        char b[48];
        // Formats the normalized value with five decimals, so 0.5 for parameter 59 logs "perform
        // 59 0.50000".
        std::snprintf(b, sizeof b, "perform %d %.5f", i, v);
        calls.push_back(b);
    }
    void endParamEdit(int i) override { calls.push_back("end " + std::to_string(i)); }
    // Refuses every resize.
    bool requestResize(int, int) override { return false; }
    rigging::DAW getDAW() override { return rigging::DAW::unknown; }
    int count(const std::string& prefix) const {
        int n = 0;
        // Counts the entries that start with the prefix, so "begin " matches a begin on any
        // parameter.
        for (const auto& c : calls) n += c.rfind(prefix, 0) == 0;
        return n;
    }
};

inline std::span<const std::uint8_t> resource(std::string_view name) {
    const brindlewave::gfx::Resource* r = brindlewave::gfx::findResource(name);
    EXPECT_NE(r, nullptr) << name;
    return {r->data, r->size};
}

// The diffuse, depth and material pictures a lit element draws into, each filled with one value.
struct LitPictures {
    // Every picture has the same size; fill walks the diffuse picture's bounds and writes all
    // three.
    LitPictures(int w, int h, RGBA d = {}, std::uint16_t z = 0, RGBA m = {})
        : diffuse(w, h), depth(w, h), material(w, h) {
        fill(d, z, m);
    }
    void fill(RGBA d, std::uint16_t z = 0, RGBA m = {}) {
        for (int y = 0; y < diffuse.height(); ++y)
            for (int x = 0; x < diffuse.width(); ++x) {
                diffuse(x, y) = d;
                depth(x, y).l = z;
                material(x, y) = m;
            }
    }
    void draw(rigging::UIElement& e, std::span<const box2i> rects) {
        e.onDrawPBR(rigging::toRef(diffuse), rigging::toRef(depth), rigging::toRef(material),
                    rects);
    }
    void draw(rigging::UIElement& e) {  // over the whole pictures
        const box2i all(0, 0, diffuse.width(), diffuse.height());
        draw(e, {&all, 1});
    }

    rigging::OwnedImage<RGBA> diffuse;
    rigging::OwnedImage<rigging::L16> depth;
    rigging::OwnedImage<RGBA> material;
};

class EditorFixture : public ::testing::Test {
protected:
    EditorFixture()
        : client(rigging::createClient<brindlewave::BrindlewaveClient>()),
          font(resource(brindlewave::gfx::kFont)),
          knobStrip(rigging::loadOwnedImage(resource(brindlewave::gfx::kKnobFilmstrip))) {
        client->setHostCommand(&host);
        root.setPosition(box2i(0, 0, 1000, 700));
    }
    ~EditorFixture() override {
        destroyOwned();
        rigging::destroyFree(knobStrip);
        rigging::destroyFree(client);
    }

    // Before anything the widgets use goes: removing a hovered widget calls its exit handler.
    void destroyOwned() {
        // Removes each widget from the root before freeing it.
        for (rigging::UIElement* e : owned) {
            root.removeChild(e);
            rigging::destroyFree(e);
        }
        owned.clear();
    }
    template <typename T>
    T* add(T* e, const box2i& box) {
        // The position is set before the widget joins the tree; the same typed pointer is
        // returned, so tests keep the derived type.
        e->setPosition(box);
        root.addChild(e);
        owned.push_back(e);
        return e;
    }
    rigging::Parameter* p(int i) { return client->param(i); }
    // Drains the list, so a second call returns only rectangles marked after the first.
    std::vector<box2i> pull(rigging::DirtyRectList& list) {
        rigging::Vec<box2i> v;
        list.pullAllRectangles(v);
        return {v.slice().begin(), v.slice().end()};
    }

    LoggingHost host;
    brindlewave::BrindlewaveClient* client;
    rigging::Font font;
    rigging::OwnedImage<RGBA>* knobStrip;
    brindlewave::MessageQueue mailbox;
    brindlewave::GlobalState globals;
    // Declaration order matters here: root takes the context's address and pointer takes root, so
    // each must be constructed after what it uses.
    rigging::UIContext context;
    rigging::UIElement root{&context, 0};
    std::vector<rigging::UIElement*> owned;
    testsupport::Pointer pointer{root};
};

using testsupport::alt;
using testsupport::ctrl;

}  // namespace editortest
