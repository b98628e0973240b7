#pragma once
// An off-screen frame drawn by the software renderer: screenshots and pixel tests.
#include <string>

#include "engine/soft/pixman_renderer.h"

namespace eng {

/// A frame with the engine's software renderer on it; needs no display.
class SoftwareCanvas {
public:
    /// A canvas of `width` x `height` pixels (by default kDesignSize: the safe area at 1:1).
    explicit SoftwareCanvas(int width = int(kDesignSize.width), int height = int(kDesignSize.height))
        : renderer_(width, height) {}
    SoftwareCanvas(const SoftwareCanvas&) = delete;
    SoftwareCanvas& operator=(const SoftwareCanvas&) = delete;

    /// The engine's renderer drawing on this canvas.
    PixmanRenderer& renderer() { return renderer_; }
    /// Writes the frame as a PNG; false (with the reason on stderr) when it cannot.
    bool savePng(const std::string& path);
    /// The colour at pixel (x, y), counted from the top-left; transparent black outside the canvas.
    Color pixel(int x, int y) const { return renderer_.pixel(x, y); }

private:
    PixmanRenderer renderer_;
};

} // namespace eng
