/*
 * Tests for several small editor widgets built on the editor fixture's context, client, font and
 * mailbox. They cover the tooltip's show and hide rules during a drag, the information line that
 * reads the mailbox and parameter changes, the two-letter knob labels, and the depth box and
 * overlay drawing only inside their rectangles. Each test drives a widget through its public
 * calls. It then checks the widget's state, the fixture's dirty list, or pixels drawn into
 * LitPictures.
 */
#include "brindlewave/widgets/boxoverlay.h"
#include "brindlewave/widgets/depthbox.h"
#include "brindlewave/widgets/paramwidget.h"
#include "brindlewave/widgets/subpanelknoblabel.h"
#include "brindlewave/widgets/tooltip.h"
#include "editorfixture.h"

namespace {

using namespace editortest;
using brindlewave::UITooltip;

using WidgetTest = EditorFixture;

// The tooltip's box starts at the point given to Show and is 100 wide by 50 tall: Show at (10, 20)
// gives (10, 20)-(110, 70), and at (300, 40) gives (300, 40)-(400, 90). While a drag is under way,
// a Show for another parameter is kept as pending. Only EndDrag of the dragged parameter applies
// it.
TEST_F(WidgetTest, TooltipShowsWaitForTheDragToEnd) {
    UITooltip tip(&context, *client, &font);
    rigging::Parameter *attack = p(62), *release = p(63);
    tip.Show(attack, 10, 20);
    EXPECT_TRUE(tip.isShown());
    EXPECT_EQ(tip.position(), box2i(10, 20, 110, 70));
    tip.BeginDrag(attack);
    tip.BeginDrag(release);  // a drag under way is kept
    EXPECT_EQ(tip.currentParameter(), attack);
    tip.Show(release, 300, 40);  // another knob during the drag: waits
    EXPECT_EQ(tip.currentParameter(), attack);
    EXPECT_TRUE(tip.hasPendingShow());
    tip.Hide(attack);  // no effect while dragging
    EXPECT_TRUE(tip.isShown());
    tip.EndDrag(release);  // not the dragged one
    EXPECT_TRUE(tip.IsBeingDragged());
    tip.EndDrag(attack);
    EXPECT_FALSE(tip.IsBeingDragged());
    EXPECT_EQ(tip.currentParameter(), release);
    EXPECT_EQ(tip.position(), box2i(300, 40, 400, 90));
    EXPECT_FALSE(tip.hasPendingShow());

    // A hide of the waiting parameter drops the waiting show.
    tip.BeginDrag(release);
    // Release is being dragged, so this Show of attack becomes pending. The Hide of attack on the
    // next line then cancels it, and release stays current after EndDrag.
    tip.Show(attack, 0, 0);
    tip.Hide(attack);
    tip.EndDrag(release);
    EXPECT_EQ(tip.currentParameter(), release);
    tip.Hide(release);
    EXPECT_FALSE(tip.isShown());
    // The tooltip is already hidden here; the null Hide is only run, and nothing is checked after
    // it.
    tip.Hide(nullptr);
}

// The welcome name and value appear on the first tick. A message whose kind differs but whose name
// and value match the shown one causes no redraw. Only a changed value adds one entry to the dirty
// list.
TEST_F(WidgetTest, InformationLineWelcomesThenShowsOneMessagePerTickAndOnlyRedrawsOnChange) {
    auto* line =
        add(rigging::mallocNew<brindlewave::UIParamWidget>(&context, *client, &font, &mailbox),
            box2i(450, 620, 540, 650));
    // This drains the dirty list, so each later pull counts only what the following call marked.
    pull(context.dirtyListPBR);
    line->onAnimate(16.7, 0);
    EXPECT_STREQ(line->shownMessage().name.c_str(), "Brindlewave");
    EXPECT_STREQ(line->shownMessage().value.c_str(), "v1.1.2");
    EXPECT_EQ(pull(context.dirtyListPBR).size(), 1u);
    line->onAnimate(16.7, 0);  // empty mailbox: the last message again, nothing redrawn
    EXPECT_TRUE(pull(context.dirtyListPBR).empty());

    brindlewave::Message same;
    same.kind = "Other";
    same.name = "Brindlewave";
    same.value = "v1.1.2";
    mailbox.Append(same);
    line->onAnimate(16.7, 0);
    EXPECT_TRUE(pull(context.dirtyListPBR).empty());
    same.value = "changed";
    mailbox.Append(same);
    line->onAnimate(16.7, 0);
    EXPECT_EQ(pull(context.dirtyListPBR).size(), 1u);
    EXPECT_STREQ(line->shownMessage().value.c_str(), "changed");

    // Every parameter reaches it.
    p(138)->setFromHost(1.0);
    EXPECT_EQ(line->lastChangedParameter(), p(138));
    EXPECT_EQ(pull(context.dirtyListPBR).size(), 1u);
}

TEST_F(WidgetTest, InformationLineTextGlowsInsideItsBox) {
    auto* line =
        add(rigging::mallocNew<brindlewave::UIParamWidget>(&context, *client, &font, &mailbox),
            box2i(450, 620, 540, 650));
    line->onAnimate(16.7, 0);
    LitPictures pics(90, 30);
    // Only the top half of the 90x30 box, rows 0 to 14, is given as the dirty rectangle.
    const box2i top[] = {box2i(0, 0, 90, 15)};
    pics.draw(*line, top);
    int lit = 0, litBelow = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 90; ++x)
            if (pics.diffuse(x, y).r > 128) (y < 15 ? lit : litBelow)++;
    EXPECT_GT(lit, 20);      // the name line
    EXPECT_EQ(litBelow, 0);  // the value line lies outside the dirty rectangle
    // Either of the two middle columns of the 90-wide box, at row 9, must carry alpha 100 in the
    // diffuse picture.
    EXPECT_EQ(pics.diffuse(45, 9).a == 100 || pics.diffuse(44, 9).a == 100, true);
}

