/*
 * Draws frames into a surface in memory and reads them back, as a PNG or pixel by pixel; both
 * readers flush SDL's queued drawing first.
 */
#include "software_canvas.h"

#include <SDL_image.h>

#include <cstdio>
#include <stdexcept>

namespace eng {

SoftwareCanvas::SoftwareCanvas() {
    const int w = int(kDesignSize.width), h = int(kDesignSize.height);
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (surface_) sdl_ = SDL_CreateSoftwareRenderer(surface_);
    if (!sdl_) {
        // The message is copied before further SDL calls can replace it. The surface is freed here
        // because a constructor that throws never reaches its destructor.
        std::string why = SDL_GetError();
        SDL_FreeSurface(surface_);
        throw std::runtime_error("cannot make the off-screen canvas: " + why);
    }
    renderer_ = std::make_unique<SdlRenderer>(sdl_, w, h);
}

SoftwareCanvas::~SoftwareCanvas() {
    renderer_.reset();  // its textures belong to sdl_
    // Goes before the surface, which it draws into.
    SDL_DestroyRenderer(sdl_);
    SDL_FreeSurface(surface_);
}

bool SoftwareCanvas::savePng(const std::string& path) {
    SDL_RenderFlush(sdl_);
    if (IMG_SavePNG(surface_, path.c_str()) == 0) return true;
    std::fprintf(stderr, "tidyhome: cannot write %s: %s\n", path.c_str(), SDL_GetError());
    return false;
}

Color SoftwareCanvas::pixel(int x, int y) {
    if (x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return {0, 0, 0, 0};
    SDL_RenderFlush(sdl_);
    SDL_LockSurface(surface_);
    const auto* row = static_cast<const uint8_t*>(surface_->pixels) + size_t(surface_->pitch) * y;
    // Pitch counts bytes, so the row is found in bytes and only then indexed in 32-bit pixels.
    Uint32 value = reinterpret_cast<const Uint32*>(row)[x];
    SDL_UnlockSurface(surface_);
    Color c;
    SDL_GetRGBA(value, surface_->format, &c.r, &c.g, &c.b, &c.a);
    return c;
}

} // namespace eng
