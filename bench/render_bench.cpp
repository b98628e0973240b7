// The cost of one drawn frame through the engine against a bare SDL_RenderGeometry loop that
// draws the very same quads. Compare RenderFrame_Engine200Sprites with RenderFrame_Bare200Quads.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/action.h"
#include "engine/audio.h"
#include "engine/host.h"
#include "engine/sdl/sdl_image_decoder.h"
#include "engine/sdl/software_canvas.h"
#include "engine/sprite.h"

namespace {

using namespace eng;

constexpr int kSprites = 200;
constexpr int kCycleFrames = 120;  // the sprites' actions repeat every 2 s

Image square() {
    Image img;
    img.width = img.height = 48;
    for (int i = 0; i < 48 * 48; ++i) img.rgba.insert(img.rgba.end(), {230, 120, 40, 255});
    return img;
}

// A host with silent audio and memory preferences, running a scene of 200 animated sprites.
struct BenchGame {
    SdlImageDecoder decoder;
    NullAudioBackend audio;
    Host host{HostOptions{}, decoder, audio, nullptr, /*memoryStoreByDefault=*/true};
    int calls = 0;

    BenchGame() {
        auto scene = std::make_unique<Scene>("Scene_Bench");
        const Texture* tex = host.engine().textures.add("bench-square", square());
        for (int i = 0; i < kSprites; ++i) {
            auto s = std::make_unique<Sprite>();
            s->setTexture(tex);
            // i = 0 sits at (27, 32) and i = 199, in column 19 and row 9, at (1068.2, 608). i / 20
            // divides as integers, so the row is whole before it becomes a float.
            s->setPosition(27 + 54.8f * float(i % 20), 32 + 64 * float(i / 20));
            // One round is four stages of half a second, 2 s in all, and ends with the offsets
            // cancelled, the scale at 1 and the opacity at 255, so rounds repeat alike. The call
            // falls at 1 s and takes no time itself.
            s->run(forever(seq(spawn(moveBy(0.5, {20, 0}), scaleTo(0.5, 1.2f)), fadeTo(0.5, 160),
                               call([this] { ++calls; }),
                               spawn(moveBy(0.5, {-20, 0}), scaleTo(0.5, 1)), fadeTo(0.5, 255))));
            scene->addChild(std::move(s));
        }
        host.engine().director.runWithScene(std::move(scene));
    }
    // Advances a fixed 1/60 s whatever the real time, so 120 calls cover one round of the actions
    // on a machine of any speed.
    void frame(Renderer& r) {
        host.engine().director.tick(1.0 / 60);
        host.engine().director.draw(r);
    }
};

// Keeps every frame's quads as SDL vertices, already in output pixels (the canvas is 1:1).
class RecordingRenderer : public Renderer {
public:
    std::vector<std::vector<SDL_Vertex>> frames;
    void beginFrame(Color) override { frames.emplace_back(); }
    void drawQuad(const Texture*, const Vertex (&q)[4], Blend) override {
        // The engine's y grows upwards and SDL's downwards, hence the flip: y = 0 becomes
        // kDesignSize.height. The texture can be dropped because every sprite shares one.
        for (const Vertex& v : q)
            frames.back().push_back({{v.pos.x, kDesignSize.height - v.pos.y},
                                     {v.color.r, v.color.g, v.color.b, v.color.a}, {v.uv.x, v.uv.y}});
    }
    void endFrame() override {}
};

void RenderFrame_Engine200Sprites(benchmark::State& state) {
    BenchGame game;
    SoftwareCanvas canvas;
    for (auto _ : state) {
        game.frame(canvas.renderer());
        // SDL queues draw commands; the flush makes it carry them out inside the timed loop, as in
        // the bare benchmark.
        SDL_RenderFlush(canvas.sdlRenderer());
    }
    state.counters["batches"] = static_cast<SdlRenderer&>(canvas.renderer()).batchesThisFrame();
    state.SetItemsProcessed(state.iterations() * kSprites);
}
BENCHMARK(RenderFrame_Engine200Sprites)->Unit(benchmark::kMicrosecond);

void RenderFrame_Bare200Quads(benchmark::State& state) {
    RecordingRenderer recorder;
    {
        // Recorded before timing starts, and the game is destroyed at the end of the block, so the
        // loop below pays for neither ticking nor walking the scene.
        BenchGame game;
        for (int i = 0; i < kCycleFrames; ++i) game.frame(recorder);
    }
    std::vector<int> indices;
    // Quad q owns vertices 4q to 4q + 3, so q = 1 gives 4, 5, 7, 5, 6, 7. The list is fixed at
    // kSprites quads and fits only frames that recorded one quad per sprite.
    for (int q = 0; q < kSprites; ++q)
        for (int i : {0, 1, 3, 1, 2, 3}) indices.push_back(q * 4 + i);  // split as SdlRenderer splits

    SoftwareCanvas canvas;
    SDL_Renderer* sdl = canvas.sdlRenderer();
    Image img = square();
    SDL_Texture* tex = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, img.width, img.height);
    SDL_UpdateTexture(tex, nullptr, img.rgba.data(), img.width * 4);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    size_t frame = 0;
    for (auto _ : state) {
        // Wraps after the last recorded frame, so iteration 120 draws frame 0 again. Taking a
        // reference keeps a copy of the vertices out of the measurement.
        const std::vector<SDL_Vertex>& v = recorder.frames[frame++ % recorder.frames.size()];
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
        SDL_RenderClear(sdl);
        SDL_RenderGeometry(sdl, tex, v.data(), int(v.size()), indices.data(), int(indices.size()));
        SDL_RenderFlush(sdl);
    }
    SDL_DestroyTexture(tex);
    state.SetItemsProcessed(state.iterations() * kSprites);
}
BENCHMARK(RenderFrame_Bare200Quads)->Unit(benchmark::kMicrosecond);

} // namespace
