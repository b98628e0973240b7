#pragma once
// The bar-type progress display: shows the left `percent` of its image.
#include <string>

#include "node.h"

namespace eng {

struct Texture;

/// A horizontal bar that fills from left to right.
class ProgressBar : public Node {
public:
    explicit ProgressBar(const std::string& file);
    /// 0..100; values outside are clamped.
    void setPercent(float percent);
    float percent() const { return percent_; }
    const Texture* texture() const { return texture_; }
    void draw(Renderer& renderer, const Transform& world) override;

private:
    const Texture* texture_ = nullptr;
    float percent_ = 0;
};

} // namespace eng
