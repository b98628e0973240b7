/*
 * Swaps a sprite's image, and moves a node away and back by opposite offsets, taking 2 * t
 * seconds.
 */
#include "game/common/animations.h"

#include "engine/action.h"
#include "engine/sprite.h"

namespace game {

void Animations::changetexture(eng::Sprite* sprite, const std::string& fileName) { sprite->setImage(fileName); }

void Animations::shake(eng::Node* node, float dx, float dy, float t) {
    node->run(eng::seq(eng::moveBy(t, {dx, dy}), eng::moveBy(t, {-dx, -dy})));
}

} // namespace game
