#pragma once
// Small value types of the design space: points, sizes, rectangles, colours, 2D transforms.
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace eng {

/// A point or offset in points (design space: origin lower left, y up).
struct Vec2 {
    float x = 0, y = 0;  ///< points
    /// The origin.
    constexpr Vec2() = default;
    /// The point (x_, y_).
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    /// The sum, axis by axis.
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    /// The difference, axis by axis.
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    /// The opposite offset.
    constexpr Vec2 operator-() const { return {-x, -y}; }
    /// Both axes times `s`.
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    /// Exactly equal on both axes.
    constexpr bool operator==(const Vec2&) const = default;
    /// Adds `o`, axis by axis.
    Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
    /// The distance from the origin, in points.
    float length() const { return std::sqrt(x * x + y * y); }
};

/// A width and height in points.
struct Size {
    float width = 0, height = 0;  ///< points
    /// Exactly equal in both.
    constexpr bool operator==(const Size&) const = default;
};

/// The design space the game is drawn in, in points: the safe area every screen shows whole.
inline constexpr Size kDesignSize{1096, 640};

/// An axis-aligned rectangle: origin is its lower-left corner.
struct Rect {
    Vec2 origin;  ///< the lower-left corner, in points
    Size size;    ///< in points
    /// The left edge's x, in points.
    constexpr float minX() const { return origin.x; }
    /// The bottom edge's y, in points.
    constexpr float minY() const { return origin.y; }
    /// The right edge's x, in points.
    constexpr float maxX() const { return origin.x + size.width; }
    /// The top edge's y, in points.
    constexpr float maxY() const { return origin.y + size.height; }
    /// The middle point, in points.
    constexpr Vec2 center() const { return {origin.x + size.width / 2, origin.y + size.height / 2}; }
    /// True when p lies inside or on any of the four edges.
    constexpr bool contains(Vec2 p) const {
        return p.x >= minX() && p.x <= maxX() && p.y >= minY() && p.y <= maxY();
    }
    /// True when the two rectangles overlap or touch.
    constexpr bool intersects(const Rect& o) const {
        return !(maxX() < o.minX() || o.maxX() < minX() || maxY() < o.minY() || o.maxY() < minY());
    }
    /// Exactly equal origin and size.
    constexpr bool operator==(const Rect&) const = default;
};

/// An 8-bit-per-channel colour; a is opacity 0..255.
struct Color {
    uint8_t r = 255, g = 255, b = 255, a = 255;  ///< 0..255 each
    /// Exactly equal channels.
    constexpr bool operator==(const Color&) const = default;
};

/// A 2D affine transform: x' = a x + c y + tx, y' = b x + d y + ty.
struct Transform {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;  ///< tx, ty in points
    /// Where the transform takes point `p`.
    constexpr Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    /// This transform applied after `inner` (inner first).
    constexpr Transform operator*(const Transform& inner) const {
        return {a * inner.a + c * inner.b, b * inner.a + d * inner.b,
                a * inner.c + c * inner.d, b * inner.c + d * inner.d,
                a * inner.tx + c * inner.ty + tx, b * inner.tx + d * inner.ty + ty};
    }
    /// The inverse; the identity when the transform is singular (a zero scale).
    Transform inverse() const {
        float det = a * d - b * c;
        if (std::fabs(det) < 1e-12f) return {};
        float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
    }
};

/// The smallest axis-aligned rectangle holding `r` after transform `t`.
inline Rect transformRect(const Rect& r, const Transform& t) {
    Vec2 p[4] = {t.apply({r.minX(), r.minY()}), t.apply({r.maxX(), r.minY()}),
                 t.apply({r.minX(), r.maxY()}), t.apply({r.maxX(), r.maxY()})};
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const Vec2& q : p) {
        x0 = std::min(x0, q.x); x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y); y1 = std::max(y1, q.y);
    }
    return {{x0, y0}, {x1 - x0, y1 - y0}};
}

} // namespace eng
