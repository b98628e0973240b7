// The cost of one software-drawn frame of a single emitter: the game's busiest (the level-end
// bars, 700 particles of about 30 points) against the worst a particle file may ask for (5000
// particles of the largest size), which the emitter bounds to a fixed drawn area.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/audio.h"
#include "engine/host.h"
#include "engine/particles.h"
#include "engine/sdl/sdl_image_decoder.h"
#include "engine/soft/software_canvas.h"

namespace {

using namespace eng;

Image dot() {
    Image img;
    img.width = img.height = 32;
    for (int i = 0; i < 32 * 32; ++i) img.rgba.insert(img.rgba.end(), {255, 220, 80, 200});
    return img;
}

void drawEmitter(benchmark::State& state, int count, float size) {
    SdlImageDecoder decoder;
    NullAudioBackend audio;
    Host host{HostOptions{}, {.decoder = decoder, .audio = audio, .memoryStoreByDefault = true}};
    ParticleConfig c;
    c.maxParticles = count;
    c.emissionRate = float(count) * kFramesPerSecond;
    c.lifespan = 1000;
    c.startSize = size;
    c.sourcePositionVariance = {kDesignSize.width / 2, kDesignSize.height / 2};
    c.texture = host.engine().textures.add("bench-dot", dot());
    auto scene = std::make_unique<Scene>("Scene_Bench");
    scene->addChild(std::make_unique<ParticleEmitter>(c))->setPosition(kDesignSize.width / 2, kDesignSize.height / 2);
    host.engine().director.runWithScene(std::move(scene));
    host.engine().director.tick(kFrameSeconds);
    host.engine().director.tick(kFrameSeconds);
    SoftwareCanvas canvas;
    for (auto _ : state) {
        canvas.renderer().invalidate();  // the same particles again: draw them all, not nothing
        host.engine().director.draw(canvas.renderer());
    }
}

void ParticleFrame_Busiest700x38(benchmark::State& state) { drawEmitter(state, 700, 38); }
BENCHMARK(ParticleFrame_Busiest700x38)->Unit(benchmark::kMillisecond);

void ParticleFrame_Hostile5000x1024(benchmark::State& state) { drawEmitter(state, 5000, 1024); }
BENCHMARK(ParticleFrame_Hostile5000x1024)->Unit(benchmark::kMillisecond);

void ParticleFrame_Hostile5000x200(benchmark::State& state) { drawEmitter(state, 5000, 200); }
BENCHMARK(ParticleFrame_Hostile5000x200)->Unit(benchmark::kMillisecond);

} // namespace
