// The clothes-washing corner: the door, loading the drum, the detergent, the wash, unloading
// into the basket, the clothesline and the completion, driven by touches and frames.
#include <cmath>

#include "engine/sprite.h"
#include "game/common/saved_state.h"
#include "game/levels/clothes_washing/scene_clothes_washing.h"
#include "tests/game/game_fixture.h"

using namespace game;
using eng::Vec2;
using CW = Scene_Clothes_Washing;

namespace {

// Points are in scene coordinates with y growing upward, so "260 below the finger" means y minus
// 260. The layout changes between stages: kDoor, kDrawer and kStart belong to the laundry room,
// kLineBasket to the clothesline close-up.
constexpr Vec2 kDoor{907, 300};       // on the machine
constexpr Vec2 kInMachine{700, 300};  // where a dirty garment is let go into the drum
constexpr Vec2 kDrawer{837, 435};
constexpr Vec2 kStart{945, 435};
constexpr Vec2 kDrumGarment{830, 275};  // on every clean garment in the drum
constexpr Vec2 kOverBasket{150, 200};   // 50 above the finger is in the basket
constexpr Vec2 kOnTheFloor{450, 150};   // neither machine nor basket
constexpr Vec2 kLineBasket{960, 150};

// A point on each dirty garment n = 1..4 that no other garment covers.
constexpr Vec2 kOnlyDirty[5] = {{}, {240, 170}, {230, 50}, {60, 60}, {75, 40}};

// Adding 0.5 before the cast rounds a positive time to the nearest whole frame. Without it, a
// product that floating point leaves just under a whole number would lose a frame and a wait would
// end too early.
constexpr int seconds(double s) { return static_cast<int>(s * eng::kFramesPerSecond + 0.5); }

} // namespace

// Starts the scene afresh for each test and offers helpers that play it forward. The stage helpers
// from openDoor to unload are cumulative: each runs the one before it first, so a test calls just
// the last one it needs. Calling two of them would replay earlier taps on a room that has moved
// on.
class ClothesWashingTest : public GameTest {
protected:
    // The scene has to be running before its layer can be looked up. The first test checks that
    // the lookup did not give null; the others use room directly.
    ClothesWashingTest() {
        director().runWithScene(Scene_Clothes_Washing::createScene());
        room = layer<Scene_Clothes_Washing>();
    }

    // The number indexes objectSprite directly, with no range check. At least one slot, number 10,
    // holds null, so a loop over a range of numbers has to test the pointer first.
    eng::Sprite* object(int n) { return room->objectSprite[n]; }
    /// Steps on to frame number `f` (counted since the engine was made).
    void until(int f) { te.frames(f - frame()); }
    // Reads the visibility flag alone. A sprite scaled down to 0 or faded to opacity 0 can still
    // be flagged visible, so tests that care about those check scale or opacity separately.
    bool shown(int n) { return object(n)->isVisible(); }

    /// Praise lines (MyClass::DoneSound) played since trace mark `from`.
    int praiseLines(size_t from = 0) {
        int lines = 0;
        // rfind with start position 0 can match only at the beginning, which makes it a prefix
        // test. The comparison yields 0 or 1, which is added to the count.
        for (const std::string& e : events(from)) lines += e.rfind("sfx m_random_", 0) == 0;
        return lines;
    }


    // The stages, each from the end of the one before.
    void openDoor() {
        // The door ignores taps during the first half second, so a tap before this wait would be
        // lost.
        te.frames(seconds(0.5));
        tap(kDoor);
        // The door stands half open for 0.1 s and the garments are enabled when it is fully open.
        // 0.2 s leaves a margin before the first drag.
        te.frames(seconds(0.2));
    }
    void loadDrum() {
        openDoor();
        for (int n = 1; n <= 4; ++n) {
            // kOnlyDirty has an empty entry 0 so that n can run from 1 to 4. Garment n is the
            // sprite kDirtyCloth + n - 1.
            drag(kOnlyDirty[n], kInMachine);
            // The flight into the drum takes 0.8 s and the room is busy meanwhile, so a shorter
            // wait would make the next pick fail.
            te.frames(seconds(0.9));
        }
        // After the fourth garment lands, the door goes half closed at 0.5 s, closed at 0.6 s, and
        // the drawer is enabled at 1.1 s. With the 0.1 s left over from the loop, this wait passes
        // that point by about 0.2 s.
        te.frames(seconds(1.2));  // the door has closed, the drawer is enabled
    }
    void addDetergent() {
        loadDrum();
        tap(kDrawer);
        // The detergent slides in, tips, pours and fades, and the start button is enabled 4.5 s
        // after the tap. Stopping sooner would leave the start tap in wash() without effect.
        te.frames(seconds(4.6));
    }
    void wash() {
        addDetergent();
        tap(kStart);
        // The clean garments can be taken 9.5 s after the press, and the door finishes opening
        // about 0.1 s later.
        te.frames(seconds(9.6));
    }
    void unload() {
        wash();
        for (int k = 1; k <= 4; ++k) {
            // One point serves for all four drags because the clean garments overlap there. As
            // each one leaves the drum, the touch finds the next.
            drag(kDrumGarment, kOverBasket);
            // Outlasts the 0.7 s flight into the basket. Together with the wait after the loop,
            // 4.0 s pass after the last drop, while the clothesline hints are up after about 3.8
            // s.
            te.frames(seconds(0.8));
        }
        te.frames(seconds(3.2));  // the close-up is open, the basket back, the hint shown
    }
    // Unlike the stage helpers, this does not play the earlier stages: unload() must have run
    // first. Garments leave the basket in number order, so a call with 3 hangs garments 1 to 3 and
    // leaves the fourth.
    void hang(int garments) {
        for (int i = 0; i < garments; ++i) {
            drag(kLineBasket, {600, 450}, 20);
            // A hung garment takes 0.5 s to settle, so the next drag starts with the room free
            // again.
            te.frames(seconds(0.6));
        }
    }

