#include "interstitial_card.h"

#include "engine/renderer.h"

namespace eng {

namespace {
constexpr Color kPanel{22, 26, 38, 255};
constexpr Color kCard{58, 70, 104, 255};
constexpr Color kInk{245, 245, 245, 255};
constexpr Color kButton{250, 250, 250, 255};
constexpr Color kButtonPressed{190, 190, 190, 255};
constexpr Color kCross{200, 30, 40, 255};
} // namespace

void InterstitialCard::open() {
    open_ = true;
    armed_ = pressed_ = false;
}

void InterstitialCard::close() {
    open_ = false;
    armed_ = pressed_ = false;
}

void InterstitialCard::touchBegan(Vec2 p) {
    armed_ = pressed_ = open_ && kCloseButton.contains(p);
}

void InterstitialCard::touchMoved(Vec2 p) {
    pressed_ = armed_ && kCloseButton.contains(p);
}

void InterstitialCard::touchEnded(Vec2 p) {
    bool hit = armed_ && kCloseButton.contains(p);
    armed_ = pressed_ = false;
    if (hit) close();
}

void InterstitialCard::draw(Renderer& r) const {
    using namespace shapes;
    if (!open_) return;
    box(r, {{0, 0}, kDesignSize}, kPanel);
    box(r, {{148, 80}, {800, 480}}, kCard);
    // "Ad" in strokes: an A of two legs and a bar, a d of a ring and a stem.
    stroke(r, {400, 240}, {460, 400}, 24, kInk);
    stroke(r, {520, 240}, {460, 400}, 24, kInk);
    stroke(r, {425, 300}, {495, 300}, 18, kInk);
    ring(r, {610, 292}, 30, 52, kInk);
    box(r, {{640, 240}, {22, 160}}, kInk);
    // The close button: a disc with a red X.
    Vec2 c = kCloseButton.center();
    float radius = kCloseButton.size.width / 2;
    disc(r, c, radius, pressed_ ? kButtonPressed : kButton);
    cross(r, c, radius * 0.45f, 10, kCross);
}

} // namespace eng
