/*
 * Draws the engine's quads through SDL_RenderGeometry, joining neighbours that share texture and
 * blend mode into one call. A frame runs beginFrame, any number of drawQuad calls, then endFrame,
 * which sends the last batch but does not present. Each engine Texture gets an SDL copy on first
 * use, remade when its generation changes and dropped once its pixels are no longer resident.
 */
#include "sdl_renderer.h"

#include <algorithm>

#include "engine/texture.h"

namespace eng {

namespace {

SDL_BlendMode sdlBlend(Blend blend) {
    return blend == Blend::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
}

} // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, int width, int height) : renderer_(renderer) {
    setOutputSize(width, height);
}

// The SDL_Renderer is not destroyed here, and it must still be alive, since these textures belong
// to it.
SdlRenderer::~SdlRenderer() {
    for (auto& [tex, up] : uploaded_)
        if (up.texture) SDL_DestroyTexture(up.texture);
}

// The axes scale separately, so an output of another aspect ratio stretches the picture instead of
// adding bars.
void SdlRenderer::setOutputSize(int width, int height) {
    sx_ = float(width) / kDesignSize.width;
    sy_ = float(height) / kDesignSize.height;
    height_ = float(height);
}

void SdlRenderer::beginFrame(Color clear) {
    vertices_.clear();
    indices_.clear();
    batches_ = 0;
    SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, clear.a);
    SDL_RenderClear(renderer_);
}

SDL_Texture* SdlRenderer::upload(const Texture& texture, const Bitmap& bitmap) {
    auto [it, fresh] = uploaded_.try_emplace(&texture);
    Uploaded& up = it->second;
    // A failed upload is remembered too: null is returned until the generation changes, so it is
    // not retried for every quad.
    if (!fresh && up.generation == texture.generation()) return up.texture;
    if (up.texture) SDL_DestroyTexture(up.texture);
    up = {nullptr, texture.generation()};
    if (bitmap.width <= 0 || bitmap.height <= 0) return nullptr;
    up.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                   bitmap.width, bitmap.height);
    if (!up.texture) return nullptr;
    // SDL blends straight alpha on every backend: undo the premultiplication once, here.
    std::vector<uint32_t> straight(bitmap.pixels);
    if (!bitmap.opaque)
        for (uint32_t& p : straight) {
            const uint32_t a = p >> 24;
            // Alpha 0 would divide by zero, and at 255 both forms are equal.
            if (a == 0 || a == 255) continue;
            // Divides by alpha with rounding: at alpha 128 a stored 64 becomes (64 * 255 + 64) /
            // 128 = 128. The cap keeps a channel from spilling into its neighbour.
            auto un = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
            p = a << 24 | un(p >> 16 & 255) << 16 | un(p >> 8 & 255) << 8 | un(p & 255);
        }
    SDL_UpdateTexture(up.texture, nullptr, straight.data(), bitmap.width * 4);
    return up.texture;
}

void SdlRenderer::drawQuad(const Texture* texture, const Vertex (&corners)[4], Blend blend) {
    Vertex cropped[4];
    const Vertex* q = corners;
    SDL_Texture* sdlTexture = nullptr;
    if (texture) {
        const Bitmap& bitmap = texture->bitmap();
        if (!cropToBitmap(*texture, bitmap, corners, cropped)) return;  // nothing visible
        q = cropped;
        sdlTexture = upload(*texture, bitmap);
        if (!sdlTexture) return;  // an image the renderer could not take
    }
    // Any change of state ends the batch. An empty batch also comes here, so its first quad always
    // sets the batch fields; flush must run before they change, because it draws with the old
    // ones.
    if (sdlTexture != batchSdlTexture_ || !texture != !batchTextured_ || blend != batchBlend_ || vertices_.empty()) {
        flush();
        batchSdlTexture_ = sdlTexture;
        batchTextured_ = texture != nullptr;
        batchBlend_ = blend;
    }
    // Read after the flush above, which empties vertices_. The second quad of a batch has base 4
    // and uses indices 4 5 7 5 6 7.
    const int base = static_cast<int>(vertices_.size());
    for (int i = 0; i < 4; ++i) {
        const Vertex& v = q[i];
        // Design space has y up and SDL has y down: with a height of 640 and a scale of 1, y = 600
        // lands 40 pixels from the top.
        vertices_.push_back({{v.pos.x * sx_, height_ - v.pos.y * sy_},
                             {v.color.r, v.color.g, v.color.b, v.color.a},
                             {v.uv.x, v.uv.y}});
    }
    // Split along the lower-right to upper-left diagonal (top-left to bottom-right in pixels):
    // SDL's software renderer then draws an upright quad as a fast rectangle copy. Split the
    // other way, large upright images (a full-screen background) crash its triangle code.
    for (int i : {0, 1, 3, 1, 2, 3}) indices_.push_back(base + i);
}

void SdlRenderer::flush() {
    if (vertices_.empty()) return;
    // SDL takes the blend mode from the texture when there is one, and from the renderer's draw
    // state when there is none.
    if (batchSdlTexture_)
        SDL_SetTextureBlendMode(batchSdlTexture_, sdlBlend(batchBlend_));
    else
        SDL_SetRenderDrawBlendMode(renderer_, sdlBlend(batchBlend_));
    SDL_RenderGeometry(renderer_, batchSdlTexture_, vertices_.data(), static_cast<int>(vertices_.size()),
                       indices_.data(), static_cast<int>(indices_.size()));
    ++batches_;
    vertices_.clear();
    indices_.clear();
}

void SdlRenderer::endFrame() {
    // Must come before the cleanup, since the waiting batch may use a texture that is destroyed
    // there.
    flush();
    // Let go of the copies of images whose pixels the cache has freed.
    std::erase_if(uploaded_, [](const auto& entry) {
        // This reads through the Texture pointer used as key, so a Texture must stay alive as long
        // as it has an entry.
        if (entry.first->resident()) return false;
        if (entry.second.texture) SDL_DestroyTexture(entry.second.texture);
        return true;
    });
}

} // namespace eng
