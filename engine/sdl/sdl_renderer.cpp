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

void SdlRenderer::setOutputSize(int width, int height) { viewport_ = fitSafeArea(width, height); }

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
    if (!fresh && up.generation == texture.generation()) return up.texture;
    if (up.texture) SDL_DestroyTexture(up.texture);
    up = {nullptr, texture.generation()};
    if (bitmap.width <= 0 || bitmap.height <= 0) return nullptr;
    up.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                   bitmap.width, bitmap.height);
    if (!up.texture) return nullptr;
    SDL_SetTextureScaleMode(up.texture, SDL_ScaleModeLinear);
    // SDL blends straight alpha on every backend: undo the premultiplication once, here.
    std::vector<uint32_t> straight(bitmap.pixels);
    if (!bitmap.opaque)
        for (uint32_t& p : straight) {
            const uint32_t a = p >> 24;
            if (a == 0 || a == 255) continue;
            auto un = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
            p = a << 24 | un(p >> 16 & 255) << 16 | un(p >> 8 & 255) << 8 | un(p & 255);
        }
    SDL_UpdateTexture(up.texture, nullptr, straight.data(), bitmap.width * 4);
    return up.texture;
}

void SdlRenderer::drawQuad(const Texture* texture, const Vertex (&corners)[4], Blend blend) {
    Vertex q[4];
    std::copy(std::begin(corners), std::end(corners), q);
    SDL_Texture* sdlTexture = nullptr;
    Size pixels;  // the bitmap's
    if (texture) {
        const Bitmap& bitmap = texture->bitmap();
        if (!cropToBitmap(*texture, bitmap, corners, q)) return;  // nothing visible
        sdlTexture = upload(*texture, bitmap);
        if (!sdlTexture) return;  // an image the renderer could not take
        pixels = {float(bitmap.width), float(bitmap.height)};
    }
    if (sdlTexture != batchSdlTexture_ || !texture != !batchTextured_ || blend != batchBlend_ || vertices_.empty()) {
        flush();
        batchSdlTexture_ = sdlTexture;
        batchTextured_ = texture != nullptr;
        batchBlend_ = blend;
    }
    push(q);
    if (coversSafeArea(q)) extend(q, pixels);
}

void SdlRenderer::push(const Vertex (&q)[4]) {
    const int base = static_cast<int>(vertices_.size());
    for (const Vertex& v : q) {
        const Vec2 p = viewport_.toScreen(v.pos);
        vertices_.push_back({{p.x, p.y}, {v.color.r, v.color.g, v.color.b, v.color.a}, {v.uv.x, v.uv.y}});
    }
    // Split along the lower-right to upper-left diagonal (top-left to bottom-right in pixels):
    // SDL's software renderer then draws an upright quad as a fast rectangle copy. Split the
    // other way, large upright images (a full-screen background) crash its triangle code.
    for (int i : {0, 1, 3, 1, 2, 3}) indices_.push_back(base + i);
}

// A backdrop on an output wider or taller than itself: the eight cells around it, out to the
// output's edges, each stretching the picture's outermost `pixels` (wide x high) across it.
void SdlRenderer::extend(const Vertex (&q)[4], Size pixels) {
    const Rect seen = viewport_.visible();
    auto [x0, x1] = std::minmax({q[0].pos.x, q[1].pos.x, q[2].pos.x, q[3].pos.x});
    auto [y0, y1] = std::minmax({q[0].pos.y, q[1].pos.y, q[2].pos.y, q[3].pos.y});
    if (seen.minX() >= x0 && seen.maxX() <= x1 && seen.minY() >= y0 && seen.maxY() <= y1) return;
    // The quad is affine: p = p3 + (p2 - p3) s + (p0 - p3) t, and so is its uv.
    const Vec2 es = q[2].pos - q[3].pos, et = q[0].pos - q[3].pos;
    const float det = es.x * et.y - es.y * et.x;
    if (det == 0) return;
    auto uvAt = [&](Vec2 p) {
        const Vec2 d = p - q[3].pos;
        const float s = (d.x * et.y - d.y * et.x) / det, t = (es.x * d.y - es.y * d.x) / det;
        return q[3].uv + (q[2].uv - q[3].uv) * s + (q[0].uv - q[3].uv) * t;
    };
    // Across a cell the picture's edge pixel is stretched: its outer side at the output's edge,
    // its inner side where the picture ends (SDL's software renderer draws nothing from a
    // texture span of no width).
    const float texelX = pixels.width > 0 ? (x1 - x0) / pixels.width : 0;
    const float texelY = pixels.height > 0 ? (y1 - y0) / pixels.height : 0;
    auto source = [](float c, int cell, float lo, float hi, float texel) {
        if (cell == 1) return c;
        if (cell == 0) return c < lo ? lo : lo + texel;
        return c > hi ? hi : hi - texel;
    };
    const float xs[4] = {std::min(seen.minX(), x0), x0, x1, std::max(seen.maxX(), x1)};
    const float ys[4] = {std::min(seen.minY(), y0), y0, y1, std::max(seen.maxY(), y1)};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            if ((i == 1 && j == 1) || xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
            const Vec2 corners[4] = {{xs[i], ys[j]}, {xs[i + 1], ys[j]}, {xs[i + 1], ys[j + 1]}, {xs[i], ys[j + 1]}};
            Vertex cell[4];
            for (int k = 0; k < 4; ++k) {
                const Vec2 from{source(corners[k].x, i, x0, x1, texelX), source(corners[k].y, j, y0, y1, texelY)};
                cell[k] = {corners[k], uvAt(from), q[k].color};
            }
            push(cell);
        }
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
