#pragma once
// Particle emitters read from the common XML property-list particle format.
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "node.h"
#include "renderer.h"

namespace eng {

class Assets;
struct Texture;
class TextureCache;

/// Emitter settings as the property list gives them (angles in degrees, times in seconds).
struct ParticleConfig {
    /// Gravity: particles fly out and fall; Radius: they circle the emitter, from maxRadius to minRadius.
    enum class Mode { Gravity, Radius };
    Mode mode = Mode::Gravity;  ///< how particles move
    int maxParticles = 0;  ///< live particles at most
    float duration = -1;  ///< seconds of emission; -1 emits until stopped
    float emissionRate = 0;  ///< particles a second (maxParticles / lifespan when the file has none)
    float lifespan = 1, lifespanVariance = 0;  ///< seconds
    float angle = 0, angleVariance = 0;  ///< direction of flight, degrees counter-clockwise from +x
    Vec2 sourcePositionVariance;  ///< points either side of the emitter a particle may be born
    float startSize = 0, startSizeVariance = 0, finishSize = -1, finishSizeVariance = 0;  ///< points; finishSize -1: keep start size
    float rotationStart = 0, rotationStartVariance = 0, rotationEnd = 0, rotationEndVariance = 0;  ///< degrees
    struct ColorF { float r = 1, g = 1, b = 1, a = 1; };  ///< channels 0..1
    ColorF startColor, startColorVariance{0, 0, 0, 0}, finishColor, finishColorVariance{0, 0, 0, 0};  ///< at birth and at death
    // gravity mode
    Vec2 gravity;  ///< points a second squared
    float speed = 0, speedVariance = 0;  ///< points a second
    float radialAcceleration = 0, radialAccelVariance = 0;  ///< away from the birth point, points a second squared
    float tangentialAcceleration = 0, tangentialAccelVariance = 0;  ///< around the birth point, points a second squared
    // radius mode
    float maxRadius = 0, maxRadiusVariance = 0, minRadius = 0, minRadiusVariance = 0;  ///< at birth and at death, points
    float rotatePerSecond = 0, rotatePerSecondVariance = 0;  ///< degrees a second around the emitter
    Blend blend = Blend::Alpha;  ///< how particles are drawn over what is below
    std::string textureFileName;  ///< the particle image in the pack
    const Texture* texture = nullptr;  ///< from textureImageData, else from textureFileName
};

/// Parses a particle property list; nullopt when the text is not a usable one (not a property
/// list with a dict at its root, a setting of the wrong kind, a number beyond +-1e6). Missing
/// settings keep the defaults above; maxParticles is capped at 5000, and sizes, distances,
/// speeds, turns and the emission rate at what a 1096 x 640 screen can show. The embedded image
/// (a PNG or JPEG of at most 1024 x 1024, checked in its header before it is decoded) is cached
/// in `textures` by its content; a file texture is looked up there. `why`, when given,
/// says why the file was refused, or else what was capped or unusable (empty when nothing was).
std::optional<ParticleConfig> parseParticleConfig(const std::string& xml, TextureCache& textures,
                                                  std::string* why = nullptr);

/// A particle system node. A missing or malformed file gives an emitter that shows nothing; what
/// was wrong with a file is said on stderr once per file. One frame draws at most a bounded area
/// of particles (1024 x 1024 points); the particles beyond it are skipped in that frame.
class ParticleEmitter : public Node {
public:
    /// Loads `file`, found through `assets`, its image through `textures` (neither owned); the
    /// emitter starts emitting at once, as loaded.
    ParticleEmitter(Assets& assets, TextureCache& textures, const std::string& file);
    /// An emitter with these settings (nullopt: one that shows nothing); it starts emitting at once.
    explicit ParticleEmitter(std::optional<ParticleConfig> config);
    ~ParticleEmitter() override;
    /// Starts emitting from zero (clears live particles).
    void restart();
    /// Stops emitting; live particles finish their lives.
    void stop();
    /// True while the emitter emits.
    bool isActive() const { return active_; }
    /// Live particles.
    int particleCount() const;
    /// True when the settings were usable (else the emitter shows nothing).
    bool isLoaded() const { return config_.has_value(); }
    /// Emits what dt seconds bring (carrying the fraction to the next frame) and moves the live ones.
    void update(float dt) override;
    /// Draws the live particles, each its image at its size, turn and colour.
    void draw(Renderer& renderer, const Transform& world) override;
    /// Adds the particles' image.
    void addTextures(std::vector<const Texture*>& out) const override;

private:
    struct Particle;
    /// Adds one particle born at `origin` (the emitter's place in its parent's space).
    void emit(Vec2 origin);
    /// Moves and ages one live particle by dt seconds.
    void advance(Particle& p, float dt) const;
    /// A uniform random number in -1..1 from the emitter's own generator.
    float random11();
    std::optional<ParticleConfig> config_;
    std::vector<Particle> particles_;
    bool active_ = false;
    double elapsed_ = 0;    ///< seconds of emission since the last restart
    double emitCarry_ = 0;  ///< fractional particles carried from frame to frame
    std::minstd_rand rng_{1};  ///< fixed seed: runs repeat, and the game's random source is untouched
};

} // namespace eng
