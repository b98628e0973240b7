// The texture cache: sizes from headers, pixels decoded on first use, trimmed and premultiplied,
// limits on what an image may declare, and pixels freed when no running scene shows them.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "engine/director.h"
#include "engine/particles.h"
#include "engine/renderer.h"
#include "engine/sprite.h"
#include "tests/support/test_engine.h"

using namespace eng;

namespace {

// Straight RGBA rows of a w x h image, transparent but for the pixels given.
struct Pixels {
    int w, h;
    std::vector<uint8_t> rgba;
    Pixels(int w_, int h_) : w(w_), h(h_), rgba(size_t(w_) * h_ * 4, 0) {}
    Pixels& set(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
        p[0] = r, p[1] = g, p[2] = b, p[3] = a;
        return *this;
    }
};

TEST(MakeBitmap, KeepsTheBoxOfVisiblePixelsPremultiplied) {
    Pixels img(6, 5);
    img.set(1, 1, 255, 0, 0, 255).set(4, 3, 200, 100, 50, 128);
    Bitmap b = makeBitmap(img.rgba.data(), img.w, img.h, size_t(img.w) * 4);
    EXPECT_EQ(b.x, 1);
    EXPECT_EQ(b.y, 1);
    EXPECT_EQ(b.width, 4);
    EXPECT_EQ(b.height, 3);
    EXPECT_FALSE(b.opaque);
    ASSERT_EQ(b.pixels.size(), 12u);
    EXPECT_EQ(b.pixels[0], 0xffff0000u);
    EXPECT_EQ(b.pixels[2 * 4 + 3], 128u << 24 | 100u << 16 | 50u << 8 | 25u);
    EXPECT_EQ(b.pixels[1], 0u);

    Pixels empty(3, 3);
    Bitmap none = makeBitmap(empty.rgba.data(), 3, 3, 12);
    EXPECT_EQ(none.width, 0);
    EXPECT_TRUE(none.pixels.empty());

    Pixels full(2, 2);
    for (int i = 0; i < 4; ++i) full.set(i % 2, i / 2, 1, 2, 3, 255);
    Bitmap opaque = makeBitmap(full.rgba.data(), 2, 2, 8);
    EXPECT_TRUE(opaque.opaque);
    EXPECT_EQ(opaque.width, 2);
}

TEST(MakeBitmap, FindsTheOpaqueInsideOfAPanel) {
    // A 40 x 30 panel, opaque but for its 4 x 4 corners and a half-transparent border.
    Pixels img(40, 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool corner = (x < 4 || x >= 36) && (y < 4 || y >= 26);
            const bool border = x == 0 || y == 0 || x == 39 || y == 29;
            if (!corner) img.set(x, y, 10, 20, 30, border ? 128 : 255);
        }
    Bitmap b = makeBitmap(img.rgba.data(), 40, 30, 160);
    ASSERT_GT(b.solidWidth, 20);
    ASSERT_GT(b.solidHeight, 15);
    for (int y = b.solidY; y < b.solidY + b.solidHeight; ++y)
        for (int x = b.solidX; x < b.solidX + b.solidWidth; ++x) ASSERT_EQ(b.pixels[size_t(y) * 40 + x] >> 24, 255u);
    Pixels ring(20, 20);  // opaque only around a transparent middle: nothing to find
    for (int i = 0; i < 20; ++i) ring.set(i, 0, 1, 1, 1, 255).set(i, 19, 1, 1, 1, 255);
    EXPECT_EQ(makeBitmap(ring.rgba.data(), 20, 20, 80).solidWidth, 0);
}

// Counts what the cache asks of the decoder; a test holding `gate` holds every decode.
class CountingDecoder : public testing_engine::FakeDecoder {
public:
    int headers = 0;
    std::atomic<int> decodes = 0;
    std::mutex gate;
    std::optional<std::pair<int, int>> readSize(const std::string& path) override {
        ++headers;
        return ImageDecoder::readSize(path);
    }
    std::optional<Bitmap> decodeBitmap(const std::string& path) override {
        std::lock_guard<std::mutex> g(gate);
        ++decodes;
        return ImageDecoder::decodeBitmap(path);
    }
};

class Cache : public ::testing::Test {
protected:
    Cache() : cache(pack.assets, decoder) { cache.watch(director); }
    ~Cache() override { director.end(); }
    void image(const std::string& file, int w, int h) {
        pack.addFile(file);
        decoder.sizes[(std::filesystem::path(pack.dir) / file).string()] = {w, h};
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) director.tick(kFrameSeconds);
    }
    testing_engine::TestPack pack;
    CountingDecoder decoder;
    TextureCache cache;
    Director director;
};

