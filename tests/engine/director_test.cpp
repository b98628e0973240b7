// The director: first scene, fades, scene lifetimes, input routing and the frame loop.
#include <gtest/gtest.h>

#include "engine/action.h"
#include "engine/menu.h"
#include "tests/support/test_engine.h"

using namespace eng;

namespace {

// A listener node with a box, recording what reaches it.
struct Pad : Node {
    // Not owned: the pads of a test write to one shared vector, so the order of entries shows the
    // order of delivery.
    std::vector<std::string>* log;
    std::string id;
    bool claim;
    Pad(std::vector<std::string>* l, std::string i, bool c, Rect box) : log(l), id(std::move(i)), claim(c) {
        setPosition(box.origin);
        setContentSize(box.size);
        setTouchHandlers({
            .began = [this](Vec2 p) {
                // A touch outside the box is declined without an entry, while a pad with claim
                // false logs "began" and then declines. The log can therefore tell a miss from a
                // refusal.
                if (!boundingBox().contains(p)) return false;
                log->push_back(id + " began");
                return claim;
            },
            .moved = [this](Vec2) { log->push_back(id + " moved"); },
            .ended = [this](Vec2) { log->push_back(id + " ended"); },
        });
    }
};

// Supplies the director with its services, and the log that the pads write to. start() hands the
// scene over to the director and returns a raw pointer, which must not be used once the director
// has destroyed the scene; tests that outlast a scene hold its life token instead.
struct DirectorTest : ::testing::Test {
    testing_engine::TestServices te;
    std::vector<std::string> log;
    Scene* start(std::string name = "First") {
        auto s = std::make_unique<Scene>(std::move(name));
        Scene* raw = s.get();
        te.director.runWithScene(std::move(s));
        return raw;
    }
};

} // namespace

TEST_F(DirectorTest, FadeEntersNewSceneAtOnceAndDestroysOldAtTheEnd) {
    Scene* first = start();
    auto life = first->lifeToken();
    auto second = std::make_unique<Scene>("Second");
    Scene* next = second.get();
    int stepped = 0;
    // Queued before the scene runs, and called once a frame from then on, so the count equals the
    // frames in which the scene was stepped.
    next->run(forever(call([&] { ++stepped; })));
    te.director.replaceScene(std::move(second), 1.0);
    EXPECT_TRUE(next->isRunning());
    EXPECT_TRUE(te.director.inTransition());
    // A 1 s fade takes 60 frames. The old scene must still exist after 59 and be gone after the
    // next.
    te.frames(59);
    EXPECT_FALSE(life.expired());
    EXPECT_EQ(stepped, 59);  // the entering scene's actions run during the fade
    te.frames(1);
    EXPECT_TRUE(life.expired());
    EXPECT_EQ(te.director.runningScene(), next);
    // Both scenes are traced at 0.000 because the new one enters inside replaceScene, before a
    // frame has passed.
    EXPECT_NE(te.traceText().find("0.000 scene First\n0.000 scene Second\n"), std::string::npos);
}

TEST_F(DirectorTest, InputIsBlockedDuringATransition) {
    Scene* first = start();
    int backs = 0;
    // The pad covers the touched point and would claim it, so an empty log can only come from the
    // blocking.
    first->addChild(std::make_unique<Pad>(&log, "a", true, Rect{{0, 0}, {1096, 640}}));
    first->setBackKeyHandler([&] { ++backs; });
    te.director.replaceScene(std::make_unique<Scene>("Second"), 0.5);
    te.director.touchBegan(0, {10, 10});
    te.director.touchEnded(0, {10, 10});
    te.director.backKey();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(backs, 0);
    std::string trace = te.traceText();
    EXPECT_NE(trace.find("touch 10 10 blocked"), std::string::npos);
    EXPECT_NE(trace.find("key back blocked"), std::string::npos);
}

