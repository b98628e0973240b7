// The desktop loop's windowless parts: the interstitial card, touch routing and window mapping.
#include <gtest/gtest.h>

#include <sstream>

#include "engine/soft/pixman_renderer.h"
#include "engine/soft/software_canvas.h"
#include "engine/sprite.h"
#include "hosts/shell/desktop_loop.h"
#include "hosts/shell/interstitial_card.h"
#include "tests/support/test_engine.h"

using namespace eng;

namespace {

constexpr Vec2 kOnClose = InterstitialCard::kCloseButton.center();
constexpr Vec2 kOffClose{548, 320};

TEST(InterstitialCard, ClosesOnlyOnAPressAndReleaseOnTheCloseButton) {
    struct Case { Vec2 down, up; bool closes; };
    const Case cases[] = {
        {kOnClose, kOnClose, true},
        {kOnClose, {kOnClose.x + 30, kOnClose.y - 30}, true},   // still inside the 96 x 96 box
        {kOffClose, kOffClose, false},
        {kOffClose, kOnClose, false},   // slid onto the button: not a press on it
        {kOnClose, kOffClose, false},   // slid off before lifting
    };
    for (const Case& c : cases) {
        InterstitialCard card;
        card.open();
        card.touchBegan(c.down);
        card.touchMoved(c.up);
        card.touchEnded(c.up);
        EXPECT_EQ(card.isOpen(), !c.closes) << c.down.x << "," << c.down.y << " -> " << c.up.x << "," << c.up.y;
    }
}

TEST(InterstitialCard, CloseButtonIsLargeAndAtTheTopRight) {
    Rect b = InterstitialCard::kCloseButton;
    EXPECT_GE(b.size.width, 80);
    EXPECT_GE(b.size.height, 80);
    EXPECT_LE(b.maxX(), 1096);
    EXPECT_LE(b.maxY(), 640);
    EXPECT_GT(b.minX(), 548);
    EXPECT_GT(b.minY(), 320);
}

// A game scene whose only listener claims every touch, under a card.
class Routing : public ::testing::Test {
protected:
    Routing() {
        auto scene = std::make_unique<Scene>("Scene_Test");
        scene->setTouchHandlers({.began = [](Vec2) { return true; }, .moved = {}, .ended = [this](Vec2) { ++gameEnds; }});
        te.director.runWithScene(std::move(scene));
        te.ads.onShow = [this](const std::string&) { card.open(); };
    }
    int touchesTraced() {
        std::string t = te.traceText();
        int n = 0;
        for (size_t at = t.find(" touch "); at != std::string::npos; at = t.find(" touch ", at + 1)) ++n;
        return n;
    }

