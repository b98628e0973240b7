/*
 * Composes a frame from the director's scene and the overlays, and builds the overlays' shapes out
 * of quads. The director draws through a wrapper that swallows its endFrame, so drawFrame can add
 * the overlays to the still open frame and close it once. Solid shapes pass no texture and colour
 * their corners; image passes a texture with white corners.
 */
#include "overlay.h"

#include <cmath>
#include <numbers>

#include "engine/director.h"
#include "engine/renderer.h"
#include "engine/texture.h"

namespace eng {

namespace {

// Passes the director's frame on, all but its end.
class FrameWithoutEnd : public Renderer {
public:
    explicit FrameWithoutEnd(Renderer& inner) : inner_(inner) {}
    void beginFrame(Color clear) override { inner_.beginFrame(clear); }
    void drawQuad(const Texture* texture, const Vertex (&corners)[4], Blend blend) override {
        inner_.drawQuad(texture, corners, blend);
    }
    void endFrame() override {}

private:
    Renderer& inner_;
};

} // namespace

void drawFrame(Director& director, Renderer& renderer, std::initializer_list<const Overlay*> overlays) {
    FrameWithoutEnd scene(renderer);
    director.draw(scene);
    // Later overlays cover earlier ones; closed ones are called too, so each draw must check
    // isOpen itself.
    for (const Overlay* o : overlays) o->draw(renderer);
    renderer.endFrame();
}

namespace shapes {

namespace {

void quad(Renderer& r, Vec2 a, Vec2 b, Vec2 c, Vec2 d, Color color) {
    Vertex q[4] = {{a, {0, 0}, color}, {b, {0, 0}, color}, {c, {0, 0}, color}, {d, {0, 0}, color}};
    r.drawQuad(nullptr, q, Blend::Alpha);
}

// Points on the circle of `radius` around c, at step i of kSegments (halves allowed).
constexpr int kSegments = 32;
Vec2 onCircle(Vec2 c, float radius, float i) {
    // Step 8 of 32 is a quarter turn, the point straight above c.
    float t = 2 * std::numbers::pi_v<float> * i / kSegments;
    return {c.x + radius * std::cos(t), c.y + radius * std::sin(t)};
}

} // namespace

void box(Renderer& r, Rect b, Color color) {
    quad(r, {b.minX(), b.minY()}, {b.maxX(), b.minY()}, {b.maxX(), b.maxY()}, {b.minX(), b.maxY()}, color);
}

void stroke(Renderer& r, Vec2 a, Vec2 b, float width, Color color) {
    Vec2 d = b - a;
    float len = d.length();
    // Equal ends give no direction, and the division below would be by zero.
    if (len <= 0) return;
    // Half the width, square to the stroke: from (0, 0) to (10, 0) at width 4, n is (0, 2).
    Vec2 n{-d.y / len * width / 2, d.x / len * width / 2};
    quad(r, a - n, b - n, b + n, a + n, color);
}

void ring(Renderer& r, Vec2 c, float inner, float outer, Color color) {
    // Neighbouring segments share an edge, and the last ends at step 32, back at the start.
    for (int i = 0; i < kSegments; ++i)
        quad(r, onCircle(c, inner, i), onCircle(c, outer, i), onCircle(c, outer, i + 1), onCircle(c, inner, i + 1), color);
}

// As wedges (centre, and three points along the arc) so no triangle is flat.
void disc(Renderer& r, Vec2 c, float radius, Color color) {
    for (int i = 0; i < kSegments; ++i)
        quad(r, c, onCircle(c, radius, i), onCircle(c, radius, i + 0.5f), onCircle(c, radius, i + 1), color);
}

// The arm is measured along each axis, so 10 puts the tips about 14.1 from c.
void cross(Renderer& r, Vec2 c, float arm, float width, Color color) {
    stroke(r, {c.x - arm, c.y - arm}, {c.x + arm, c.y + arm}, width, color);
    stroke(r, {c.x - arm, c.y + arm}, {c.x + arm, c.y - arm}, width, color);
}

void image(Renderer& r, const Texture* texture, Vec2 c) {
    if (!texture || texture->width() <= 0 || texture->height() <= 0) return;
    float w = float(texture->width()) / 2, h = float(texture->height()) / 2;
    const Color white{255, 255, 255, 255};
    // Design y grows upward, so the low edge takes v = 1, the picture's bottom.
    Vertex q[4] = {{{c.x - w, c.y - h}, {0, 1}, white}, {{c.x + w, c.y - h}, {1, 1}, white},
                   {{c.x + w, c.y + h}, {1, 0}, white}, {{c.x - w, c.y + h}, {0, 0}, white}};
    r.drawQuad(texture, q, Blend::Alpha);
}

} // namespace shapes

} // namespace eng
