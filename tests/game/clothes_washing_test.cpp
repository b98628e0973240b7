// The clothes-washing corner: the door, loading the drum, the detergent, the wash, unloading
// into the basket, the clothesline and the completion, driven by touches and frames.
#include <cmath>

#include "engine/sprite.h"
#include "game/levels/clothes_washing/scene_clothes_washing.h"
#include "tests/game/game_fixture.h"

using namespace game;
using eng::Vec2;

namespace {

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

constexpr int seconds(double s) { return static_cast<int>(s * 60 + 0.5); }

} // namespace

class ClothesWashingTest : public GameTest {
protected:
    ClothesWashingTest() {
        director().runWithScene(Scene_Clothes_Washing::createScene());
        room = layer<Scene_Clothes_Washing>();
    }

    eng::Sprite* object(int n) { return room->objectSprite[n]; }
    /// Steps on to frame number `f` (counted since the engine was made).
    void until(int f) { te.frames(f - frame()); }
    bool shown(int n) { return object(n)->isVisible(); }
    /// A hint placed at `at` bobs on from there: it stays within its 10 points of bob of it.
    void expectHintAt(int n, Vec2 at) {
        EXPECT_TRUE(shown(n)) << n;
        EXPECT_FLOAT_EQ(object(n)->position().x, at.x) << n;
        EXPECT_NEAR(object(n)->position().y, at.y, 10.01f) << n;
    }

    /// Praise lines (MyClass::DoneSound) played since trace mark `from`.
    int praiseLines(size_t from = 0) {
        int lines = 0;
        for (const std::string& e : events(from)) lines += e.rfind("sfx m_random_", 0) == 0;
        return lines;
    }

    /// A finger that goes down at `from`, moves to `to` in `steps` moves a frame apart and lifts.
    void drag(Vec2 from, Vec2 to, int steps = 10) {
        director().touchBegan(0, from);
        te.frames(1);
        for (int i = 1; i <= steps; ++i) {
            director().touchMoved(0, from + (to - from) * (float(i) / steps));
            te.frames(1);
        }
        director().touchEnded(0, to);
        te.frames(1);
    }