TEST_F(Cache, ReadsTheSizeAtOnceAndThePixelsOnlyWhenAskedOnce) {
    image("a.png", 30, 20);
    const Texture* t = cache.get("a.png");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width(), 30);
    EXPECT_EQ(t->height(), 20);
    EXPECT_FALSE(t->resident());
    EXPECT_EQ(decoder.decodes, 0);
    EXPECT_EQ(cache.get("a.png"), t);
    EXPECT_EQ(t->bitmap().width, 30);
    t->bitmap();
    EXPECT_EQ(decoder.decodes, 1);
    EXPECT_EQ(decoder.headers, 1);
}

TEST_F(Cache, RefusesImagesLargerThanThePackAllows) {
    // The manifest knows b.png as 100 x 50; anything else may be at most 4096 on a side.
    struct Case { const char* file; int w, h; bool ok; };
    const Case cases[] = {
        {"b.png", 100, 50, true},        {"b.png", 101, 50, false},  // one pixel wider than the manifest says
        {"c.png", 4096, 4096, true},     {"c.png", 4097, 10, false},
        {"c.png", 10, 20000, false},     {"c.png", 0, 10, false},    // no pixels at all
    };
    for (const Case& c : cases) {
        testing_engine::TestPack fresh;
        CountingDecoder d;
        TextureCache tc(fresh.assets, d);
        fresh.addFile("manifest.txt", "image b.png 100x50\n    background #ffffff\n");
        fresh.addFile(c.file);
        d.sizes[(std::filesystem::path(fresh.dir) / c.file).string()] = {c.w, c.h};
        testing::internal::CaptureStderr();
        const Texture* t = tc.get(c.file);
        tc.get(c.file);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(t != nullptr, c.ok) << c.file << " " << c.w << "x" << c.h;
        EXPECT_EQ(d.decodes, 0);
        if (!c.ok) {
            EXPECT_NE(err.find(c.file), std::string::npos) << err;
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;  // once per file
        }
    }
}

