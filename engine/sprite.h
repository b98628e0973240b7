#pragma once
// A node that shows one image at its natural size.
#include <string>

#include "node.h"

namespace eng {

struct Texture;
class TextureCache;

/// Draws `texture` alpha-blended over a `size` (points) content rectangle placed by `world`,
/// tinted by `color` and faded by `opacity` (0..255).
void drawTexture(Renderer& renderer, const Transform& world, const Texture* texture, Size size,
                 Color color, uint8_t opacity);

/// Shows one image; the content size is the image's size (0 x 0 when the file is missing).
class Sprite : public Node {
public:
    /// A sprite with no image and no cache (it shows what setTexture gives it), anchored at its centre.
    Sprite();
    /// Shows `file` from `textures` (not owned), anchored at its centre.
    Sprite(TextureCache& textures, const std::string& file);
    /// Replaces the image by `file` from the sprite's cache and takes its size (a sprite built
    /// without a cache shows nothing, as for a missing file).
    void setImage(const std::string& file);
    /// Shows an already loaded texture (nullptr shows nothing) and takes its size.
    void setTexture(const Texture* texture);
    /// The texture shown, or nullptr.
    const Texture* texture() const { return texture_; }
    /// The file name of the image shown, or "" for none.
    const std::string& imageFile() const { return file_; }
    /// Draws the image over the content rectangle, tinted by color() and faded by opacity().
    void draw(Renderer& renderer, const Transform& world) override;
    /// Adds the image shown.
    void addTextures(std::vector<const Texture*>& out) const override { out.push_back(texture_); }

private:
    TextureCache* textures_ = nullptr;
    const Texture* texture_ = nullptr;
    std::string file_;
};

} // namespace eng
