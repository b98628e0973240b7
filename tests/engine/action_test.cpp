// Action timing against frame counts: exact end values, carried left-over time, same-frame calls.
#include <gtest/gtest.h>

#include "engine/action.h"
#include "tests/support/test_engine.h"

using namespace eng;

namespace {

// Runs actions on a node and compares positions, callbacks and action counts with the number of
// frames stepped. SetUp moves a scene with one child node into the director, so the raw pointers
// stay usable while that scene runs, and te.frames(n) then drives the actions. Sixty frames make
// one second, so 0.1 s is 6 frames. One test steps its actions by hand, without the director, to
// compare step sizes.
struct Actions : ::testing::Test {
    testing_engine::TestServices te;
    Scene* scene = nullptr;
    Node* node = nullptr;
    void SetUp() override {
        auto s = std::make_unique<Scene>("Test");
        scene = s.get();
        node = scene->addChild(std::make_unique<Node>());
        te.director.runWithScene(std::move(s));
    }
};

// A chain of the kinds of steps the rooms use, stepped once with dt and once in frames.
ActionPtr chain(std::vector<int>& calls) {
    // The callbacks hold a reference to the vector, so it must outlive the action. The spawn lasts
    // as long as its longer part, 0.6 s.
    return seq(moveTo(0.5, {100, 0}), call([&] { calls.push_back(1); }), moveBy(0.25, {0, 50}),
               spawn(scaleTo(0.3, 2.0f), rotateBy(0.6, 90)), wait(0.2), fadeTo(0.1, 128),
               call([&] { calls.push_back(2); }));
}

} // namespace

TEST_F(Actions, OneBigStepEqualsSixtySmallOnes) {
    std::vector<int> callsA, callsB;
    Node a, b;
    ActionRun run;
    auto x = chain(callsA), y = chain(callsB);
    x->start(a);
    y->start(b);
    // A step returns a negative number while the action is unfinished, and zero or more once it
    // has ended. The chain takes 1.65 s, so a single 2 s step completes it.
    EXPECT_GE(x->step(2.0, run), 0);
    double left = -1;
    for (int i = 0; i < 120 && left < 0; ++i) left = y->step(kFrameSeconds, run);
    EXPECT_GE(left, 0);
    EXPECT_EQ(a.position(), b.position());
    EXPECT_EQ(a.position(), Vec2(100, 50));
    EXPECT_FLOAT_EQ(b.scale(), 2.0f);
    EXPECT_FLOAT_EQ(b.rotation(), 90.0f);
    EXPECT_EQ(b.opacity(), 128);
    EXPECT_EQ(callsA, callsB);
    EXPECT_EQ(callsB, (std::vector<int>{1, 2}));
}

TEST_F(Actions, LeftOverTimeIsCarriedAndEndValuesAreExact) {
    // 0.5 + 0.25 + max(0.3, 0.6) + 0.2 + 0.1 = 1.65 s: the last call must land in frame 99.
    std::vector<int> calls;
    node->run(chain(calls));
    te.frames(98);
    EXPECT_EQ(calls, (std::vector<int>{1}));
    te.frames(1);
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    EXPECT_EQ(node->position(), Vec2(100, 50));
    EXPECT_EQ(node->runningActionCount(), 0);
}

TEST_F(Actions, FirstSteppedInTheNextFrame) {
    int fired = 0;
    node->run(call([&] { ++fired; }));
    // Running an action calls nothing by itself, so even an instant call waits for a frame.
    EXPECT_EQ(fired, 0);
    te.frames(1);
    EXPECT_EQ(fired, 1);
    // Run from inside a callback: waits for the frame after.
    node->run(call([&] { node->run(call([&] { fired += 10; })); }));
    te.frames(1);
    EXPECT_EQ(fired, 1);
    te.frames(1);
    // The inner call adds 10 to the earlier 1, one frame after the outer call ran.
    EXPECT_EQ(fired, 11);
}

TEST_F(Actions, ZeroLengthStepsRunInOneFrame) {
    std::vector<int> calls;
    node->setVisible(false);
    node->run(seq(call([&] { calls.push_back(1); }), show(), call([&] { calls.push_back(node->isVisible()); }),
                  hide(), call([&] { calls.push_back(3); })));
    te.frames(1);
    // The middle 1 is isVisible() read after show(), which proves that each instant step takes
    // effect before the next one runs.
    EXPECT_EQ(calls, (std::vector<int>{1, 1, 3}));
    EXPECT_FALSE(node->isVisible());
}