    Scene_Clothes_Washing* room = nullptr;
};

TEST_F(ClothesWashingTest, SetUpLaysOutTheRoomAndSlidesTheBasketIn) {
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(count("music-volume 0.2"), 1);
    EXPECT_EQ(count("sfx-volume 12"), 1);
    // Where everything is once the basket has slid in (0.5 s).
    const std::vector<LayoutRow> table = {
        {CW::kMachine, "qvr_cw_washing machine.png", {806, 307}, 0, true, 1},
        {CW::kDoorClosed, "qvr_cw_door close.png", {806, 307}, 4, true, 1},
        {CW::kDoorOpen, "qvr_cw_door open.png", {806, 307}, 1, false, 1},
        {CW::kStartButton, "qvr_cw_on btn.png", {806, 307}, 4, true, 1},
        {CW::kDrawerOpen, "qvr_cw_open btn.png", {806, 307}, 4, false, 1},
        {CW::kDetergent, "qvr_cw_surf.png", {1370, 482}, 4, false, 1},
        {CW::kPowder, "qvr_cw_powder fall.png", {827, 482}, 4, false, 1},
        {CW::kBasketBack, "qvr_cw_basket back.png", {155, 145}, 0, true, 1},
        {CW::kBasketFront, "qvr_cw_basket front.png", {155, 145}, 4, true, 1},
        {CW::kDirtyCloth, "qvr_cw_dirty cloth_1.png", {185, 140}, 1, true, 1},
        {CW::kDirtyCloth + 3, "qvr_cw_dirty cloth_4.png", {130, 95}, 1, true, 1},
        {CW::kDrumDirtyCloth + 1, "qvr_cw_machine_dirty_cloth_2.png", {848, 274}, 1, false, 1},
        {CW::kDrumCleanCloth + 2, "qvr_cw_machine_clean_cloth_3.png", {800, 281}, 1, false, 0.7f},
        {CW::kLaundry, "qvr_cw_machine_clothes.png", {818, 305}, 1, false, 1},
        {CW::kCleanCloth + 3, "qvr_cw_pop_cloth_4.png", {818, 305}, 1, false, 1},
        {CW::kPeg + 3, "qvr_cw_pop_clip.png", {1420, 145}, 2, false, 1},
        {CW::kLine, "qvr_cw_pop_string.png", {548, 360}, 1, true, 0},
        {CW::kSun, "qvr_cw_pop__sun.png", {153, 490}, 2, true, 0},
        {CW::kSunshine, "qvr_cw_pop_sunshine.png", {153, 490}, 1, true, 0},
    };
    // The extra frame lets the slide finish its last step, so positions can be compared with their
    // final values.
    te.frames(seconds(0.5) + 1);
    expectLayout(table, [&](int n) { return object(n); });
    EXPECT_FLOAT_EQ(object(CW::kDetergent)->rotation(), 30);
    EXPECT_EQ(room->objectSprite[10], nullptr);  // the one number between the parts and the basket without a sprite
    EXPECT_FLOAT_EQ(room->lineBackdrop->scale(), 0);
}

TEST_F(ClothesWashingTest, EveryGarmentIsAtLeast80PointsWhereAChildPicksItUp) {
    for (int family : {CW::kDirtyCloth, CW::kDrumCleanCloth, CW::kCleanCloth})
        for (int n = family; n < family + 4; ++n) {
        // Garments of one family have four consecutive numbers. The hidden families are measured
        // too, since a sprite has its box whether or not it is visible.
        eng::Rect box = object(n)->boundingBox();
        EXPECT_GE(box.size.width, 80) << n;
        EXPECT_GE(box.size.height, 80) << n;
    }
}

