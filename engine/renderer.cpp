/*
 * Geometry tests and cropping for textured quads, with no state and no drawing of its own.
 * coversSafeArea relies on isUpright, since a quad's bounds only describe its real cover when its
 * sides lie along the axes. cropToBitmap rebuilds the quad's map from texture coordinates to
 * positions and uses it to place the corners of the part a bitmap holds.
 */
#include "renderer.h"

#include <algorithm>
#include <cmath>

#include "texture.h"

namespace eng {

namespace {
bool near(float a, float b) { return std::fabs(a - b) < 1e-3f; }
} // namespace

bool isUpright(const Vertex (&q)[4]) {
    const Vec2 &v0 = q[0].pos, &v1 = q[1].pos, &v2 = q[2].pos, &v3 = q[3].pos;
    // The first case has the edge from corner 0 to corner 1 horizontal, the second has it
    // vertical, as after a quarter turn. Only equality is tested, so mirrored quads pass too.
    return (near(v0.x, v3.x) && near(v1.x, v2.x) && near(v0.y, v1.y) && near(v2.y, v3.y)) ||
           (near(v0.y, v3.y) && near(v1.y, v2.y) && near(v0.x, v1.x) && near(v2.x, v3.x));
}

bool coversSafeArea(const Vertex (&q)[4]) {
    if (!isUpright(q)) return false;
    auto [x0, x1] = std::minmax({q[0].pos.x, q[1].pos.x, q[2].pos.x, q[3].pos.x});
    auto [y0, y1] = std::minmax({q[0].pos.y, q[1].pos.y, q[2].pos.y, q[3].pos.y});
    constexpr float kSlack = 0.5f;
    return x0 <= kSlack && y0 <= kSlack && x1 >= kDesignSize.width - kSlack && y1 >= kDesignSize.height - kSlack;
}

bool cropToBitmap(const Texture& texture, const Bitmap& bitmap, const Vertex (&q)[4], Vertex (&out)[4]) {
    if (bitmap.width <= 0 || bitmap.height <= 0 || texture.width() <= 0 || texture.height() <= 0) return false;
    // The quad is a parallelogram, affine in (u, v): corner 3 has (u0, v0), corner 1 (u1, v1).
    const float u0 = q[3].uv.x, v0 = q[3].uv.y, u1 = q[1].uv.x, v1 = q[1].uv.y;
    // The steps below divide by these spans, so a quad with no extent in u or v is turned away
    // first.
    if (u1 == u0 || v1 == v0) return false;
    const Vec2 du = (q[2].pos - q[3].pos) * (1 / (u1 - u0));
    const Vec2 dv = (q[0].pos - q[3].pos) * (1 / (v1 - v0));
    auto at = [&](float u, float v) { return q[3].pos + du * (u - u0) + dv * (v - v0); };
    // The bitmap's rectangle in the image's coordinates, met with the quad's.
    const float W = float(texture.width() * bitmap.scale), H = float(texture.height() * bitmap.scale);
    // For a texture 100 wide at scale 2, W is 200, and a bitmap at x 50 that is 100 wide covers u
    // 0.25 to 0.75. A quad spanning u 0 to 0.5 then keeps 0.25 to 0.5, which uvOf turns into 0 to
    // 0.5 of the bitmap.
    const float bu0 = float(bitmap.x) / W, bu1 = float(bitmap.x + bitmap.width) / W;
    const float bv0 = float(bitmap.y) / H, bv1 = float(bitmap.y + bitmap.height) / H;
    const float a0 = std::max(std::min(u0, u1), bu0), a1 = std::min(std::max(u0, u1), bu1);
    const float b0 = std::max(std::min(v0, v1), bv0), b1 = std::min(std::max(v0, v1), bv1);
    if (a0 >= a1 || b0 >= b1) return false;
    // Keep the corner order: the left/right and top/bottom of the original quad.
    const float l = u0 < u1 ? a0 : a1, r = u0 < u1 ? a1 : a0;
    const float t = v0 < v1 ? b0 : b1, b = v0 < v1 ? b1 : b0;
    auto uvOf = [&](float u, float v) {
        return Vec2{(u - bu0) / (bu1 - bu0), (v - bv0) / (bv1 - bv0)};
    };
    const float us[4] = {l, r, r, l}, vs[4] = {b, b, t, t};
    for (int i = 0; i < 4; ++i) out[i] = {at(us[i], vs[i]), uvOf(us[i], vs[i]), q[i].color};
    return true;
}

} // namespace eng
