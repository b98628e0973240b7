/*
 * Turns a node's content rectangle into one textured quad; setting a sprite's image also sets its
 * content size, which draw then uses.
 */
#include "sprite.h"

#include "renderer.h"
#include "texture.h"

namespace eng {

void drawTexture(Renderer& renderer, const Transform& world, const Texture* texture, Size size,
                 Color color, uint8_t opacity) {
    if (!texture || size.width <= 0 || size.height <= 0 || opacity == 0) return;
    // The opacity replaces any alpha that color carries.
    Color c{color.r, color.g, color.b, opacity};
    // v runs from 1 at y = 0 to 0 at y = size.height, flipping the image against local y.
    Vertex q[4] = {{world.apply({0, 0}), {0, 1}, c},
                   {world.apply({size.width, 0}), {1, 1}, c},
                   {world.apply({size.width, size.height}), {1, 0}, c},
                   {world.apply({0, size.height}), {0, 0}, c}};
    renderer.drawQuad(texture, q, Blend::Alpha);
}

Sprite::Sprite() { setAnchor({0.5f, 0.5f}); }

Sprite::Sprite(TextureCache& textures, const std::string& file) : Sprite() {
    textures_ = &textures;
    setImage(file);
}

void Sprite::setImage(const std::string& file) {
    setTexture(textures_ ? textures_->get(file) : nullptr);
    // Must follow setTexture, which overwrites file_; the requested name stays even when no
    // texture was found.
    file_ = file;
}

void Sprite::setTexture(const Texture* texture) {
    texture_ = texture;
    file_ = texture ? texture->name : std::string();
    setContentSize(texture ? Size{float(texture->width()), float(texture->height())} : Size{});
}

void Sprite::draw(Renderer& renderer, const Transform& world) {
    drawTexture(renderer, world, texture_, contentSize(), color(), opacity());
}

} // namespace eng
