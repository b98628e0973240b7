/*
 * Draws a bar that reveals its image from the left: one fraction shortens both the quad and its
 * texture coordinates, so the picture is cut off rather than squeezed.
 */
#include "progress.h"

#include <algorithm>

#include "renderer.h"
#include "texture.h"

namespace eng {

ProgressBar::ProgressBar(TextureCache& textures, const std::string& file) {
    setAnchor({0.5f, 0.5f});
    texture_ = textures.get(file);
    if (texture_) setContentSize({float(texture_->width()), float(texture_->height())});
}

void ProgressBar::setPercent(float percent) { percent_ = std::clamp(percent, 0.0f, 100.0f); }

void ProgressBar::draw(Renderer& renderer, const Transform& world) {
    Size size = contentSize();
    if (!texture_ || percent_ <= 0 || opacity() == 0) return;
    float f = percent_ / 100.0f;
    float w = size.width * f;
    Color c = color();
    c.a = opacity();
    // At 25 percent of an image 200 points wide, w is 50 and f is 0.25. v is 1 on the lower
    // corners because y runs up while v runs down.
    Vertex q[4] = {{world.apply({0, 0}), {0, 1}, c},
                   {world.apply({w, 0}), {f, 1}, c},
                   {world.apply({w, size.height}), {f, 0}, c},
                   {world.apply({0, size.height}), {0, 0}, c}};
    renderer.drawQuad(texture_, q, Blend::Alpha);
}

} // namespace eng