TEST_F(DirectorTest, TouchGoesFrontToBackSkipsHiddenAndSwallows) {
    Scene* s = start();
    Rect all{{0, 0}, {1096, 640}};
    s->addChild(std::make_unique<Pad>(&log, "back", true, all), 1);
    auto* hidden = s->addChild(std::make_unique<Node>(), 5);
    // The hidden pad has the frontmost parent, at order 5, and is itself visible. Hiding the
    // parent must be enough to skip it.
    hidden->addChild(std::make_unique<Pad>(&log, "hidden", true, all));
    hidden->setVisible(false);
    s->addChild(std::make_unique<Pad>(&log, "front-declines", false, all), 3);
    te.director.touchBegan(0, {100, 100});
    te.director.touchMoved(0, {110, 100});
    te.director.touchEnded(0, {120, 100});
    // The front pad is asked first and declines, so the touch falls through to the back pad.
    // Having claimed it, that pad alone gets the move and the release.
    EXPECT_EQ(log, (std::vector<std::string>{"front-declines began", "back began", "back moved", "back ended"}));
    EXPECT_NE(te.traceText().find("touch 100 100 claimed"), std::string::npos);
}

TEST_F(DirectorTest, TheSwitchGoesFrontToBackToTheFirstShownHandlerThatTakesIt) {
    Scene* s = start();
    auto handler = [this](Node* n, std::string id, bool takes) {
        // The id and the answer are captured by copy, because the handler is called after this
        // helper has returned.
        n->setSwitchHandler([this, id, takes] {
            log.push_back(id);
            return takes;
        });
    };
    handler(s->addChild(std::make_unique<Node>(), 1), "behind", true);
    handler(s->addChild(std::make_unique<Node>(), 2), "under", true);
    Node* hidden = s->addChild(std::make_unique<Node>(), 5);
    handler(hidden, "hidden", true);
    hidden->setVisible(false);
    handler(s->addChild(std::make_unique<Node>(), 3), "front-declines", false);
    te.director.switchPressed();
    // From the front the orders are 5, 3, 2 and 1: the hidden node is skipped, the next declines,
    // "under" takes the press, and "behind" is therefore not asked.
    EXPECT_EQ(log, (std::vector<std::string>{"front-declines", "under"}));
    te.director.replaceScene(std::make_unique<Scene>("Second"), 0.5);
    te.director.switchPressed();
    // Still the two entries from the first press: the one made during the fade reached no handler.
    EXPECT_EQ(log.size(), 2u);
    EXPECT_NE(te.traceText().find(" switch\n"), std::string::npos);
    EXPECT_NE(te.traceText().find(" switch blocked\n"), std::string::npos);
}

TEST_F(DirectorTest, SecondFingerIsIgnoredUntilTheFirstLifts) {
    Scene* s = start();
    s->addChild(std::make_unique<Pad>(&log, "p", true, Rect{{0, 0}, {1096, 640}}));
    te.director.touchBegan(0, {1, 1});
    te.director.touchBegan(1, {2, 2});
    te.director.touchMoved(1, {3, 3});
    te.director.touchEnded(1, {3, 3});
    te.director.touchEnded(0, {1, 1});
    // Finger 1 is accepted now because finger 0 has lifted. Its earlier touch left nothing behind,
    // so this counts as a new one.
    te.director.touchBegan(1, {2, 2});
    EXPECT_EQ(log, (std::vector<std::string>{"p began", "p ended", "p began"}));
}

TEST_F(DirectorTest, UnclaimedTouchGetsNoFollowUps) {
    Scene* s = start();
    s->addChild(std::make_unique<Pad>(&log, "p", false, Rect{{0, 0}, {10, 10}}));
    te.director.touchBegan(0, {500, 500});
    // The release lies inside the pad's box, yet it is not delivered, since the pad did not claim
    // the start of this touch.
    te.director.touchEnded(0, {5, 5});
    EXPECT_TRUE(log.empty());
    EXPECT_NE(te.traceText().find("touch 500 500 unclaimed"), std::string::npos);
}

