/*
 * Turns picture bytes into pixels through SDL_image, either as plain RGBA rows or as the 32-bit
 * ARGB words of a Bitmap. Paths are read through files_, which may refuse one, while bytes already
 * in memory get their cost check here; both then meet in loadBytes. A failed step hands on a null
 * surface, which ends as nullopt.
 */
#include "sdl_image_decoder.h"

#include <SDL.h>
#include <SDL_image.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/manifest.h"

namespace eng {

namespace {

struct FreeSurface { void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); } };
using SurfacePtr = std::unique_ptr<SDL_Surface, FreeSurface>;

// The surface itself when its bytes are R, G, B, A, else a converted copy.
SurfacePtr asRgba(SurfacePtr surface) {
    // Null passes straight through, so callers test once, after the conversion.
    if (!surface || surface->format->format == SDL_PIXELFORMAT_RGBA32) return surface;
    return SurfacePtr(SDL_ConvertSurfaceFormat(surface.get(), SDL_PIXELFORMAT_RGBA32, 0));
}

// Converts a decoded surface to tightly packed RGBA rows.
std::optional<Image> takeSurface(SDL_Surface* decoded) {
    SurfacePtr rgba = asRgba(SurfacePtr(decoded));
    if (!rgba) return std::nullopt;
    Image image;
    image.width = rgba->w;
    image.height = rgba->h;
    const size_t row = size_t(rgba->w) * 4;
    image.rgba.resize(row * size_t(rgba->h));
    SDL_LockSurface(rgba.get());
    // Copied row by row because SDL may pad rows: pitch can exceed width * 4, while Image has no
    // gaps.
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(image.rgba.data() + row * y, static_cast<const uint8_t*>(rgba->pixels) + size_t(rgba->pitch) * y, row);
    SDL_UnlockSurface(rgba.get());
    return image;
}

// Decodes image file bytes held in memory; null when they are unreadable.
SDL_Surface* loadBytes(const std::vector<uint8_t>& bytes) {
    // SDL takes the length as an int, so a larger size would not survive the cast below.
    if (bytes.empty() || bytes.size() > size_t(INT_MAX)) return nullptr;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    // The 1 makes SDL_image close rw, even when decoding fails.
    return rw ? IMG_Load_RW(rw, 1) : nullptr;
}

} // namespace

std::optional<Image> SdlImageDecoder::decodeFile(const std::string& path) {
    std::optional<std::vector<uint8_t>> bytes = files_.read(path);
    if (!bytes) return std::nullopt;
    return takeSurface(loadBytes(*bytes));
}

std::optional<Image> SdlImageDecoder::decodeMemory(const std::vector<uint8_t>& bytes) {
    if (tooDearToDecode(bytes)) return std::nullopt;
    return takeSurface(loadBytes(bytes));
}

std::optional<std::pair<int, int>> SdlImageDecoder::readSize(const std::string& path) {
    return imageFileSize(path);
}

std::optional<Bitmap> SdlImageDecoder::decodeBitmap(const std::string& path) {
    std::optional<std::vector<uint8_t>> bytes = files_.read(path);
    // A refusal gives a bitmap with no pixels, and any other failed read gives nullopt, so callers
    // can tell the two apart.
    if (!bytes) return files_.refused(path) ? std::optional<Bitmap>(Bitmap{}) : std::nullopt;
    SurfacePtr surface(loadBytes(*bytes));
    bytes.reset();  // the file's bytes are not needed past decoding
    if (!surface) return std::nullopt;
    SDL_LockSurface(surface.get());
    std::optional<Bitmap> out;
    if (surface->format->format == SDL_PIXELFORMAT_RGB24) {
        // A JPEG: opaque, nothing to trim, one pass into the bitmap.
        Bitmap b;
        b.width = surface->w;
        b.height = surface->h;
        b.opaque = true;
        b.pixels.resize(size_t(b.width) * size_t(b.height));
        uint32_t* o = b.pixels.data();
        for (int y = 0; y < b.height; ++y) {
            const uint8_t* p = static_cast<const uint8_t*>(surface->pixels) + size_t(surface->pitch) * y;
            // Bytes R, G, B become one word with full alpha: 255, 128, 0 gives 0xffff8000. At
            // alpha 255 premultiplying changes nothing, so it is skipped.
            for (int x = 0; x < b.width; ++x, p += 3) *o++ = 0xff000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        }
        out = std::move(b);
    }
    SDL_UnlockSurface(surface.get());
    if (out) return out;
    // Other formats, such as those with alpha or a palette, take this slower route; the move lets
    // asRgba free the original once it is converted.
    SurfacePtr rgba = asRgba(std::move(surface));
    if (!rgba) return std::nullopt;
    SDL_LockSurface(rgba.get());
    // Takes the pitch, so padded rows are read in place without the packed copy takeSurface makes.
    out = makeBitmap(static_cast<const uint8_t*>(rgba->pixels), rgba->w, rgba->h, size_t(rgba->pitch));
    SDL_UnlockSurface(rgba.get());
    return out;
}

} // namespace eng
