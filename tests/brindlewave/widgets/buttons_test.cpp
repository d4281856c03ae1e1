/*
 * Tests text buttons for a choice parameter and a toggle button for a bool. Four buttons share the
 * oversample factor parameter, each selecting its own index, and one toggles internal bypass. The
 * fixture places them in a row for the pointer to click and hover. The tests check whole host
 * edits, the posted hover messages, the 600 ms click flash and its redraws, and how the shared
 * strip drawer fills the diffuse, depth and material pictures.
 */
#include "brindlewave/paramids.h"
#include "brindlewave/widgets/buttonstrip.h"
#include "brindlewave/widgets/textbutton.h"
#include "brindlewave/widgets/toggletextbutton.h"
#include "editorfixture.h"

namespace {

using namespace editortest;
using brindlewave::UITextButton;
using brindlewave::UIToggleTextButton;
namespace param = brindlewave::param;

class ButtonTest : public EditorFixture {
protected:
    ButtonTest()
        : strip(rigging::loadOwnedImage(resource(brindlewave::gfx::kOversampleButton))),
          bypassStrip(rigging::loadOwnedImage(resource(brindlewave::gfx::kBypassButton))) {
        auto* os = static_cast<rigging::IntegerParameter*>(p(param::oversampleFactor));
        const char* texts[] = {"None", "2X", "4X", "8X"};
        // Each button is 50 px wide with a 2 px gap: button i spans x 785 + 52i to 835 + 52i, so x
        // 900 hits "4X" (889 to 939) and x 836 hits none.
        for (int i = 0; i < 4; ++i)
            buttons[i] = add(
                rigging::mallocNew<UITextButton>(&context, os, strip, &font, &mailbox, i, texts[i]),
                box2i(785 + 52 * i, 650, 835 + 52 * i, 670));
        bypass = add(rigging::mallocNew<UIToggleTextButton>(
                         &context, static_cast<rigging::BoolParameter*>(p(param::internalBypass)),
                         bypassStrip, &font, &mailbox),
                     box2i(930, 20, 980, 40));
        // Drops host calls from setup.
        host.calls.clear();
    }
    ~ButtonTest() override {
        rigging::destroyFree(strip);
        rigging::destroyFree(bypassStrip);
    }
    void clickAt(int x, int y) {
        pointer.click(x, y);
        pointer.release();
    }

