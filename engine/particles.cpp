#include "particles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <zlib.h>

#include "action.h"
#include "assets.h"
#include "host.h"
#include "jpeg_scans.h"
#include "manifest.h"
#include "plist.h"
#include "texture.h"

namespace eng {

namespace {

constexpr int kMaxParticles = 5000;
constexpr size_t kMaxFileBytes = size_t(4) << 20;
constexpr size_t kMaxImageBytes = size_t(16) << 20;  // an inflated embedded image
// No sane setting is larger; refusing bigger ones keeps the simulation's numbers finite.
constexpr double kMaxMagnitude = 1e6;
constexpr float kDegToRad = 3.14159265358979f / 180.0f;

// What a 1096 x 640 screen can show. A particle 1024 wide covers most of it; a radius or spread
// beyond two screens puts particles where nobody sees them; a particle that moves a screen a
// frame is never seen twice; a pool refills at most once a frame.
constexpr float kMaxSize = 1024;          // points
constexpr float kMaxDistance = 2200;      // points
constexpr float kMaxSpeed = kDesignSize.width * kFramesPerSecond;  // points a second (and a second squared)
constexpr float kMaxTurn = 360 * kFramesPerSecond;      // degrees a second
constexpr float kMaxRate = kMaxParticles * kFramesPerSecond;  // particles a second
// Points squared one emitter may cover in a frame: one particle of the largest size, about one
// and a half screens. The game's busiest emitter covers at most two thirds of that, and the
// software renderer fills it in well under a frame (bench/particle_bench.cpp).
constexpr float kMaxDrawnArea = kMaxSize * kMaxSize;

// ---- embedded images ----

std::optional<std::vector<uint8_t>> decodeBase64(std::string_view text) {
    std::vector<uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    uint32_t bits = 0;
    int count = 0;
    bool padded = false;
    for (char ch : text) {
        int v;
        if (ch >= 'A' && ch <= 'Z') v = ch - 'A';
        else if (ch >= 'a' && ch <= 'z') v = ch - 'a' + 26;
        else if (ch >= '0' && ch <= '9') v = ch - '0' + 52;
        else if (ch == '+') v = 62;
        else if (ch == '/') v = 63;
        else if (ch == '=') { padded = true; continue; }
        else if (ch == ' ' || ch == '\n' || ch == '\r' || ch == '\t') continue;
        else return std::nullopt;
        if (padded) return std::nullopt;  // data after the padding
        bits = (bits << 6) | uint32_t(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(uint8_t(bits >> count));
            bits &= (1u << count) - 1;
        }
    }
    return out;
}

// A gzip member or a zlib stream (the two wrappers inflateInit2 with 15 + 32 detects).
bool looksCompressed(const std::vector<uint8_t>& b) {
    if (b.size() < 2) return false;
    bool gzip = b[0] == 0x1f && b[1] == 0x8b;
    bool zlib = (b[0] & 0x0f) == 8 && ((b[0] << 8) | b[1]) % 31 == 0;
    return gzip || zlib;
}

// Inflates a whole stream of at most kMaxImageBytes; nullopt when it is corrupt, truncated or larger.
std::optional<std::vector<uint8_t>> inflateBytes(const std::vector<uint8_t>& in) {
    z_stream zs{};
    if (inflateInit2(&zs, 15 + 32) != Z_OK) return std::nullopt;
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = static_cast<uInt>(in.size());  // within kMaxFileBytes
    std::vector<uint8_t> out;
    int rc = Z_OK;
    while (rc == Z_OK && out.size() < kMaxImageBytes) {
        size_t have = out.size();
        size_t chunk = std::min<size_t>(size_t(64) << 10, kMaxImageBytes - have);
        out.resize(have + chunk);
        zs.next_out = out.data() + have;
        zs.avail_out = static_cast<uInt>(chunk);
        rc = inflate(&zs, Z_NO_FLUSH);
        out.resize(have + chunk - zs.avail_out);
    }
    inflateEnd(&zs);
    if (rc != Z_STREAM_END) return std::nullopt;
    return out;
}

// Why an embedded image cannot be used, or "" when it can be decoded.
std::string embeddedImageProblem(const std::optional<std::vector<uint8_t>>& bytes) {
    if (!bytes || bytes->empty())
        return "its embedded image is corrupt or inflates beyond " + std::to_string(kMaxImageBytes >> 20) + " MiB";
    // A particle image larger than the largest particle is refused before it is decoded: a few
    // kilobytes of PNG may declare gigabytes of pixels.
    std::istringstream head(std::string(bytes->begin(), bytes->end()));
    std::optional<std::pair<int, int>> size = imageSize(head);
    if (!size) return "its embedded image is not a PNG or JPEG";
    if (size->first < 1 || size->second < 1 || size->first > kMaxSize || size->second > kMaxSize)
        return "its embedded image declares " + std::to_string(size->first) + "x" + std::to_string(size->second) +
               " pixels, more than " + std::to_string(int(kMaxSize)) + "x" + std::to_string(int(kMaxSize));
    // ...and so is one whose scans would each cost a pass over its pixels.
    if (int scans = jpegScanCount(*bytes); scans > kMaxJpegScans)
        return "its embedded image is a JPEG of " + std::to_string(scans) + " scans (at most " +
               std::to_string(kMaxJpegScans) + ")";
    return {};
}

// The image of textureImageData: base64 of gzip-compressed (or plain) image file bytes. It is
// cached under its content, looked up before anything is decoded, so every emitter of a file
// (and every file with the same image) shares one decode. `why` says what was unusable.
const Texture* embeddedTexture(std::string_view base64, TextureCache& textures, std::string& why) {
    // Refusals are remembered too, so a bad image costs its inflating once (only reasons are kept:
    // nothing that outlives an engine).
    static std::map<std::string, std::string> refused;
    char key[48];
    std::snprintf(key, sizeof key, "embedded image %016zx-%zu", std::hash<std::string_view>{}(base64),
                  base64.size());
    if (const Texture* known = textures.find(key)) return known;
    if (auto it = refused.find(key); it != refused.end()) {
        why = it->second;
        return nullptr;
    }
    std::optional<std::vector<uint8_t>> bytes = decodeBase64(base64);
    if (!bytes) why = "its embedded image is not base64";
    else {
        if (looksCompressed(*bytes)) bytes = inflateBytes(*bytes);
        why = embeddedImageProblem(bytes);
    }
    std::optional<Image> image;
    if (why.empty() && !(image = textures.decodeMemory(*bytes))) why = "its embedded image cannot be decoded";
    if (!why.empty()) {
        refused.emplace(key, why);
        return nullptr;
    }
    return textures.add(key, std::move(*image));
}

// ---- settings ----

std::string quoted(std::string_view key) {
    std::string q(1, '\'');
    q += key;
    q += '\'';
    return q;
}

// Reads settings from the particle dict; remembers the first one that was unusable and the
// first one that had to be capped.
class SettingsReader {
public:
    explicit SettingsReader(const plist::Dict& dict) : dict_(dict) {}
    bool has(std::string_view key) const { return dict_.find(key) != nullptr; }
    float number(std::string_view key, float fallback) {
        const plist::Value* v = dict_.find(key);
        if (!v) return fallback;
        std::optional<double> n = v->number();
        if (!n || std::fabs(*n) > kMaxMagnitude) {
            if (refused_.empty())
                refused_ = quoted(key) + (n ? " is beyond 1e6" : " is not a number");
            return fallback;
        }
        return static_cast<float>(*n);
    }
    /// Overwrites `value` when the dict has the key.
    void set(std::string_view key, float& value) { value = number(key, value); }
    /// As set, then limits the magnitude to `cap`.
    void set(std::string_view key, float& value, float cap) {
        value = number(key, value);
        if (std::fabs(value) <= cap) return;
        if (capped_.empty()) capped_ = quoted(key) + " capped at " + std::to_string(int(cap));
        value = std::copysign(cap, value);
    }
    void color(const std::string& prefix, ParticleConfig::ColorF& c) {
        set(prefix + "Red", c.r);
        set(prefix + "Green", c.g);
        set(prefix + "Blue", c.b);
        set(prefix + "Alpha", c.a);
    }
    std::string text(std::string_view key) {
        const plist::Value* v = dict_.find(key);
        if (!v) return {};
        if (!v->str() && refused_.empty()) refused_ = quoted(key) + " is not a text";
        return v->str() ? *v->str() : std::string();
    }
    /// Empty while every setting was usable, else what was wrong with the first bad one.
    const std::string& refused() const { return refused_; }
    const std::string& capped() const { return capped_; }

private:
    const plist::Dict& dict_;
    std::string refused_, capped_;
};

std::optional<std::string> readFile(const std::string& path, std::string& why) {
    std::ifstream in(path, std::ios::binary);
    // Read in pieces up to one byte past the limit: a room's few-kilobyte files cost no 4 MiB buffer.
    std::string text;
    char piece[16384];
    while (in && text.size() <= kMaxFileBytes) {
        in.read(piece, sizeof piece);
        text.append(piece, static_cast<size_t>(in.gcount()));
    }
    if (in.bad() || (!in && !in.eof())) {
        why = "cannot be read";
        return std::nullopt;
    }
    if (text.size() > kMaxFileBytes) {
        why = "is larger than " + std::to_string(kMaxFileBytes >> 20) + " MiB";
        return std::nullopt;
    }
    return text;
}

// Says what is wrong with a particle file, once per file for the process: a room builds its
// emitters again every time it opens.
void reportOnce(const std::string& file, const std::string& what) {
    static std::set<std::string> told;
    if (told.insert(file).second) std::fprintf(stderr, "%s: %s: %s\n", kAppName, file.c_str(), what.c_str());
}

std::optional<ParticleConfig> loadConfig(Assets& assets, TextureCache& textures, const std::string& file) {
    std::optional<std::string> path = assets.resolve(file);
    if (!path) return std::nullopt;  // the pack lacks it (the assets hook has been told)
    std::string why;
    std::optional<std::string> text = readFile(*path, why);
    std::optional<ParticleConfig> config;
    if (text) config = parseParticleConfig(*text, textures, &why);
    if (!config) reportOnce(file, "not a usable particle file (" + why + "); the emitter shows nothing");
    else if (!why.empty()) reportOnce(file, why);
    return config;
}

// ---- drawing ----

Transform translation(Vec2 p) { return {1, 0, 0, 1, p.x, p.y}; }

// Degrees, clockwise on screen (as node rotation).
Transform turn(float degrees) {
    float cs = std::cos(degrees * kDegToRad), sn = std::sin(degrees * kDegToRad);
    return {cs, -sn, sn, cs, 0, 0};
}

uint8_t channel(float v, uint8_t scale) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * scale));
}