// Where the garments of a heap overlap, a touch takes the one drawn on top.
TEST_F(ClothesWashingTest, TheGarmentATouchTakesFromAHeapIsTheOneOnTop) {
    // Gives the sprite's place in the layer's child list, or -1 if it is not a child. Among
    // children of equal z order, a later place means drawn later and so on top.
    auto drawIndex = [&](int n) {
        const auto& all = room->children();
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i].get() == object(n)) return static_cast<int>(i);
        return -1;
    };
    for (int family : {CW::kDirtyCloth, CW::kDrumCleanCloth, CW::kCleanCloth})
        for (int n = family; n < family + 3; ++n) {
            // Equal z orders leave the child order to decide what covers what. Lower numbers must
            // come later in the list, so garment 1 lies over garment 2, and so on down the heap.
            EXPECT_EQ(object(n)->zOrder(), object(n + 1)->zOrder()) << n;
            EXPECT_GT(drawIndex(n), drawIndex(n + 1)) << n;
        }
    openDoor();
    struct Case {
        Vec2 at;
        int top, under;  // the two garments there
    };
    for (Case c : {Case{{200, 120}, CW::kDirtyCloth, CW::kDirtyCloth + 1},
                   Case{{100, 100}, CW::kDirtyCloth + 2, CW::kDirtyCloth + 3}}) {
        // Both boxes must contain the point. If only one did, picking the right garment would
        // prove nothing about overlap.
        ASSERT_TRUE(object(c.top)->boundingBox().contains(c.at));
        ASSERT_TRUE(object(c.under)->boundingBox().contains(c.at));
        // Began and ended are sent separately so that the selection can be read while the finger
        // is still down.
        director().touchBegan(0, c.at);
        EXPECT_EQ(room->selectedObject, c.top);
        director().touchEnded(0, c.at);
        // A garment let go outside the drum takes 0.5 s to fly back, and nothing can be picked
        // until then, so the second case has to wait.
        te.frames(seconds(0.6));  // back in its place
    }
}

TEST_F(ClothesWashingTest, AtFirstOnlyTheDoorReactsAndOnlyAfterHalfASecond) {
    // Stops two frames short of the door's half second. The two taps use up frames themselves,
    // which is why the later door tap works with no further wait.
    te.frames(seconds(0.5) - 2);
    tap(kDoor);
    tap(kOnlyDirty[1]);
    EXPECT_EQ(count("sfx machine dor-open.mp3"), 0);
    EXPECT_EQ(count("touch 240 170 unclaimed"), 1);  // the garments wait for the open door
    EXPECT_TRUE(shown(CW::kDoorClosed));
    expectHintAt(object(CW::kHand), {907, 235});

    // The earlier tap left the same "touch 907 300 unclaimed" line in the trace. Counting from
    // this mark keeps it out.
    size_t mark = traceMark();
    tap(kDoor);
    EXPECT_EQ(events(mark).front(), "sfx machine dor-open.mp3");
    EXPECT_EQ(count("touch 907 300 unclaimed", mark), 1);  // a tap acts, it carries nothing
    EXPECT_FALSE(shown(CW::kHand));
    EXPECT_FALSE(shown(CW::kDoorClosed));
    EXPECT_TRUE(shown(CW::kDoorHalfOpen));
    // A half-open door is not enough: the garments are enabled together with the fully open door,
    // 0.1 s later.
    EXPECT_FALSE(room->objectEnabled[CW::kDirtyCloth]);
    te.frames(seconds(0.1));
    EXPECT_FALSE(shown(CW::kDoorHalfOpen));
    EXPECT_TRUE(shown(CW::kDoorOpen));
    for (int n = CW::kDirtyCloth; n < CW::kDirtyCloth + 4; ++n) EXPECT_TRUE(room->objectEnabled[n]) << n;
    expectHintAt(object(CW::kHand), {120, 90});
    expectHintAt(object(CW::kArrow), {835, 330});
    tap(kDoor);  // once open, the door takes no more taps
    EXPECT_EQ(count("sfx machine dor-open.mp3"), 1);
}

