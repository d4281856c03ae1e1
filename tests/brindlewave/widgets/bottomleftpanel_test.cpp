/*
 * Tests the editor's bottom-left panel: the "-" and "+" band count buttons with their number
 * display, the four align buttons that place crossovers, and the input gain knob. A fixture builds
 * the panel on the shared test client with a tooltip, places it at (0, 582)–(500, 699) and lays
 * out its controls. Clicks then go through the pointer to the root, and the tests check the logged
 * host calls, parameter values, global band flags, dirty rectangles and drawn pixels. The last
 * test opens the whole plug-in editor offscreen and drives the same controls through its tree.
 */
#include "brindlewave/widgets/bottomLeftPanel.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "brindlewave/editorlayout.h"
#include "brindlewave/gui.h"
#include "brindlewave/paramids.h"
#include "brindlewave/plugin.h"
#include "brindlewave/widgets/alignbutton.h"
#include "brindlewave/widgets/bandnumberdisplay.h"
#include "brindlewave/widgets/buttonstrip.h"
#include "brindlewave/widgets/incrementdecrementbutton.h"
#include "brindlewave/widgets/messageknob.h"
#include "brindlewave/widgets/paramwidget.h"
#include "brindlewave/widgets/tooltip.h"
#include "editorfixture.h"
#include "rigging/client/floatparameter.h"
#include "rigging/gui/offscreen.h"

namespace {

using namespace editortest;
using brindlewave::UIAlignButton;
using brindlewave::UIBottomLeftPanel;
using brindlewave::UIIncrementDecrementButton;
namespace param = brindlewave::param;
namespace layout = brindlewave::layout;

box2i boxOf(const layout::Rect& r) {
    return box2i(r.x0, r.y0, r.x1, r.y1);
}
// Maps a frequency onto a 0 to 1000 log axis, with 20 Hz at 0 and 20 kHz at 1000 because
// log10(1000) is 3; for example 200 Hz gives 1000 × 1 / 3 = 333.3.
double xOf(double hz) {
    return 1000.0 * std::log10(hz / 20.0) / 3.0;
}

class BottomLeftPanelTest : public EditorFixture {
protected:
    BottomLeftPanelTest()
        : tooltip(rigging::mallocNew<brindlewave::UITooltip>(&context, *client, &font)) {
        panel = rigging::mallocNew<UIBottomLeftPanel>(&context, *client, bands(), &font, knobStrip,
                                                      &mailbox, &globals, tooltip);
        // Controls are added before the panel gets its box, and are only placed by
        // setControlPositions once the panel's position is known.
        panel->addControls(*client);
        add(panel, box2i(0, 582, 500, 699));
        panel->setControlPositions();
        // Drops whatever host calls the setup caused, so each test counts only its own.
        host.calls.clear();
    }
    ~BottomLeftPanelTest() override {
        // The panel holds the tooltip, so the owned widgets go before the tooltip is freed.
        destroyOwned();
        rigging::destroyFree(tooltip);
    }
    rigging::IntegerParameter* bands() {
        return static_cast<rigging::IntegerParameter*>(p(param::numberOfBands));
    }
    // Sets the count as the host would, through the normalized value, so no begin, perform or end
    // is logged.
    void setBands(int n) { bands()->setFromHost(bands()->toNormalized(n)); }
    double crossover(int i) {
        return static_cast<rigging::FloatParameter*>(p(param::crossover(i)))->value();
    }
    void setCrossover(int i, double hz) {
        auto* c = static_cast<rigging::FloatParameter*>(p(param::crossover(i)));
        c->setFromHost(c->toNormalized(hz));
    }
    void clickAt(const layout::Rect& r) {
        // Clicks the centre of the rectangle and releases at once, making one whole click.
        pointer.click(static_cast<int>(r.centreX()), static_cast<int>(r.centreY()));
        pointer.release();
    }
    // Both kinds of button flash alike.
    template <typename Button>
    void checkHighlight(Button* b, const layout::Rect& box) {
        // Drains the dirty list on each call, so each result holds only what changed since the
        // previous call.
        auto dirty = [&] { return pull(context.dirtyListPBR); };
        EXPECT_FALSE(b->isClicked());  // opening the editor flashes nothing
        dirty();
        b->onAnimate(16.7, 0);
        EXPECT_TRUE(dirty().empty());
        clickAt(box);
        dirty();  // what the click changed redraws for itself
        b->onAnimate(16.7, 0);
        EXPECT_NEAR(b->fadeValue(), 1.0f, 1e-6);
        EXPECT_EQ(dirty(), (std::vector<box2i>{boxOf(box)}));
        b->onAnimate(583.2, 0);  // 599.9 ms: still on, and unchanged
        EXPECT_TRUE(b->isClicked());
        EXPECT_TRUE(dirty().empty());
        // This step takes the flash to 600.1 ms, just past its end.
        b->onAnimate(0.2, 0);
        EXPECT_FALSE(b->isClicked());
        EXPECT_LT(b->fadeValue(), 0.001f);  // e^-8 of the way left
        EXPECT_EQ(dirty().size(), 1u);
        b->onAnimate(16.7, 0);  // the rest is below the redraw threshold
        EXPECT_TRUE(dirty().empty());
        clickAt(box);  // a second click restarts the whole 600 ms
        b->onAnimate(599.0, 0);
        EXPECT_TRUE(b->isClicked());
    }
    void clearBandFlags() {
        // Resets the panel-move and meter flags of all four bands, so a test sees only what its
        // own click sets.
        for (int b = 0; b < 4; ++b) {
            globals.endPanelMove(b);
            globals.flagMeterToUpdate(b, false);
        }
    }