ParticleConfig::ColorF clamped(ParticleConfig::ColorF c) {
    return {std::clamp(c.r, 0.0f, 1.0f), std::clamp(c.g, 0.0f, 1.0f), std::clamp(c.b, 0.0f, 1.0f),
            std::clamp(c.a, 0.0f, 1.0f)};
}

} // namespace

std::optional<ParticleConfig> parseParticleConfig(const std::string& xml, TextureCache& textures,
                                                  std::string* why) {
    std::string unused;
    std::string& note = why ? *why : unused;
    note.clear();
    std::optional<plist::Value> root = plist::parse(xml);
    const plist::Dict* dict = root ? root->dict() : nullptr;
    if (!dict) {
        note = "not a property list with a dict at its root";
        return std::nullopt;
    }
    SettingsReader in(*dict);
    ParticleConfig c;
    c.mode = in.number("emitterType", 0) == 1 ? ParticleConfig::Mode::Radius
                                              : ParticleConfig::Mode::Gravity;
    c.maxParticles =
        static_cast<int>(std::clamp(in.number("maxParticles", 0), 0.0f, float(kMaxParticles)));
    in.set("duration", c.duration);
    if (c.duration < 0) c.duration = -1;
    in.set("particleLifespan", c.lifespan);
    in.set("particleLifespanVariance", c.lifespanVariance);
    in.set("angle", c.angle);
    in.set("angleVariance", c.angleVariance);
    in.set("sourcePositionVariancex", c.sourcePositionVariance.x, kMaxDistance);
    in.set("sourcePositionVariancey", c.sourcePositionVariance.y, kMaxDistance);
    in.set("startParticleSize", c.startSize, kMaxSize);
    in.set("startParticleSizeVariance", c.startSizeVariance, kMaxSize);
    in.set("finishParticleSize", c.finishSize, kMaxSize);
    in.set("finishParticleSizeVariance", c.finishSizeVariance, kMaxSize);
    in.set("rotationStart", c.rotationStart);
    in.set("rotationStartVariance", c.rotationStartVariance);
    in.set("rotationEnd", c.rotationEnd);
    in.set("rotationEndVariance", c.rotationEndVariance);
    in.color("startColor", c.startColor);
    in.color("startColorVariance", c.startColorVariance);
    in.color("finishColor", c.finishColor);
    in.color("finishColorVariance", c.finishColorVariance);
    in.set("gravityx", c.gravity.x, kMaxSpeed);
    in.set("gravityy", c.gravity.y, kMaxSpeed);
    in.set("speed", c.speed, kMaxSpeed);
    in.set("speedVariance", c.speedVariance, kMaxSpeed);
    in.set("radialAcceleration", c.radialAcceleration, kMaxSpeed);
    in.set("radialAccelVariance", c.radialAccelVariance, kMaxSpeed);
    in.set("tangentialAcceleration", c.tangentialAcceleration, kMaxSpeed);
    in.set("tangentialAccelVariance", c.tangentialAccelVariance, kMaxSpeed);
    in.set("maxRadius", c.maxRadius, kMaxDistance);
    in.set("maxRadiusVariance", c.maxRadiusVariance, kMaxDistance);
    in.set("minRadius", c.minRadius, kMaxDistance);
    in.set("minRadiusVariance", c.minRadiusVariance, kMaxDistance);
    in.set("rotatePerSecond", c.rotatePerSecond, kMaxTurn);
    in.set("rotatePerSecondVariance", c.rotatePerSecondVariance, kMaxTurn);
    c.emissionRate = c.lifespan > 0 ? c.maxParticles / c.lifespan : 0;  // when the file has none
    in.set("emissionRate", c.emissionRate, kMaxRate);
    c.emissionRate = std::max(0.0f, c.emissionRate);
    // GL blend factors: GL_ONE (1) as the destination factor adds the particle onto what is
    // below (770/1, 1/1); the rest (1/771, 770/771) is ordinary alpha blending, so the source
    // factor does not matter.
    c.blend = in.number("blendFuncDestination", 771) == 1 ? Blend::Additive : Blend::Alpha;
    c.textureFileName = in.text("textureFileName");
    std::string imageData = in.text("textureImageData");
    if (!in.refused().empty()) {
        note = in.refused();
        return std::nullopt;
    }
    note = in.capped();

    // The embedded image wins, so a file name it stands in for is never looked up.
    std::string imageWhy;
    if (!imageData.empty()) c.texture = embeddedTexture(imageData, textures, imageWhy);
    if (!c.texture && !c.textureFileName.empty()) c.texture = textures.get(c.textureFileName);
    if (!imageWhy.empty()) {
        std::string fallback = c.texture ? "; drawn with " + c.textureFileName : "; its particles are not drawn";
        note = imageWhy + fallback + (note.empty() ? "" : "; " + note);
    }
    return c;
}

