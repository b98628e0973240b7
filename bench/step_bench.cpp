// The engine's per-frame cost without drawing: action stepping with emitters live, and touch
// dispatch over many listeners.
#include <benchmark/benchmark.h>

#include "engine/action.h"
#include "engine/host.h"
#include "engine/particles.h"
#include "engine/sprite.h"

namespace {

// Every image is a 64 x 64 square; nothing is read from disk.
class SquareDecoder : public eng::ImageDecoder {
public:
    std::optional<eng::Image> decodeFile(const std::string&) override { return square(); }
    std::optional<eng::Image> decodeMemory(const std::vector<uint8_t>&) override { return square(); }
    // 64 * 64 * 4 bytes of 255 make an opaque white picture.
    static eng::Image square() { return {64, 64, std::vector<uint8_t>(64 * 64 * 4, 255)}; }
};

// A rate of 100 a second times a lifespan of 2 s gives 200 live particles, which is maxParticles,
// so a steady emitter runs at its full count.
eng::ParticleConfig emitterConfig() {
    eng::ParticleConfig c;
    c.maxParticles = 200;
    c.emissionRate = 100;
    c.lifespan = 2;
    c.speed = 80;
    c.angle = 90;
    c.angleVariance = 30;
    c.startSize = 16;
    c.gravity = {0, -40};
    return c;
}

/// A scene of 200 sprites, each running a forever sequence of moves, scales, fades and calls,
/// with two emitters live.
struct Busy {
    // decoder and audio are declared before host because its initializer uses them; members are
    // destroyed in reverse order, so host also goes before them.
    SquareDecoder decoder;
    eng::NullAudioBackend audio;
    eng::Host host{eng::HostOptions{}, {.decoder = decoder, .audio = audio, .memoryStoreByDefault = true}};
    // The sprites' callbacks count through the captured this, so a Busy must stay where it was
    // built.
    int calls = 0;
    Busy() {
        auto scene = std::make_unique<eng::Scene>("Bench");
        for (int i = 0; i < 200; ++i) {
            auto* s = scene->addChild(std::make_unique<eng::Sprite>(), i % 7);
            s->setPosition(float(i * 5 % int(eng::kDesignSize.width)), float(i * 3 % int(eng::kDesignSize.height)));
            // One round lasts 0.5 + 0.25 + 0.3 + 0 + 0.5 + 0.3 = 1.85 s, the spawn counting as its
            // longer part. The two moves cancel, and scale and opacity return to 1 and 255, so the
            // sprites neither drift nor fade away over a long run.
            s->run(eng::forever(eng::seq(eng::moveBy(0.5, {10, 5}), eng::scaleTo(0.25, 1.2f), eng::fadeTo(0.3, 128),
                                         eng::call([this] { ++calls; }), eng::moveBy(0.5, {-10, -5}),
                                         eng::spawn(eng::scaleTo(0.25, 1.0f), eng::fadeIn(0.3)))));
        }
        for (int k = 0; k < 2; ++k) {
            auto* e = scene->addChild(std::make_unique<eng::ParticleEmitter>(emitterConfig()), 50);
            e->setPosition(300.0f + 400 * k, 200);
            e->restart();
        }
        host.engine().director.runWithScene(std::move(scene));
        for (int i = 0; i < 240; ++i) host.engine().director.tick(eng::kFrameSeconds);  // emitters at full load
    }
};

void BM_FrameStep200Sprites(benchmark::State& state) {
    // Construction, with its warm-up ticks, stays outside the timed loop.
    Busy busy;
    for (auto _ : state) busy.host.engine().director.tick(eng::kFrameSeconds);
    benchmark::DoNotOptimize(busy.calls);
}
BENCHMARK(BM_FrameStep200Sprites)->Unit(benchmark::kMicrosecond);

void BM_TouchBeganOver50Listeners(benchmark::State& state) {
    SquareDecoder decoder;
    eng::NullAudioBackend audio;
    eng::Host host{eng::HostOptions{}, {.decoder = decoder, .audio = audio, .memoryStoreByDefault = true}};
    auto scene = std::make_unique<eng::Scene>("Bench");
    // Grows once for each touch that reaches the node made with i = 0; the increment is also the
    // true result that claims the touch.
    int claimed = 0;
    for (int i = 0; i < 50; ++i) {
        auto* n = scene->addChild(std::make_unique<eng::Node>(), i);
        n->setContentSize({20, 20});
        n->setPosition(float(i * 20), 0);
        // Only the backmost listener claims, so the dispatch walks all 50.
        n->setTouchHandlers({.began = [i, &claimed](eng::Vec2) { return i == 0 && ++claimed; }, .moved = {}, .ended = {}});
    }
    host.engine().director.runWithScene(std::move(scene));
    eng::Director& d = host.engine().director;
    for (auto _ : state) {
        // Each touch is ended within its iteration, so none begins touch 0 while it is still down.
        d.touchBegan(0, {5, 5});
        d.touchEnded(0, {5, 5});
    }
    benchmark::DoNotOptimize(claimed);
}
BENCHMARK(BM_TouchBeganOver50Listeners)->Unit(benchmark::kMicrosecond);

} // namespace
