// Placeholder until the particle system lands: every emitter shows nothing.
#include "particles.h"

namespace eng {
struct ParticleEmitter::Particle {};
std::optional<ParticleConfig> parseParticleConfig(const std::string&, TextureCache&, const std::string&) { return std::nullopt; }
ParticleEmitter::ParticleEmitter(const std::string&) {}
ParticleEmitter::ParticleEmitter(std::optional<ParticleConfig> c) : config_(std::move(c)) {}
ParticleEmitter::~ParticleEmitter() = default;
void ParticleEmitter::restart() { active_ = true; }
void ParticleEmitter::stop() { active_ = false; }
void ParticleEmitter::update(float) {}
void ParticleEmitter::draw(Renderer&, const Transform&) {}
void ParticleEmitter::emit() {}
} // namespace eng