    testing_engine::TestEngine te;
    InterstitialCard card;
    TouchRouter router{te.director, {&card}};
    int gameEnds = 0;
};

TEST_F(Routing, AShownAdTakesTouchesUntilItsCloseButtonIsTapped) {
    te.ads.cache("level");
    te.ads.show("level");
    ASSERT_TRUE(card.isOpen());
    router.down(kOffClose);
    router.up(kOffClose);
    EXPECT_EQ(touchesTraced(), 0);
    EXPECT_TRUE(card.isOpen());
    router.down(kOnClose);
    router.up(kOnClose);
    EXPECT_FALSE(card.isOpen());
    EXPECT_EQ(touchesTraced(), 0);  // the closing tap did not reach the game either
    router.down(kOffClose);
    router.up(kOffClose);
    EXPECT_EQ(touchesTraced(), 1);
    EXPECT_EQ(gameEnds, 1);
}

TEST_F(Routing, ATouchEndsWhereItBegan) {
    router.down(kOffClose);
    card.open();                 // an ad shown while the finger is down
    router.move(kOnClose);
    router.up(kOnClose);
    EXPECT_EQ(gameEnds, 1);
    EXPECT_TRUE(card.isOpen());
}

TEST_F(Routing, ALostButtonReleaseDoesNotJamTheOneTouch) {
    router.down(kOffClose);
    router.down(kOffClose);      // the release happened outside the window
    router.up(kOffClose);
    EXPECT_EQ(gameEnds, 2);
    router.down(kOffClose);
    router.cancel();
    EXPECT_EQ(gameEnds, 3);
    router.up(kOffClose);        // nothing open: ignored
    EXPECT_EQ(gameEnds, 3);
}

TEST_F(Routing, BackKeyAndSwitchCloseTheCardBeforeReachingTheGame) {
    struct Case {
        void (TouchRouter::*key)();
        const char* traced;
    };
    for (Case c : {Case{&TouchRouter::backKey, "key back"}, Case{&TouchRouter::switchPressed, " switch"}}) {
        const size_t before = te.traceText().size();
        card.open();
        (router.*c.key)();
        EXPECT_FALSE(card.isOpen());
        EXPECT_EQ(te.traceText().find(c.traced, before), std::string::npos) << c.traced;
        (router.*c.key)();
        EXPECT_NE(te.traceText().find(c.traced, before), std::string::npos) << c.traced;
    }
}

TEST(InterstitialCard, DrawsADarkPanelAndAVisibleCloseButtonOverTheGame) {
    // Tolerance: exact colours are the card's own; probes are well inside each shape.
    SoftwareCanvas canvas;
    InterstitialCard card;
    Renderer& r = canvas.renderer();
    auto frame = [&] {
        r.beginFrame({255, 0, 0, 255});  // a red "game" underneath
        card.draw(r);
        r.endFrame();
    };
    frame();
    EXPECT_EQ(canvas.pixel(20, 620).r, 255);  // closed: draws nothing
    card.open();
    frame();
    Color panel = canvas.pixel(20, 620);
    EXPECT_LT(panel.r + panel.g + panel.b, 150);
    Vec2 c = InterstitialCard::kCloseButton.center();
    Color button = canvas.pixel(int(c.x) - 30, int(640 - c.y));  // on the disc, off the X
    EXPECT_GT(button.r + button.g + button.b, 600);
}

// The desktop presents only what changed since the last frame: the scene's changes and the
// overlays' must reach it as one frame, whichever of them changed.
TEST(DrawFrame, TheSceneAndTheOverlaysOverItAreOneFrame) {
    testing_engine::TestEngine te;
    auto scene = std::make_unique<Scene>("Scene_Test");
    Image white{40, 40, std::vector<uint8_t>(40 * 40 * 4, 255)};
    auto* box = scene->addChild(std::make_unique<Sprite>());
    box->setTexture(te.textures.add("box", white));
    box->setPosition(100, 100);
    te.director.runWithScene(std::move(scene));
    PixmanRenderer r(1096, 640);
    InterstitialCard card;
    drawFrame(te.director, r, {&card});
    drawFrame(te.director, r, {&card});
    EXPECT_FALSE(r.frameChanged());
    box->setPosition(300, 100);
    drawFrame(te.director, r, {&card});
    EXPECT_TRUE(r.frameChanged());  // the scene moved, under no card
    EXPECT_EQ(r.pixel(300, 540).r, 255);
    card.open();
    drawFrame(te.director, r, {&card});
    EXPECT_TRUE(r.frameChanged());
    EXPECT_LT(r.pixel(300, 540).r, 100);  // under the card's dark panel
    card.close();
    drawFrame(te.director, r, {&card});
    EXPECT_TRUE(r.frameChanged());
    EXPECT_EQ(r.pixel(300, 540).r, 255);
}

TEST(WindowToDesign, FitsTheSafeAreaUniformlyAndCentredWithYUp) {
    struct Case { float x, y; int w, h; Vec2 design; };
    const Case cases[] = {
        {0, 0, 1096, 640, {0, 640}},
        {1096, 640, 1096, 640, {1096, 0}},
        {548, 320, 1096, 640, {548, 320}},
        {400, 100, 800, 400, {548, 480}},       // at 0.625: the safe area 685 px wide, centred
        {0, 0, 1408, 640, {-156, 640}},         // 2.2:1: the corner is left of the safe area
        {1408, 320, 1408, 640, {1252, 320}},
        {512, 0, 1024, 768, {548, 731}},        // 4:3: the top edge is above the safe area
        {0, 768, 1024, 768, {0, -91}},
        {274, 0, 548, 1280, {548, 1600}},       // upright: the scale is the width's
        {10, 10, 0, 0, {0, 0}},                 // a window with no size
    };
    for (const Case& c : cases) {
        Vec2 p = windowToDesign(c.x, c.y, c.w, c.h);
        EXPECT_NEAR(p.x, c.design.x, 1e-3) << c.w << "x" << c.h << " at " << c.x << ", " << c.y;
        EXPECT_NEAR(p.y, c.design.y, 1e-3) << c.w << "x" << c.h << " at " << c.x << ", " << c.y;
    }
}

// On a 2.2:1 window a sprite left of the safe area is drawn, and a click on it reaches it.
TEST(WindowToDesign, AClickBesideTheSafeAreaReachesWhatIsDrawnThere) {
    testing_engine::TestEngine te;
    auto scene = std::make_unique<Scene>("Scene_Test");
    auto* box = scene->addChild(std::make_unique<Sprite>());
    box->setTexture(te.textures.add("box", Image{40, 40, std::vector<uint8_t>(40 * 40 * 4, 255)}));
    box->setPosition(-100, 320);
    box->setTouchHandlers({.began = [box](Vec2 p) { return box->boundingBox().contains(p); }, .moved = {}, .ended = {}});
    te.director.runWithScene(std::move(scene));
    PixmanRenderer r(1408, 640);
    te.director.draw(r);
    EXPECT_EQ(r.pixel(56, 320).r, 255);  // design (-100, 320) is 156 - 100 px from the left
    EXPECT_EQ(r.pixel(100, 320).r, 0);
    TouchRouter router{te.director, {}};
    router.down(windowToDesign(56, 320, 1408, 640));
    router.up(windowToDesign(56, 320, 1408, 640));
    EXPECT_NE(te.traceText().find("touch -100 320 claimed"), std::string::npos) << te.traceText();
}

TEST(FramePacer, SixtyFrameStartsASecondWhateverEachFrameTakes) {
    using namespace std::chrono;
    using Clock = FramePacer::Clock;
    const Clock::time_point t0{};
    FramePacer pacer(t0);
    // Frames of 3 ms, 16 ms and (late) 20 ms: the grid holds, no truncation to whole
    // milliseconds adds frames, and a late frame only makes the next one start at once.
    Clock::time_point start = t0, planned{};
    for (int i = 0; i < 60; ++i) {
        auto spent = i % 3 == 0 ? 3ms : i % 3 == 1 ? 16ms : 20ms;
        Clock::time_point end = start + spent;
        planned = pacer.next(end);
        start = std::max(end, planned);
    }
    EXPECT_NEAR(duration<double>(planned - t0).count(), 1.0, 1e-6);  // the 61st frame starts at 1 s

    // A stall of a second is not rushed through: the grid starts again after it.
    Clock::time_point late = start + 1s;
    EXPECT_EQ(pacer.next(late), late);
    EXPECT_NEAR(duration<double>(pacer.next(late) - late).count(), kFrameSeconds, 1e-6);
}

} // namespace