    brindlewave::UITooltip* tooltip;
    UIBottomLeftPanel* panel;
};

// Records, as the band count changes, whether the editor's "+" had asked for room first.
struct BandCountSpy : rigging::IParameterListener {
    brindlewave::GlobalState* state;
    std::vector<bool> seen;
    void onParameterChanged(rigging::Parameter*) noexcept override {
        seen.push_back(state->takeBandAddedByEditor());
    }
    void onBeginParameterEdit(rigging::Parameter*) noexcept override {}
    void onEndParameterEdit(rigging::Parameter*) noexcept override {}
};

TEST_F(BottomLeftPanelTest, BandButtonsStopAtTwoAndFourButAlwaysSendOneEdit) {
    // Each step notifies the spy once, even a click at a limit that leaves the count unchanged, so
    // seen ends with one entry per step.
    BandCountSpy spy;
    spy.state = &globals;
    bands()->addListener(&spy);
    // A null button is a change from the host; a click at a limit is still one whole edit.
    const struct {
        const layout::Rect* button;
        int bands;
        const char* perform;
    } steps[] = {{nullptr, 4, nullptr},
                 {&layout::kBandIncrement, 4, "perform 59 1.00000"},
                 {nullptr, 2, nullptr},
                 {&layout::kBandDecrement, 2, "perform 59 0.00000"},
                 {&layout::kBandIncrement, 3, "perform 59 0.50000"},
                 {&layout::kBandIncrement, 4, "perform 59 1.00000"},
                 {&layout::kBandDecrement, 3, "perform 59 0.50000"}};
    for (const auto& step : steps) {
        host.calls.clear();
        if (step.button)
            clickAt(*step.button);
        else
            setBands(step.bands);
        EXPECT_EQ(bands()->value(), step.bands);
        if (step.button) {
            // Every click is a begin, one perform and an end on parameter 59, even when the count
            // is already at its limit.
            EXPECT_EQ(host.calls, (std::vector<std::string>{"begin 59", step.perform, "end 59"}));
        }
    }
    bands()->removeListener(&spy);
    // Only the two "+" that raised the count asked for room, each before the band row heard of
    // the change, and nothing is left behind for a later change.
    EXPECT_EQ(spy.seen, (std::vector<bool>{false, false, false, false, true, true, false}));
    EXPECT_FALSE(globals.takeBandAddedByEditor());
}

TEST_F(BottomLeftPanelTest, AlignSpacesEveryCrossoverFromTheOneJustPlaced) {
    // x of crossovers 0 .. N - 1 (the last beyond the active bands), by mode.
    struct Case {
        int bands;
        double x[4][4];
    };
    // For each band count, rows are modes 0 to 3; mode 2 spaces crossovers evenly, for example
    // 333, 666 and 999 for three bands.
    const Case cases[] = {{2, {{100, 200}, {749, 999}, {500, 1000}, {100, 999}}},
                          {3, {{100, 200, 300}, {499, 749, 999}, {333, 666, 999}, {100, 749, 999}}},
                          {4,
                           {{100, 200, 300, 400},
                            {249, 499, 749, 999},
                            {250, 500, 750, 1000},
                            {100, 200, 749, 999}}}};
    for (const Case& c : cases)
        for (int mode = 0; mode < 4; ++mode) {
            SCOPED_TRACE("bands " + std::to_string(c.bands) + " mode " + std::to_string(mode));
            setBands(c.bands);
            // Out of order and far away, so nothing of the old places can survive.
            for (int i = 0; i < 9; ++i) setCrossover(i, 15000.0 - 1000.0 * i);
            clearBandFlags();
            host.calls.clear();
            clickAt(layout::kAlignButtons[mode]);
            // One begin, perform and end per active band; crossovers beyond them are not touched.
            ASSERT_EQ(host.calls.size(), 3u * c.bands);
            for (int i = 0; i < c.bands; ++i) {
                EXPECT_NEAR(xOf(crossover(i)), c.x[mode][i], 1e-3) << i;
                EXPECT_EQ(host.calls[3 * i], "begin " + std::to_string(i));
                // The perform entry must start with "perform i "; its value depends on float
                // formatting, so only the prefix is compared.
                EXPECT_EQ(host.calls[3 * i + 1].rfind("perform " + std::to_string(i) + " ", 0), 0u);
                EXPECT_EQ(host.calls[3 * i + 2], "end " + std::to_string(i));
                // An aligned band is marked both as moving and as needing a meter update.
                EXPECT_TRUE(globals.isPanelBeingMoved(i));
                EXPECT_TRUE(globals.doesMeterNeedUpdate(i));
            }
            for (int i = c.bands; i < 9; ++i) EXPECT_DOUBLE_EQ(crossover(i), 15000.0 - 1000.0 * i);
            for (int i = c.bands; i < 4; ++i) {
                EXPECT_FALSE(globals.isPanelBeingMoved(i));
                EXPECT_FALSE(globals.doesMeterNeedUpdate(i));
            }
        }
}

TEST_F(BottomLeftPanelTest, AlignReachesTheTabledFrequencies) {
    const std::pair<int, double> evenThree[] = {{0, 199.540}, {1, 1990.81}, {2, 19862.32}};
    setBands(3);
    clickAt(layout::kAlignEven);
    for (auto [i, hz] : evenThree) EXPECT_NEAR(crossover(i), hz, hz * 2e-5) << i;
    setBands(4);
    clickAt(layout::kAlignRight);
    EXPECT_NEAR(crossover(1), 628.102, 0.01);
    clickAt(layout::kAlignEven);
    EXPECT_NEAR(crossover(2), 3556.56, 0.01);
    EXPECT_DOUBLE_EQ(crossover(3), 20000.0);  // the spare fourth, at the top of the range
    // A mode the editor does not make keeps each crossover where it is; places beyond the
    // axis clamp to its ends.
    EXPECT_NEAR(UIAlignButton::alignedX(9, 3, 1, 20.0, 632.4555), 500.0, 1e-3);
    EXPECT_DOUBLE_EQ(UIAlignButton::alignedX(UIAlignButton::left, 4, 1, 5.0, 0), 100.0);
    EXPECT_DOUBLE_EQ(UIAlignButton::alignedX(UIAlignButton::even, 2, 1, 40000.0, 0), 1500.0);
}

TEST_F(BottomLeftPanelTest, HoverTellsWhatEachControlDoesAndOnlyItsBoxTakesClicks) {
    const std::vector<std::pair<layout::Rect, std::vector<std::string>>> expected = {
        {layout::kBandDecrement, {"IncrementDecrementButton", "Remove Band", "-"}},
        {layout::kBandIncrement, {"IncrementDecrementButton", "Add Band", "+"}},
        {layout::kAlignLeft, {"AlignButton", "Align Bands", "Left"}},
        {layout::kAlignRight, {"AlignButton", "Align Bands", "Right"}},
        {layout::kAlignEven, {"AlignButton", "Align Bands", "Even"}},
        {layout::kAlignOuter, {"AlignButton", "Align Bands", "Outer"}},
        {layout::kInputGainKnob, {"Knob", "Input Gain", "0.00 dB"}}};
    for (const auto& [box, texts] : expected) {
        pointer.moveTo(static_cast<int>(box.centreX()), static_cast<int>(box.centreY()));
        // Each hover posts one message, read here in the order the controls were visited.
        const brindlewave::Message m = mailbox.readMessage();
        EXPECT_EQ(std::vector<std::string>({m.kind.c_str(), m.name.c_str(), m.value.c_str()}),
                  texts);
    }
    // The output gain knob is not in the hover list; it is only checked to be bound to the output
    // gain parameter.
    EXPECT_EQ(panel->outputGainKnob()->param(), p(param::outputGain));
    // The panel itself takes nothing; a box's last pixel belongs to its control.
    EXPECT_FALSE(pointer.click(28, 652));
    setBands(3);
    // This click lands on "+", which raises the count from 3 to 4.
    EXPECT_TRUE(pointer.click(92, 661));
    pointer.release();
    EXPECT_EQ(bands()->value(), 4);
    EXPECT_FALSE(pointer.click(93, 652));
}

TEST_F(BottomLeftPanelTest, AClickHighlightsFor600MsAndRedrawsOnlyWhileTheFadeMoves) {
    setBands(3);
    // Three bands, so both band buttons can act when clicked.
    checkHighlight(panel->decrementButton(), layout::kBandDecrement);
    checkHighlight(panel->alignButton(2), layout::kAlignEven);
}

TEST_F(BottomLeftPanelTest, OnlyTheBandButtonsGlowAfterAClick) {
    LitPictures pics(100, 30);
    auto& [diffuse, depth, material] = pics;
    auto* bandStrip = rigging::loadOwnedImage(resource(brindlewave::gfx::kBandCountButton));
    auto* evenStrip = rigging::loadOwnedImage(resource(brindlewave::gfx::kAlignEvenButton));
    // A pixel in the middle of each face; frame width; emission right after a click.
    const std::tuple<rigging::UIElement*, rigging::OwnedImage<RGBA>*, int, int, int, int> cases[] =
        {{panel->incrementButton(), bandStrip, 20, 3, 10, 100},
         {panel->alignButton(2), evenStrip, 100, 50, 25, 0}};
    setBands(3);
    for (auto [button, strip, frame, x, y, litEmission] : cases) {
        const RGBA base = (*strip)(x, y);
        ASSERT_GT(base.a, 0);  // a pixel of the face, so the emission shows
        for (bool lit : {false, true}) {
            if (lit) {
                // Clicks one pixel inside the button's top-left corner, then ticks once so the
                // flash reaches full strength.
                pointer.click(button->position().min.x + 1, button->position().min.y + 1);
                pointer.release();
                button->onAnimate(16.7, 0);
            }
            // The background depth is 3, so any depth the button writes can be told apart from it.
            pics.fill(RGBA{10, 20, 30, 40}, 3);
            const box2i all[] = {
                box2i(0, 0, button->position().width(), button->position().height())};
            pics.draw(*button, all);
            const auto emission = static_cast<std::uint8_t>(lit ? litEmission : 0);
            // The face pixel is blended over the fill using the strip's own alpha, with emission
            // carried in the alpha channel.
            EXPECT_EQ(diffuse(x, y), rigging::blendColor(RGBA{base.r, base.g, base.b, emission},
                                                         RGBA{10, 20, 30, 40}, base.a));
            EXPECT_EQ(depth(x, y).l, brindlewave::stripDepth((*strip)(x + frame, y)));  // not sunk
        }
    }
    rigging::destroyFree(bandStrip);
    rigging::destroyFree(evenStrip);
}

TEST_F(BottomLeftPanelTest, TheBandCountShowsTheParameterAndRedrawsWhenItChanges) {
    brindlewave::UIBandNumberDisplay* display = panel->bandNumberDisplay();
    // The fixture's client starts at four bands.
    EXPECT_STREQ(display->paramString().data(), "4");
    pull(context.dirtyListPBR);
    setBands(2);
    EXPECT_STREQ(display->paramString().data(), "2");
    // A change to the band count marks only the display's own box for redraw.
    EXPECT_EQ(pull(context.dirtyListPBR), (std::vector<box2i>{boxOf(layout::kBandNumber)}));

    // The digit glows in the middle of the display and nowhere near its edges.
    LitPictures pics(40, 50);
    pics.draw(*display);
    int lit = 0, maxAlpha = 0;
    double sumX = 0, sumY = 0;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 40; ++x)
            if (int a = pics.diffuse(x, y).a; a > 0) {
                // Collects the count, centroid and strongest alpha of all lit pixels, and fails
                // for any lit pixel outside the inner box.
                ++lit, sumX += x, sumY += y, maxAlpha = std::max(maxAlpha, a);
                EXPECT_TRUE(x > 8 && x < 32 && y > 10 && y < 40) << x << "," << y;
            }
    ASSERT_GT(lit, 20);
    // The brightest pixel of the digit has alpha 150.
    EXPECT_EQ(maxAlpha, 150);
    EXPECT_NEAR(sumX / lit, 20.0, 2.5);
    EXPECT_NEAR(sumY / lit, 25.0, 2.5);
}

