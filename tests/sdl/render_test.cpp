// What the SDL renderer puts on screen, probed through the software canvas.
//
// Tolerance: each channel may differ by 3 from the expected value (blending rounds), and probes
// sit at least 3 pixels away from any edge, where rasterisation rules decide.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <tuple>

#include "engine/progress.h"
#include "engine/sdl/sdl_renderer.h"
#include "engine/soft/software_canvas.h"
#include "engine/sprite.h"
#include "tests/support/test_engine.h"
#include "tests/support/temp_dir.h"

using namespace eng;

namespace {

// Files of this test process, apart from those of tests running beside it.
const TempDir scratch;

constexpr int kTolerance = 3;

::testing::AssertionResult near(Color got, Color want) {
    auto off = [](uint8_t a, uint8_t b) { return std::abs(int(a) - int(b)) > kTolerance; };
    if (off(got.r, want.r) || off(got.g, want.g) || off(got.b, want.b))
        return ::testing::AssertionFailure() << "got (" << int(got.r) << ", " << int(got.g) << ", "
                                             << int(got.b) << "), want (" << int(want.r) << ", "
                                             << int(want.g) << ", " << int(want.b) << ")";
    return ::testing::AssertionSuccess();
}

// The pixel at (x, y) of a 32-bit surface, rows from the top.
Color pixelAt(const SDL_Surface* surface, int x, int y) {
    Color c;
    Uint32 v = static_cast<const Uint32*>(surface->pixels)[y * surface->pitch / 4 + x];
    SDL_GetRGBA(v, surface->format, &c.r, &c.g, &c.b, &c.a);
    return c;
}

constexpr Color kBlack{0, 0, 0, 255};
constexpr Color kWhite{255, 255, 255, 255};
constexpr Color kRed{255, 0, 0, 255};
constexpr Color kGreen{0, 255, 0, 255};
constexpr Color kBlue{0, 0, 255, 255};

Image solid(int w, int h, Color c) {
    Image img;
    img.width = w;
    img.height = h;
    for (int i = 0; i < w * h; ++i) img.rgba.insert(img.rgba.end(), {c.r, c.g, c.b, c.a});
    return img;
}

// A running scene on a test engine, drawn through a software canvas.
class Render : public ::testing::Test {
protected:
    Render() {
        auto s = std::make_unique<Scene>("Scene_Test");
        scene = s.get();
        te.director.runWithScene(std::move(s));
    }

    Sprite* sprite(const std::string& key, int w, int h, Color c, Vec2 at, int z = 0) {
        auto s = std::make_unique<Sprite>();
        s->setTexture(te.textures.add(key, solid(w, h, c)));
        s->setPosition(at);
        return scene->addChild(std::move(s), z);
    }

    void draw() { te.director.draw(canvas.renderer()); }

    // The pixel holding design point (x, y): design y grows upwards, pixel rows downwards.
    Color at(float x, float y) { return canvas.pixel(int(x), int(kDesignSize.height - y)); }