// A name shorter than two letters is kept whole, and a null name gives an empty string.
TEST_F(WidgetTest, KnobLabelsShowTheFirstTwoLetters) {
    brindlewave::UISubPanelKnobLabel th(&context, &font, "Threshold"),
        re(&context, &font, "Release");
    brindlewave::UISubPanelKnobLabel one(&context, &font, "G"), none(&context, &font, nullptr);
    EXPECT_STREQ(th.shortText(), "Th");
    EXPECT_STREQ(re.shortText(), "Re");
    EXPECT_STREQ(one.shortText(), "G");
    EXPECT_STREQ(none.shortText(), "");
}

TEST_F(WidgetTest, DepthBoxAndOverlayTouchOnlyTheirRectangles) {
    brindlewave::UIDepthBox box(&context);
    brindlewave::UIBoxOverlay overlay(&context);
    const RGBA grey{200, 200, 200, 200};
    // All three pictures start uniform: grey colour, depth 40000 and grey material. Any pixel
    // touched by a draw therefore differs from its start value.
    LitPictures pics(8, 8, grey, 40000, grey);
    auto& [colour, depth, material] = pics;
    // Both rectangles are empty: the first has min.x equal to max.x, and the second has min.y
    // equal to max.y. Together with the empty list on the next call, none of these may change a
    // pixel.
    const box2i none[] = {box2i(2, 2, 2, 6), box2i(3, 3, 7, 3)};
    pics.draw(box, none);
    overlay.onDrawRaw(rigging::toRef(colour), none);
    overlay.onDrawRaw(rigging::toRef(colour), {});
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            ASSERT_EQ(depth(x, y).l, 40000);
            ASSERT_EQ(colour(x, y), grey);
            ASSERT_EQ(material(x, y), grey);
        }
    // Max is exclusive, so this covers only x 1 and 2 of row 1. Column 3 and row 2 keep their
    // start values, as the checks below show.
    const box2i part[] = {box2i(1, 1, 3, 2)};
    pics.draw(box, part);
    overlay.onDrawRaw(rigging::toRef(colour), part);
    EXPECT_EQ(depth(1, 1).l, 0);
    EXPECT_EQ(depth(2, 1).l, 0);
    EXPECT_EQ(depth(3, 1).l, 40000);
    EXPECT_EQ(colour(1, 1), (RGBA{121, 121, 121, 160}));  // black at alpha 100 over 200
    EXPECT_EQ(colour(1, 2), grey);
    EXPECT_EQ(material(1, 1), grey);  // the box carves depth only
}

}  // namespace
