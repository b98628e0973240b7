// Particle emitters: settings from property lists, embedded images, emission against frame
// counts, stop/restart/duration, free positioning, motion and drawing.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/particles.h"
#include "tests/support/test_engine.h"

using namespace eng;

namespace {

// Records the quads of a frame.
struct QuadRecorder : Renderer {
    // One drawn quad, copied. The midpoint of the opposite corners 0 and 2 is the centre however
    // the quad is turned, while the edge from corner 0 to corner 1 gives the particle's size by
    // its length and its rotation by its direction.
    struct Quad {
        const Texture* texture;
        Vertex v[4];
        Blend blend;
        Vec2 centre() const { return (v[0].pos + v[2].pos) * 0.5f; }
        Vec2 bottomEdge() const { return v[1].pos - v[0].pos; }
    };
    std::vector<Quad> quads;
    // Emptying the list here means that it holds just the latest frame drawn.
    void beginFrame(Color) override { quads.clear(); }
    // The corners arrive as a reference to an array, which cannot initialise another array, so
    // they are copied one by one.
    void drawQuad(const Texture* texture, const Vertex (&corners)[4], Blend blend) override {
        quads.push_back({texture, {corners[0], corners[1], corners[2], corners[3]}, blend});
    }
    void endFrame() override {}
};

// Keeps the bytes it is asked to decode; any pack file decodes to 4 x 4, any bytes to 2 x 2.
struct BytesDecoder : ImageDecoder {
    // One entry per decodeMemory call: its length counts the decodes, and its contents show what
    // was left after base64 and inflation.
    std::vector<std::vector<uint8_t>> seen;
    // The width tells a test which source won, 4 for a pack file and 2 for embedded bytes. The 64
    // bytes are 4 x 4 pixels of four bytes each.
    std::optional<Image> decodeFile(const std::string&) override {
        return Image{4, 4, std::vector<uint8_t>(64, 255)};
    }
    std::optional<Image> decodeMemory(const std::vector<uint8_t>& bytes) override {
        seen.push_back(bytes);
        return Image{2, 2, std::vector<uint8_t>(16, 255)};
    }
};

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened yields an empty
// string, not an error.
std::string fixture(const std::string& name) {
    std::ifstream in(std::string(TEST_DATA_DIR) + "/particles/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Packs three bytes into 24 bits and writes them as four 6-bit indices, so "GIF" becomes "R0lG". A
// last group of two bytes ends in one "=", and one of a single byte in two: the byte 1 becomes
// "AQ==".
std::string base64(const std::vector<uint8_t>& bytes) {
    static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t n = uint32_t(bytes[i]) << 16;
        if (i + 1 < bytes.size()) n |= uint32_t(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) n |= bytes[i + 2];
        // No mask is needed here, since n has 24 bits and the shift leaves just the top six.
        out += abc[n >> 18];
        out += abc[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? abc[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? abc[n & 63] : '=';
    }
    return out;
}

// Deflates with a gzip (windowBits 31) or zlib (15) wrapper.
std::vector<uint8_t> deflated(const std::vector<uint8_t>& raw, int windowBits) {
    // The zeroed stream makes zlib use its own allocator, and it must be set up before
    // deflateBound, whose answer depends on these settings.
    z_stream zs{};
    deflateInit2(&zs, 9, Z_DEFLATED, windowBits, 9, Z_DEFAULT_STRATEGY);
    // The worst-case size plus some slack lets the single deflate call below finish the whole
    // stream; the buffer is then cut to the bytes really written.
    std::vector<uint8_t> out(deflateBound(&zs, raw.size()) + 32);
    // The cast is there for zlib's non-const input pointer; deflate only reads from it.
    zs.next_in = const_cast<Bytef*>(raw.data());
    zs.avail_in = uInt(raw.size());
    zs.next_out = out.data();
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

// The smallest property list that holds the given entries; real and text below build those
// entries.
std::string plistDict(const std::string& entries) { return "<plist><dict>" + entries + "</dict></plist>"; }
// Key and value go in unescaped. A test can thus spell a number as it likes, such as "1e300", but
// must not pass markup characters.
std::string real(const std::string& key, const std::string& v) {
    return "<key>" + key + "</key><real>" + v + "</real>";
}
std::string text(const std::string& key, const std::string& v) {
    return "<key>" + key + "</key><string>" + v + "</string>";
}

// The start of a 2 x 2 PNG: signature and header chunk (the fake decoders read no further).
const std::vector<uint8_t> kImageBytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                          0, 0, 0, 2, 0, 0, 0, 2, 8, 6, 0, 0, 0, 1, 2, 3, 4};

// In a PNG the width sits at bytes 16 to 19 and the height at 20 to 23, both with the high byte
// first, so 1025 is written as 0, 0, 4, 1. The comma keeps both assignments inside the loop.
std::vector<uint8_t> pngHeaderOf(uint32_t w, uint32_t h) {
    std::vector<uint8_t> b = kImageBytes;
    for (int i = 0; i < 4; ++i) b[16 + i] = uint8_t(w >> (24 - 8 * i)), b[20 + i] = uint8_t(h >> (24 - 8 * i));
    return b;
}

} // namespace

// ---- settings ----

TEST(ParticleConfig, ReadsTheCommonKeysAndTheEmbeddedImage) {
    testing_engine::TestServices te;
    std::vector<std::string> missing;
    // The hook collects the names the pack fails to find, so that the end of the test can show
    // that none was asked for.
    te.assets.onMissing = [&](const std::string& f) { missing.push_back(f); };
    BytesDecoder decoder;
    // The cache gets the fake decoder, which puts the embedded image's bytes within reach of the
    // checks below.
    TextureCache cache(te.assets, decoder);
    auto c = parseParticleConfig(fixture("sparkle.plist"), cache);
    // This has to be an ASSERT: the lines below dereference the result, which is empty when
    // parsing fails.
    ASSERT_TRUE(c);
    EXPECT_EQ(c->mode, ParticleConfig::Mode::Gravity);
    EXPECT_EQ(c->maxParticles, 40);
    EXPECT_EQ(c->duration, -1);
    EXPECT_FLOAT_EQ(c->emissionRate, 40 / 0.8f);  // the file has none: max / life
    EXPECT_FLOAT_EQ(c->lifespan, 0.8f);
    EXPECT_FLOAT_EQ(c->lifespanVariance, 0.2f);
    EXPECT_EQ(c->angle, 90);
    EXPECT_EQ(c->angleVariance, 10);
    EXPECT_EQ(c->sourcePositionVariance, Vec2(12, 3));
    EXPECT_EQ(c->speed, 120);
    EXPECT_EQ(c->speedVariance, 30);
    EXPECT_EQ(c->gravity, Vec2(0, -150));
    EXPECT_EQ(c->radialAcceleration, -20);
    EXPECT_EQ(c->radialAccelVariance, 4);
    EXPECT_EQ(c->tangentialAcceleration, 15);
    EXPECT_EQ(c->tangentialAccelVariance, 2);
    EXPECT_EQ(c->startSize, 24);
    EXPECT_EQ(c->startSizeVariance, 6);
    EXPECT_EQ(c->finishSize, 8);
    EXPECT_EQ(c->finishSizeVariance, 2);
    EXPECT_EQ(c->rotationStart, 0);
    EXPECT_EQ(c->rotationStartVariance, 9);
    EXPECT_EQ(c->rotationEnd, 180);
    EXPECT_EQ(c->rotationEndVariance, 7);
    // Fractions such as 0.8 have no exact float form and get a tolerant comparison; the whole
    // numbers convert exactly and are compared for equality.
    EXPECT_FLOAT_EQ(c->startColor.g, 0.8f);
    EXPECT_FLOAT_EQ(c->startColor.b, 0.2f);
    EXPECT_FLOAT_EQ(c->startColorVariance.b, 0.1f);
    EXPECT_FLOAT_EQ(c->startColorVariance.r, 0);
    EXPECT_FLOAT_EQ(c->finishColor.r, 0.75f);
    EXPECT_FLOAT_EQ(c->finishColor.a, 0);
    EXPECT_FLOAT_EQ(c->finishColorVariance.b, 0.05f);
    EXPECT_EQ(c->maxRadius, 100);
    EXPECT_EQ(c->maxRadiusVariance, 5);
    EXPECT_EQ(c->minRadius, 3);
    EXPECT_EQ(c->minRadiusVariance, 1);
    EXPECT_EQ(c->rotatePerSecond, 45);
    EXPECT_EQ(c->rotatePerSecondVariance, 6);
    EXPECT_EQ(c->blend, Blend::Additive);  // 770 / 1
    EXPECT_EQ(c->textureFileName, "sparkle.png");
    // The embedded image is inflated from gzip and wins over the file name, which is never
    // looked up (so a strict run does not stop on it).
    ASSERT_TRUE(c->texture);
    ASSERT_EQ(decoder.seen.size(), 1u);
    const std::vector<uint8_t>& png = decoder.seen[0];
    // The size is checked first because the next lines step four bytes in from the front and eight
    // back from the end.
    ASSERT_GE(png.size(), 20u);
    EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
    // A PNG ends with the chunk name IEND and a four-byte checksum, so the name starts eight bytes
    // from the end. Finding it there shows that the image was inflated to its end, not just at its
    // start.
    EXPECT_EQ(std::string(png.end() - 8, png.end() - 4), "IEND");
    EXPECT_TRUE(missing.empty());
}

// An empty dictionary is a valid file that emits nothing. Two of its defaults are markers, not
// amounts: duration -1 sets no end to emission, and finish size -1 keeps the start size.
TEST(ParticleConfig, MissingSettingsAreNeutralAndRatesFollowTheFile) {
    testing_engine::TestServices te;
    auto empty = parseParticleConfig(plistDict(""), te.textures);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->maxParticles, 0);
    EXPECT_EQ(empty->emissionRate, 0);
    EXPECT_EQ(empty->duration, -1);
    EXPECT_EQ(empty->finishSize, -1);
    EXPECT_EQ(empty->startColorVariance.a, 0);
    EXPECT_EQ(empty->finishColorVariance.r, 0);
    EXPECT_EQ(empty->blend, Blend::Alpha);
    EXPECT_EQ(empty->texture, nullptr);

    // A file without a rate gets maxParticles / lifespan, here 10 / 2 = 5, or 0 when the lifespan
    // is 0. A rate in the file wins over that, as 7 does, and a negative one becomes 0.
    struct Case { std::string entries; float rate; };
    const Case cases[] = {
        {real("maxParticles", "10") + real("particleLifespan", "2"), 5},
        {real("maxParticles", "10") + real("particleLifespan", "0"), 0},  // no division by zero
        {real("maxParticles", "10") + real("particleLifespan", "2") + real("emissionRate", "7"), 7},
        {real("maxParticles", "10") + real("emissionRate", "-3"), 0},
    };
    for (const Case& k : cases) {
        auto c = parseParticleConfig(plistDict(k.entries), te.textures);
        ASSERT_TRUE(c) << k.entries;
        EXPECT_FLOAT_EQ(c->emissionRate, k.rate) << k.entries;
    }
}

// In these pairs the destination factor alone decides: 771 gives Alpha and 1 gives Additive,
// whether the source is 1 or 770.
TEST(ParticleConfig, BlendFunctionsMapOntoTheTwoBlends) {
    testing_engine::TestServices te;
    const std::tuple<const char*, const char*, Blend> cases[] = {
        {"1", "771", Blend::Alpha}, {"770", "771", Blend::Alpha},
        {"770", "1", Blend::Additive}, {"1", "1", Blend::Additive},
    };
    for (const auto& [src, dst, blend] : cases) {
        auto c = parseParticleConfig(plistDict(real("blendFuncSource", src) + real("blendFuncDestination", dst)),
                                     te.textures);
        ASSERT_TRUE(c);
        EXPECT_EQ(c->blend, blend) << src << "/" << dst;
    }
}

// The texture's width tells where the image came from: 2 is the embedded one, 4 the named file, 0
// neither. A bad embedded image does not fail the parse; it only moves on to the file.
TEST(ParticleConfig, EmbeddedImagesInflateWithinBoundsOrFallBackToTheFile) {
    testing_engine::TestServices te;
    te.addFile("file.png");
    std::vector<std::string> missing;
    te.assets.onMissing = [&](const std::string& f) { missing.push_back(f); };
    std::vector<uint8_t> gzip = deflated(kImageBytes, 31);
    // One byte more than 16 MiB. The zeros deflate to a tiny fraction of that, so the limit has to
    // act on the inflated size.
    std::vector<uint8_t> bomb = deflated(std::vector<uint8_t>((16 << 20) + 1, 0), 31);
    std::string wrapped = base64(gzip);
    // Offset 8 is the end of the second group of four characters; the decoder has to skip
    // whitespace there.
    wrapped.insert(8, "\n\t ");
    struct Case { const char* what; std::string data; std::string file; int width; };  // width 0: none
    const Case cases[] = {
        {"gzip", base64(gzip), "file.png", 2},
        {"zlib", base64(deflated(kImageBytes, 15)), "file.png", 2},
        {"plain image bytes", base64(kImageBytes), "file.png", 2},
        {"base64 broken over lines", wrapped, "file.png", 2},
        {"not base64", "@@@@", "file.png", 4},
        {"data after the padding", base64(gzip) + "=AAAA", "file.png", 4},
        {"truncated gzip", base64({gzip.begin(), gzip.end() - 6}), "file.png", 4},
        {"inflates beyond 16 MiB", base64(bomb), "file.png", 4},
        {"inflates beyond 16 MiB, no file", base64(bomb), "", 0},
        {"declares 20000 x 20000", base64(deflated(pngHeaderOf(20000, 20000), 31)), "file.png", 4},
        {"declares 1025 x 1", base64(pngHeaderOf(1025, 1)), "", 0},
        {"not a PNG or JPEG", base64({'G', 'I', 'F', '8', '9', 'a', 1, 2}), "file.png", 4},
        {"no image, missing file", "", "absent.png", 0},
    };
    for (const Case& k : cases) {
        // Decoder and cache are new for each case. With a shared cache, equal image bytes would be
        // served from an earlier case and the decoder would see nothing.
        BytesDecoder decoder;
        TextureCache cache(te.assets, decoder);
        auto c = parseParticleConfig(plistDict(text("textureImageData", k.data) + text("textureFileName", k.file)),
                                     cache);
        ASSERT_TRUE(c) << k.what;
        EXPECT_EQ(c->texture ? c->texture->width() : 0, k.width) << k.what;
        // Whatever the wrapper was, gzip, zlib or none, the decoder must be given the same
        // original bytes.
        if (k.width == 2) {
            ASSERT_EQ(decoder.seen.size(), 1u) << k.what;
            EXPECT_EQ(decoder.seen[0], kImageBytes) << k.what;
        }
    }
    // Over all the cases just one lookup fails. An empty file name is not looked up at all, or it
    // would be listed here as well.
    EXPECT_EQ(missing, std::vector<std::string>{"absent.png"});
}

// Two kinds of bad input: a wrong structure, a wrong type or a number beyond 1e6 refuses the whole
// file with a reason, while a number that is merely out of range for its setting is pulled back
// and the file still loads.
TEST(ParticleConfig, RefusesOrBoundsWhatAHostileFileAsks) {
    testing_engine::TestServices te;
    const std::pair<const char*, std::string> refused[] = {
        {"not a property list", "<dict/>"},
        {"root is not a dict", "<plist><array/></plist>"},
        {"number given as text", plistDict(text("speed", "fast"))},
        {"file name given as a number", plistDict(real("textureFileName", "3"))},
        {"number beyond 1e6", plistDict(real("gravityy", "-1e7"))},
        {"number beyond float", plistDict(real("speed", "1e300"))},
    };
    for (const auto& [what, xml] : refused) {
        // A new string for each case, so that text in it can only come from this call.
        std::string why;
        EXPECT_FALSE(parseParticleConfig(xml, te.textures, &why)) << what;
        EXPECT_FALSE(why.empty()) << what;
    }

    // The particle count is held between 0 and 5000. A negative duration such as -5 becomes -1,
    // the value for no end, and 0.5 is kept.
    struct Case { std::string entries; int max; float duration; };
    const Case bounded[] = {
        {real("maxParticles", "1000000"), 5000, -1},
        {real("maxParticles", "-4"), 0, -1},
        {real("duration", "-5"), 0, -1},
        {real("duration", "0.5"), 0, 0.5f},
    };
    for (const Case& k : bounded) {
        auto c = parseParticleConfig(plistDict(k.entries), te.textures);
        ASSERT_TRUE(c) << k.entries;
        EXPECT_EQ(c->maxParticles, k.max) << k.entries;
        EXPECT_EQ(c->duration, k.duration) << k.entries;
    }
}

// Unlike a refusal, a cap leaves the file usable: the result is valid and the reason string
// reports the change. The sign survives, so a speed of -900000 becomes -1096 * 60 = -65760.
TEST(ParticleConfig, CapsSettingsAtWhatTheScreenCanShowAndSaysWhich) {
    testing_engine::TestServices te;
    // The pointer to member names the one field that a case checks, so a single loop can cover
    // different settings.
    struct Case { std::string entries; float ParticleConfig::*field; float want; };
    const Case cases[] = {
        {real("startParticleSize", "1e6"), &ParticleConfig::startSize, 1024},
        {real("finishParticleSizeVariance", "2000"), &ParticleConfig::finishSizeVariance, 1024},
        {real("speed", "-900000"), &ParticleConfig::speed, -1096 * 60},
        {real("tangentialAcceleration", "1e6"), &ParticleConfig::tangentialAcceleration, 1096 * 60},
        {real("maxRadius", "1e6"), &ParticleConfig::maxRadius, 2200},
        {real("rotatePerSecond", "1e6"), &ParticleConfig::rotatePerSecond, 360 * 60},
        {real("emissionRate", "1e6"), &ParticleConfig::emissionRate, 5000 * 60},
        {real("startParticleSize", "1024"), &ParticleConfig::startSize, 1024},  // at the cap: untouched
    };
    for (const Case& k : cases) {
        std::string why;
        auto c = parseParticleConfig(plistDict(k.entries), te.textures, &why);
        ASSERT_TRUE(c) << k.entries;
        EXPECT_EQ((*c).*k.field, k.want) << k.entries;
        // The angle brackets match the whole value between its tags, so this picks out the one
        // case that sits exactly at its cap and must not be reported.
        bool atTheCap = k.entries.find(">1024<") != std::string::npos;
        EXPECT_EQ(why.find("capped") != std::string::npos, !atTheCap) << k.entries << " -> " << why;
    }
    // Gravity is a Vec2 whose parts a float pointer to member of ParticleConfig cannot reach, so
    // its y is checked on its own: -500000 is held at -65760.
    auto gravity = parseParticleConfig(plistDict(real("gravityy", "-5e5")), te.textures);
    ASSERT_TRUE(gravity);
    EXPECT_EQ(gravity->gravity.y, -1096 * 60);
}

// Four parses lead to two decodes. The second file differs from the first in its speed but carries
// the same image, so it shares the texture. The fake decoder returns a 2 x 2 image for any bytes,
// so the fourth texture can differ only because its bytes do.
TEST(ParticleConfig, AnEmbeddedImageIsDecodedOncePerDistinctContent) {
    testing_engine::TestServices te;
    BytesDecoder decoder;
    TextureCache cache(te.assets, decoder);
    std::string one = plistDict(text("textureImageData", base64(deflated(kImageBytes, 31))));
    std::string same = plistDict(real("speed", "3") + text("textureImageData", base64(deflated(kImageBytes, 31))));
    std::vector<uint8_t> otherBytes = pngHeaderOf(3, 3);
    std::string other = plistDict(text("textureImageData", base64(otherBytes)));
    auto a = parseParticleConfig(one, cache);
    auto b = parseParticleConfig(one, cache);
    auto c = parseParticleConfig(same, cache);
    auto d = parseParticleConfig(other, cache);
    ASSERT_TRUE(a && b && c && d);
    EXPECT_EQ(decoder.seen.size(), 2u);
    EXPECT_EQ(a->texture, b->texture);
    EXPECT_EQ(a->texture, c->texture);
    EXPECT_NE(a->texture, d->texture);
}

// ---- emitters ----

namespace {

// A running scene with a small texture for emitters to draw. The director owns the scene; the
// fixture's pointers only refer to it and to the cached texture.
struct Emitters : ::testing::Test {
    testing_engine::TestServices te;
    Scene* scene = nullptr;
    const Texture* dot = nullptr;
    QuadRecorder out;
    void SetUp() override {
        auto s = std::make_unique<Scene>("Test");
        // The pointer must be taken before the move below, which leaves s empty.
        scene = s.get();
        te.director.runWithScene(std::move(s));
        dot = te.textures.add("dot", Image{2, 2, std::vector<uint8_t>(16, 255)});
    }
    // One particle a frame, each living 30 frames, still, 4 points wide.
    ParticleConfig steady() {
        ParticleConfig c;
        // 60 a second for 0.5 s makes 30 alive at once, which is just the cap, so the cap does not
        // hold births back.
        c.maxParticles = 30;
        c.lifespan = 0.5f;
        c.emissionRate = 60;
        c.startSize = 4;
        c.texture = dot;
        return c;
    }
    // Without a parent the emitter goes into the scene. The settings are taken by value, so a test
    // can change its own copy and add another emitter; the returned pointer belongs to the parent
    // node.
    ParticleEmitter* add(ParticleConfig c, Node* parent = nullptr) {
        return (parent ? parent : scene)->addChild(std::make_unique<ParticleEmitter>(std::move(c)));
    }
    // Draws a frame and returns the recorder's own list. The next call clears and refills that
    // list behind the reference, so a test that needs to keep a frame must copy it.
    const std::vector<QuadRecorder::Quad>& drawn() {
        te.director.draw(out);
        return out.quads;
    }
};

// Compares positions to a thousandth of a point, since they are sums of many float steps; the text
// names the failing case.
void expectNear(Vec2 got, Vec2 want, const char* what = "") {
    EXPECT_NEAR(got.x, want.x, 1e-3) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3) << what;
}

} // namespace

TEST_F(Emitters, LoadFromThePackAndEmitAtOnce) {
    te.addFile("sparkle.plist", fixture("sparkle.plist"));
    auto* e = scene->addChild(std::make_unique<ParticleEmitter>(te.assets, te.textures, "sparkle.plist"));
    EXPECT_TRUE(e->isLoaded());
    EXPECT_TRUE(e->isActive());
    EXPECT_EQ(e->anchor(), Vec2(0, 0));
    EXPECT_EQ(e->contentSize(), Size{});
    te.frames(30);  // 50 a second; each lives at least 0.6 s
    // 30 frames are half a second, and 50 a second for that time makes 25, none of them old enough
    // to have died.
    EXPECT_EQ(e->particleCount(), 25);
    const auto& quads = drawn();
    EXPECT_EQ(quads.size(), 25u);
    // rfind with position 0 can match only at the very start, so this asks whether the name begins
    // with these words.
    EXPECT_EQ(quads[0].texture->name.rfind("embedded image", 0), 0u);
    EXPECT_EQ(quads[0].blend, Blend::Additive);
}

// Whatever is wrong with the file, the emitter is built but stays inert: restart does not wake it,
// and it neither emits nor draws.
TEST_F(Emitters, MissingOrMalformedFilesShowNothingAndAreNamedOnce) {
    std::vector<std::string> missing;
    te.assets.onMissing = [&](const std::string& f) { missing.push_back(f); };
    te.addFile("broken.plist", "<plist><dict><key>maxParticles</key></dict></plist>");
    // The length is given because the text contains zero bytes, at the first of which a plain C
    // string would end.
    te.addFile("junk.plist", std::string("\x1f\x8b\0\0garbage", 11));
    te.addFile("empty.plist", "");
    te.addFile("huge.plist", std::string((4 << 20) + 1, ' '));
    for (const char* file : {"absent.plist", "broken.plist", "junk.plist", "empty.plist", "huge.plist"}) {
        // The capture starts anew for each file, so the lines counted below belong to that file
        // alone.
        testing::internal::CaptureStderr();
        // The second round loads the same file again, to show that its message is not repeated.
        for (int twice = 0; twice < 2; ++twice) {
            auto* e = scene->addChild(std::make_unique<ParticleEmitter>(te.assets, te.textures, file));
            EXPECT_FALSE(e->isLoaded()) << file;
            e->restart();
            EXPECT_FALSE(e->isActive()) << file;
            te.frames(10);
            EXPECT_EQ(e->particleCount(), 0) << file;
            EXPECT_TRUE(drawn().empty()) << file;
            e->removeFromParent();
        }
        std::string err = testing::internal::GetCapturedStderr();
        bool absent = std::string(file) == "absent.plist";  // the pack's missing-file hook tells of it
        // A message is one line, so counting line ends counts messages.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), absent ? 0 : 1) << file << ": " << err;
        if (!absent) {
            EXPECT_NE(err.find(file), std::string::npos) << err;
        }
    }
    // The hook does not share that once-only rule: it is called for each of the two loads.
    EXPECT_EQ(missing, (std::vector<std::string>{"absent.plist", "absent.plist"}));
}

TEST_F(Emitters, ABadEmbeddedImageIsNamedOnceAndFallsBackToTheFile) {
    te.addImage("dot.png", 4, 4);
    te.addFile("bad image.plist", plistDict(text("textureImageData", "@@@@") + text("textureFileName", "dot.png") +
                                            real("maxParticles", "5") + real("startParticleSize", "3")));
    testing::internal::CaptureStderr();
    for (int i = 0; i < 3; ++i) {
        auto* e = scene->addChild(std::make_unique<ParticleEmitter>(te.assets, te.textures, "bad image.plist"));
        EXPECT_TRUE(e->isLoaded());
    }
    std::string err = testing::internal::GetCapturedStderr();
    // Three emitters loaded the file, yet the whole output is this one line, with the file, the
    // reason and the image used in its place.
    EXPECT_EQ(err, "tidyhome: bad image.plist: its embedded image is not base64; drawn with dot.png\n");
}

// Drawing has an area budget of 1024 * 1024 = 1048576 square points a frame. Only drawing is
// limited: all 5000 particles stay alive, and the number drawn depends on their size on screen.
TEST_F(Emitters, OneFrameDrawsABoundedAreaOfParticles) {
    ParticleConfig c = steady();
    c.maxParticles = 5000;
    // 5000 a frame, which fills the emitter in its first frame.
    c.emissionRate = 5000 * 60;
    c.startSize = 200;
    auto* e = add(c);
    te.frames(1);
    ASSERT_EQ(e->particleCount(), 5000);
    // Each covers 200 * 200 = 40000, and the integer division gives 26.
    EXPECT_EQ(drawn().size(), 1024u * 1024 / (200 * 200));  // one particle of the largest size
    // 5000 * 10 * 10 = 500000 is less than the budget.
    e->setScale(0.05f);  // 10 points each: all of them fit
    EXPECT_EQ(drawn().size(), 5000u);
    e->setScale(1);
    scene->setScale(2);  // a parent's scale counts too
    // At 400 points a side each covers 160000, so 6 are left.
    EXPECT_EQ(drawn().size(), 1024u * 1024 / (400 * 400));
}

// The due total after each frame is 1.67, 3.33, 5, 6.67, 8.33 and 10, and the count is its whole
// part. Dropping the fraction every frame would give only 6 after six frames.
TEST_F(Emitters, EmitAtTheirRateCarryingTheFractionUpToTheCap) {
    ParticleConfig c = steady();
    c.maxParticles = 100;
    c.lifespan = 1;
    c.emissionRate = 100;  // 1 2/3 a frame
    auto* e = add(c);
    std::vector<int> counts;
    for (int i = 0; i < 6; ++i) {
        te.frames(1);
        counts.push_back(e->particleCount());
    }
    EXPECT_EQ(counts, (std::vector<int>{1, 3, 5, 6, 8, 10}));

    // 100 a frame are now due but only 10 may live. The further 30 frames show that the surplus
    // does not push the count past the cap.
    c.maxParticles = 10;
    c.emissionRate = 6000;
    auto* full = add(c);
    te.frames(1);
    EXPECT_EQ(full->particleCount(), 10);
    te.frames(30);
    EXPECT_EQ(full->particleCount(), 10);
}

// The particles born in frames 1 to 30 die in frames 31 to 60, one a frame. Without the stop a new
// one would replace each, and the count would stay at 30.
TEST_F(Emitters, StopLetsLiveParticlesFinishTheirLives) {
    auto* e = add(steady());
    te.frames(30);
    EXPECT_EQ(e->particleCount(), 30);
    e->stop();
    EXPECT_FALSE(e->isActive());
    te.frames(1);
    EXPECT_EQ(e->particleCount(), 29);  // the oldest died, none was born
    te.frames(28);
    EXPECT_EQ(e->particleCount(), 1);
    te.frames(1);  // 0.5 s after stop: all gone
    EXPECT_EQ(e->particleCount(), 0);
}

// 0.25 s is 15 frames. The emitter is still active after 14, and the 15th both gives birth and
// ends the emission, hence 15 particles and no longer active.
TEST_F(Emitters, DurationEndsEmissionAndRestartStartsFromZero) {
    ParticleConfig c = steady();
    c.duration = 0.25f;
    auto* e = add(c);
    te.frames(14);
    EXPECT_TRUE(e->isActive());
    te.frames(1);
    EXPECT_EQ(e->particleCount(), 15);
    EXPECT_FALSE(e->isActive());
    // 20 frames in, the oldest has not reached its 30 frames, so the count stands still: no births
    // and no deaths.
    te.frames(5);
    EXPECT_EQ(e->particleCount(), 15);

    // Restart removes the live particles at once and also resets the emission clock, or the second
    // run would not last its full 15 frames.
    e->restart();
    EXPECT_TRUE(e->isActive());
    EXPECT_EQ(e->particleCount(), 0);
    te.frames(15);
    EXPECT_EQ(e->particleCount(), 15);
    EXPECT_FALSE(e->isActive());

    e->restart();  // and a restart in mid-emission clears the live ones too
    te.frames(5);
    e->restart();
    EXPECT_EQ(e->particleCount(), 0);
    te.frames(1);
    EXPECT_EQ(e->particleCount(), 1);
}

// A birth point is fixed in the parent's space: moving the emitter from 100 to 300 leaves the
// first particle behind and affects only the next one. Drawing then adds the parent's position, so
// the first appears at (100 + 50, 100 + 20).
TEST_F(Emitters, ParticlesStayWhereTheyWereBornInTheParentsSpace) {
    Node* parent = scene->addChild(std::make_unique<Node>());
    parent->setPosition(50, 20);
    auto* e = add(steady(), parent);
    e->setPosition(100, 100);
    te.frames(1);
    e->setPosition(300, 300);
    te.frames(1);
    // A copy, since drawn is called again below and its list is reused.
    auto quads = drawn();
    ASSERT_EQ(quads.size(), 2u);
    expectNear(quads[0].centre(), {150, 120}, "first");
    expectNear(quads[1].centre(), {350, 320}, "second");
    expectNear(quads[0].bottomEdge(), {4, 0});

    parent->setPosition(0, 0);  // the parent carries its particles along
    // These particles do not move, so their offset from the birth point is zero and the scale
    // changes just their size, from 4 to 8, not their centres.
    e->setScale(2);             // the emitter's scale acts on their sizes
    quads = drawn();
    expectNear(quads[0].centre(), {100, 100}, "first, parent moved");
    expectNear(quads[1].centre(), {300, 300}, "second, parent moved");
    expectNear(quads[0].bottomEdge(), {8, 0});

    // At scale 0 no quads are sent at all, not even ones without area.
    e->setScale(0);
    EXPECT_TRUE(drawn().empty());
}

// A step of 1/60 s changes the speed first and then the position, so after n steps a constant pull
// p has moved a particle by p / 3600 * (1 + 2 + ... + n). For 30 steps the sum is 465, and gravity
// -60 gives -7.75. The radial push has no direction in the first step, at the birth point itself,
// and so acts for 29: the sum is 435.
TEST_F(Emitters, GravityModeMovesParticlesFromTheirBirthPoint) {
    struct Case { const char* what; float speed, angle; Vec2 gravity; float radial; Vec2 at; };
    const Case cases[] = {
        {"speed at 90 degrees", 60, 90, {}, 0, {0, 30}},
        {"gravity from rest", 0, 0, {0, -60}, 0, {0, -60.0f / 3600 * 465}},
        {"radial push", 60, 0, {}, 100, {30 + 100.0f / 3600 * 435, 0}},
        {"radial at the birth point", 0, 0, {}, 100, {0, 0}},  // no direction yet: stays, no NaN
    };
    for (const Case& k : cases) {
        ParticleConfig c = steady();
        // A cap of 1 with a long life leaves a single particle to follow, neither joined by others
        // nor replaced.
        c.maxParticles = 1;
        c.lifespan = 10;
        c.speed = k.speed;
        c.angle = k.angle;
        c.gravity = k.gravity;
        c.radialAcceleration = k.radial;
        auto* e = add(c);
        te.frames(31);  // born in the first frame, then 30 steps
        auto quads = drawn();
        ASSERT_EQ(quads.size(), 1u) << k.what;
        expectNear(quads[0].centre(), k.at, k.what);
        // The emitter must go before the next case, which expects exactly one quad.
        e->removeFromParent();
    }

    // The curved path has no simple closed form, so only its direction is checked. Without the
    // sideways push the particle would be at (30, 0); counter-clockwise turning lifts it and holds
    // it back.
    ParticleConfig c = steady();
    c.maxParticles = 1;
    c.lifespan = 10;
    c.speed = 60;
    c.tangentialAcceleration = 100;  // turns counter-clockwise around the birth point
    auto* e = add(c);
    te.frames(31);
    Vec2 p = drawn()[0].centre();
    EXPECT_GT(p.y, 1);
    EXPECT_LT(p.x, 30);
    e->removeFromParent();

    c.tangentialAcceleration = 0;
    auto* turned = add(c);
    te.frames(31);  // 30 points to the right of the birth point
    // Set after the flight, so this shows that a live particle's offset is transformed when drawn:
    // (30, 0) turns clockwise to (0, -30), and scale 2 makes it (0, -60). Only the birth point
    // ignores later changes of the emitter.
    turned->setRotation(90);  // the emitter's rotation and scale act on the offset
    turned->setScale(2);
    expectNear(drawn()[0].centre(), {0, -60}, "turned clockwise and scaled");
}

// The particle is placed by radius and angle, not by speed. The radius runs evenly from maxRadius
// to minRadius over the life, so half way it is (100 + 0) / 2 = 50.
TEST_F(Emitters, RadiusModeCirclesTheBirthPoint) {
    ParticleConfig c = steady();
    c.mode = ParticleConfig::Mode::Radius;
    c.maxParticles = 1;
    c.lifespan = 1;
    c.maxRadius = 100;
    c.minRadius = 0;
    c.rotatePerSecond = 90;
    auto* e = add(c);
    e->setPosition(500, 300);
    te.frames(1);
    // At angle 0 the particle sits to the left of the birth point, 500 - 100 = 400: the offset is
    // the opposite of the angle's direction. This is why 45 degrees later both coordinates are
    // reduced by d.
    expectNear(drawn()[0].centre(), {400, 300}, "at birth");
    te.frames(30);  // half the life: radius 50, turned 45 degrees
    float d = 50 / std::sqrt(2.0f);
    expectNear(drawn()[0].centre(), {500 - d, 300 - d}, "half way");
}

// Size, colour and rotation run evenly from start to finish. Half way through, the size is (10 +
// 30) / 2 = 20 and the turn is 45 degrees.
TEST_F(Emitters, ColourSizeAndSpinFollowTheLife) {
    ParticleConfig c = steady();
    c.maxParticles = 1;
    c.lifespan = 1;
    c.startSize = 10;
    c.finishSize = 30;
    c.startColor = {1, 1, 1, 1};
    c.finishColor = {0, 1, 1, 0};
    c.rotationEnd = 90;
    add(c);
    // The second emitter differs only in its finish size. It was added later, so its quad comes
    // second.
    ParticleConfig same = c;
    same.finishSize = -1;
    auto* keeps = add(same);
    keeps->setPosition(500, 0);
    te.frames(31);  // half way through the life
    const auto& quads = drawn();
    ASSERT_EQ(quads.size(), 2u);
    Color col = quads[0].v[0].color;
    // Settings use 0 to 1 but vertices use 0 to 255. Half way, red is 127.5, so the tolerance of 1
    // accepts rounding either way.
    EXPECT_NEAR(col.r, 128, 1);
    EXPECT_EQ(col.g, 255);
    EXPECT_NEAR(col.a, 128, 1);
    float h = 20 / std::sqrt(2.0f);  // side 20, turned 45 degrees clockwise
    expectNear(quads[0].bottomEdge(), {h, -h});
    // This quad is turned like the first, so its length is compared, not its direction.
    EXPECT_NEAR(quads[1].bottomEdge().length(), 10, 1e-3);  // finish size -1 keeps the start size
}

// A missing texture affects drawing alone: births go on at one a frame.
TEST_F(Emitters, WithoutATextureNothingIsDrawn) {
    ParticleConfig c = steady();
    c.texture = nullptr;
    auto* e = add(c);
    te.frames(10);
    EXPECT_EQ(e->particleCount(), 10);
    EXPECT_TRUE(drawn().empty());
}

// Two emitters with the same settings must scatter their particles alike, so each has to start
// from the same random state and not take turns on a shared one.
TEST_F(Emitters, RunsRepeatAndLeaveTheGamesRandomSourceAlone) {
    ParticleConfig c = steady();
    c.lifespanVariance = 0.2f;
    c.speed = 50;
    c.speedVariance = 40;
    c.angleVariance = 180;
    c.sourcePositionVariance = {20, 20};
    add(c);
    add(c);
    te.frames(20);
    const auto& quads = drawn();
    // With lives of 0.3 to 0.7 s some may have died within the 20 frames, so the test fixes no
    // count. It needs only an even number, the first emitter's quads and then the second's.
    ASSERT_EQ(quads.size() % 2, 0u);
    size_t half = quads.size() / 2;
    ASSERT_GT(half, 0u);
    for (size_t i = 0; i < half; ++i) expectNear(quads[i].centre(), quads[half + i].centre());
    // Guards the comparison above, which would prove nothing if the variances had no effect and
    // all particles lay on one spot.
    EXPECT_NE(quads[0].centre(), quads[1].centre());
    Random fresh(1);
    // The game's source must still give the first number of a fresh one with seed 1; a single draw
    // by an emitter would have moved it on.
    EXPECT_EQ(te.random.next(), fresh.next());
}
