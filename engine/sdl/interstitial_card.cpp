#include "interstitial_card.h"

#include <cmath>
#include <numbers>

#include "engine/renderer.h"

namespace eng {

namespace {

constexpr Color kPanel{22, 26, 38, 255};
constexpr Color kCard{58, 70, 104, 255};
constexpr Color kInk{245, 245, 245, 255};
constexpr Color kButton{250, 250, 250, 255};
constexpr Color kButtonPressed{190, 190, 190, 255};
constexpr Color kCross{200, 30, 40, 255};

void quad(Renderer& r, Vec2 a, Vec2 b, Vec2 c, Vec2 d, Color color) {
    Vertex q[4] = {{a, {0, 0}, color}, {b, {0, 0}, color}, {c, {0, 0}, color}, {d, {0, 0}, color}};
    r.drawQuad(nullptr, q, Blend::Alpha);
}

void box(Renderer& r, Rect b, Color color) {
    quad(r, {b.minX(), b.minY()}, {b.maxX(), b.minY()}, {b.maxX(), b.maxY()}, {b.minX(), b.maxY()}, color);
}

// A straight stroke `width` points wide from a to b.
void stroke(Renderer& r, Vec2 a, Vec2 b, float width, Color color) {
    Vec2 d = b - a;
    float len = d.length();
    if (len <= 0) return;
    Vec2 n{-d.y / len * width / 2, d.x / len * width / 2};
    quad(r, a - n, b - n, b + n, a + n, color);
}

// Points on the circle of `radius` around c, at step i of kSegments (halves allowed).
constexpr int kSegments = 32;
Vec2 onCircle(Vec2 c, float radius, float i) {
    float t = 2 * std::numbers::pi_v<float> * i / kSegments;
    return {c.x + radius * std::cos(t), c.y + radius * std::sin(t)};
}

// The ring between radii `inner` and `outer`, as quads between the two circles.
void ring(Renderer& r, Vec2 c, float inner, float outer, Color color) {
    for (int i = 0; i < kSegments; ++i)
        quad(r, onCircle(c, inner, i), onCircle(c, outer, i), onCircle(c, outer, i + 1), onCircle(c, inner, i + 1), color);
}

// A filled disc, as wedges (centre, and three points along the arc) so no triangle is flat.
void disc(Renderer& r, Vec2 c, float radius, Color color) {
    for (int i = 0; i < kSegments; ++i)
        quad(r, c, onCircle(c, radius, i), onCircle(c, radius, i + 0.5f), onCircle(c, radius, i + 1), color);
}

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
    if (!open_) return;
    box(r, {{0, 0}, {1096, 640}}, kPanel);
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
    float arm = radius * 0.45f;
    stroke(r, {c.x - arm, c.y - arm}, {c.x + arm, c.y + arm}, 10, kCross);
    stroke(r, {c.x - arm, c.y + arm}, {c.x + arm, c.y - arm}, 10, kCross);
}

} // namespace eng