    testing_engine::TestEngine te;
    SoftwareCanvas canvas;
    Scene* scene = nullptr;
};

TEST_F(Render, SpriteShowsItsImageAtItsPositionTintedByItsColour) {
    sprite("red", 20, 20, kRed, {100, 100});
    sprite("white", 20, 20, kWhite, {300, 100})->setColor({0, 255, 0, 255});
    draw();
    EXPECT_TRUE(near(at(100, 100), kRed));
    EXPECT_TRUE(near(at(300, 100), kGreen));
    EXPECT_TRUE(near(at(100, 115), kBlack));  // 5 points above the red square
    EXPECT_TRUE(near(at(115, 100), kBlack));
}

TEST_F(Render, RotationTurnsTheSpriteClockwise) {
    // A 100 x 10 bar hinged at its left end: a quarter turn clockwise points it straight down.
    Sprite* bar = sprite("bar", 100, 10, kWhite, {500, 320});
    bar->setAnchor({0, 0.5f});
    draw();
    ASSERT_TRUE(near(at(560, 320), kWhite));
    bar->setRotation(90);
    draw();
    EXPECT_TRUE(near(at(560, 320), kBlack));
    EXPECT_TRUE(near(at(500, 260), kWhite));
    EXPECT_TRUE(near(at(500, 380), kBlack));
}

TEST_F(Render, HalfOpacityOverBlackGivesHalfTheChannel) {
    sprite("white", 20, 20, kWhite, {100, 100})->setOpacity(128);
    draw();
    EXPECT_TRUE(near(at(100, 100), {128, 128, 128, 255}));
}

TEST_F(Render, HigherZWinsWhereSpritesOverlap) {
    struct Case { int zRed, zGreen; Color overlap; };
    const Case cases[] = {
        {1, 0, kRed},     // red is above although green was added later
        {0, 1, kGreen},
        {0, 0, kGreen},   // equal z: the later child draws on top
    };
    for (const Case& c : cases) {
        scene->removeAllChildren();
        sprite("red", 40, 40, kRed, {200, 200}, c.zRed);
        sprite("green", 40, 40, kGreen, {220, 200}, c.zGreen);
        draw();
        EXPECT_TRUE(near(at(210, 200), c.overlap)) << "z red " << c.zRed << ", z green " << c.zGreen;
        EXPECT_TRUE(near(at(185, 200), kRed));
        EXPECT_TRUE(near(at(235, 200), kGreen));
    }
}

TEST_F(Render, ProgressBarAtHalfFillsItsLeftHalf) {
    te.textures.add("bar.png", solid(200, 20, kBlue));
    auto* bar = scene->addChild(std::make_unique<ProgressBar>(te.textures, "bar.png"));
    bar->setPosition(500, 200);
    bar->setPercent(50);
    draw();
    EXPECT_TRUE(near(at(405, 200), kBlue));
    EXPECT_TRUE(near(at(495, 200), kBlue));
    EXPECT_TRUE(near(at(505, 200), kBlack));
    EXPECT_TRUE(near(at(595, 200), kBlack));
}

TEST_F(Render, DesignSpaceIsYUpWithTheOriginAtTheBottomLeft) {
    Sprite* floor = sprite("floor", 1096, 10, kRed, {0, 0});
    floor->setAnchor({0, 0});
    Sprite* corner = sprite("corner", 10, 10, kGreen, {0, 630});
    corner->setAnchor({0, 0});
    draw();
    EXPECT_TRUE(near(canvas.pixel(5, 639), kRed));     // bottom pixel row
    EXPECT_TRUE(near(canvas.pixel(1090, 634), kRed));
    EXPECT_TRUE(near(canvas.pixel(5, 625), kBlack));
    EXPECT_TRUE(near(canvas.pixel(5, 5), kGreen));     // top-left pixel corner
}

// A w x h picture, red on its left half and green on its right.
Image halves(int w, int h) {
    Image img = solid(w, h, kRed);
    for (int y = 0; y < h; ++y)
        for (int x = w / 2; x < w; ++x) img.rgba[(size_t(y) * w + x) * 4] = 0, img.rgba[(size_t(y) * w + x) * 4 + 1] = 255;
    return img;
}

// Corners of the upright design rectangle (x0, y0)-(x1, y1), its texture coordinates over all of it.
std::array<Vertex, 4> rect(float x0, float y0, float x1, float y1, Color c) {
    return {Vertex{{x0, y0}, {0, 1}, c}, Vertex{{x1, y0}, {1, 1}, c}, Vertex{{x1, y1}, {1, 0}, c}, Vertex{{x0, y1}, {0, 0}, c}};
}

TEST(SdlRenderer, FitsTheSafeAreaUniformlyAndContinuesBackdropsToTheEdges) {
    // A 704 x 320 output (2.2:1): the safe area at half size, 78 px in from each side.
    testing_engine::TestEngine te;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 704, 320, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(sdl, nullptr) << SDL_GetError();
    {
        SdlRenderer r(sdl, 704, 320);
        auto px = [&](int x, int y) { return pixelAt(surface, x, y); };
        Vertex q[4];
        std::ranges::copy(rect(0, 0, 548, 320, kRed), q);  // the lower-left quarter: no backdrop
        r.beginFrame(kBlack);
        r.drawQuad(nullptr, q, Blend::Alpha);
        r.endFrame();
        SDL_RenderFlush(sdl);
        EXPECT_TRUE(near(px(82, 315), kRed));
        EXPECT_TRUE(near(px(348, 164), kRed));
        EXPECT_TRUE(near(px(356, 315), kBlack));
        EXPECT_TRUE(near(px(82, 156), kBlack));
        EXPECT_TRUE(near(px(74, 315), kBlack));  // left of the safe area

        // A design-sized picture covers the safe area: its edges go on to the output's.
        std::ranges::copy(rect(0, 0, 1096, 640, kWhite), q);
        r.beginFrame(kBlack);
        r.drawQuad(te.textures.add("halves", halves(1096, 640)), q, Blend::Alpha);
        r.endFrame();
        SDL_RenderFlush(sdl);
        EXPECT_TRUE(near(px(200, 160), kRed));
        EXPECT_TRUE(near(px(500, 160), kGreen));
        for (int y : {3, 160, 316}) {
            EXPECT_TRUE(near(px(3, y), kRed)) << y;
            EXPECT_TRUE(near(px(700, y), kGreen)) << y;
        }
        // So does a design-sized fill (a dim, the fade).
        std::ranges::copy(rect(0, 0, 1096, 640, kBlue), q);
        r.beginFrame(kBlack);
        r.drawQuad(nullptr, q, Blend::Alpha);
        r.endFrame();
        SDL_RenderFlush(sdl);
        EXPECT_TRUE(near(px(3, 3), kBlue));
        EXPECT_TRUE(near(px(700, 316), kBlue));
    }
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
}

TEST_F(Render, ColouredQuadsAndAdditiveBlending) {
    auto quad = [](float x, float y, Color c) {
        return std::array<Vertex, 4>{Vertex{{x, y}, {0, 1}, c}, Vertex{{x + 40, y}, {1, 1}, c},
                                     Vertex{{x + 40, y + 40}, {1, 0}, c}, Vertex{{x, y + 40}, {0, 0}, c}};
    };
    Renderer& r = canvas.renderer();
    const Texture* red = te.textures.add("red", solid(8, 8, kRed));
    r.beginFrame(kBlack);
    Vertex green[4], white[4], blue[4];
    std::ranges::copy(quad(100, 100, kGreen), green);
    std::ranges::copy(quad(100, 100, kWhite), white);
    std::ranges::copy(quad(300, 100, {0, 0, 255, 128}), blue);
    r.drawQuad(nullptr, green, Blend::Alpha);
    r.drawQuad(red, white, Blend::Additive);   // red added onto green
    r.drawQuad(nullptr, blue, Blend::Alpha);   // half-transparent blue over black
    r.endFrame();
    EXPECT_TRUE(near(at(120, 120), {255, 255, 0, 255}));
    EXPECT_TRUE(near(at(320, 120), {0, 0, 128, 255}));
}

TEST_F(Render, SdlQuadsBatchUntilTheTextureOrTheBlendChanges) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1096, 640, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(sdl, nullptr) << SDL_GetError();
    {
        SdlRenderer r(sdl, 1096, 640);
        const Texture* a = te.textures.add("a", solid(4, 4, kRed));
        const Texture* b = te.textures.add("b", solid(4, 4, kGreen));
        Vertex q[4] = {{{0, 0}, {0, 1}, kWhite}, {{10, 0}, {1, 1}, kWhite},
                       {{10, 10}, {1, 0}, kWhite}, {{0, 10}, {0, 0}, kWhite}};
        struct Step { const Texture* tex; Blend blend; };
        struct Case { std::vector<Step> steps; int batches; };
        const Case cases[] = {
            {{{a, Blend::Alpha}, {a, Blend::Alpha}, {a, Blend::Alpha}}, 1},
            {{{a, Blend::Alpha}, {b, Blend::Alpha}, {a, Blend::Alpha}}, 3},
            {{{a, Blend::Alpha}, {a, Blend::Additive}}, 2},
            {{{nullptr, Blend::Alpha}, {nullptr, Blend::Alpha}, {a, Blend::Alpha}}, 2},
        };
        for (const Case& c : cases) {
            r.beginFrame(kBlack);
            for (const Step& s : c.steps) r.drawQuad(s.tex, q, s.blend);
            r.endFrame();
            EXPECT_EQ(r.batchesThisFrame(), c.batches);
        }
    }
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
}

