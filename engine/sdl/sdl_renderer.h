#pragma once
// The engine's renderer over an SDL_Renderer: the safe area scaled uniformly and centred on the
// output, backdrops continued to its edges.
#include <unordered_map>
#include <vector>

#include <SDL.h>

#include "engine/renderer.h"
#include "engine/viewport.h"

namespace eng {

/// Draws quads through SDL_RenderGeometry, batched while the texture and the blend stay the same;
/// pictures are sampled linearly.
class SdlRenderer : public Renderer {
public:
    /// Draws on `renderer` (not owned), whose output is `width` x `height` pixels.
    SdlRenderer(SDL_Renderer* renderer, int width, int height);
    /// Frees the uploaded textures (the SDL_Renderer must still exist).
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    /// Changes the output size in pixels (the window was resized).
    void setOutputSize(int width, int height);
    /// Clears the output to `clear` and starts an empty batch.
    void beginFrame(Color clear) override;
    /// Adds the quad to the batch (narrowed to the image's kept pixels); a new texture or blend
    /// flushes the batch first.
    void drawQuad(const Texture* texture, const Vertex (&corners)[4], Blend blend) override;
    /// Draws what is batched (presenting is the caller's).
    void endFrame() override;
    /// SDL_RenderGeometry calls made since the last beginFrame.
    int batchesThisFrame() const { return batches_; }
    /// Where the design space lands on the output.
    const Viewport& viewport() const { return viewport_; }

private:
    struct Uploaded {
        SDL_Texture* texture = nullptr;  // null when the upload failed: the quads draw nothing
        uint64_t generation = 0;          // of the pixels it was made from
    };
    SDL_Texture* upload(const Texture& texture, const Bitmap& bitmap);
    void flush();
    void push(const Vertex (&q)[4]);
    void extend(const Vertex (&q)[4], Size pixels);

    SDL_Renderer* renderer_;
    Viewport viewport_;
    std::unordered_map<const Texture*, Uploaded> uploaded_;
    bool batchTextured_ = false;
    SDL_Texture* batchSdlTexture_ = nullptr;
    Blend batchBlend_ = Blend::Alpha;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    int batches_ = 0;
};

} // namespace eng