TEST_F(Cache, AnImageThatCannotBeDecodedShowsNothingAndSaysSoOnce) {
    image("liar.png", 10, 10);
    const Texture* t = cache.get("liar.png");
    ASSERT_NE(t, nullptr);
    decoder.sizes.clear();  // the header read, the pixels do not
    testing::internal::CaptureStderr();
    EXPECT_EQ(t->bitmap().width, 0);
    EXPECT_EQ(t->bitmap().width, 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(t->width(), 10);  // the sprite keeps the size it was given
}

TEST_F(Cache, PixelsOnlyAReleasedSceneShowedAreFreed) {
    image("old.png", 8, 8);
    image("both.png", 8, 8);
    image("new.png", 8, 8);
    auto sceneWith = [&](std::vector<std::string> files) {
        auto s = std::make_unique<Scene>("S");
        for (const auto& f : files) s->addChild(std::make_unique<Sprite>())->setTexture(cache.get(f));
        return s;
    };
    director.runWithScene(sceneWith({"old.png", "both.png"}));
    const Texture *oldT = cache.get("old.png"), *bothT = cache.get("both.png"), *newT = cache.get("new.png");
    oldT->bitmap();
    bothT->bitmap();
    const Texture* memory = cache.add("memory", Image{2, 2, std::vector<uint8_t>(16, 255)});
    director.replaceScene(sceneWith({"both.png", "new.png"}), 1.0);
    frames(30);
    newT->bitmap();
    EXPECT_TRUE(oldT->resident());  // the old scene still shows during the fade
    frames(40);                  // the fade is over: the old scene is gone
    newT->bitmap();
    EXPECT_FALSE(oldT->resident());
    EXPECT_TRUE(bothT->resident());
    EXPECT_TRUE(newT->resident());
    EXPECT_TRUE(memory->resident());  // an image from memory cannot be read again
    EXPECT_EQ(oldT->bitmap().width, 8);  // and a freed one decodes again when drawn
    EXPECT_EQ(decoder.decodes, 4);
}

// The cache knows no node type: whatever a node reports through addTextures is kept, an
// emitter's particle image and a game's own node alike.
TEST_F(Cache, WhatNodesReportIsKept) {
    struct Badge : Node {
        const Texture* shown = nullptr;
        void addTextures(std::vector<const Texture*>& out) const override { out.push_back(shown); }
    };
    image("badge.png", 8, 8);
    image("dot.png", 4, 4);
    image("gone.png", 8, 8);
    ParticleConfig config;
    config.texture = cache.get("dot.png");
    auto s = std::make_unique<Scene>("S");
    s->addChild(std::make_unique<Badge>())->shown = cache.get("badge.png");
    s->addChild(std::make_unique<ParticleEmitter>(config));
    director.runWithScene(std::make_unique<Scene>("Before"));
    cache.get("gone.png")->bitmap();
    for (const char* f : {"badge.png", "dot.png"}) cache.get(f)->bitmap();
    director.replaceScene(std::move(s), 0);
    frames(1);                         // the old scene is destroyed
    cache.get("badge.png")->bitmap();  // the first picture asked for after the swap sweeps
    EXPECT_FALSE(cache.get("gone.png")->resident());
    EXPECT_TRUE(cache.get("badge.png")->resident());
    EXPECT_TRUE(cache.get("dot.png")->resident());
}

// A host draws only when ready(): the shown scene's pictures are decoded on the worker while
// the last frame stays up, and the next scene's while the fade's first half shows the old one.
TEST_F(Cache, ReadyHoldsTheFrameWhileTheWorkerDecodesAndDecodesTheNextSceneAhead) {
    image("a.png", 8, 8);
    image("hidden.png", 8, 8);
    image("next.png", 8, 8);
    // Calls ready() as display frames would until `done` holds; false after 5 s.
    auto settle = [this](auto done) {
        for (int i = 0; i < 5000; ++i) {
            cache.ready();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    };
    EXPECT_TRUE(cache.ready());  // no scene yet: nothing to wait for
    auto first = std::make_unique<Scene>("First");
    const Texture* a = first->addChild(std::make_unique<Sprite>(cache, "a.png"))->texture();
    Sprite* hidden = first->addChild(std::make_unique<Sprite>(cache, "hidden.png"));
    hidden->setVisible(false);
    director.runWithScene(std::move(first));
    {
        std::lock_guard<std::mutex> hold(decoder.gate);
        EXPECT_FALSE(cache.ready());
        EXPECT_FALSE(cache.ready());  // still decoding: the last frame stays
    }
    EXPECT_TRUE(settle([&] { return a->resident(); }));
    EXPECT_TRUE(cache.ready());
    EXPECT_TRUE(settle([&] { return hidden->texture()->resident(); }));  // held for later, decoded too

    auto second = std::make_unique<Scene>("Second");
    const Texture* next = second->addChild(std::make_unique<Sprite>(cache, "next.png"))->texture();
    director.replaceScene(std::move(second), 1.0);
    EXPECT_TRUE(cache.ready());  // the old scene is what shows
    EXPECT_TRUE(settle([&] { return next->resident(); }));
    frames(40);  // past the middle: the new scene shows
    EXPECT_TRUE(cache.ready());
    EXPECT_EQ(decoder.decodes, 3);
}

// A picture decoded at the old pixel scale after the scale changed is not taken: it is asked
// again at the new one.
TEST_F(Cache, APictureDecodedBeforeTheScaleChangedIsDecodedAgain) {
    std::filesystem::create_directories(std::filesystem::path(pack.dir) / "2x");
    image("a.png", 8, 8);
    image("2x/a.png", 16, 16);
    auto scene = std::make_unique<Scene>("S");
    const Texture* a = scene->addChild(std::make_unique<Sprite>(cache, "a.png"))->texture();
    director.runWithScene(std::move(scene));
    {
        std::lock_guard<std::mutex> hold(decoder.gate);
        EXPECT_FALSE(cache.ready());  // the 1x picture is on its way
        cache.setPixelScale(2);
    }
    for (int i = 0; i < 5000 && !cache.ready(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(a->resident());
    EXPECT_EQ(a->bitmap().scale, 2);
    EXPECT_EQ(a->bitmap().width, 16);
}

// Pictures at a pixel scale: `<pack>/2x/NAME` has twice the pixels of NAME each side. The cache
// takes the largest scale it has up to the one asked for; sizes stay in points.
TEST(PixelScale, TakesTheLargestPictureUpToTheScaleAskedForAndKeepsSizesInPoints) {
    struct File { const char* path; int w, h; };
    struct Case {
        const char* what;
        int scale;
        std::vector<File> files;
        int pixelsWide;
        bool complains;
        int pointsWide = 30;  // the manifest's width
    };
    const Case cases[] = {
        {"1x asked", 1, {{"a.png", 30, 20}, {"2x/a.png", 60, 40}}, 30, false},
        {"2x asked", 2, {{"a.png", 30, 20}, {"2x/a.png", 60, 40}}, 60, false},
        {"no 2x yet: the 1x one", 2, {{"a.png", 30, 20}}, 30, false},
        {"3x asked, 2x there", 3, {{"a.png", 30, 20}, {"2x/a.png", 60, 40}}, 60, false},
        {"3x asked and there", 3, {{"a.png", 30, 20}, {"2x/a.png", 60, 40}, {"3x/a.png", 90, 60}}, 90, false},
        {"only the 2x one packed", 2, {{"2x/a.png", 60, 40}}, 60, false},
        {"a 2x picture of odd pixels", 2, {{"a.png", 30, 20}, {"2x/a.png", 61, 40}}, 30, true},
        {"a 2x picture past the manifest's size", 2, {{"a.png", 30, 20}, {"2x/a.png", 62, 40}}, 30, true},
        {"a 3x picture past 4096 pixels: the 2x one", 3,
         {{"a.png", 2000, 20}, {"2x/a.png", 4000, 40}, {"3x/a.png", 6000, 60}}, 4000, true, 2000},
    };
    for (const Case& c : cases) {
        testing_engine::TestPack te;
        std::filesystem::create_directories(std::filesystem::path(te.dir) / "2x");
        std::filesystem::create_directories(std::filesystem::path(te.dir) / "3x");
        te.addFile("manifest.txt", "image a.png " + std::to_string(c.pointsWide) + "x20\n    background #ffffff\n");
        for (const File& f : c.files) te.addImage(f.path, f.w, f.h);
        std::vector<std::string> missing;
        te.assets.onMissing = [&missing](const std::string& file) { missing.push_back(file); };
        TextureCache cache(te.assets, te.decoder);
        cache.setPixelScale(c.scale);
        testing::internal::CaptureStderr();
        const Texture* t = cache.get("a.png");
        std::string err = testing::internal::GetCapturedStderr();
        ASSERT_NE(t, nullptr) << c.what;
        EXPECT_EQ(t->width(), c.pointsWide) << c.what;
        EXPECT_EQ(t->height(), 20) << c.what;
        EXPECT_EQ(t->bitmap().width, c.pixelsWide) << c.what;
        EXPECT_EQ(t->bitmap().scale, c.pixelsWide / c.pointsWide) << c.what;
        EXPECT_EQ(err.empty(), !c.complains) << c.what << ": " << err;
        EXPECT_TRUE(missing.empty()) << c.what << ": a scale the pack lacks is no missing file";
    }
    testing_engine::TestPack te;
    TextureCache cache(te.assets, te.decoder);
    cache.setPixelScale(7);
    EXPECT_EQ(cache.pixelScale(), TextureCache::kMaxPixelScale);
    cache.setPixelScale(0);
    EXPECT_EQ(cache.pixelScale(), 1);
}

TEST(PixelScale, ANewScaleDecodesLoadedPicturesAgainAtIt) {
    testing_engine::TestPack te;
    std::filesystem::create_directories(std::filesystem::path(te.dir) / "2x");
    te.addImage("a.png", 30, 20);
    te.addImage("2x/a.png", 60, 40);
    te.addImage("b.png", 10, 10);  // no 2x picture: stays as it is
    TextureCache cache(te.assets, te.decoder);
    const Texture* a = cache.get("a.png");
    const Texture* b = cache.get("b.png");
    EXPECT_EQ(a->bitmap().width, 30);
    b->bitmap();
    const uint64_t before = a->generation();
    cache.setPixelScale(2);
    EXPECT_FALSE(a->resident());
    EXPECT_TRUE(b->resident());
    EXPECT_EQ(a->bitmap().width, 60);
    EXPECT_NE(a->generation(), before);  // renderers upload the new pixels
    EXPECT_EQ(a->width(), 30);
    cache.setPixelScale(1);
    EXPECT_EQ(a->bitmap().width, 30);
    Vertex q[4] = {{{0, 0}, {0, 1}, {}}, {{30, 0}, {1, 1}, {}}, {{30, 20}, {1, 0}, {}}, {{0, 20}, {0, 0}, {}}};
    Vertex out[4];
    cache.setPixelScale(2);
    ASSERT_TRUE(cropToBitmap(*a, a->bitmap(), q, out));  // a 2x bitmap spans the same points
    EXPECT_FLOAT_EQ(out[2].pos.x, 30);
    EXPECT_FLOAT_EQ(out[2].pos.y, 20);
}

TEST(CropToBitmap, NarrowsTheQuadToTheKeptPixels) {
    testing_engine::TestPack te;
    Pixels img(10, 10);
    img.set(2, 3, 255, 255, 255, 255).set(5, 7, 255, 255, 255, 255);  // kept: x 2..5, y 3..7
    const Texture* t = te.textures.add("dots", Image{10, 10, img.rgba});
    Vertex q[4] = {{{100, 100}, {0, 1}, {}}, {{120, 100}, {1, 1}, {}}, {{120, 120}, {1, 0}, {}}, {{100, 120}, {0, 0}, {}}};
    Vertex out[4];
    ASSERT_TRUE(cropToBitmap(*t, t->bitmap(), q, out));
    // 2 points a pixel; the image's top row is at y 120.
    EXPECT_FLOAT_EQ(out[0].pos.x, 104);
    EXPECT_FLOAT_EQ(out[0].pos.y, 104);  // bottom of row 7
    EXPECT_FLOAT_EQ(out[2].pos.x, 112);
    EXPECT_FLOAT_EQ(out[2].pos.y, 114);  // top of row 3
    EXPECT_FLOAT_EQ(out[0].uv.x, 0);
    EXPECT_FLOAT_EQ(out[0].uv.y, 1);
    EXPECT_FLOAT_EQ(out[2].uv.x, 1);
    EXPECT_FLOAT_EQ(out[2].uv.y, 0);
    // The left 20 % of the image (a progress bar) holds none of it.
    Vertex bar[4] = {{{100, 100}, {0, 1}, {}}, {{104, 100}, {0.2f, 1}, {}}, {{104, 120}, {0.2f, 0}, {}}, {{100, 120}, {0, 0}, {}}};
    EXPECT_FALSE(cropToBitmap(*t, t->bitmap(), bar, out));
}

} // namespace
