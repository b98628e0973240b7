#pragma once
// The bar-type progress display: shows the left `percent` of its image.
#include <string>

#include "node.h"

namespace eng {

struct Texture;
class TextureCache;

/// A horizontal bar that fills from left to right.
class ProgressBar : public Node {
public:
    /// A bar showing the image `file` from `textures` (not owned; its size is the content size),
    /// empty at first.
    ProgressBar(TextureCache& textures, const std::string& file);
    /// Sets how much shows, in percent 0..100; values outside are clamped.
    void setPercent(float percent);
    /// How much shows, in percent 0..100.
    float percent() const { return percent_; }
    /// The bar's image (nullptr when its file is missing).
    const Texture* texture() const { return texture_; }
    /// Draws the left `percent` of the image.
    void draw(Renderer& renderer, const Transform& world) override;
    /// Adds the bar's image.
    void addTextures(std::vector<const Texture*>& out) const override { out.push_back(texture_); }

private:
    const Texture* texture_ = nullptr;
    float percent_ = 0;
};

} // namespace eng
