#include "sdl_renderer.h"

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

SdlRenderer::~SdlRenderer() {
    for (auto& [tex, up] : uploaded_)
        if (up.texture) SDL_DestroyTexture(up.texture);
}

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

SDL_Texture* SdlRenderer::upload(const Texture& texture) {
    const Image& img = texture.image;
    auto [it, fresh] = uploaded_.try_emplace(&texture);
    Uploaded& up = it->second;
    // A texture keeps its pixels for the process; other pixels at the same address mean the
    // texture cache was cleared and the address reused, so upload again.
    if (!fresh && up.pixels == img.rgba.data()) return up.texture;
    if (up.texture) SDL_DestroyTexture(up.texture);
    up = {nullptr, img.rgba.data()};
    if (img.width <= 0 || img.height <= 0 || img.rgba.size() < size_t(img.width) * img.height * 4)
        return nullptr;
    up.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                   img.width, img.height);
    if (up.texture) SDL_UpdateTexture(up.texture, nullptr, img.rgba.data(), img.width * 4);
    return up.texture;
}

void SdlRenderer::drawQuad(const Texture* texture, const Vertex (&corners)[4], Blend blend) {
    if (texture != batchTexture_ || blend != batchBlend_ || vertices_.empty()) {
        flush();
        batchTexture_ = texture;
        batchSdlTexture_ = texture ? upload(*texture) : nullptr;
        batchBlend_ = blend;
    }
    if (texture && !batchSdlTexture_) return;  // an image the renderer could not take
    const int base = static_cast<int>(vertices_.size());
    for (const Vertex& v : corners) {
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

void SdlRenderer::endFrame() { flush(); }

} // namespace eng
