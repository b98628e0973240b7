// The room kit: hint placement on screen, the hit tests, the sound throttle, tool slides, the
// building of a room scene and the press of the one switch.
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/common/saved_state.h"
#include "game/levels/frame/room_kit.h"
#include "tests/game/game_fixture.h"

using eng::Rect;
using eng::Vec2;

namespace {

constexpr eng::Size kScreen{1096, 640};

TEST(KeptOnScreen, MovesAHintJustInsideTheEdgeItCrosses) {
    // A 100 x 100 box about its place; the bob needs 10 points above and below it.
    auto boxAt = [](Vec2 at) { return Rect{{at.x - 50, at.y - 50}, {100, 100}}; };
    struct Case {
        Vec2 at, expected;
    } cases[] = {
        {{500, 300}, {500, 300}},    // inside: unchanged
        {{500, 60}, {500, 60}},      // the bob just touches the bottom edge
        {{500, 40}, {500, 60}},      // bottom
        {{500, 620}, {500, 580}},    // top
        {{20, 300}, {50, 300}},      // left
        {{1090, 300}, {1046, 300}},  // right
        {{-800, -30}, {50, 60}},     // a corner far off
    };
    for (const Case& c : cases) {
        Vec2 got = game::keptOnScreen(boxAt(c.at), c.at, kScreen);
        EXPECT_EQ(got, c.expected) << c.at.x << "," << c.at.y;
    }
    // Wider than the screen: centred across it.
    EXPECT_EQ(game::keptOnScreen({{0, 100}, {1296, 100}}, {648, 150}, kScreen), (Vec2{548, 150}));
}

/// A room of three objects: a box, a number without a sprite, and the hint hand.
class KitRoom : public game::RoomKit<3> {
public:
    static constexpr int kBox = 0;
    static constexpr int kNothing = 1;
    static constexpr int kHand = 2;