TEST_F(DirectorTest, ListenerRemovedMidTouchGetsNothingMore) {
    Scene* s = start();
    auto* pad = s->addChild(std::make_unique<Pad>(&log, "p", true, Rect{{0, 0}, {1096, 640}}));
    te.director.touchBegan(0, {5, 5});
    // The pad has claimed the touch and leaves while the finger is still down, so the director
    // must drop it as the receiver of the move and release below.
    pad->removeFromParent();
    te.frames(1);
    te.director.touchMoved(0, {6, 6});
    te.director.touchEnded(0, {6, 6});
    EXPECT_EQ(log, (std::vector<std::string>{"p began"}));
}

TEST_F(DirectorTest, CallbackThatReplacesTheSceneIsSafe) {
    Scene* first = start();
    auto life = first->lifeToken();
    int after = 0;
    // The scene is replaced with no fade from within its own running sequence, which is the case
    // where the caller could be destroyed under its own callback.
    first->run(seq(call([&] { te.director.replaceScene(std::make_unique<Scene>("Next"), 0); }),
                   call([&] { ++after; })));
    te.frames(3);
    EXPECT_TRUE(life.expired());
    EXPECT_EQ(after, 0);  // the old scene's sequence stopped with its scene
    EXPECT_EQ(te.director.runningScene()->name(), "Next");
}

// Ending from inside a handler destroys the scenes once the key or touch is over, not under the
// handlers still to be called (AddressSanitizer saw that as a use after free).
TEST_F(DirectorTest, EndingFromAHandlerDestroysTheScenesAfterIt) {
    Scene* first = start();
    auto life = first->lifeToken();
    int backs = 0;
    for (int i = 0; i < 2; ++i) {
        Node* n = first->addChild(std::make_unique<Node>());
        // Both nodes would end the director on the back key. Whichever is called first takes the
        // scene away, so the count must stop at 1.
        n->setBackKeyHandler([&] { ++backs; te.director.end(); });
    }
    auto* pad = first->addChild(std::make_unique<Pad>(&log, "pad", true, Rect{{0, 0}, {100, 100}}));
    pad->setTouchHandlers({.began = [&](Vec2) { te.director.end(); return true; }, .moved = {}, .ended = {}});
    te.director.backKey();
    EXPECT_EQ(backs, 1);  // the second handler's scene had already left
    // No frame is stepped in between: the scene is already destroyed when backKey() returns.
    EXPECT_TRUE(life.expired());
    EXPECT_EQ(te.director.runningScene(), nullptr);

    // The director accepts a new first scene after it has ended, so the same check can be repeated
    // for a touch.
    Scene* second = start("Second");
    auto secondLife = second->lifeToken();
    second->addChild(std::make_unique<Pad>(&log, "pad", true, Rect{{0, 0}, {100, 100}}))
        ->setTouchHandlers({.began = [&](Vec2) { te.director.end(); return true; }, .moved = {}, .ended = {}});
    te.director.touchBegan(0, {50, 50});
    EXPECT_TRUE(secondLife.expired());
}

TEST_F(DirectorTest, ReplaceDuringAFadeLandsTheFadeFirst) {
    Scene* first = start();
    auto a = first->lifeToken();
    auto second = std::make_unique<Scene>("Second");
    auto b = second->lifeToken();
    te.director.replaceScene(std::move(second), 1.0);
    te.frames(10);
    // The first fade has run 10 of its 60 frames. This call cuts it short, so First goes at once,
    // and Second becomes the scene that is fading out.
    te.director.replaceScene(std::make_unique<Scene>("Third"), 1.0);
    te.frames(1);
    EXPECT_TRUE(a.expired());
    // Second must live until its own fade is over, which is why it is still there one frame into
    // it and gone 60 frames later.
    EXPECT_FALSE(b.expired());
    te.frames(60);
    EXPECT_TRUE(b.expired());
    EXPECT_EQ(te.director.runningScene()->name(), "Third");
}