TEST_F(BottomLeftPanelTest, DestroyedControlsStopListening) {
    destroyOwned();  // the panel and the display leave parameter 59's listeners
    setBands(3);     // would reach freed listeners otherwise
    EXPECT_EQ(bands()->value(), 3);
}

// The real editor: the panel under the information line, reached through the whole tree.
TEST(BottomLeftPanelInEditor, AddsABandAndAlignsThroughTheWholeTree) {
    LoggingHost host;
    // Uses the full plug-in instead of the bare client, so the real editor tree is built.
    auto* plugin = rigging::createClient<brindlewave::BrindlewavePlugin>();
    plugin->setHostCommand(&host);
    int w = 0, h = 0;
    ASSERT_TRUE(plugin->getGUISize(&w, &h));  // makes the editor
    auto* editor = dynamic_cast<brindlewave::HalyardGUI*>(plugin->graphicsAcquire());
    // The acquire is released at once; the editor stays alive with the plugin and is destroyed
    // with it.
    plugin->graphicsRelease();
    ASSERT_NE(editor, nullptr);
    {
        // The driver lives in its own block, so it ends before the plugin and its editor are
        // freed.
        rigging::OffscreenDriver driver(*editor);
        driver.open();
        driver.tick();

        UIBottomLeftPanel& panel = editor->bottomLeftPanel();
        EXPECT_EQ(panel.position(), brindlewave::HalyardGUI::kBottomLeftPanelBox);
        const auto kids = editor->children();
        const auto at = [&](const rigging::UIElement* e) {
            return std::find(kids.begin(), kids.end(), e) - kids.begin();
        };
        // The panel comes earlier in the editor's child list than the information line.
        EXPECT_LT(at(&panel), at(&editor->informationLine()));

        auto* bands = static_cast<rigging::IntegerParameter*>(plugin->param(param::numberOfBands));
        bands->setFromHost(bands->toNormalized(2));
        host.calls.clear();
        // Clicks "+" in editor coordinates; the count goes from 2 to 3 with exactly one whole
        // edit.
        driver.click(83, 652);  // "+"
        driver.release(83, 652);
        EXPECT_EQ(bands->value(), 3);
        EXPECT_EQ(host.count("begin 59"), 1);
        EXPECT_EQ(host.count("end 59"), 1);
        host.calls.clear();
        driver.click(155, 670);  // Even
        driver.release(155, 670);
        // Even with three bands puts crossover 0 at the same 199.54 Hz as in the panel-only test.
        EXPECT_NEAR(static_cast<rigging::FloatParameter*>(plugin->param(0))->value(), 199.54, 0.01);
        EXPECT_EQ(host.count("begin "), 3);
        EXPECT_EQ(host.count("end "), 3);
        EXPECT_TRUE(driver.tick());
    }
    rigging::destroyFree(plugin);  // destroys the editor with it
}

}  // namespace