    bool setUp() {
        addObject(kBox, "qvs_arrow.png", {500, 300}, 1);
        addHint(kHand, "qvs_hand.png", {500, 20}, 2);
        return true;
    }
    using RoomKit::catchTool;
    using RoomKit::hits;
    using RoomKit::hitsEvenIfBusy;
    using RoomKit::refreshBoxes;
    using RoomKit::showHint;
    using RoomKit::slide;
    using RoomKit::toolSound;

protected:
    bool touchBegan(Vec2) override { return false; }
    void touchMoved(Vec2) override {}
    void touchEnded(Vec2) override {}
    std::unique_ptr<eng::Scene> freshScene() const override { return game::createLayerScene<KitRoom>("Kit"); }

private:
    std::optional<game::IdleHint> idleHint() const override { return {}; }
};

class RoomKitTest : public GameTest {
protected:
    void SetUp() override {
        director().runWithScene(game::createLayerScene<KitRoom>("Kit"));
        room = layer<KitRoom>();
        ASSERT_NE(room, nullptr);
        te.frames(1);
    }
    KitRoom* room = nullptr;
};

TEST_F(RoomKitTest, HitTestsHonourTheEnabledFlagTheBusyFlagAndEmptyBoxes) {
    room->refreshBoxes();
    EXPECT_EQ(room->objectRect[KitRoom::kNothing], Rect{});
    const Vec2 centre{500, 300};
    EXPECT_FALSE(room->hits(KitRoom::kBox, centre));  // not enabled yet
    room->objectEnabled[KitRoom::kBox] = true;
    room->objectEnabled[KitRoom::kNothing] = true;
    EXPECT_TRUE(room->hits(KitRoom::kBox, centre));
    EXPECT_FALSE(room->hits(KitRoom::kBox, {700, 300}));
    EXPECT_FALSE(room->hits(KitRoom::kNothing, {0, 0}));  // the empty box's corner holds nothing
    room->isBusy = true;
    EXPECT_FALSE(room->hits(KitRoom::kBox, centre));
    EXPECT_TRUE(room->hitsEvenIfBusy(KitRoom::kBox, centre));
    // A sprite at scale 0 (a close-up not yet grown) holds nothing either.
    room->objectSprite[KitRoom::kBox]->setScale(0);
    room->refreshBoxes();
    EXPECT_FALSE(room->hitsEvenIfBusy(KitRoom::kBox, centre));
}

TEST_F(RoomKitTest, HintsStayOnScreenWhereverTheyAreShownAndAsTheyBob) {
    eng::Sprite* hand = room->objectSprite[KitRoom::kHand];
    for (Vec2 at : {Vec2{500, 20}, Vec2{1090, 630}, Vec2{-40, 300}}) {
        room->showHint(KitRoom::kHand, at);
        EXPECT_TRUE(hand->isVisible());
        for (int i = 0; i < 40; ++i) {
            te.frames(1);
            Rect box = hand->boundingBox();
            ASSERT_GE(box.minX(), 0) << at.x << "," << at.y;
            ASSERT_GE(box.minY(), 0) << at.x << "," << at.y;
            ASSERT_LE(box.maxX(), kScreen.width) << at.x << "," << at.y;
            ASSERT_LE(box.maxY(), kScreen.height) << at.x << "," << at.y;
        }
    }
}

TEST_F(RoomKitTest, ToolSoundPlaysOnceEveryTenMovesFromTheThrottleValue) {
    size_t mark = traceMark();
    std::vector<int> played;
    for (int i = 0; i < 30; ++i)
        if (room->toolSound("m_brush.mp3")) played.push_back(i);
    te.frames(1);
    EXPECT_EQ(count("sfx m_brush.mp3", mark), 2);  // at ticks 20 and 20 again, ten calls later
    EXPECT_EQ(played, (std::vector<int>{10, 20}));  // it says when it played, and only then
    EXPECT_EQ(room->soundTick, 2 * 10);
    // A throttle left above a smaller limit by another tool still plays, at once.
    room->soundTick = 40;
    mark = traceMark();
    EXPECT_TRUE(room->toolSound("m_towel.mp3"));
    te.frames(1);
    EXPECT_EQ(count("sfx m_towel.mp3", mark), 1);
}

TEST_F(RoomKitTest, ACaughtToolStopsItsSlideAndItsEndStep) {
    bool arrived = false;
    room->slide(KitRoom::kBox, {800, 300}, 0.5, [&] { arrived = true; });
    te.frames(15);
    room->catchTool(KitRoom::kBox);
    const Vec2 caughtAt = room->objectSprite[KitRoom::kBox]->position();
    te.frames(30);
    EXPECT_EQ(room->objectSprite[KitRoom::kBox]->position(), caughtAt);
    EXPECT_FALSE(arrived);
    // A new slide replaces one under way instead of adding to it.
    room->slide(KitRoom::kBox, {900, 300}, 0.5);
    te.frames(10);
    room->slide(KitRoom::kBox, {100, 300}, 0.5, [&] { arrived = true; });
    te.frames(40);
    EXPECT_EQ(room->objectSprite[KitRoom::kBox]->position(), (Vec2{100, 300}));
    EXPECT_TRUE(arrived);
}

/// A room the kit builds and names: it notes its set-up steps and the music volume at each.
class KitScene : public game::RoomScene<KitScene, 2> {
public:
    static constexpr const char* kSceneName = "KitScene";
    static constexpr int kHand = 0;
    static constexpr int kArrow = 1;
    std::optional<game::IdleHint> next;  ///< what idleHint() names
    std::vector<std::pair<std::string, float>> steps;
    using RoomScene::freshScene;

protected:
    bool touchBegan(Vec2) override { return false; }
    void touchMoved(Vec2) override {}
    void touchEnded(Vec2) override {}

private:
    void note(const char* step) { steps.emplace_back(step, eng::engine().audio.musicVolume()); }
    void createEmitters() override { note("emitters"); }
    void createObjects() override {
        note("objects");
        addHint(kHand, "qvs_hand.png", {500, 200}, 2);
        addHint(kArrow, "qvs_arrow.png", {800, 300}, 2)->setVisible(false);
    }
    void begin() override { note("begin"); }
    std::optional<game::IdleHint> idleHint() const override { return next; }
};

TEST_F(GameTest, TheIdleHintShowsTheRoomsNextThingAndLeavesAHintAlreadyThereBobbing) {
    director().runWithScene(KitScene::createScene());
    te.frames(1);
    KitScene* room = layer<KitScene>();
    ASSERT_NE(room, nullptr);
    eng::Sprite* hand = room->objectSprite[KitScene::kHand];
    eng::Sprite* arrow = room->objectSprite[KitScene::kArrow];
    // A hint placed at `at` bobs about it, up to its 10 points of bob away.
    auto near = [](eng::Sprite* hint, Vec2 at) {
        return hint->isVisible() && hint->position().x == at.x && std::abs(hint->position().y - at.y) <= 10;
    };

    // The hand already bobs where the hint points: it goes on bobbing undisturbed; the arrow shows.
    room->next = game::IdleHint{{500, 200}, Vec2{300, 400}};
    te.frames(238);
    const float before = hand->position().y;
    EXPECT_GT(before, 202);  // half-way up its bob
    te.frames(1);
    EXPECT_TRUE(near(arrow, {300, 400}));
    EXPECT_NEAR(hand->position().y, before, 0.6f);  // bobbing on, not put back at 200

    // Busy, or nothing waiting: nothing moves, and 4 s later it is tried again.
    room->next = game::IdleHint{{100, 300}, std::nullopt};
    room->isBusy = true;
    director().touchBegan(0, {5, 5});  // unclaimed: the wait starts again
    director().touchEnded(0, {5, 5});
    te.frames(240);
    EXPECT_EQ(hand->position().x, 500);
    room->isBusy = false;
    te.frames(240);
    EXPECT_TRUE(near(hand, {100, 300}));  // elsewhere: moved there, the arrow left alone
    EXPECT_TRUE(near(arrow, {300, 400}));
}

TEST_F(GameTest, RoomSceneBuildsTheRoomInOrderUnderItsNameAndAgainForPlayAgain) {
    for (int round = 0; round < 2; ++round) {
        eng::engine().audio.setMusicVolume(1);
        std::unique_ptr<eng::Scene> scene;
        if (round == 0) scene = KitScene::createScene();
        else scene = layer<KitScene>()->freshScene();
        EXPECT_EQ(scene->name(), "KitScene");
        if (round == 0) director().runWithScene(std::move(scene));
        else director().replaceScene(std::move(scene), 0);
        te.frames(1);
        KitScene* room = layer<KitScene>();
        ASSERT_NE(room, nullptr);
        // The emitters come before the room volumes (music 0.2), the objects and the first step after.
        using Steps = std::vector<std::pair<std::string, float>>;
        EXPECT_EQ(room->steps, (Steps{{"emitters", 1.0f}, {"objects", 0.2f}, {"begin", 0.2f}})) << round;
    }
}

/// A room with one tool and one stain, for the kit's steps.
class StepRoom : public game::RoomScene<StepRoom, 4> {
public:
    static constexpr const char* kSceneName = "StepRoom";
    static constexpr int kHand = 0;
    static constexpr int kArrow = 1;
    static constexpr int kTool = 2;
    static constexpr int kStain = 3;
    int nextSteps = 0;  ///< times nextStep() ran
    void nextStep() { ++nextSteps; }
    using RoomScene::fadeAt;
    using RoomScene::toolArrives;
    using RoomScene::toolDone;

protected:
    bool touchBegan(Vec2) override { return false; }
    void touchMoved(Vec2) override {}
    void touchEnded(Vec2) override {}

private:
    std::optional<game::IdleHint> idleHint() const override { return {}; }
    void createObjects() override {
        addHint(kHand, "qvs_hand.png", {500, 200}, 2)->setVisible(false);
        addHint(kArrow, "qvs_arrow.png", {800, 300}, 2)->setVisible(false);
        addObject(kTool, "qvs_cloth.png", {1300, 200}, 1)->setVisible(false);
        addObject(kStain, "wall dirt.png", {600, 500}, 1);
    }
    void begin() override {}
};

class KitStepTest : public GameTest {
protected:
    void SetUp() override {
        director().runWithScene(StepRoom::createScene());
        te.frames(1);
        room = layer<StepRoom>();
        ASSERT_NE(room, nullptr);
    }
    int praiseLines(size_t from) {
        int n = 0;
        for (const std::string& e : events(from)) n += e.rfind("sfx m_random_", 0) == 0;
        return n;
    }
    StepRoom* room = nullptr;
};

TEST_F(KitStepTest, ToolArrivesEnabledSlidingToItsRestWithTheHintsOnItAndItsTarget) {
    room->toolArrives(StepRoom::kTool, {700, 200}, {700, 300}, {600, 560});
    EXPECT_TRUE(room->objectEnabled[StepRoom::kTool]);
    EXPECT_TRUE(room->objectSprite[StepRoom::kTool]->isVisible());
    expectHintAt(room->objectSprite[StepRoom::kHand], {700, 300});
    expectHintAt(room->objectSprite[StepRoom::kArrow], {600, 560});
    te.frames(30);
    EXPECT_EQ(room->objectSprite[StepRoom::kTool]->position(), (Vec2{700, 200}));
}

TEST_F(KitStepTest, ToolDoneSparklesThenPraisesAndRunsTheNextStepTogetherHalfASecondLater) {
    room->toolArrives(StepRoom::kTool, {700, 200}, {700, 300}, {600, 560});
    te.frames(30);
    const size_t mark = traceMark();
    room->toolDone(StepRoom::kTool, {600, 500}, {-300, 200}, &StepRoom::nextStep);
    EXPECT_EQ(count("sfx m_sparking.mp3", mark), 1);
    EXPECT_FALSE(room->objectEnabled[StepRoom::kTool]);
    EXPECT_EQ(room->sparkleEmitter->position(), (Vec2{600, 500}));
    te.frames(29);
    EXPECT_EQ(praiseLines(mark), 0);
    EXPECT_EQ(room->nextSteps, 0);
    te.frames(1);  // 0.5 s: the praise and the next step in the same frame, the tool gone
    EXPECT_EQ(praiseLines(mark), 1);
    EXPECT_EQ(room->nextSteps, 1);
    EXPECT_EQ(room->objectSprite[StepRoom::kTool]->position(), (Vec2{-300, 200}));
    // Another sound may be asked for (the vacuum cleaner's).
    const size_t again = traceMark();
    room->toolDone(StepRoom::kTool, {600, 500}, {-300, 200}, &StepRoom::nextStep, "done2.mp3");
    EXPECT_EQ(count("sfx done2.mp3", again), 1);
    EXPECT_EQ(count("sfx m_sparking.mp3", again), 0);
}

TEST_F(KitStepTest, FadeAtGivesEachQuarterOfTheRubItsOpacityAndLeavesOtherCountsAlone) {
    eng::Sprite* stain = room->objectSprite[StepRoom::kStain];
    struct Case {
        int counter;
        int fading, growing;  // the opacity after it, from 255 and from 0
    } cases[] = {{0, 255, 0}, {2, 255, 0}, {50, 190, 60}, {98, 255, 0}, {100, 125, 125},
                 {150, 60, 190}, {200, 0, 255}, {250, 255, 0}};
    for (const Case& c : cases) {
        stain->setOpacity(255);
        room->fadeAt(c.counter, {StepRoom::kStain});
        EXPECT_EQ(stain->opacity(), c.fading) << c.counter;
        stain->setOpacity(0);
        room->fadeAt(c.counter, {StepRoom::kStain}, game::kGrowing);
        EXPECT_EQ(stain->opacity(), c.growing) << c.counter;
    }
}

/// A room whose touches are noted, for the press of the one switch: it claims a touch (or not),
/// and its moves may make it busy, as a held shower does, or move its hint on.
class PressRoom : public game::RoomScene<PressRoom, 2> {
public:
    static constexpr const char* kSceneName = "PressRoom";
    static constexpr int kHand = 0;
    static constexpr int kArrow = 1;
    std::optional<game::IdleHint> next;      ///< what idleHint() names
    bool claims = true;                      ///< touchBegan claims the touch
    int claimsFrom = 0;                      ///< (claims unset) claims the touch from this touchBegan on, counted in downs
    bool busyWhileHeld = false;              ///< every move makes the room busy until the lift
    std::function<void(Vec2)> moved;         ///< runs on every move
    std::vector<Vec2> downs, moves;
    std::vector<Vec2> handAtMoves;           ///< the hand's place as each move comes
    int ends = 0;

protected:
    bool touchBegan(Vec2 p) override {
        downs.push_back(p);
        const bool claimed = claims || (claimsFrom > 0 && static_cast<int>(downs.size()) >= claimsFrom);
        dragLive = claimed;
        return claimed;
    }
    void touchMoved(Vec2 p) override {
        moves.push_back(p);
        if (busyWhileHeld) isBusy = true;
        if (moved) moved(p);
    }
    void touchEnded(Vec2) override {
        ++ends;
        isBusy = false;
    }

private:
    std::optional<game::IdleHint> idleHint() const override { return next; }
    void createObjects() override {
        addHint(kHand, "qvs_hand.png", {500, 300}, 2)->setVisible(false);
        addHint(kArrow, "qvs_arrow.png", {800, 300}, 2)->setVisible(false);
    }
    void begin() override {}
};

class PressTest : public GameTest {
protected:
    void SetUp() override {
        te.store.setInt(game::saved::kOneSwitch, 1);
        director().runWithScene(PressRoom::createScene());
        te.frames(1);
        room = layer<PressRoom>();
        ASSERT_NE(room, nullptr);
        hand = room->objectSprite[PressRoom::kHand];
        room->moved = [this](Vec2) { room->handAtMoves.push_back(hand->position()); };
    }
    /// One press, and time for its gesture to end (the press may be ignored).
    void pressAndWait(double seconds) {
        director().switchPressed();
        te.frames(static_cast<int>(seconds * eng::kFramesPerSecond));
    }
    static bool near(Vec2 a, Vec2 b) { return std::abs(a.x - b.x) < 0.5f && std::abs(a.y - b.y) < 0.5f; }
    PressRoom* room = nullptr;
    eng::Sprite* hand = nullptr;
};

TEST_F(PressTest, AFingerGoesDownWhereTheShownHandPointsAndTheHandHoldsItsFingertipOnIt) {
    // A hand turned to point down: the finger goes down below it, and the hand is carried with
    // its fingertip on the finger to the arrow's tip, where the finger lifts.
    hand->setRotation(180);
    room->next = game::IdleHint{{500, 300}, Vec2{800, 300}};
    pressAndWait(3);
    ASSERT_EQ(room->downs.size(), 1u);
    EXPECT_TRUE(near(room->downs[0], {510, 245}));
    ASSERT_FALSE(room->moves.empty());
    EXPECT_TRUE(near(room->moves.back(), {800, 250}));
    for (size_t i = 1; i < room->moves.size(); ++i)  // as each move comes, the hand is where the last left it
        EXPECT_TRUE(near(room->handAtMoves[i], room->moves[i - 1] - Vec2{10, -55})) << i;
    EXPECT_EQ(room->ends, 1);

    // An upright hand at the top edge shows just inside it: the finger goes down at the fingertip
    // there. An arrow at the edge is followed to its tip as it shows.
    hand->setRotation(0);
    room->downs.clear();
    room->moves.clear();
    room->next = game::IdleHint{{500, 630}, Vec2{800, 630}};
    pressAndWait(3);
    ASSERT_EQ(room->downs.size(), 1u);
    EXPECT_TRUE(near(room->downs[0], Vec2{500, 570} + game::kFingertip));
    ASSERT_FALSE(room->moves.empty());
    EXPECT_TRUE(near(room->moves.back(), Vec2{800, 575} + game::kArrowTip));
}

TEST_F(PressTest, AThingNotTakingTheTouchIsTriedAgainAndAnUnclaimedPressCarriesNothing) {
    // The room claims nothing (the thing still sliding in): the finger goes down again every
    // quarter second, eight times in two seconds, with no moves and no end, as for real touches.
    room->claims = false;
    room->next = game::IdleHint{{500, 300}, Vec2{800, 300}};
    pressAndWait(3);
    EXPECT_EQ(room->downs.size(), 8u);
    EXPECT_TRUE(room->moves.empty());
    EXPECT_EQ(room->ends, 0);

    // Taken on a later try, the thing is carried to its target as on the first.
    room->downs.clear();
    room->claimsFrom = 3;
    pressAndWait(3);
    EXPECT_EQ(room->downs.size(), 3u);
    ASSERT_FALSE(room->moves.empty());
    EXPECT_TRUE(near(room->moves.back(), Vec2{800, 300} + game::kArrowTip));
    EXPECT_EQ(room->ends, 1);

    // A tap is never tried twice: a room may act on a touch it does not claim.
    room->downs.clear();
    room->claimsFrom = 0;
    room->claims = false;
    room->next = game::IdleHint{{500, 300}, std::nullopt};
    pressAndWait(3);
    EXPECT_EQ(room->downs.size(), 1u);
}

TEST_F(PressTest, ABusyHoldCarriesOn) {
    // Claimed, the room busy from the first move while the finger holds on: carried to the end.
    room->next = game::IdleHint{{500, 300}, Vec2{800, 300}};
    room->busyWhileHeld = true;
    pressAndWait(3);
    EXPECT_EQ(room->downs.size(), 1u);
    ASSERT_FALSE(room->moves.empty());
    EXPECT_TRUE(near(room->moves.back(), Vec2{800, 300} + game::kArrowTip));
    EXPECT_EQ(room->ends, 1);
}

TEST_F(PressTest, ARubCarriesOnToTheSameToolsNextStainAndLiftsWhenTheHintMovesOn) {
    // Twenty moves on the first stain move the arrow to the second; twenty there, and the hint
    // names another step.
    constexpr Vec2 kFirst{700, 300}, kSecond{300, 400};
    int onFirst = 0, onSecond = 0;
    room->next = game::IdleHint{{500, 200}, kFirst, game::IdleHint::Work::Rub};
    room->moved = [&](Vec2 p) {
        auto on = [p](Vec2 arrow) { return std::abs(p.y - (arrow + game::kArrowTip).y) < 1; };
        if (room->next && room->next->arrow == kFirst && on(kFirst) && ++onFirst == 20) room->next->arrow = kSecond;
        if (room->next && room->next->arrow == kSecond && on(kSecond) && ++onSecond == 20)
            room->next = game::IdleHint{{100, 100}, std::nullopt};
    };
    pressAndWait(6);
    EXPECT_EQ(room->downs.size(), 1u);  // one press, both stains
    EXPECT_EQ(onFirst, 20);
    EXPECT_EQ(onSecond, 20);
    EXPECT_EQ(room->ends, 1);
    EXPECT_TRUE(hand->isVisible());  // the lift shows the next step's hint at once
    EXPECT_EQ(hand->position().x, 100);
}

} // namespace