TEST_F(Render, FullScreenBackgroundsDrawPlainMirroredAndFading) {
    // Large upright images once crashed the software renderer, depending on how quads are split.
    Sprite* bg = sprite("background", 1096, 640, kBlue, {548, 320});
    struct Case { float sx, sy; uint8_t opacity; Color centre; };
    const Case cases[] = {
        {1, 1, 255, kBlue}, {-1, 1, 255, kBlue}, {1, -1, 255, kBlue}, {-1, -1, 255, kBlue},
        {1, 1, 128, {0, 0, 128, 255}},
    };
    for (const Case& c : cases) {
        bg->setScale(c.sx, c.sy);
        bg->setOpacity(c.opacity);
        draw();
        EXPECT_TRUE(near(at(548, 320), c.centre)) << c.sx << " " << c.sy << " " << int(c.opacity);
        EXPECT_TRUE(near(at(3, 3), c.centre));
        EXPECT_TRUE(near(at(1092, 636), c.centre));
    }
}

TEST_F(Render, AnUnusableImageDrawsNothing) {
    Image broken;  // claims a size but has no pixels
    broken.width = broken.height = 20;
    const Texture* tex = te.textures.add("broken", broken);
    Vertex q[4] = {{{90, 90}, {0, 1}, kWhite}, {{110, 90}, {1, 1}, kWhite},
                   {{110, 110}, {1, 0}, kWhite}, {{90, 110}, {0, 0}, kWhite}};
    canvas.renderer().beginFrame(kBlack);
    canvas.renderer().drawQuad(tex, q, Blend::Alpha);
    canvas.renderer().endFrame();
    EXPECT_TRUE(near(at(100, 100), kBlack));
}