struct ParticleEmitter::Particle {
    Vec2 origin;  ///< the emitter's place in its parent's space at birth
    Vec2 offset;  ///< from origin, before the emitter's scale and rotation
    double timeToLive = 0;
    ParticleConfig::ColorF color, deltaColor;  ///< delta: change a second
    float size = 0, deltaSize = 0;
    float rotation = 0, deltaRotation = 0;  ///< degrees, clockwise
    // gravity mode
    Vec2 velocity;
    float radialAccel = 0, tangentialAccel = 0;
    // radius mode
    float angle = 0, angularSpeed = 0;  ///< radians, radians a second
    float radius = 0, deltaRadius = 0;
};

ParticleEmitter::ParticleEmitter(Assets& assets, TextureCache& textures, const std::string& file)
    : ParticleEmitter(loadConfig(assets, textures, file)) {}

void ParticleEmitter::addTextures(std::vector<const Texture*>& out) const {
    if (config_) out.push_back(config_->texture);
}

ParticleEmitter::ParticleEmitter(std::optional<ParticleConfig> config)
    : config_(std::move(config)), active_(config_.has_value()) {
    scheduleUpdate();
}

ParticleEmitter::~ParticleEmitter() = default;

int ParticleEmitter::particleCount() const { return static_cast<int>(particles_.size()); }

