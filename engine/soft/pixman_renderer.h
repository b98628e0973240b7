#pragma once
// The game's software renderer: premultiplied images composited through pixman, and of each frame
// only the part that differs from the frame before drawn again.
#include <cstdint>
#include <string>
#include <vector>

#include <pixman.h>

#include "engine/renderer.h"
#include "engine/viewport.h"

namespace eng {

/// A rectangle of output pixels, origin top-left; empty when w or h is 0.
struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;  ///< pixels
};

/// Draws the design space onto a frame of pixels it owns, the safe area scaled uniformly and
/// centred (fitSafeArea). Quads are recorded during the frame and drawn at endFrame, clipped to
/// where this frame's quads differ from the last's. One colour tints a whole quad (its first
/// corner's). Pictures at their own pixel size are copied; scaled ones are sampled bilinearly.
class PixmanRenderer : public Renderer {
public:
    /// A frame of `width` x `height` pixels.
    PixmanRenderer(int width, int height);
    ~PixmanRenderer() override;
    PixmanRenderer(const PixmanRenderer&) = delete;
    PixmanRenderer& operator=(const PixmanRenderer&) = delete;

    /// Starts recording a frame cleared to `clear`.
    void beginFrame(Color clear) override;
    /// Records a quad (its image is decoded now if it was not yet).
    void drawQuad(const Texture* texture, const Vertex (&corners)[4], Blend blend) override;
    /// Draws the part of the frame that changed. Quads drawn after it join the frame, and another
    /// endFrame draws them.
    void endFrame() override;

    /// True when the last frame differs from the one before it.
    bool frameChanged() const { return changed_.w > 0; }
    /// The pixels the last frame drew again (empty when nothing changed).
    PixelRect changedRect() const { return changed_; }
    /// Forgets the last frame, so the next one is drawn whole.
    void invalidate() { valid_ = false; }

    /// The frame: one 0xffRRGGBB word a pixel, rows from the top, width() words a row.
    const uint32_t* pixels() const { return frame_.data(); }
    /// The frame's width in pixels.
    int width() const { return width_; }
    /// The frame's height in pixels.
    int height() const { return height_; }
    /// Where the design space lands on the frame.
    const Viewport& viewport() const { return viewport_; }
    /// The colour at pixel (x, y), counted from the top-left; transparent black outside.
    Color pixel(int x, int y) const;

private:
    struct Quad {
        const Texture* texture = nullptr;
        uint64_t generation = 0;
        Blend blend = Blend::Alpha;
        Vertex v[4];  // output pixels, y down; uv over the kept bitmap
        pixman_box32_t box{};    // every pixel it may touch
        pixman_box32_t cover{};  // pixels it paints over entirely (empty unless opaque and upright)
        bool extended = false;   // a backdrop whose edges continue to the frame's edges
        bool operator==(const Quad& o) const;
    };
    void damage(const Quad& q);
    void drawImage(const Quad& q);
    void drawSolid(const Quad& q);
    void fillRect(const Quad& q, const pixman_color_t& colour, pixman_op_t op);

    int width_, height_;
    Viewport viewport_;
    std::vector<uint32_t> frame_;
    std::vector<uint32_t> scratch_;  // a tinted copy of the image being drawn
    pixman_image_t* target_ = nullptr;
    std::vector<Quad> quads_;  // this frame's
    std::vector<Quad> shown_;  // those the pixels show
    Color clear_{}, lastClear_{};
    bool valid_ = false;
    std::vector<pixman_box32_t> changedBoxes_;  // the boxes of the quads that differ
    pixman_region32_t damage_;                  // the part of the frame drawn again
    std::vector<pixman_region32_t> visible_;  // per quad: the damage it shows through
    PixelRect changed_;
};

/// Writes `width` x `height` 0xffRRGGBB pixels (rows `stride` words apart) as an RGB PNG with fast
/// compression; false, with the reason on stderr, when it cannot.
bool writePng(const std::string& path, const uint32_t* pixels, int width, int height, int stride);

} // namespace eng
