/*
 * Paces frames and turns window input into touches and keys for either an open overlay or the
 * game. A press fixes its owner in down(), and move() and up() follow that owner even if an
 * overlay opens or closes meanwhile.
 */
#include "desktop_loop.h"

#include <utility>

#include "engine/director.h"
#include "engine/viewport.h"
#include "overlay.h"

namespace eng {

namespace {
constexpr int kTouchId = 0;
} // namespace

FramePacer::Clock::time_point FramePacer::next(Clock::time_point now) {
    next_ += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kFrameSeconds));
    // Small delays are caught up, large ones dropped: 40 ms behind keeps the schedule, 250 ms
    // behind restarts it from now instead of rushing out the missed frames.
    if (next_ < now - std::chrono::milliseconds(100)) next_ = now;
    return next_;
}

Vec2 windowToDesign(float x, float y, int width, int height) {
    if (width <= 0 || height <= 0) return {};
    return fitSafeArea(width, height).toDesign({x, y});
}

Overlay* TouchRouter::openOverlay() const {
    // The first open overlay in list order wins.
    for (Overlay* o : overlays_)
        if (o->isOpen()) return o;
    return nullptr;
}

void TouchRouter::down(Vec2 p) {
    // A second press without a release first ends the old touch where it was last seen, so every
    // begin gets its end.
    if (gameOwns_ || overlayOwns_) up(last_);
    last_ = p;
    if ((overlayOwns_ = openOverlay()))
        overlayOwns_->touchBegan(p);
    else {
        gameOwns_ = true;
        director_.touchBegan(kTouchId, p);
    }
}

void TouchRouter::move(Vec2 p) {
    last_ = p;
    if (overlayOwns_)
        overlayOwns_->touchMoved(p);
    else if (gameOwns_)
        director_.touchMoved(kTouchId, p);
}

void TouchRouter::up(Vec2 p) {
    // The owner is cleared before it is told, so a cancel() made during touchEnded() finds nothing
    // left to end.
    Overlay* overlay = std::exchange(overlayOwns_, nullptr);
    if (overlay)
        overlay->touchEnded(p);
    else if (std::exchange(gameOwns_, false))
        director_.touchEnded(kTouchId, p);
}

void TouchRouter::cancel() { up(last_); }

void TouchRouter::switchPressed() {
    if (Overlay* o = openOverlay())
        o->backKey();
    else
        director_.switchPressed();
}

void TouchRouter::backKey() {
    if (Overlay* o = openOverlay())
        o->backKey();
    else
        director_.backKey();
}

} // namespace eng