void ParticleEmitter::restart() {
    particles_.clear();
    elapsed_ = 0;
    emitCarry_ = 0;
    active_ = config_.has_value();
}

void ParticleEmitter::stop() { active_ = false; }

float ParticleEmitter::random11() {
    using R = std::minstd_rand;
    return static_cast<float>(rng_() - R::min()) / static_cast<float>(R::max() - R::min()) * 2 - 1;
}

void ParticleEmitter::emit(Vec2 origin) {
    const ParticleConfig& c = *config_;
    auto vary = [this](float base, float variance) { return base + variance * random11(); };
    auto varyColor = [&](const ParticleConfig::ColorF& base, const ParticleConfig::ColorF& v) {
        return clamped({vary(base.r, v.r), vary(base.g, v.g), vary(base.b, v.b), vary(base.a, v.a)});
    };
    Particle p;
    p.origin = origin;
    float life = std::max(0.0f, vary(c.lifespan, c.lifespanVariance));
    p.timeToLive = life;
    float perSecond = life > 0 ? 1 / life : 0;  // turns a change over the life into a rate

    p.color = varyColor(c.startColor, c.startColorVariance);
    ParticleConfig::ColorF end = varyColor(c.finishColor, c.finishColorVariance);
    p.deltaColor = {(end.r - p.color.r) * perSecond, (end.g - p.color.g) * perSecond,
                    (end.b - p.color.b) * perSecond, (end.a - p.color.a) * perSecond};
    p.size = std::clamp(vary(c.startSize, c.startSizeVariance), 0.0f, kMaxSize);
    if (c.finishSize != -1)
        p.deltaSize = (std::clamp(vary(c.finishSize, c.finishSizeVariance), 0.0f, kMaxSize) - p.size) * perSecond;
    p.rotation = vary(c.rotationStart, c.rotationStartVariance);
    p.deltaRotation = (vary(c.rotationEnd, c.rotationEndVariance) - p.rotation) * perSecond;

    float angle = vary(c.angle, c.angleVariance) * kDegToRad;
    if (c.mode == ParticleConfig::Mode::Gravity) {
        p.offset = {c.sourcePositionVariance.x * random11(), c.sourcePositionVariance.y * random11()};
        float speed = vary(c.speed, c.speedVariance);
        p.velocity = {std::cos(angle) * speed, std::sin(angle) * speed};
        p.radialAccel = vary(c.radialAcceleration, c.radialAccelVariance);
        p.tangentialAccel = vary(c.tangentialAcceleration, c.tangentialAccelVariance);
    } else {
        p.angle = angle;
        p.angularSpeed = vary(c.rotatePerSecond, c.rotatePerSecondVariance) * kDegToRad;
        p.radius = vary(c.maxRadius, c.maxRadiusVariance);
        p.deltaRadius = (vary(c.minRadius, c.minRadiusVariance) - p.radius) * perSecond;
        // The format puts a particle of angle a on the far side of the centre.
        p.offset = {-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius};
    }
    particles_.push_back(p);
}