    // The stages, each from the end of the one before.
    void openDoor() {
        te.frames(seconds(0.5));
        tap(kDoor);
        te.frames(seconds(0.2));
    }
    void loadDrum() {
        openDoor();
        for (int n = 1; n <= 4; ++n) {
            drag(kOnlyDirty[n], kInMachine);
            te.frames(seconds(0.9));
        }
        te.frames(seconds(1.2));  // the door has closed, the drawer is enabled
    }
    void addDetergent() {
        loadDrum();
        tap(kDrawer);
        te.frames(seconds(4.6));
    }
    void wash() {
        addDetergent();
        tap(kStart);
        te.frames(seconds(9.6));
    }
    void unload() {
        wash();
        for (int k = 1; k <= 4; ++k) {
            drag(kDrumGarment, kOverBasket);
            te.frames(seconds(0.8));
        }
        te.frames(seconds(3.2));  // the close-up is open, the basket back, the hint shown
    }
    void hang(int garments) {
        for (int i = 0; i < garments; ++i) {
            drag(kLineBasket, {600, 450}, 20);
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
        {1, "qvr_cw_washing machine.png", {806, 307}, 0, true, 1},
        {2, "qvr_cw_door close.png", {806, 307}, 4, true, 1},
        {4, "qvr_cw_door open.png", {806, 307}, 1, false, 1},
        {5, "qvr_cw_on btn.png", {806, 307}, 4, true, 1},
        {7, "qvr_cw_open btn.png", {806, 307}, 4, false, 1},
        {8, "qvr_cw_surf.png", {1300, 482}, 4, false, 1},
        {9, "qvr_cw_powder fall.png", {827, 482}, 4, false, 1},
        {11, "qvr_cw_basket back.png", {155, 145}, 0, true, 1},
        {12, "qvr_cw_basket front.png", {155, 145}, 4, true, 1},
        {13, "qvr_cw_dirty cloth_1.png", {190, 114}, 1, true, 1},
        {16, "qvr_cw_dirty cloth_4.png", {130, 95}, 1, true, 1},
        {18, "qvr_cw_machine_dirty_cloth_2.png", {848, 274}, 1, false, 1},
        {23, "qvr_cw_machine_clean_cloth_3.png", {800, 281}, 1, false, 0.7f},
        {25, "qvr_cw_machine_clothes.png", {818, 305}, 1, false, 1},
        {29, "qvr_cw_pop_cloth_4.png", {818, 305}, 1, false, 1},
        {33, "qvr_cw_pop_clip.png", {1300, 145}, 2, false, 1},
        {34, "qvr_cw_pop_string.png", {548, 360}, 1, true, 0},
        {35, "qvr_cw_pop__sun.png", {153, 490}, 2, true, 0},
        {36, "qvr_cw_pop_sunshine.png", {153, 490}, 1, true, 0},
    };
    te.frames(seconds(0.5) + 1);
    expectLayout(table, [&](int n) { return object(n); });
    EXPECT_FLOAT_EQ(object(8)->rotation(), 30);
    EXPECT_EQ(room->objectSprite[10], nullptr);  // the one number without a sprite
    EXPECT_FLOAT_EQ(room->lineBackdrop->scale(), 0);
}

TEST_F(ClothesWashingTest, EveryGarmentIsAtLeast80PointsWhereAChildPicksItUp) {
    for (int n : {13, 14, 15, 16, 21, 22, 23, 24, 26, 27, 28, 29}) {
        eng::Rect box = object(n)->boundingBox();
        EXPECT_GE(box.size.width, 80) << n;
        EXPECT_GE(box.size.height, 80) << n;
    }
}

TEST_F(ClothesWashingTest, AtFirstOnlyTheDoorReactsAndOnlyAfterHalfASecond) {
    te.frames(seconds(0.5) - 2);
    tap(kDoor);
    tap(kOnlyDirty[1]);
    EXPECT_EQ(count("sfx machine dor-open.mp3"), 0);
    EXPECT_EQ(count("touch 240 170 unclaimed"), 1);  // the garments wait for the open door
    EXPECT_TRUE(shown(2));
    expectHintAt(37, {907, 235});

    size_t mark = traceMark();
    tap(kDoor);
    EXPECT_EQ(events(mark).front(), "sfx machine dor-open.mp3");
    EXPECT_EQ(count("touch 907 300 unclaimed", mark), 1);  // a tap acts, it carries nothing
    EXPECT_FALSE(shown(37));
    EXPECT_FALSE(shown(2));
    EXPECT_TRUE(shown(3));
    EXPECT_FALSE(room->objectEnabled[13]);
    te.frames(seconds(0.1));
    EXPECT_FALSE(shown(3));
    EXPECT_TRUE(shown(4));
    for (int n = 13; n <= 16; ++n) EXPECT_TRUE(room->objectEnabled[n]) << n;
    expectHintAt(37, {120, 90});
    expectHintAt(38, {835, 330});
    tap(kDoor);  // once open, the door takes no more taps
    EXPECT_EQ(count("sfx machine dor-open.mp3"), 1);
}

TEST_F(ClothesWashingTest, DirtyGarmentsGoInInAnyOrderAndTheDoorClosesAfterTheFourth) {
    openDoor();
    const int order[] = {3, 1, 4, 2};
    for (int i = 0; i < 4; ++i) {
        const int k = order[i], n = 12 + k;
        drag(kOnlyDirty[k], kInMachine);
        EXPECT_EQ(room->currentCloth, n);
        EXPECT_TRUE(room->isBusy);
        EXPECT_FALSE(shown(38));
        te.frames(seconds(0.8) + 1);
        EXPECT_FALSE(room->isBusy) << k;
        EXPECT_FALSE(shown(n)) << k;
        EXPECT_TRUE(shown(n + 4)) << k;
        EXPECT_EQ(object(n + 4)->position(), room->drumPos[k]) << k;
        EXPECT_EQ(room->loadedCount, i + 1);
        if (i < 3) {
            te.frames(seconds(1.2));
            EXPECT_TRUE(shown(4)) << "the door stays open until the fourth";
            EXPECT_EQ(praiseLines(), 0);
        }
    }
    EXPECT_EQ(praiseLines(), 1);  // praise once the fourth is in
    EXPECT_EQ(count("sfx woosh1.mp3"), 4);
    EXPECT_EQ(count("sfx m_click.mp3"), 4);
    EXPECT_FALSE(room->objectEnabled[6]);
    te.frames(seconds(0.5));
    EXPECT_TRUE(shown(3));
    EXPECT_EQ(count("sfx machine dor-open.mp3"), 2);
    te.frames(seconds(0.1));
    EXPECT_TRUE(shown(2));
    EXPECT_FALSE(shown(3));
    EXPECT_FALSE(room->objectEnabled[6]);
    te.frames(seconds(0.5));
    EXPECT_TRUE(room->objectEnabled[6]);
    expectHintAt(37, {840, 385});
}

TEST_F(ClothesWashingTest, AGarmentLetGoOnTheDoorFliesInEvenIfTheFingerMovesOn) {
    openDoor();
    director().touchBegan(0, kOnlyDirty[1]);
    director().touchMoved(0, {500, 300});
    EXPECT_EQ(object(13)->position(), (Vec2{500, 300}));  // carried under the finger
    director().touchMoved(0, kInMachine);
    EXPECT_FALSE(room->dragLive);
    te.frames(1);
    director().touchMoved(0, {300, 500});  // no longer carried
    director().touchEnded(0, {300, 500});
    EXPECT_EQ(count("sfx-stop-all"), 0);
    te.frames(seconds(0.8) + 1);
    EXPECT_TRUE(shown(17));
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
    EXPECT_EQ(object(14)->position(), room->basketPos[2]);
    EXPECT_NEAR(std::fmod(object(14)->rotation(), 360.0f), 0, 0.01);
    EXPECT_TRUE(room->objectEnabled[14]);
    drag(kOnlyDirty[2], kInMachine);
    te.frames(seconds(0.8) + 1);
    EXPECT_TRUE(shown(18));
}

TEST_F(ClothesWashingTest, TheDrawerPoursDetergentThenTheStartButtonWakesUp) {
    loadDrum();
    tap(kStart);  // the whole machine front is the drawer's now: this opens it
    EXPECT_EQ(count("sfx m_click.mp3"), 5);
    EXPECT_FALSE(shown(37));
    EXPECT_FALSE(shown(6));
    EXPECT_TRUE(shown(7));
    EXPECT_TRUE(shown(8));
    EXPECT_FALSE(room->objectEnabled[6]);
    EXPECT_FALSE(room->objectEnabled[5]);  // the same tap did not reach the start button
    te.frames(seconds(1.0));
    EXPECT_EQ(object(8)->position(), (Vec2{917, 482}));
    te.frames(seconds(0.8));
    EXPECT_FLOAT_EQ(object(8)->rotation(), 0);
    EXPECT_EQ(count("sfx m_spray.mp3"), 1);
    EXPECT_TRUE(shown(9));
    tap(kStart);
    EXPECT_EQ(count("sfx machine-button.mp3"), 0);
    te.frames(seconds(2.2));
    EXPECT_EQ(object(9)->opacity(), 0);  // the powder has faded
    EXPECT_FALSE(room->objectEnabled[5]);
    te.frames(seconds(0.5));
    EXPECT_TRUE(room->objectEnabled[5]);
    EXPECT_TRUE(shown(6));
    for (int n : {7, 8, 9}) EXPECT_FALSE(shown(n)) << n;
    expectHintAt(37, {940, 370});
}

TEST_F(ClothesWashingTest, NothingReactsDuringTheWashAndTheMusicIsLoweredUntilTheDoorOpens) {
    addDetergent();
    size_t mark = traceMark();
    const int pressed = frame();
    tap(kStart);
    EXPECT_EQ(events(mark).front(), "sfx machine-button.mp3");
    until(pressed + seconds(1.0));
    EXPECT_TRUE(shown(25));
    for (int n = 17; n <= 20; ++n) EXPECT_FALSE(shown(n));
    until(pressed + seconds(2.0));
    EXPECT_NE(object(25)->rotation(), 0);
    // Taps everywhere while it washes: nothing is claimed and no sound but the machine's.
    for (Vec2 p : {kDoor, kDrawer, kStart, kDrumGarment, kOverBasket, Vec2{155, 145}}) {
        tap(p);
        te.frames(seconds(0.9));
    }
    until(pressed + seconds(9.5) - 1);
    for (const std::string& e : events(mark)) {
        EXPECT_TRUE(e.rfind("touch", 0) != 0 || e.find("unclaimed") != std::string::npos) << e;
        EXPECT_TRUE(e.rfind("sfx ", 0) != 0 || e == "sfx machine-button.mp3" || e == "sfx Washing_Machine.mp3" ||
                    e == "sfx done_machine_cloth.mp3")
            << e;
    }
    EXPECT_EQ(count("sfx Washing_Machine.mp3", mark), 8);
    EXPECT_EQ(count("music-volume 0.1", mark), 8);
    EXPECT_EQ(count("sfx done_machine_cloth.mp3", mark), 1);
    EXPECT_FALSE(room->objectEnabled[21]);
    EXPECT_TRUE(shown(2));

    until(pressed + seconds(9.5));
    for (int n = 21; n <= 24; ++n) {
        EXPECT_TRUE(shown(n)) << n;
        EXPECT_TRUE(room->objectEnabled[n]) << n;
    }
    EXPECT_FALSE(shown(25));
    EXPECT_EQ(count("music-volume 0.2", mark), 1);
    EXPECT_TRUE(room->sparkleEmitter->isActive());
    EXPECT_EQ(room->sparkleEmitter->position(), (Vec2{813, 305}));
    expectHintAt(37, {840, 220});
    expectHintAt(38, {135, 235});
    te.frames(seconds(0.1) + 1);  // and the door opens again
    EXPECT_EQ(count("sfx machine dor-open.mp3", mark), 1);
    EXPECT_TRUE(shown(4));
    EXPECT_FALSE(shown(3));
}

TEST_F(ClothesWashingTest, ACleanGarmentBroughtBackToTheDrumCanBeTakenAgain) {
    wash();
    director().touchBegan(0, kDrumGarment);
    EXPECT_FALSE(shown(21));
    EXPECT_TRUE(shown(26));
    EXPECT_EQ(object(26)->position(), (Vec2{818, 305}));
    EXPECT_EQ(room->selectedObject, 26);
    te.frames(1);
    director().touchMoved(0, kOnTheFloor);
    director().touchEnded(0, kOnTheFloor);
    EXPECT_TRUE(room->isBusy);
    EXPECT_EQ(room->currentCloth, 26);
    te.frames(seconds(0.5) + 1);
    EXPECT_FALSE(room->isBusy);
    EXPECT_FALSE(shown(26));
    EXPECT_TRUE(shown(21));
    EXPECT_TRUE(room->objectEnabled[21]);
    EXPECT_EQ(object(26)->position(), (Vec2{818, 305}));

    drag(kDrumGarment, kOverBasket);
    EXPECT_EQ(room->selectedObject, 26);  // the same garment, taken again
    te.frames(seconds(0.7) + 1);
    EXPECT_EQ(room->basketCount, 1);
    EXPECT_FALSE(room->objectEnabled[21]);
    EXPECT_EQ(object(26)->position(), room->basketPos[1]);
    EXPECT_EQ(count("sfx wooosh3.mp3"), 1);
}

TEST_F(ClothesWashingTest, TheFourthCleanGarmentInTheBasketOpensTheClothesline) {
    wash();
    const size_t mark = traceMark();
    for (int k = 1; k <= 4; ++k) {
        EXPECT_EQ(praiseLines(mark), 0);
        drag(kDrumGarment, kOverBasket);
        te.frames(seconds(0.7) + 1);
    }
    EXPECT_EQ(room->basketCount, 4);
    EXPECT_EQ(praiseLines(mark), 1);
    te.frames(seconds(0.5));
    for (int n : {11, 12, 26, 29}) EXPECT_EQ(object(n)->position(), (Vec2{1300, 145})) << n;
    te.frames(seconds(0.6) + 1);  // 1.1 s: the laundry room is gone, the close-up grows in
    EXPECT_TRUE(room->hangingStage);
    for (int n = 1; n <= 25; ++n)
        if (object(n)) {
            EXPECT_FALSE(shown(n)) << n;
        }
    te.frames(seconds(0.5));
    for (eng::Sprite* s : {room->lineBackdrop, object(34), object(35), object(36)}) EXPECT_FLOAT_EQ(s->scale(), 1);
    te.frames(seconds(1.0));  // the basket came back with the garments and pegs
    EXPECT_EQ(object(11)->position(), (Vec2{960, 155}));
    EXPECT_EQ(object(12)->position(), (Vec2{960, 155}));
    for (int n = 26; n <= 33; ++n) {
        EXPECT_TRUE(shown(n)) << n;
        EXPECT_EQ(object(n)->position(), (Vec2{960, 135})) << n;
    }
    te.frames(seconds(0.5));
    expectHintAt(37, {1010, 55});
    expectHintAt(38, {172, 390});
}

TEST_F(ClothesWashingTest, AGarmentIsHungOnceThePoint260BelowTheFingerReachesTheLine) {
    unload();
    const eng::Rect line = object(34)->boundingBox();
    const float lowest = line.minY() + 260;  // the lowest finger height that hangs
    director().touchBegan(0, kLineBasket);
    director().touchMoved(0, {600, lowest - 1});
    EXPECT_TRUE(room->dragLive);
    director().touchEnded(0, {600, lowest - 1});
    te.frames(seconds(0.5) + 1);
    EXPECT_EQ(object(26)->position(), (Vec2{960, 135}));  // spun back into the basket

    director().touchBegan(0, kLineBasket);
    EXPECT_EQ(room->selectedObject, 26);
    director().touchMoved(0, {600, lowest});
    EXPECT_FALSE(room->dragLive);
    director().touchEnded(0, {600, lowest});
    te.frames(seconds(0.5) + 1);
    EXPECT_EQ(object(26)->position(), room->linePos[1]);
    EXPECT_EQ(object(30)->position(), room->pegPos[1]);
    EXPECT_EQ(room->hungCount, 1);
    EXPECT_EQ(count("sfx wooosh2.mp3"), 1);
}

TEST_F(ClothesWashingTest, AGarmentCaughtAsTheBasketFliesInHangsInItsPlace) {
    wash();
    for (int k = 1; k <= 4; ++k) {
        drag(kDrumGarment, kOverBasket);
        te.frames(seconds(0.7) + 1);
    }
    while (!(room->hangingStage && shown(26) && object(26)->position().x < 1050)) te.frames(1);
    ASSERT_GT(object(26)->runningActionCount(), 0);  // still on its way into the basket
    const Vec2 at = object(26)->position();
    director().touchBegan(0, at);
    EXPECT_EQ(room->selectedObject, 26);
    director().touchMoved(0, {600, 450});
    director().touchEnded(0, {600, 450});
    te.frames(seconds(0.6));
    EXPECT_EQ(object(26)->position(), room->linePos[1]);
    EXPECT_EQ(object(30)->position(), room->pegPos[1]);
}

TEST_F(ClothesWashingTest, TheFourthGarmentOnTheLineEndsTheLevelWithThePopup) {
    unload();
    hang(3);
    EXPECT_EQ(room->hungCount, 3);
    director().touchBegan(0, kLineBasket);
    te.frames(1);
    const double droppedAt = te.director.time();
    director().touchMoved(0, {600, 450});
    director().touchEnded(0, {600, 450});
    te.frames(seconds(0.5) + 1);
    EXPECT_EQ(room->hungCount, 4);
    for (int k = 1; k <= 4; ++k) {
        EXPECT_EQ(object(25 + k)->position(), room->linePos[k]) << k;
        EXPECT_EQ(object(29 + k)->position(), room->pegPos[k]) << k;
    }
    te.frames(seconds(4.5));
    EXPECT_NEAR(timeOf("sfx all done.mp3") - droppedAt, 1.0, 0.02);
    EXPECT_NEAR(timeOf("sfx m_scene_done.mp3") - droppedAt, 1.5, 0.02);
    EXPECT_EQ(object(11)->position(), (Vec2{1360, 155}));
    EXPECT_EQ(object(12)->position(), (Vec2{1360, 155}));
    EXPECT_FALSE(room->completePopup->isVisible());
    te.frames(seconds(0.8));  // 3.7 s after the level-complete sequence began
    EXPECT_TRUE(room->completePopup->isVisible());
    EXPECT_EQ(count("bridge showSlot3"), 1);
    EXPECT_EQ(count("sfx all done.mp3"), 1);
}