    rigging::OwnedImage<RGBA>* strip;
    rigging::OwnedImage<RGBA>* bypassStrip;
    UITextButton* buttons[4];
    UIToggleTextButton* bypass;
};

TEST_F(ButtonTest, ClickingTheSelectedButtonIsStillAWholeEdit) {
    clickAt(900, 660);  // "4X"
    EXPECT_TRUE(buttons[2]->isSelected());
    EXPECT_FALSE(buttons[0]->isSelected());
    host.calls.clear();
    // Clicking the already selected "4X" again still logs begin, perform and end, and the value
    // stays 2.
    clickAt(900, 660);
    EXPECT_EQ(static_cast<rigging::IntegerParameter*>(p(117))->value(), 2);
    EXPECT_EQ(host.calls.size(), 3u);
    // Between two buttons nothing is hit.
    EXPECT_FALSE(pointer.click(836, 660));
}

TEST_F(ButtonTest, HoverPostsWhatTheButtonDoes) {
    // One hover message is posted per button entered: "None" at x 800, "8X" at x 950, then bypass
    // at (950, 30).
    pointer.moveTo(800, 660);
    pointer.moveTo(950, 660);
    pointer.moveTo(950, 30);
    const char* expected[][3] = {{"OversampleButton", "Oversample", "None"},
                                 {"OversampleButton", "Oversample", "8X"},
                                 {"Bypass", "Bypass", "Bypass"}};
    for (auto& e : expected) {
        brindlewave::Message m = mailbox.readMessage();
        EXPECT_STREQ(m.kind.c_str(), e[0]);
        EXPECT_STREQ(m.name.c_str(), e[1]);
        EXPECT_STREQ(m.value.c_str(), e[2]);
    }
}

TEST_F(ButtonTest, AClickFlashesFor600MsAndEveryButtonHearsTheParameter) {
    EXPECT_FALSE(buttons[1]->isClicked());
    // x 860 hits button 1, "2X".
    clickAt(860, 660);
    EXPECT_TRUE(buttons[1]->isClicked());
    pull(context.dirtyListPBR);
    buttons[1]->onAnimate(16.7, 0);
    EXPECT_NEAR(buttons[1]->fadeValue(), 1.0f, 1e-6);  // no visible fade: on at once
    EXPECT_EQ(pull(context.dirtyListPBR).size(), 1u);
    buttons[1]->onAnimate(16.7, 0);
    EXPECT_TRUE(pull(context.dirtyListPBR).empty());  // unchanged: not redrawn
    // 16.7 + 16.7 + 566.5 is 599.9 ms.
    buttons[1]->onAnimate(566.5, 0);
    EXPECT_TRUE(buttons[1]->isClicked());  // 599.9 ms
    buttons[1]->onAnimate(0.2, 0);
    EXPECT_FALSE(buttons[1]->isClicked());
    // A host change reaches all four.
    pull(context.dirtyListPBR);
    // Every button listens to the shared parameter, so each one marks its box dirty.
    p(117)->setFromHost(1.0);
    EXPECT_EQ(pull(context.dirtyListPBR).size(), 4u);
}

TEST_F(ButtonTest, AClickLightsNoTextButtonThatIsNotSelected) {
    LitPictures pics(50, 20);
    // The corner pixel, away from the text, after the click and the tick that follows it.
    auto cornerAfterClick = [&](rigging::UIElement* button, const rigging::OwnedImage<RGBA>& s) {
        button->onAnimate(16.7, 0);
        pics.fill(RGBA{1, 1, 1, 1});
        pics.draw(*button);
        const RGBA base = s(0, 0);
        return std::pair(pics.diffuse(0, 0), rigging::blendColor(RGBA{base.r, base.g, base.b, 0},
                                                                 RGBA{1, 1, 1, 1}, base.a));
    };
    // Bypass on, and a click turns it off.
    p(param::internalBypass)->setFromHost(1.0);
    clickAt(955, 30);
    ASSERT_TRUE(bypass->isClicked());
    ASSERT_FALSE(bypass->isSelected());
    auto [got, unlit] = cornerAfterClick(bypass, *bypassStrip);
    EXPECT_EQ(got, unlit);
    // "4X" clicked, then the host picks another factor while it is still in its 600 ms.
    clickAt(900, 660);
    // The host moves the factor to index 0, so "4X" is deselected in the middle of its flash.
    p(param::oversampleFactor)->setFromHost(0.0);
    ASSERT_TRUE(buttons[2]->isClicked());
    ASSERT_FALSE(buttons[2]->isSelected());
    std::tie(got, unlit) = cornerAfterClick(buttons[2], *strip);
    EXPECT_EQ(got, unlit);
}

TEST_F(ButtonTest, DrawingTakesTheStripsFramesAndSinksWhenSelected) {
    LitPictures pics(60, 20);
    auto& [diffuse, depth, material] = pics;
    for (bool selected : {false, true}) {
        pics.fill(RGBA{1, 1, 1, 1}, 3, RGBA{2, 2, 2, 2});
        // Button 0 is selected when the parameter is at 0, and not when it is at 1.0.
        p(117)->setFromHost(selected ? 0.0 : 1.0);
        EXPECT_EQ(buttons[0]->isSelected(), selected);
        pics.draw(*buttons[0]);
        // A corner pixel, away from the text.
        const RGBA base = (*strip)(0, 0), grey = (*strip)(50, 0), mat = (*strip)(100, 0);
        EXPECT_EQ(diffuse(0, 0), rigging::blendColor(
                                     RGBA{base.r, base.g, base.b, std::uint8_t(selected ? 200 : 0)},
                                     RGBA{1, 1, 1, 1}, base.a));
        EXPECT_EQ(material(0, 0), mat);
        // A selected button writes depth 0, so it sits sunk; an unselected one takes its depth
        // from the grey frame.
        EXPECT_EQ(depth(0, 0).l, selected ? 0 : brindlewave::stripDepth(grey));
        // Past the frame nothing is written.
        EXPECT_EQ(diffuse(55, 10), (RGBA{1, 1, 1, 1}));
        // The pictures are 60 wide but a frame is 50, so x 55 keeps the fill values.
        EXPECT_EQ(depth(55, 10).l, 3);
    }
    EXPECT_EQ(brindlewave::stripDepth(RGBA{255, 255, 255, 255}), 65535);
    EXPECT_EQ(brindlewave::stripDepth(RGBA{1, 1, 1, 255}), 257);
    // The three values match the mean of r, g and b scaled by 257: 1 / 3 × 257 is 85.67, which
    // rounds to 86.
    EXPECT_EQ(brindlewave::stripDepth(RGBA{1, 0, 0, 255}), 86);  // 85.67 rounds up

    // A strip too narrow for three frames is not read at all.
    rigging::OwnedImage<RGBA> narrow(100, 20);
    pics.fill(RGBA{1, 1, 1, 1}, 3, RGBA{2, 2, 2, 2});
    const box2i all[] = {box2i(0, 0, 60, 20)};
    brindlewave::drawButtonStrip(rigging::toRef(diffuse), rigging::toRef(depth),
                                 rigging::toRef(material), narrow, 50, 20, false, 0, all);
    // Depth keeps the fill value 3, so nothing was drawn.
    EXPECT_EQ(depth(0, 0).l, 3);
}

}  // namespace