TEST_F(ClothesWashingTest, DirtyGarmentsGoInInAnyOrderAndTheDoorClosesAfterTheFourth) {
    openDoor();
    // A shuffled order shows that loading depends on the number of garments in the drum and not on
    // which one comes last. Each still goes to its own place: the first drag, k = 3, ends at
    // drumPos[3].
    const int order[] = {3, 1, 4, 2};
    for (int i = 0; i < 4; ++i) {
        const int k = order[i], n = CW::kDirtyCloth + k - 1;
        drag(kOnlyDirty[k], kInMachine);
        EXPECT_EQ(room->currentCloth, n);
        EXPECT_TRUE(room->isBusy);
        EXPECT_FALSE(shown(CW::kArrow));
        te.frames(seconds(0.8) + 1);
        EXPECT_FALSE(room->isBusy) << k;
        EXPECT_FALSE(shown(n)) << k;
        EXPECT_TRUE(shown(CW::kDrumDirtyCloth + k - 1)) << k;
        EXPECT_EQ(object(CW::kDrumDirtyCloth + k - 1)->position(), room->drumPos[k]) << k;
        EXPECT_EQ(room->loadedCount, i + 1);
        if (i < 3) {
            // Longer than the whole closing sequence after the fourth garment, so a door that
            // started closing too early would be caught here.
            te.frames(seconds(1.2));
            EXPECT_TRUE(shown(CW::kDoorOpen)) << "the door stays open until the fourth";
            EXPECT_EQ(praiseLines(), 0);
        }
    }
    EXPECT_EQ(praiseLines(), 1);  // praise once the fourth is in
    EXPECT_EQ(count("sfx woosh1.mp3"), 4);
    EXPECT_EQ(count("sfx m_click.mp3"), 4);
    EXPECT_FALSE(room->objectEnabled[CW::kDrawerClosed]);
    te.frames(seconds(0.5));
    EXPECT_TRUE(shown(CW::kDoorHalfOpen));
    // Opening and closing play the same sound: one from openDoor and one now.
    EXPECT_EQ(count("sfx machine dor-open.mp3"), 2);
    te.frames(seconds(0.1));
    EXPECT_TRUE(shown(CW::kDoorClosed));
    EXPECT_FALSE(shown(CW::kDoorHalfOpen));
    // Closing the door does not enable the drawer at once; another half second has to pass.
    EXPECT_FALSE(room->objectEnabled[CW::kDrawerClosed]);
    te.frames(seconds(0.5));
    EXPECT_TRUE(room->objectEnabled[CW::kDrawerClosed]);
    expectHintAt(object(CW::kHand), {840, 385});
}

TEST_F(ClothesWashingTest, AGarmentLetGoOnTheDoorFliesInEvenIfTheFingerMovesOn) {
    openDoor();
    director().touchBegan(0, kOnlyDirty[1]);
    director().touchMoved(0, {500, 300});
    EXPECT_EQ(object(CW::kDirtyCloth)->position(), (Vec2{500, 300}));  // carried under the finger
    director().touchMoved(0, kInMachine);
    // The drop happens inside touchMoved, as soon as the garment reaches the machine, and not when
    // the finger lifts. From here on the finger no longer controls it.
    EXPECT_FALSE(room->dragLive);
    te.frames(1);
    director().touchMoved(0, {300, 500});  // no longer carried
    director().touchEnded(0, {300, 500});
    // A failed drop stops all sounds, as the next test shows. A count of 0 means that lifting the
    // finger at (300, 500) was not taken for one.
    EXPECT_EQ(count("sfx-stop-all"), 0);
    te.frames(seconds(0.8) + 1);
    EXPECT_TRUE(shown(CW::kDrumDirtyCloth));
    EXPECT_EQ(room->loadedCount, 1);
}

TEST_F(ClothesWashingTest, AGarmentLetGoElsewhereSpinsBackAndCanBePickedAgain) {
    openDoor();
    drag(kOnlyDirty[2], kOnTheFloor);
    EXPECT_EQ(count("sfx-stop-all"), 1);
    EXPECT_TRUE(room->isBusy);
    tap(kOnlyDirty[3]);  // nothing is picked while it flies back
    EXPECT_EQ(count("touch 60 60 unclaimed"), 1);
    te.frames(seconds(0.5));
    EXPECT_FALSE(room->isBusy);
    EXPECT_EQ(object(CW::kDirtyCloth + 1)->position(), room->basketPos[2]);
    // The garment spins as it returns and may come to rest on a multiple of 360 degrees, so the
    // remainder is compared instead of the raw angle.
    EXPECT_NEAR(std::fmod(object(CW::kDirtyCloth + 1)->rotation(), 360.0f), 0, 0.01);
    EXPECT_TRUE(room->objectEnabled[CW::kDirtyCloth + 1]);
    drag(kOnlyDirty[2], kInMachine);
    te.frames(seconds(0.8) + 1);
    EXPECT_TRUE(shown(CW::kDrumDirtyCloth + 1));
}