TEST_F(DirectorTest, BackgroundStopsStepsAndBlocksInput) {
    Scene* s = start();
    int steps = 0;
    s->run(forever(call([&] { ++steps; })));
    te.frames(2);
    te.director.stopAnimation();
    te.frames(30);
    te.director.touchBegan(0, {1, 1});
    te.director.touchEnded(0, {1, 1});
    EXPECT_EQ(steps, 2);
    te.director.startAnimation();
    te.frames(1);
    // Three, not 33: the 30 frames spent in the background are not made up on return.
    EXPECT_EQ(steps, 3);
    EXPECT_NE(te.traceText().find("touch 1 1 blocked"), std::string::npos);
}

TEST_F(DirectorTest, MenuFiresOnReleaseOverTheButtonOnly) {
    te.addImage("b.png", 100, 50);
    te.addImage("b_p.png", 100, 50);
    Scene* s = start();
    auto* menu = s->addChild(std::make_unique<Menu>(&te.trace));
    int fired = 0;
    auto* b = menu->addButton(std::make_unique<ImageButton>(te.textures, "b.png", "b_p.png", [&](ImageButton&) { ++fired; }));
    b->setPosition(200, 200);
    // Released over the button: fires. Dragged off before release: does not.
    te.director.touchBegan(0, {200, 200});
    EXPECT_TRUE(b->isPressed());
    // The release is 40 to the right of the press but still over the button, so the finger need
    // not stay on the same spot.
    te.director.touchEnded(0, {240, 210});
    EXPECT_EQ(fired, 1);
    te.director.touchBegan(0, {200, 200});
    te.director.touchMoved(0, {400, 400});
    // The button lets go as soon as the finger leaves it, before the release.
    EXPECT_FALSE(b->isPressed());
    te.director.touchEnded(0, {400, 400});
    EXPECT_EQ(fired, 1);
    // Touches off the buttons are not taken; disabled or hidden buttons take nothing.
    te.director.touchBegan(0, {600, 600});
    te.director.touchEnded(0, {600, 600});
    b->setEnabled(false);
    te.director.touchBegan(0, {200, 200});
    te.director.touchEnded(0, {200, 200});
    EXPECT_EQ(fired, 1);
    std::string trace = te.traceText();
    EXPECT_NE(trace.find("touch 200 200 claimed\n"), std::string::npos);
    // The trace names a fired button by its normal image.
    EXPECT_NE(trace.find("button b.png\n"), std::string::npos);
    EXPECT_NE(trace.find("touch 600 600 unclaimed"), std::string::npos);
}

TEST_F(DirectorTest, AButtonRemovedWhilePressedIsForgottenNotTouched) {
    te.addImage("b.png", 100, 50);
    Scene* s = start();
    auto* menu = s->addChild(std::make_unique<Menu>(&te.trace));
    int fired = 0;
    auto* b = menu->addButton(std::make_unique<ImageButton>(te.textures, "b.png", "b.png", [&](ImageButton&) { ++fired; }));
    b->setPosition(200, 200);
    te.director.touchBegan(0, {200, 200});
    auto life = b->lifeToken();
    // Removing the button from an action makes it happen during a frame, while the menu still
    // holds it as pressed.
    b->run(call([b] { b->removeFromParent(); }));
    te.frames(2);
    // Proves that the button is really destroyed before the touch goes on; otherwise the lines
    // below would test nothing.
    ASSERT_TRUE(life.expired());
    // The move and the release hit the spot where the button stood, so a menu that still
    // remembered it would fire or use a dead node.
    te.director.touchMoved(0, {200, 200});
    te.director.touchEnded(0, {200, 200});
    EXPECT_EQ(fired, 0);
}
