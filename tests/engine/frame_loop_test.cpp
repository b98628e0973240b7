// The frame function every host calls: fixed frames from elapsed time, background and foreground.
#include <gtest/gtest.h>

#include "engine/action.h"
#include "engine/frame_loop.h"
#include "tests/support/test_engine.h"

using namespace eng;

namespace {

// Counts lifecycle calls and stops the director as the game does.
struct CountingApp : Application {
    explicit CountingApp(Director& d) : director(d) {}
    Director& director;
    int backgrounds = 0, foregrounds = 0;
    bool start() override { return true; }
    void enterBackground() override { ++backgrounds; director.stopAnimation(); }
    void enterForeground() override { ++foregrounds; director.startAnimation(); }
};

struct FrameLoopTest : ::testing::Test {
    testing_engine::TestServices te;
    CountingApp app{te.director};
    FrameLoop loop{te.engine, app};
};

TEST_F(FrameLoopTest, StepsFixedFramesAndDropsALongStall) {
    struct Case { double seconds; int frames; };
    const Case cases[] = {
        {0.5 * kFrameSeconds, 0},
        {0.5 * kFrameSeconds, 1},         // the halves add up
        {2 * kFrameSeconds, 2},
        {3.0, FrameLoop::kMaxFrames},
        {0, 0},                           // the rest of the stall is not caught up
        {kFrameSeconds, 1},
    };
    int64_t total = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(loop.frame(c.seconds), c.frames) << c.seconds;
        total += c.frames;
    }
    EXPECT_EQ(te.director.frames(), total);
}

TEST_F(FrameLoopTest, OneFramesTimeIsOneFrameEveryCallForAnHour) {
    for (int i = 0; i < 60 * 60 * 60; ++i) ASSERT_EQ(loop.frame(kFrameSeconds), 1) << i;
}

TEST_F(FrameLoopTest, BackgroundStopsTheGameButNotTheClockAndRepeatsAreIgnored) {
    auto scene = std::make_unique<Scene>("Scene_Test");
    Node* mover = scene->addChild(std::make_unique<Node>());
    mover->run(moveBy(1.0, {60, 0}));
    te.director.runWithScene(std::move(scene));
    loop.frame(kFrameSeconds);
    loop.frame(kFrameSeconds);
    loop.enterBackground();
    loop.enterBackground();
    EXPECT_TRUE(loop.inBackground());
    for (int i = 0; i < 30; ++i) loop.frame(kFrameSeconds);
    EXPECT_FLOAT_EQ(mover->position().x, 2);   // two frames moved it; the thirty in the background did not
    loop.enterForeground();
    loop.enterForeground();
    loop.frame(kFrameSeconds);
    EXPECT_FLOAT_EQ(mover->position().x, 3);
    EXPECT_EQ(app.backgrounds, 1);
    EXPECT_EQ(app.foregrounds, 1);
    EXPECT_EQ(te.traceText(), "0.000 scene Scene_Test\n0.033 background\n0.533 foreground\n");
}

} // namespace
