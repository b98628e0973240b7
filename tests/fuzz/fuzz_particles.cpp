// Particle property lists: parsed, then emitted, stepped and drawn for a few frames, so that any
// setting a file may hold meets the simulation and the drawing code.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/assets.h"
#include "engine/director.h"
#include "engine/particles.h"
#include "engine/renderer.h"
#include "engine/texture.h"

namespace {

// Any bytes that start like a PNG decode to one white pixel: the embedded image path is taken
// without a real image decoder.
struct PngSniffer : eng::ImageDecoder {
    std::optional<eng::Image> decodeFile(const std::string&) override { return std::nullopt; }
    std::optional<eng::Image> decodeMemory(const std::vector<uint8_t>& bytes) override {
        if (bytes.size() < 4 || bytes[0] != 0x89 || bytes[1] != 'P') return std::nullopt;
        return eng::Image{1, 1, {255, 255, 255, 255}};
    }
};

struct NullRenderer : eng::Renderer {
    void beginFrame(eng::Color) override {}
    void drawQuad(const eng::Texture*, const eng::Vertex (&q)[4], eng::Blend) override {
        for (const eng::Vertex& v : q)
            if (!(v.pos.x == v.pos.x)) std::abort();  // a NaN corner reached the renderer
    }
    void endFrame() override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static eng::Assets assets("/nonexistent-fuzz-pack");
    static PngSniffer decoder;
    eng::TextureCache textures(assets, decoder);
    std::string why;
    auto config = eng::parseParticleConfig(std::string(reinterpret_cast<const char*>(data), size), textures, &why);
    if (!config) {
        if (why.empty()) std::abort();  // a refusal always says why
        return 0;
    }
    static const eng::Texture* dot = textures.add("dot", eng::Image{1, 1, {255, 255, 255, 255}});
    if (!config->texture) config->texture = dot;
    eng::ParticleEmitter emitter(config);
    emitter.setPosition(548, 320);
    NullRenderer out;
    for (int frame = 0; frame < 3; ++frame) {
        emitter.update(float(eng::kFrameSeconds));
        emitter.draw(out, emitter.nodeToParentTransform());
    }
    return 0;
}