void ParticleEmitter::advance(Particle& p, float dt) const {
    const ParticleConfig& c = *config_;
    if (c.mode == ParticleConfig::Mode::Gravity) {
        // Radial acceleration pushes away from the birth point, tangential turns around it.
        float len = p.offset.length();
        Vec2 radial = len > 0 ? p.offset * (1 / len) : Vec2{};
        Vec2 tangential{-radial.y, radial.x};
        Vec2 accel = radial * p.radialAccel + tangential * p.tangentialAccel + c.gravity;
        p.velocity += accel * dt;
        p.offset += p.velocity * dt;
    } else {
        p.angle += p.angularSpeed * dt;
        p.radius += p.deltaRadius * dt;
        p.offset = {-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius};
    }
    p.color = {p.color.r + p.deltaColor.r * dt, p.color.g + p.deltaColor.g * dt,
               p.color.b + p.deltaColor.b * dt, p.color.a + p.deltaColor.a * dt};
    p.size = std::max(0.0f, p.size + p.deltaSize * dt);
    p.rotation += p.deltaRotation * dt;
}

void ParticleEmitter::update(float dt) {
    if (!config_) return;
    const ParticleConfig& c = *config_;
    // The live particles age first; a particle born this frame starts at its birth state.
    for (Particle& p : particles_) {
        p.timeToLive -= dt;
        if (p.timeToLive > kTimeEpsilon) advance(p, dt);
    }
    std::erase_if(particles_, [](const Particle& p) { return p.timeToLive <= kTimeEpsilon; });
    if (!active_) return;

    int room = c.maxParticles - particleCount();
    if (room > 0) {
        // Whole particles due by now; the fraction waits for the next frame. While the pool is
        // full no time is banked, so a freed pool does not burst.
        emitCarry_ += double(c.emissionRate) * dt;
        double due = std::floor(emitCarry_ + kTimeEpsilon);
        emitCarry_ = std::max(0.0, emitCarry_ - due);
        int n = static_cast<int>(std::min(due, double(room)));
        Vec2 origin = nodeToParentTransform().apply({0, 0});
        for (int i = 0; i < n; ++i) emit(origin);
    }
    elapsed_ += dt;
    if (c.duration >= 0 && elapsed_ + kTimeEpsilon >= c.duration) active_ = false;
}

