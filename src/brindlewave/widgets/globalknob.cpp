/*
 * Draws the knob as one frame of a vertical film strip, picked from the global parameter's
 * normalized value, and turns clicks and drags into host edits on that parameter and on the linked
 * band parameters. A click inside the inscribed circle claims the gesture; alt or double-click
 * resets the global parameter and each linked band to its own default. During a drag, openEdits_
 * records which edits were begun so that closeEdits ends each one once. lower_ and upper_ hold the
 * pointer heights at which the value reached 0 or 1. Every click and drag step also queues a value
 * message to the mailbox.
 */
#include "brindlewave/widgets/globalknob.h"

#include <cmath>

#include "brindlewave/widgets/knobmessage.h"
#include "rigging/core/vec.h"
#include "rigging/flatwidgets/blendimage.h"

namespace brindlewave {

using rigging::RGBA;

// numFrames_ is forced to at least 1 before frameHeight_ divides by it. For example, a 6400-pixel
// strip of 100 frames gives 64-pixel frames.
UIGlobalFilmstripKnob::UIGlobalFilmstripKnob(rigging::UIContext* context,
                                             rigging::FloatParameter* global,
                                             rigging::FloatParameter** bandParams,
                                             rigging::BoolParameter** links,
                                             const rigging::OwnedImage<RGBA>* image,
                                             int numFrames, MessageQueue* mailbox,
                                             UITooltip* tooltip) noexcept
    : UIElement(context, rigging::drawsRaw),
      global_(global),
      bandParams_(bandParams),
      links_(links),
      image_(image),
      mailbox_(mailbox),
      tooltip_(tooltip),
      numFrames_(numFrames > 0 ? numFrames : 1),
      frameWidth_(image->width()),
      frameHeight_(image->height() / numFrames_) {
    global_->addListener(this);
}

// Ends the open edits before dropping the listener, then frees the two arrays with the alignment
// they were allocated with.
UIGlobalFilmstripKnob::~UIGlobalFilmstripKnob() {
    // A drag the tree forgot without ending it still closes the host's edits.
    closeEdits();
    global_->removeListener(this);
    rigging::alignedFree(bandParams_, kArrayAlignment);
    rigging::alignedFree(links_, kArrayAlignment);
}

float UIGlobalFilmstripKnob::distance(float x1, float y1, float x2, float y2) const noexcept {
    return std::sqrt((x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2));
}

// Frame f covers rows f x frameHeight_ to (f + 1) x frameHeight_: frame 3 of 64-pixel frames
// covers rows 192 to 256.
void UIGlobalFilmstripKnob::setCurrentImage() noexcept {
    frame_ = rigging::filmstripFrame(global_->getNormalized(), numFrames_);
    frameRect_ = geom::box2i(0, frameHeight_ * frame_, frameWidth_, frameHeight_ * (frame_ + 1));
}

void UIGlobalFilmstripKnob::queueParamValueMessage() noexcept {
    mailbox_->Append(knobMessage(this, *global_));
}

void UIGlobalFilmstripKnob::openEdit(rigging::Parameter* p, unsigned bit) noexcept {
    // The bit makes repeated calls harmless, so a band linked in the middle of a drag gets exactly
    // one begin.
    if ((openEdits_ & bit) != 0) return;
    openEdits_ |= bit;
    p->beginParamEdit();
}

void UIGlobalFilmstripKnob::closeEdits() noexcept {
    // Forgotten before the first end: whatever that end sets off finds nothing open.
    const unsigned open = openEdits_;
    openEdits_ = 0;
    if ((open & kGlobalEdit) != 0) global_->endParamEdit();
    for (int i = 0; i < kBands; ++i)
        if ((open & (1u << i)) != 0) bandParams_[i]->endParamEdit();
}

void UIGlobalFilmstripKnob::clearCrosspoints() noexcept {
    lower_ = kNaN;
    upper_ = kNaN;
}

// Largest square centred in the element: a 100 x 60 element gives columns 20 to 80 across all
// rows.
geom::box2i UIGlobalFilmstripKnob::getSubsquare() const noexcept {
    const int w = position().width(), h = position().height();
    if (w <= h) return geom::box2i(0, (h - w) / 2, w, (h - w) / 2 + w);
    return geom::box2i((w - h) / 2, 0, (w - h) / 2 + h, h);
}

void UIGlobalFilmstripKnob::onDrawRaw(rigging::ImageRef<RGBA> rawMap,
                                      std::span<const geom::box2i> dirtyRects) noexcept {
    setCurrentImage();
    if (frameHeight_ <= 0) return;
    rigging::blendImageOver(rawMap, rigging::cropImageRef(rigging::toRef(*image_), frameRect_),
                            dirtyRects);
}

bool UIGlobalFilmstripKnob::onMouseClick(int x, int y, rigging::MouseButton, bool isDoubleClick,
                                         rigging::MouseState mstate) noexcept {
    const geom::box2i s = getSubsquare();
    // Centre of the pixel grid, (min + max - 1) / 2. A 60-pixel square starting at 0 has its
    // centre at 29.5, and a point hits only when strictly closer than 30.
    const float mx = static_cast<float>(s.min.x + s.max.x - 1) * 0.5f;
    const float my = static_cast<float>(s.min.y + s.max.y - 1) * 0.5f;
    if (!(distance(static_cast<float>(x), static_cast<float>(y), mx, my) <
          static_cast<float>(s.width()) * 0.5f))
        return false;
    if (mstate.altPressed || isDoubleClick) {
        // Each linked band gets its own default rather than the global's, inside its own begin/end
        // pair; unlinked bands are left alone.
        for (int i = 0; i < kBands; ++i) {
            if (!links_[i]->value()) continue;
            bandParams_[i]->beginParamEdit();
            bandParams_[i]->setFromGUI(bandParams_[i]->defaultValue());
            bandParams_[i]->endParamEdit();
        }
        global_->beginParamEdit();
        global_->setFromGUI(global_->defaultValue());
        global_->endParamEdit();
    }
    queueParamValueMessage();
    return true;
}

void UIGlobalFilmstripKnob::onBeginDrag() noexcept {
    openEdit(global_, kGlobalEdit);
    for (int i = 0; i < kBands; ++i)
        if (links_[i]->value()) openEdit(bandParams_[i], 1u << i);
    setDirtyWhole();
    tooltip_->BeginDrag(global_);
    tooltip_->Show(global_, position().min.x, position().min.y);
    mailbox_->BeginDrag(this);
}

void UIGlobalFilmstripKnob::onMouseDrag(int, int y, int, int dy,
                                        rigging::MouseState mstate) noexcept {
    // A disabled knob still reports its value but changes nothing.
    if (disabled_) {
        queueParamValueMessage();
        return;
    }
    const double v = global_->getNormalized();
    double n;
    if (mstate.altPressed) {
        n = global_->getNormalizedDefault();
    } else {
        // Dragging down (positive dy) lowers the value by dy / height x sensitivity, scaled by 0.1
        // with ctrl or shift. For example, 10 pixels on a 100-pixel knob at 0.25 moves 0.025, or
        // 0.0025 fine.
        const float f = (mstate.ctrlPressed || mstate.shiftPressed) ? 0.1f : 1.0f;
        const float h = static_cast<float>(position().height());
        n = v - static_cast<double>((static_cast<float>(dy) / h) * f * sensitivity_);
    }
    const float fy = static_cast<float>(y);
    // While the value sits at a limit, movement further past it is ignored until the pointer
    // comes back to where the limit was reached.
    if (fy > lower_ || fy < upper_) return;
    // NaN crosspoints compare false, so the first move of a drag is never blocked. Reaching 0 at y
    // = 240 stores lower_ = 240, and moves below that return early. Once the value rises above 0,
    // lower_ becomes infinity, which blocks nothing.
    if (v > 0 && n <= 0) lower_ = fy;
    if (v < 1 && n >= 1) upper_ = fy;
    n = rigging::clamp01(n);
    if (n > 0) lower_ = std::numeric_limits<float>::infinity();
    if (n < 1) upper_ = -std::numeric_limits<float>::infinity();
    // Bands follow only when the global parameter accepts n, and they get the same normalized n,
    // not the global's typed value.
    if (global_->hostSeesChangeNormalized(n)) {
        global_->setFromGUINormalized(n);
        for (int i = 0; i < kBands; ++i) {
            if (!links_[i]->value()) continue;
            // A link turned on since the press opens its band's edit here.
            openEdit(bandParams_[i], 1u << i);
            bandParams_[i]->setFromGUINormalized(n);
        }
    }
    setDirtyWhole();
    queueParamValueMessage();
}

void UIGlobalFilmstripKnob::onStopDrag() noexcept {
    // Ends every edit, then clears the crosspoints so the next drag starts unblocked.
    closeEdits();
    clearCrosspoints();
    setDirtyWhole();
    mailbox_->StopDrag(this);
    tooltip_->Hide(global_);
    tooltip_->EndDrag(global_);
}

void UIGlobalFilmstripKnob::onMouseEnter() noexcept {
    queueParamValueMessage();
    tooltip_->Show(global_, position().min.x, position().min.y);
}

void UIGlobalFilmstripKnob::onMouseExit() noexcept { tooltip_->Hide(global_); }

}  // namespace brindlewave