TEST_F(ClothesWashingTest, TheDrawerPoursDetergentThenTheStartButtonWakesUp) {
    loadDrum();
    tap(kStart);  // the whole machine front is the drawer's now: this opens it
    // Four clicks came from the garments landing in the drum; the fifth is the drawer.
    EXPECT_EQ(count("sfx m_click.mp3"), 5);
    EXPECT_FALSE(shown(CW::kHand));
    EXPECT_FALSE(shown(CW::kDrawerClosed));
    EXPECT_TRUE(shown(CW::kDrawerOpen));
    EXPECT_TRUE(shown(CW::kDetergent));
    EXPECT_FALSE(room->objectEnabled[CW::kDrawerClosed]);
    EXPECT_FALSE(room->objectEnabled[CW::kStartButton]);  // the same tap did not reach the start button
    te.frames(seconds(1.0));
    EXPECT_EQ(object(CW::kDetergent)->position(), (Vec2{917, 482}));
    te.frames(seconds(0.8));
    EXPECT_FLOAT_EQ(object(CW::kDetergent)->rotation(), 0);
    EXPECT_EQ(count("sfx m_spray.mp3"), 1);
    EXPECT_TRUE(shown(CW::kPowder));
    // The start button must stay dead while the powder is falling. It wakes 4.5 s after the drawer
    // tap: 1.0 + 0.8 + 2.2 + 0.5.
    tap(kStart);
    EXPECT_EQ(count("sfx machine-button.mp3"), 0);
    te.frames(seconds(2.2));
    EXPECT_EQ(object(CW::kPowder)->opacity(), 0);  // the powder has faded
    EXPECT_FALSE(room->objectEnabled[CW::kStartButton]);
    te.frames(seconds(0.5));
    EXPECT_TRUE(room->objectEnabled[CW::kStartButton]);
    EXPECT_TRUE(shown(CW::kDrawerClosed));
    for (int n : {7, 8, 9}) EXPECT_FALSE(shown(n)) << n;
    expectHintAt(object(CW::kHand), {940, 370});
}

TEST_F(ClothesWashingTest, NothingReactsDuringTheWashAndTheMusicIsLoweredUntilTheDoorOpens) {
    addDetergent();
    size_t mark = traceMark();
    // Later checks are timed from this frame with until(), so the frames spent by the taps in
    // between do not shift them.
    const int pressed = frame();
    tap(kStart);
    EXPECT_EQ(events(mark).front(), "sfx machine-button.mp3");
    until(pressed + seconds(1.0));
    EXPECT_TRUE(shown(CW::kLaundry));
    for (int n = CW::kDrumDirtyCloth; n < CW::kDrumDirtyCloth + 4; ++n) EXPECT_FALSE(shown(n));
    until(pressed + seconds(2.0));
    EXPECT_NE(object(CW::kLaundry)->rotation(), 0);
    // Taps everywhere while it washes: nothing is claimed and no sound but the machine's.
    for (Vec2 p : {kDoor, kDrawer, kStart, kDrumGarment, kOverBasket, Vec2{155, 145}}) {
        tap(p);
        // Six taps at 0.9 s spread over about 5.4 s, from 2.0 s to roughly 7.4 s after the press,
        // which stays inside the 9.5 s wash.
        te.frames(seconds(0.9));
    }
    until(pressed + seconds(9.5) - 1);
    for (const std::string& e : events(mark)) {
        // Reads as an implication: if the event is a touch, it must be unclaimed. The next check
        // does the same for sounds, so other kinds of event pass both.
        EXPECT_TRUE(e.rfind("touch", 0) != 0 || e.find("unclaimed") != std::string::npos) << e;
        EXPECT_TRUE(e.rfind("sfx ", 0) != 0 || e == "sfx machine-button.mp3" || e == "sfx Washing_Machine.mp3" ||
                    e == "sfx done_machine_cloth.mp3")
            << e;
    }
    EXPECT_EQ(count("sfx Washing_Machine.mp3", mark), 8);
    // The music is lowered as often as the machine sound plays, and goes back to 0.2 once, when
    // the garments are ready.
    EXPECT_EQ(count("music-volume 0.1", mark), 8);
    EXPECT_EQ(count("sfx done_machine_cloth.mp3", mark), 1);
    EXPECT_FALSE(room->objectEnabled[CW::kDrumCleanCloth]);
    EXPECT_TRUE(shown(CW::kDoorClosed));

    until(pressed + seconds(9.5));
    for (int n = CW::kDrumCleanCloth; n < CW::kDrumCleanCloth + 4; ++n) {
        EXPECT_TRUE(shown(n)) << n;
        EXPECT_TRUE(room->objectEnabled[n]) << n;
    }
    EXPECT_FALSE(shown(CW::kLaundry));
    EXPECT_EQ(count("music-volume 0.2", mark), 1);
    EXPECT_TRUE(room->sparkleEmitter->isActive());
    EXPECT_EQ(room->sparkleEmitter->position(), (Vec2{813, 305}));
    expectHintAt(object(CW::kHand), {840, 220});
    expectHintAt(object(CW::kArrow), {135, 235});
    te.frames(seconds(0.1) + 1);  // and the door opens again
    EXPECT_EQ(count("sfx machine dor-open.mp3", mark), 1);
    EXPECT_TRUE(shown(CW::kDoorOpen));
    EXPECT_FALSE(shown(CW::kDoorHalfOpen));
}

