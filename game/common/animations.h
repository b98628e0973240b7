#pragma once
// Small sprite helpers of the home scene.
#include <string>

namespace eng {
class Node;
class Sprite;
} // namespace eng

namespace game {

class Animations {
public:
    Animations() = delete;
    /// Shows image `fileName` (through the texture cache) on `sprite`, taking its size.
    static void changetexture(eng::Sprite* sprite, const std::string& fileName);
    /// Moves `node` by (dx, dy) over t seconds and back over t seconds; it ends where it started.
    static void shake(eng::Node* node, float dx, float dy, float t);
};

} // namespace game
