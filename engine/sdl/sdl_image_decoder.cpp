#include "sdl_image_decoder.h"

#include <SDL.h>
#include <SDL_image.h>

#include <climits>
#include <cstring>

namespace eng {

namespace {

// Converts a decoded surface to tightly packed RGBA rows and frees it.
std::optional<Image> takeSurface(SDL_Surface* surface) {
    if (!surface) return std::nullopt;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(surface);
    if (!rgba) return std::nullopt;
    Image image;
    image.width = rgba->w;
    image.height = rgba->h;
    const size_t row = size_t(rgba->w) * 4;
    image.rgba.resize(row * size_t(rgba->h));
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(image.rgba.data() + row * y, static_cast<const uint8_t*>(rgba->pixels) + size_t(rgba->pitch) * y, row);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return image;
}

} // namespace

std::optional<Image> SdlImageDecoder::decodeFile(const std::string& path) {
    return takeSurface(IMG_Load(path.c_str()));
}

std::optional<Image> SdlImageDecoder::decodeMemory(const std::vector<uint8_t>& bytes) {
    if (bytes.empty() || bytes.size() > size_t(INT_MAX)) return std::nullopt;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) return std::nullopt;
    return takeSurface(IMG_Load_RW(rw, 1));
}

} // namespace eng