TEST_F(ClothesWashingTest, ACleanGarmentBroughtBackToTheDrumCanBeTakenAgain) {
    wash();
    director().touchBegan(0, kDrumGarment);
    // A clean garment has two sprites, one lying in the drum and one that is carried. Touching the
    // first hides it and shows the second at (818, 305), and the selection names the carried one.
    EXPECT_FALSE(shown(CW::kDrumCleanCloth));
    EXPECT_TRUE(shown(CW::kCleanCloth));
    EXPECT_EQ(object(CW::kCleanCloth)->position(), (Vec2{818, 305}));
    EXPECT_EQ(room->selectedObject, CW::kCleanCloth);
    te.frames(1);
    director().touchMoved(0, kOnTheFloor);
    director().touchEnded(0, kOnTheFloor);
    EXPECT_TRUE(room->isBusy);
    EXPECT_EQ(room->currentCloth, CW::kCleanCloth);
    te.frames(seconds(0.5) + 1);
    EXPECT_FALSE(room->isBusy);
    EXPECT_FALSE(shown(CW::kCleanCloth));
    // A failed drop undoes the swap: the carried sprite is hidden at its starting point, and the
    // drum sprite is visible and enabled again.
    EXPECT_TRUE(shown(CW::kDrumCleanCloth));
    EXPECT_TRUE(room->objectEnabled[CW::kDrumCleanCloth]);
    EXPECT_EQ(object(CW::kCleanCloth)->position(), (Vec2{818, 305}));

    drag(kDrumGarment, kOverBasket);
    EXPECT_EQ(room->selectedObject, CW::kCleanCloth);  // the same garment, taken again
    te.frames(seconds(0.7) + 1);
    EXPECT_EQ(room->basketCount, 1);
    // After a successful drop the drum sprite stays disabled, so the next touch at the same point
    // reaches the garment beneath.
    EXPECT_FALSE(room->objectEnabled[CW::kDrumCleanCloth]);
    EXPECT_EQ(object(CW::kCleanCloth)->position(), room->basketPos[1]);
    EXPECT_EQ(count("sfx wooosh3.mp3"), 1);
}

TEST_F(ClothesWashingTest, TheFourthCleanGarmentInTheBasketOpensTheClothesline) {
    wash();
    const size_t mark = traceMark();
    for (int k = 1; k <= 4; ++k) {
        // Checked before each drag, so praise after the first, second or third garment would fail
        // the test.
        EXPECT_EQ(praiseLines(mark), 0);
        drag(kDrumGarment, kOverBasket);
        te.frames(seconds(0.7) + 1);
    }
    EXPECT_EQ(room->basketCount, 4);
    EXPECT_EQ(praiseLines(mark), 1);
    te.frames(seconds(0.5));
    // The basket leaves to the right with the garments in it. Both basket halves and the garments
    // must reach the same point, or the heap would come apart on the way.
    for (int n : {CW::kBasketBack, CW::kBasketFront, CW::kCleanCloth, CW::kCleanCloth + 3}) EXPECT_EQ(object(n)->position(), (Vec2{1420, 145})) << n;
    te.frames(seconds(0.6) + 1);  // 1.1 s: the laundry room is gone, the close-up grows in
    EXPECT_TRUE(room->hangingStage);
    for (int n = CW::kMachine; n <= CW::kLaundry; ++n)
        if (object(n)) {
            EXPECT_FALSE(shown(n)) << n;
        }
    te.frames(seconds(0.5));
    for (eng::Sprite* s : {room->lineBackdrop, object(CW::kLine), object(CW::kSun), object(CW::kSunshine)}) EXPECT_FLOAT_EQ(s->scale(), 1);
    te.frames(seconds(1.0));  // the basket came back with the garments and pegs
    EXPECT_EQ(object(CW::kBasketBack)->position(), (Vec2{960, 155}));
    EXPECT_EQ(object(CW::kBasketFront)->position(), (Vec2{960, 155}));
    for (int k = 1; k <= 4; ++k) {
        const int garment = CW::kCleanCloth + k - 1, peg = CW::kPeg + k - 1;
        EXPECT_TRUE(shown(garment)) << k;
        EXPECT_EQ(object(garment)->position(), (Vec2{960, 135})) << k;
        // The pegs wait in the basket beside the heap, not over it.
        EXPECT_TRUE(shown(peg)) << k;
        const eng::Rect pegBox = object(peg)->boundingBox(), basket = object(CW::kBasketBack)->boundingBox();
        // The garments are heaped around x = 960, so a peg's right edge must stay left of 910. The
        // following check keeps its left edge within the basket.
        EXPECT_LT(pegBox.maxX(), 960 - 50) << k;
        EXPECT_GT(pegBox.minX(), basket.minX()) << k;
    }
    te.frames(seconds(0.5));
    expectHintAt(object(CW::kHand), {1010, 70});  // asked for at (1010, 55), kept on screen as it bobs
    expectHintAt(object(CW::kArrow), {172, 390});
}

