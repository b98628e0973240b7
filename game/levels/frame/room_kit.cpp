#include "game/levels/frame/room_kit.h"

#include <algorithm>

namespace game {

std::string numberedFile(const char* stem, int k) { return stem + std::to_string(k) + ".png"; }

namespace {

// The shift that brings [low, high] inside [0, edge]; a span wider than the edge is centred.
float shiftInside(float low, float high, float edge) {
    if (high - low > edge) return (edge - low - high) / 2;
    if (low < 0) return -low;
    if (high > edge) return edge - high;
    return 0;
}

} // namespace

eng::Vec2 keptOnScreen(eng::Rect box, eng::Vec2 at, eng::Size screen) {
    return {at.x + shiftInside(box.minX(), box.maxX(), screen.width),
            at.y + shiftInside(box.minY() - kBobHeight, box.maxY() + kBobHeight, screen.height)};
}

} // namespace game