TEST_F(Actions, WaitsLandOnExactFrames) {
    // A one-second wait started at set-up fires in frame 60, i.e. at t = 1.000.
    struct Case { double seconds; int frame; };
    for (Case c : {Case{1.0, 60}, Case{0.5, 30}, Case{0.3, 18}, Case{0.7, 42}, Case{2.7, 162}}) {
        int firedAt = -1;
        int64_t start = te.director.frames();
        node->run(seq(wait(c.seconds), call([&] { firedAt = int(te.director.frames() - start); })));
        // The five spare frames let a late callback report its real frame number instead of
        // leaving -1.
        te.frames(c.frame + 5);
        EXPECT_EQ(firedAt, c.frame) << c.seconds;
    }
}

TEST_F(Actions, RepeatAndForeverRestartFromCurrentValues) {
    node->run(repeat(3, moveBy(0.1, {10, 0})));
    // Three moves of 0.1 s need 18 frames. Each starts where the previous one ended, so the
    // offsets add up to 30.
    te.frames(30);
    EXPECT_EQ(node->position(), Vec2(30, 0));
    node->run(forever(seq(moveBy(0.3, {0, 10}), moveBy(0.3, {0, -10}))));
    // One cycle lasts 0.6 s, or 36 frames, so five cycles bring the node back to its starting
    // height.
    te.frames(36 * 5);
    EXPECT_NEAR(node->position().y, 0, 1e-3);
    EXPECT_EQ(node->runningActionCount(), 1);
    node->stopAllActions();
    EXPECT_EQ(node->runningActionCount(), 0);
}

TEST_F(Actions, RotateToIsLinearWithoutWrap) {
    node->setRotation(350);
    node->run(rotateTo(1.0, 10));
    te.frames(30);
    // Halfway from 350 to 10 is 180: the angle runs down through the numbers and does not take the
    // 20 degree way across 360.
    EXPECT_NEAR(node->rotation(), 180, 1e-3);
    te.frames(30);
    EXPECT_FLOAT_EQ(node->rotation(), 10);
}

TEST_F(Actions, CallbackStopsItsOwnNodeAndRunsNew) {
    int after = 0, fresh = 0;
    node->run(seq(call([&] {
                      node->stopAllActions();
                      // Started after the stop, so it survives it and fires about 6 frames later.
                      node->run(seq(wait(0.1), call([&] { ++fresh; })));
                  }),
                  call([&] { ++after; })));
    node->run(seq(wait(0.05), call([&] { ++after; })));  // stopped too
    te.frames(20);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(fresh, 1);
}

TEST_F(Actions, CallbackRemovesItsOwnNode) {
    int after = 0;
    Node* victim = scene->addChild(std::make_unique<Node>());
    // The token expires when the node is destroyed, so the test can check that without touching
    // the dead node.
    std::weak_ptr<int> life = victim->lifeToken();
    victim->run(seq(call([&] { victim->removeFromParent(); }), call([&] { ++after; })));
    victim->run(forever(seq(wait(0.1), call([&] { ++after; }))));
    te.frames(30);
    EXPECT_EQ(after, 0);
    EXPECT_TRUE(life.expired());
}

TEST_F(Actions, ActionsOfNodesOutsideARunningSceneWait) {
    Node loose;
    loose.run(moveTo(0.1, {5, 5}));
    // Ten frames would be more than enough for a 0.1 s move, so an unchanged position means that
    // it was not stepped.
    te.frames(10);
    EXPECT_EQ(loose.position(), Vec2(0, 0));
}

TEST_F(Actions, MovesCarryOutsidePositionChanges) {
    // A bobbing node placed elsewhere keeps bobbing around its new place.
    node->run(forever(seq(moveBy(0.3, {0, 10}), moveBy(0.3, {0, -10}))));
    te.frames(9);
    node->setPosition(500, 300);
    // Completes the 36-frame cycle: from 300 the node rises its remaining 5, then sinks 10, and
    // ends at 295.
    te.frames(36 - 9);
    EXPECT_NEAR(node->position().x, 500, 1e-3);
    EXPECT_NEAR(node->position().y, 300 - 5, 1e-3);  // it had risen 5 of its 10 when moved
    // A shake during a move to a point still ends on the point.
    Node* other = scene->addChild(std::make_unique<Node>());
    other->run(moveTo(0.5, {100, 0}));
    other->run(seq(moveBy(0.1, {0, 20}), moveBy(0.1, {0, -20})));
    te.frames(30);
    EXPECT_NEAR(other->position().x, 100, 1e-3);
    EXPECT_NEAR(other->position().y, 0, 1e-3);
}

TEST_F(Actions, StopByTagLeavesTheOthersRunning) {
    node->run(forever(scaleTo(1, 2.0f)), 7);
    node->run(forever(rotateBy(1, 90)));
    node->stopActionsByTag(7);
    EXPECT_EQ(node->runningActionCount(), 1);
    te.frames(60);
    // The tagged scaling was stopped before its first frame, so the scale keeps its starting
    // value.
    EXPECT_FLOAT_EQ(node->scale(), 1.0f);
    EXPECT_FLOAT_EQ(node->rotation(), 90.0f);
}