TEST_F(ClothesWashingTest, AGarmentIsHungOnceThePoint260BelowTheFingerReachesTheLine) {
    unload();
    const eng::Rect line = object(CW::kLine)->boundingBox();
    // The tested point is 260 below the finger. With the finger at minY + 260 that point lies
    // exactly on the line's lower edge, which already counts; one point lower does not.
    const float lowest = line.minY() + 260;  // the lowest finger height that hangs
    director().touchBegan(0, kLineBasket);
    director().touchMoved(0, {600, lowest - 1});
    EXPECT_TRUE(room->dragLive);
    director().touchEnded(0, {600, lowest - 1});
    te.frames(seconds(0.5) + 1);
    EXPECT_EQ(object(CW::kCleanCloth)->position(), (Vec2{960, 135}));  // spun back into the basket

    director().touchBegan(0, kLineBasket);
    // The failed try did not use up the garment's turn: the same one is picked again and takes the
    // first place on the line.
    EXPECT_EQ(room->selectedObject, CW::kCleanCloth);
    director().touchMoved(0, {600, lowest});
    EXPECT_FALSE(room->dragLive);
    director().touchEnded(0, {600, lowest});
    te.frames(seconds(0.5) + 1);
    EXPECT_EQ(object(CW::kCleanCloth)->position(), room->linePos[1]);
    EXPECT_EQ(object(CW::kPeg)->position(), room->pegPos[1]);
    EXPECT_EQ(room->hungCount, 1);
    EXPECT_EQ(count("sfx wooosh2.mp3"), 1);
}

TEST_F(ClothesWashingTest, AGarmentCaughtAsTheBasketFliesInHangsInItsPlace) {
    wash();
    for (int k = 1; k <= 4; ++k) {
        drag(kDrumGarment, kOverBasket);
        te.frames(seconds(0.7) + 1);
    }
    while (!(room->hangingStage && shown(CW::kCleanCloth) && object(CW::kCleanCloth)->position().x < 1050)) te.frames(1);
    // Without a running action the garment would already be at rest, and the test would not cover
    // a catch in mid-flight.
    ASSERT_GT(object(CW::kCleanCloth)->runningActionCount(), 0);  // still on its way into the basket
    const Vec2 at = object(CW::kCleanCloth)->position();
    director().touchBegan(0, at);
    EXPECT_EQ(room->selectedObject, CW::kCleanCloth);
    director().touchMoved(0, {600, 450});
    director().touchEnded(0, {600, 450});
    te.frames(seconds(0.6));
    // If the basket's entry movement kept acting on the caught garment, it would not end up at its
    // place on the line. The peg has to arrive there too.
    EXPECT_EQ(object(CW::kCleanCloth)->position(), room->linePos[1]);
    EXPECT_EQ(object(CW::kPeg)->position(), room->pegPos[1]);
}

TEST_F(ClothesWashingTest, TheFourthGarmentOnTheLineEndsTheLevelWithThePopup) {
    unload();
    hang(3);
    EXPECT_EQ(room->hungCount, 3);
    director().touchBegan(0, kLineBasket);
    te.frames(1);
    // Taken just before the move that hangs the garment, since the drop happens in touchMoved. The
    // sound times below are measured from here.
    const double droppedAt = te.director.time();
    director().touchMoved(0, {600, 450});
    director().touchEnded(0, {600, 450});
    te.frames(seconds(0.5) + 1);
    EXPECT_EQ(room->hungCount, 4);
    for (int k = 1; k <= 4; ++k) {
        EXPECT_EQ(object(CW::kCleanCloth + k - 1)->position(), room->linePos[k]) << k;
        EXPECT_EQ(object(CW::kPeg + k - 1)->position(), room->pegPos[k]) << k;
    }
    te.frames(seconds(4.5));
    EXPECT_NEAR(timeOf("sfx all done.mp3") - droppedAt, 1.0, 0.02);
    EXPECT_NEAR(timeOf("sfx m_scene_done.mp3") - droppedAt, 1.5, 0.02);
    EXPECT_EQ(object(CW::kBasketBack)->position(), (Vec2{1420, 155}));
    EXPECT_EQ(object(CW::kBasketFront)->position(), (Vec2{1420, 155}));
    // About 5.0 s have passed since the drop. The sequence began at 1.5 s and the popup comes 3.7
    // s later, at about 5.2 s, so it is still hidden here and visible after the next wait.
    EXPECT_FALSE(room->completePopup->isVisible());
    te.frames(seconds(0.8));  // 3.7 s after the level-complete sequence began
    EXPECT_TRUE(room->completePopup->isVisible());
    EXPECT_EQ(count("bridge showSlot3"), 1);
    EXPECT_EQ(count("sfx all done.mp3"), 1);
}

