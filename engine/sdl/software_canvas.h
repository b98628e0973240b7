#pragma once
// An off-screen 1096 x 640 frame drawn by SDL's software renderer: screenshots and pixel tests.
#include <memory>
#include <string>

#include <SDL.h>

#include "sdl_renderer.h"

namespace eng {

/// A design-sized RGBA surface with a software SDL_Renderer and an SdlRenderer on it; needs no display.
class SoftwareCanvas {
public:
    /// Throws std::runtime_error when SDL cannot make the surface or its renderer.
    SoftwareCanvas();
    ~SoftwareCanvas();
    SoftwareCanvas(const SoftwareCanvas&) = delete;
    SoftwareCanvas& operator=(const SoftwareCanvas&) = delete;

    /// The engine's renderer drawing on this canvas.
    Renderer& renderer() { return *renderer_; }
    /// The SDL renderer underneath (benchmarks draw on it directly).
    SDL_Renderer* sdlRenderer() { return sdl_; }
    /// Writes the frame as a PNG; false (with SDL's reason on stderr) when it cannot.
    bool savePng(const std::string& path);
    /// The colour at pixel (x, y), counted from the top-left; transparent black outside the canvas.
    Color pixel(int x, int y);

private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    std::unique_ptr<SdlRenderer> renderer_;
};

} // namespace eng
