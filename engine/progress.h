#pragma once
// The bar-type progress display: shows the left `percent` of its image.
#include <string>

#include "node.h"

namespace eng {

struct Texture;

/// A horizontal bar that fills from left to right.
class ProgressBar : public Node {
public:
    /// A bar showing the image `file` (its size is the content size), empty at first.
    explicit ProgressBar(const std::string& file);
    /// Sets how much shows, in percent 0..100; values outside are clamped.
    void setPercent(float percent);
    /// How much shows, in percent 0..100.
    float percent() const { return percent_; }
    /// The bar's image (nullptr when its file is missing).
    const Texture* texture() const { return texture_; }
    /// Draws the left `percent` of the image.
    void draw(Renderer& renderer, const Transform& world) override;

private:
    const Texture* texture_ = nullptr;
    float percent_ = 0;
};

} // namespace eng