TEST_F(ClothesWashingTest, AfterEachGarmentAndFourQuietSecondsTheHintsPointAtTheNextOne) {
    using CW = Scene_Clothes_Washing;
    eng::Sprite* hand = room->objectSprite[CW::kHand];
    eng::Sprite* arrow = room->objectSprite[CW::kArrow];
    // The stages are played by hand from here, because the helpers would not leave the idle time
    // after each garment that brings the hints back.
    openDoor();
    for (int k = 1; k <= 3; ++k) {
        drag(kOnlyDirty[k], kInMachine);
        te.frames(kIdleFrames);
        // With k garments loaded, kDirtyCloth + k is garment k + 1, the next one in number order.
        // That is why the loop stops at 3.
        EXPECT_TRUE(hintBy(hand, room->objectSprite[CW::kDirtyCloth + k])) << k;
        EXPECT_TRUE(hintBy(arrow, room->objectSprite[CW::kDoorOpen])) << k;
    }
    drag(kOnlyDirty[4], kInMachine);
    // The same total as in loadDrum, 0.9 + 1.2 s, so the drawer is enabled.
    te.frames(seconds(2.1));
    tap(kDrawer);
    te.frames(seconds(4.6));
    tap(kStart);
    te.frames(seconds(9.6));
    for (int k = 1; k <= 3; ++k) {
        drag(kDrumGarment, kOverBasket);
        te.frames(kIdleFrames);
        EXPECT_TRUE(hintBy(hand, room->objectSprite[CW::kDrumCleanCloth + k])) << k;
        EXPECT_TRUE(hintBy(arrow, room->objectSprite[CW::kBasketBack])) << k;
    }
    drag(kDrumGarment, kOverBasket);
    // Matches the 0.8 + 3.2 s of unload(): the close-up has opened and the basket is back before
    // the first garment is dragged.
    te.frames(seconds(4.0));
    for (int k = 1; k <= 3; ++k) {
        drag(kLineBasket, {600, 450}, 20);
        te.frames(kIdleFrames);
        EXPECT_TRUE(hintBy(hand, room->objectSprite[CW::kCleanCloth + k])) << k;
        EXPECT_TRUE(arrow->isVisible()) << k;
        EXPECT_FLOAT_EQ(arrow->position().x, room->linePos[k + 1].x) << k;  // over the next garment's place
    }
}

// One-switch play: a press takes each garment by its middle where it lies and carries it at the
// finger's pace to its popup, so nothing the finger holds ever jumps.
TEST_F(ClothesWashingTest, SwitchPressesCarryEveryGarmentWithoutAJump) {
    // The scene is already running at this point, so the setting has to take effect without a
    // restart.
    te.store.setInt(saved::kOneSwitch, 1);
    float longestStep = 0;  // the held garment's longest move in one frame, in points
    int held = 0;
    Vec2 last;
    // The limit of 300 seconds of play ends the loop if the level gets stuck, and the popup check
    // afterwards then fails.
    for (int f = 0; f < seconds(300) && !room->completePopup->isVisible(); ++f) {
        // Presses come every 30 frames whatever the room is doing, so many fall during flights and
        // waits and must do no harm.
        if (f % 30 == 0) director().switchPressed();
        te.frames(1);
        const int now = room->dragLive ? room->selectedObject : 0;
        // A step counts only when the same garment was held in the previous frame too. Otherwise
        // the distance from one garment to the next would be taken for a jump.
        if (now && now == held) longestStep = std::max(longestStep, (object(now)->position() - last).length());
        held = now;
        if (now) last = object(now)->position();
    }
    EXPECT_TRUE(room->completePopup->isVisible());
    // Guards against an empty success: if no garment had ever been carried, the longest step would
    // be 0 and pass the upper limit.
    EXPECT_GT(longestStep, 0);
    // At 60 frames a second, 300 points a second is 5 points a frame, so a limit of 6 leaves a
    // little room for rounding but none for a jump.
    EXPECT_LT(longestStep, 6);  // carried at 300 points a second
}