// A w x h image, transparent but for a `c` rectangle at (x, y) of rw x rh pixels.
Image framed(int w, int h, int x, int y, int rw, int rh, Color c) {
    Image img{w, h, std::vector<uint8_t>(size_t(w) * h * 4, 0)};
    for (int j = y; j < y + rh; ++j)
        for (int i = x; i < x + rw; ++i) {
            uint8_t* p = &img.rgba[(size_t(j) * w + i) * 4];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    return img;
}

TEST_F(Render, TrimmedImagesDrawWhereTheirFullImageWould) {
    // A 100 x 100 image whose only pixels are a 20 x 10 block 60 px from the left, 10 from the top;
    // turned and scaled, mirrored, faded and tinted it still lands where the full image puts it.
    auto* s = scene->addChild(std::make_unique<Sprite>());
    s->setTexture(te.textures.add("block", framed(100, 100, 60, 10, 20, 10, kWhite)));
    s->setPosition(500, 300);
    EXPECT_EQ(s->contentSize().width, 100);
    struct Case { float rotation, sx, sy; uint8_t opacity; Color tint; Vec2 inside, outside; Color want; };
    const Case cases[] = {
        {0, 1, 1, 255, kWhite, {520, 335}, {480, 335}, kWhite},   // block centre (20, 35) from the sprite's
        {0, -1, 1, 255, kWhite, {480, 335}, {520, 335}, kWhite},  // mirrored: on the left
        {90, 1, 1, 255, kWhite, {535, 280}, {520, 335}, kWhite},  // a quarter turn clockwise
        {0, 2, 2, 255, kWhite, {540, 370}, {520, 335}, kWhite},
        {0, 1, 1, 128, {255, 0, 0, 255}, {520, 335}, {480, 335}, {128, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        s->setRotation(c.rotation);
        s->setScale(c.sx, c.sy);
        s->setOpacity(c.opacity);
        s->setColor(c.tint);
        draw();
        EXPECT_TRUE(near(at(c.inside.x, c.inside.y), c.want)) << c.rotation << " " << c.sx;
        EXPECT_TRUE(near(at(c.outside.x, c.outside.y), kBlack)) << c.rotation << " " << c.sx;
    }
}

TEST_F(Render, PicturesKeepTheirSidesWhenTurnedScaledTintedOrAdded) {
    // A 40 x 20 picture, red on its left half and green on its right; one colour would be drawn
    // as a plain fill, two go through the picture's own path.
    Image img = framed(40, 20, 0, 0, 20, 20, kRed);
    Image right = framed(40, 20, 20, 0, 20, 20, kGreen);
    for (size_t i = 0; i < img.rgba.size(); i += 4)
        if (right.rgba[i + 3]) std::copy_n(&right.rgba[i], 4, &img.rgba[i]);
    auto* s = scene->addChild(std::make_unique<Sprite>());
    s->setTexture(te.textures.add("halves", img));
    s->setPosition(500, 300);
    struct Case { float rotation, scale; Color tint; uint8_t opacity; Vec2 left, right; Color wantLeft, wantRight; };
    const Case cases[] = {
        {0, 1, kWhite, 255, {490, 300}, {510, 300}, kRed, kGreen},
        {0, 2.5f, kWhite, 255, {470, 300}, {530, 300}, kRed, kGreen},
        {180, 1, kWhite, 255, {490, 300}, {510, 300}, kGreen, kRed},
        {30, 2, kWhite, 255, {500 - 17.3f, 310}, {500 + 17.3f, 290}, kRed, kGreen},  // 20 points out, turned
        {0, 1, {255, 0, 255, 255}, 255, {490, 300}, {510, 300}, kRed, kBlack},       // magenta keeps red, drops green
        {0, 1, kWhite, 128, {490, 300}, {510, 300}, {128, 0, 0, 255}, {0, 128, 0, 255}},
    };
    for (const Case& c : cases) {
        s->setRotation(c.rotation);
        s->setScale(c.scale);
        s->setColor(c.tint);
        s->setOpacity(c.opacity);
        draw();
        EXPECT_TRUE(near(at(c.left.x, c.left.y), c.wantLeft)) << c.rotation << " " << c.scale;
        EXPECT_TRUE(near(at(c.right.x, c.right.y), c.wantRight)) << c.rotation << " " << c.scale;
    }
    // Added onto blue: each side adds its colour.
    s->setRotation(0);
    s->setScale(1);
    s->setColor(kWhite);
    s->setOpacity(255);
    sprite("blue", 100, 100, kBlue, {500, 300}, -1);
    Vertex q[4] = {{{480, 290}, {0, 1}, kWhite}, {{520, 290}, {1, 1}, kWhite}, {{520, 310}, {1, 0}, kWhite}, {{480, 310}, {0, 0}, kWhite}};
    PixmanRenderer& r = canvas.renderer();
    r.beginFrame(kBlack);
    r.drawQuad(te.textures.add("blue-bg", solid(100, 100, kBlue)), q, Blend::Alpha);
    r.drawQuad(te.textures.find("halves"), q, Blend::Additive);
    r.endFrame();
    EXPECT_TRUE(near(at(490, 300), {255, 0, 255, 255}));
    EXPECT_TRUE(near(at(510, 300), {0, 255, 255, 255}));
}

TEST_F(Render, OnlyWhatChangedIsDrawnAgainAndTheFrameIsTheSame) {
    PixmanRenderer& r = canvas.renderer();
    sprite("bg", 1096, 640, kBlue, {548, 320});
    Sprite* mover = sprite("mover", 40, 40, kRed, {100, 100}, 2);
    Sprite* ghost = sprite("ghost", 60, 60, {0, 255, 0, 128}, {700, 400}, 1);
    draw();
    EXPECT_TRUE(r.frameChanged());
    draw();
    EXPECT_FALSE(r.frameChanged());  // the same quads: nothing drawn
    mover->setPosition(300, 100);
    ghost->setRotation(30);
    draw();
    ASSERT_TRUE(r.frameChanged());
    PixelRect box = r.changedRect();
    EXPECT_LE(box.x, 80);           // the mover's old place ...
    EXPECT_GE(box.x + box.w, 660);  // ... to the ghost's
    // The frame drawn in parts equals the same frame drawn whole.
    PixmanRenderer whole(1096, 640);
    te.director.draw(whole);
    int differ = 0;
    for (int y = 0; y < 640; ++y)
        for (int x = 0; x < 1096; ++x) differ += !(whole.pixel(x, y) == r.pixel(x, y));
    EXPECT_EQ(differ, 0);
    scene->removeAllChildren();
    draw();
    EXPECT_TRUE(r.frameChanged());
    EXPECT_TRUE(near(at(548, 320), kBlack));
}

// At every shape from 2.2:1 to 4:3 the safe area is scaled uniformly and centred: a square stays
// square where the viewport puts it; a backdrop's edges reach the frame's edges (its left half red
// on the left, right half green on the right, never the black clear); and the frame drawn in
// parts equals the frame drawn whole.
TEST_F(Render, EveryShapeShowsTheSafeAreaUniformAndTheBackdropToItsEdges) {
    auto* backdrop = scene->addChild(std::make_unique<Sprite>());
    backdrop->setTexture(te.textures.add("halves", halves(1096, 640)));
    backdrop->setPosition(548, 320);
    Sprite* square = sprite("blue", 100, 100, kBlue, {300, 200}, 1);
    struct Case { int w, h; };
    for (Case c : {Case{2402, 1082}, Case{1408, 640}, Case{1280, 800}, Case{1024, 768}, Case{548, 320}}) {
        PixmanRenderer r(c.w, c.h);
        square->setPosition(300, 200);
        te.director.draw(r);
        const Viewport& v = r.viewport();
        // The square's sides, in pixels, found by walking out from its centre.
        const Vec2 centre = v.toScreen({300, 200});
        auto blueAt = [&](int x, int y) { return near(r.pixel(x, y), kBlue); };
        int left = int(centre.x), right = left, top = int(centre.y), bottom = top;
        while (blueAt(left - 1, int(centre.y))) --left;
        while (blueAt(right + 1, int(centre.y))) ++right;
        while (blueAt(int(centre.x), top - 1)) --top;
        while (blueAt(int(centre.x), bottom + 1)) ++bottom;
        EXPECT_NEAR(right - left, 100 * v.scale, 2) << c.w << "x" << c.h;
        EXPECT_NEAR(bottom - top, 100 * v.scale, 2) << c.w << "x" << c.h;
        for (int y : {2, c.h / 2, c.h - 3}) {
            EXPECT_TRUE(near(r.pixel(2, y), kRed)) << c.w << "x" << c.h << " row " << y;
            EXPECT_TRUE(near(r.pixel(c.w - 3, y), kGreen)) << c.w << "x" << c.h << " row " << y;
        }
        square->setPosition(700, 400);
        te.director.draw(r);
        PixmanRenderer whole(c.w, c.h);
        te.director.draw(whole);
        int differ = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) differ += !(whole.pixel(x, y) == r.pixel(x, y));
        EXPECT_EQ(differ, 0) << c.w << "x" << c.h;
    }
}

// Stripes one pixel wide, white and black, whatever the picture's size.
struct StripesDecoder : testing_engine::FakeDecoder {
    std::optional<Image> decodeFile(const std::string& path) override {
        auto img = FakeDecoder::decodeFile(path);
        if (img)
            for (size_t i = 0; i < img->rgba.size(); i += 4)
                if (i / 4 % size_t(img->width) % 2) img->rgba[i] = img->rgba[i + 1] = img->rgba[i + 2] = 0;
        return img;
    }
};

// On a frame of 2 pixels a point, the 2x picture is drawn pixel for pixel (its one-pixel stripes
// alternate on screen) where the 1x one would be: a 30 x 20 point sprite covers 60 x 40 pixels.
TEST_F(Render, A2xPictureOnA2xFrameIsDrawnPixelForPixel) {
    std::filesystem::create_directories(std::filesystem::path(te.dir) / "2x");
    StripesDecoder stripes;
    for (auto [file, w, h] : {std::tuple{"s.png", 30, 20}, std::tuple{"2x/s.png", 60, 40}}) {
        te.addFile(file);
        stripes.sizes[(std::filesystem::path(te.dir) / file).string()] = {w, h};
    }
    for (int scale : {1, 2}) {
        TextureCache cache(te.assets, stripes);
        cache.setPixelScale(scale);
        scene->removeAllChildren();
        auto* s = scene->addChild(std::make_unique<Sprite>());
        s->setTexture(cache.get("s.png"));
        s->setAnchor({0, 0});
        s->setPosition(100, 100);
        PixmanRenderer r(2192, 1280);
        te.director.draw(r);
        // Design (100, 100)-(130, 120) is pixels x 200..260, rows 1280 - 240 .. 1280 - 200.
        EXPECT_EQ(r.pixel(197, 1060).r, 0) << scale;  // left of it: the black clear
        int changes = 0, white = 0;
        for (int x = 200; x < 260; ++x) {
            changes += r.pixel(x, 1060).r != r.pixel(x + 1, 1060).r;
            white += r.pixel(x, 1060).r > 128;
            EXPECT_EQ(r.pixel(x, 1041), r.pixel(x, 1060)) << scale;  // the stripes are upright
        }
        EXPECT_NEAR(white, 30, 2) << scale;
        if (scale == 2) EXPECT_GE(changes, 59);  // every pixel its own stripe
        else EXPECT_LE(changes, 40);             // the 1x picture, enlarged: stripes 2 pixels wide
        scene->removeAllChildren();               // before the cache goes
    }
}

TEST(SdlRenderer, DrawsTrimmedImagesInPlace) {
    testing_engine::TestEngine te;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1096, 640, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(sdl, nullptr) << SDL_GetError();
    {
        SdlRenderer r(sdl, 1096, 640);
        const Texture* t = te.textures.add("block", framed(100, 100, 60, 10, 20, 10, {255, 0, 0, 128}));
        Vertex q[4] = {{{450, 250}, {0, 1}, kWhite}, {{550, 250}, {1, 1}, kWhite},
                       {{550, 350}, {1, 0}, kWhite}, {{450, 350}, {0, 0}, kWhite}};
        r.beginFrame(kBlack);
        r.drawQuad(t, q, Blend::Alpha);
        r.endFrame();
        SDL_RenderFlush(sdl);
        auto px = [&](int x, int y) { return pixelAt(surface, x, y); };
        EXPECT_TRUE(near(px(520, 640 - 335), {128, 0, 0, 255}));
        EXPECT_TRUE(near(px(480, 640 - 335), kBlack));
    }
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
}

TEST(SoftwareCanvas, PixelsOutsideAreTransparentAndPngsAreWritten) {
    SoftwareCanvas canvas;
    canvas.renderer().beginFrame(kBlue);
    canvas.renderer().endFrame();
    EXPECT_EQ(canvas.pixel(-1, 0), (Color{0, 0, 0, 0}));
    EXPECT_EQ(canvas.pixel(0, 640), (Color{0, 0, 0, 0}));
    EXPECT_TRUE(near(canvas.pixel(1095, 639), kBlue));
    std::string path = scratch.file("canvas.png");
    ASSERT_TRUE(canvas.savePng(path));
    SDL_Surface* back = IMG_Load(path.c_str());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->w, 1096);
    EXPECT_EQ(back->h, 640);
    SDL_FreeSurface(back);
    EXPECT_FALSE(canvas.savePng("/nonexistent-dir/x.png"));
}

} // namespace
