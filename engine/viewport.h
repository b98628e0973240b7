#pragma once
// Where the design space lands on a screen: the 1096 x 640 safe area scaled uniformly, as large
// as it fits whole, and centred; the rest of the screen shows more of the scene around it.
#include "math.h"

namespace eng {

/// The design space on a screen of pixels (origin top-left, y down).
struct Viewport {
    int width = 0, height = 0;  ///< the screen, in pixels
    float scale = 1;            ///< pixels per point
    Vec2 origin;                ///< where the design point (0, 0) lands, in pixels from the top-left

    /// The design point under screen pixel `p` (points outside 0..1096 x 0..640 past the safe area).
    constexpr Vec2 toDesign(Vec2 p) const { return {(p.x - origin.x) / scale, (origin.y - p.y) / scale}; }
    /// The screen pixel of design point `p`.
    constexpr Vec2 toScreen(Vec2 p) const { return {origin.x + p.x * scale, origin.y - p.y * scale}; }
    /// The part of the design space the whole screen shows, in points (holds the safe area).
    constexpr Rect visible() const {
        Vec2 lowerLeft = toDesign({0, float(height)});
        return {lowerLeft, {float(width) / scale, float(height) / scale}};
    }
    /// The picture scale this screen needs: its pixels per point rounded up (1 for 1 or less).
    int pixelScale() const { return std::max(1, int(std::ceil(scale - 0.01f))); }
};

/// The viewport of a `width` x `height` pixel screen; a screen with no size gets scale 1 at (0, 0).
constexpr Viewport fitSafeArea(int width, int height) {
    if (width <= 0 || height <= 0) return {};
    float scale = std::min(float(width) / kDesignSize.width, float(height) / kDesignSize.height);
    return {width, height, scale,
            {(float(width) - kDesignSize.width * scale) / 2, (float(height) + kDesignSize.height * scale) / 2}};
}

/// The design point at the safe area's centre.
inline constexpr Vec2 kDesignCentre{kDesignSize.width / 2, kDesignSize.height / 2};

} // namespace eng
