/*
 * Maps window points to design space and routes the mouse's single touch. down chooses the card or
 * the director as the touch's owner, and move and up keep to that owner even if the card opens or
 * closes meanwhile. Without an open touch, move and up reach nobody.
 */
#include "desktop_loop.h"

#include "engine/director.h"
#include "interstitial_card.h"
#include "sdl_renderer.h"

namespace eng {

namespace {
constexpr int kTouchId = 0;
} // namespace

Vec2 windowToDesign(float x, float y, int width, int height) {
    if (width <= 0 || height <= 0) return {};
    // The y axis flips: in a 548 x 320 window, with a design size of 1096 x 640, (137, 80) becomes
    // (274, 480).
    return {x * kDesignSize.width / float(width), (1 - y / float(height)) * kDesignSize.height};
}

void TouchRouter::down(Vec2 p) {
    if (owner_ != Owner::None) up(last_);
    last_ = p;
    if (card_.isOpen()) {
        owner_ = Owner::Card;
        card_.touchBegan(p);
    } else {
        owner_ = Owner::Game;
        director_.touchBegan(kTouchId, p);
    }
}

void TouchRouter::move(Vec2 p) {
    if (owner_ == Owner::None) return;
    last_ = p;
    if (owner_ == Owner::Card)
        card_.touchMoved(p);
    else
        director_.touchMoved(kTouchId, p);
}

void TouchRouter::up(Vec2 p) {
    Owner owner = owner_;
    // Cleared before the owner is told, so the touch already counts as over if that call leads
    // back into the router.
    owner_ = Owner::None;
    if (owner == Owner::Card)
        card_.touchEnded(p);
    else if (owner == Owner::Game)
        director_.touchEnded(kTouchId, p);
}

void TouchRouter::cancel() { up(last_); }

void TouchRouter::backKey() {
    if (card_.isOpen())
        card_.close();
    else
        director_.backKey();
}

} // namespace eng