void ParticleEmitter::draw(Renderer& renderer, const Transform& world) {
    if (!config_ || !config_->texture || particles_.empty()) return;
    // Particles keep their birth places in the parent's space: undo this node's own placement
    // to reach the parent's world transform, while this node's scale and rotation still act on
    // each particle's offset and size. A zero-scale emitter shows nothing.
    Transform local = nodeToParentTransform();
    if (std::fabs(local.a * local.d - local.b * local.c) < 1e-12f) return;
    Transform parentWorld = world * local.inverse();
    Transform linear = local;
    linear.tx = linear.ty = 0;
    Color tint = color();
    // The emitter's own scale and that of its parents grow every particle alike.
    float areaScale = std::fabs(world.a * world.d - world.b * world.c);
    float budget = kMaxDrawnArea;
    for (const Particle& p : particles_) {
        Color col{channel(p.color.r, tint.r), channel(p.color.g, tint.g), channel(p.color.b, tint.b),
                  channel(p.color.a, opacity())};
        if (p.size <= 0 || col.a == 0) continue;
        float area = p.size * p.size * areaScale;
        if (area > budget) continue;
        budget -= area;
        Transform t = parentWorld * translation(p.origin) * linear * translation(p.offset) *
                      turn(p.rotation);
        float h = p.size / 2;
        Vertex q[4] = {{t.apply({-h, -h}), {0, 1}, col},
                       {t.apply({h, -h}), {1, 1}, col},
                       {t.apply({h, h}), {1, 0}, col},
                       {t.apply({-h, h}), {0, 0}, col}};
        renderer.drawQuad(config_->texture, q, config_->blend);
    }
}

} // namespace eng
