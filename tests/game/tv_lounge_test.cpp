// The TV lounge: toys into the box, trash into the bin, the three rubbing tools, the television
// repair close-up and the completion, driven by touches and frames.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "engine/sprite.h"
#include "game/common/saved_state.h"
#include "game/levels/tv_lounge/scene_tv_lounge.h"
#include "tests/game/game_fixture.h"

using namespace game;
using eng::Vec2;
using Room = Scene_TV_Lounch;

namespace {

// The added half makes the cast round to the nearest frame instead of cutting down: at 60 frames a
// second 1.1 s is 66 frames, even if the product falls a hair short of 66. This holds for zero and
// positive times; a negative time would be rounded the wrong way.
constexpr int seconds(double s) { return static_cast<int>(s * eng::kFramesPerSecond + 0.5); }

// Where each rubbing tool works, relative to the finger.
constexpr Vec2 kBrushProbe{0, -100};
constexpr Vec2 kVacuumProbe{0, -170};
// The y axis points up, so the cloth works 70 points above the finger, while the brush and the
// vacuum work below it. To wipe a patch, the finger therefore goes below the patch's middle, not
// above it.
constexpr Vec2 kClothProbe{0, 70};

} // namespace

// Drives the room by touches and frames. Each stage method replays the ones before it and then
// adds its own step, so a test names just the state it starts from. The replay leaves its traces
// behind: sound counts taken without a mark include what the earlier stages played, and each stage
// expects a freshly made room.
class TvLoungeTest : public GameTest {
protected:
    // No frames are run here, so a test starts at the moment the toy box sets off. Tests that
    // touch the toys run the first second themselves.
    TvLoungeTest() {
        director().runWithScene(Room::createScene());
        room = layer<Room>();
    }

    eng::Sprite* object(int n) { return room->objectSprite[n]; }
    bool shown(int n) { return object(n)->isVisible(); }
    Vec2 at(int n) { return object(n)->position(); }
    // The box follows the sprite's present position and scale, so it must be read again after the
    // object has moved. While the popup is folded at scale 0, the boxes of its pieces have no
    // size.
    eng::Rect box(int n) { return object(n)->boundingBox(); }

    /// Picks `tool` and makes `moves` strokes whose probe lies on the middle of `target`.
    void rub(int tool, Vec2 probe, int target, int moves) {
        // The probe is taken away from the target's middle, so that the room, adding it to the
        // finger again, lands on the middle. For a patch centred at (267, 68) and the brush's
        // probe (0, -100), the finger goes to (267, 168).
        const Vec2 finger = box(target).center() - probe;
        down(at(tool));
        // The finger swings 6 points to each side so that no two moves in a row report the same
        // point. A move whose probe is on the patch adds 2 to the tool's counter, so 100 moves
        // bring it from 0 to the 200 at which the patch is clean.
        for (int i = 0; i < moves; ++i) move(finger + Vec2{i % 2 ? 6.0f : -6.0f, 0});
        up(finger);
    }
    /// The finger point whose drop probe (finger + probe) lies on the middle of `target`.
    Vec2 dropOn(int target, Vec2 probe) { return box(target).center() - probe; }

    // The stages, each from the end of the one before.
    void toys() {
        // The toy box needs 1 s to slide in, and dropOn reads its box at the moment of the call.
        // Aimed earlier, the finger would go to a place the box is just passing.
        te.frames(seconds(1.0));
        for (int k = 1; k <= 3; ++k) {
            drag(room->toyPos[k], dropOn(Room::kToyBox, {0, -50}));
            // A toy has landed and the room is free again 0.6 s after its drop. While the room is
            // busy the next toy can't be picked, so a shorter wait would lose the next drag.
            te.frames(seconds(0.7));
        }
        // With the 0.7 s already waited, this covers the third toy's landing (0.6 s), the box
        // leaving (0.8 s), the bin arriving (0.7 s) and the pause before the trash is enabled (0.5
        // s): 2.6 s of the 2.7 s.
        te.frames(seconds(2.0));  // the bin is in, the trash enabled
    }
    void trash() {
        toys();
        for (int k = 1; k <= 3; ++k) {
            drag(room->trashPos[k], dropOn(Room::kDustbin, {0, -50}));
            te.frames(seconds(0.7));
        }
        // The same sum as for the toys, 2.6 s of 2.7 s. The brush can be picked before that, but
        // rub starts from where the tool is, and a test that checks the resting place needs the
        // slide to be over.
        te.frames(seconds(2.0));  // the brush has arrived
    }
    void floorDust() {
        trash();
        rub(Room::kBrush, kBrushProbe, Room::kFloorDust, 100);
        // The used tool goes after 0.5 s and the next one reaches its place 0.5 s later, so 1.1 s
        // leaves a small margin. The carpet stage waits as long for the same reason.
        te.frames(seconds(1.1));
    }
    void carpet() {
        floorDust();
        rub(Room::kVacuum, kVacuumProbe, Room::kCarpetDirt, 100);
        te.frames(seconds(1.1));
    }
    void wall() {
        carpet();
        rub(Room::kCloth, kClothProbe, Room::kWallDirt, 100);
        te.frames(seconds(1.1));
    }
    void openTv() {
        wall();
        tap(at(Room::kTelevision));
        // The popup grows for 0.5 s, the cloth shows at 1.0 s and is in place at 1.5 s. Before the
        // popup has opened, strokes on the screen's dirt count nothing.
        te.frames(seconds(1.6));
    }
    void screen() {
        openTv();
        rub(Room::kCloth, kClothProbe, Room::kScreenDirt, 100);
        te.frames(seconds(1.1));
    }
    void unscrew() {
        screen();
        drag(at(Room::kScrewdriver1), dropOn(Room::kPanel, {-40, 0}));
        // The unscrewing keeps the room busy until 7.0 s after the drop, and the bin for the
        // damaged chip arrives 0.5 s after that. The throw aims at the bin's box, so it has to
        // wait for the bin to stand still.
        te.frames(seconds(7.6));
    }
    void throwAway() {
        unscrew();
        drag(at(Room::kDamagedChip), dropOn(Room::kDustbinBack, {-40, -50}));
        // The repaired chip is enabled 1.1 s after the drop but is checked to be in place only at
        // 1.6 s. The next drag may thus catch it on its way, which works because that drag starts
        // from at(), the chip's position at that moment.
        te.frames(seconds(1.2));
    }
    void fit() {
        throwAway();
        drag(at(Room::kRepairedChip), dropOn(Room::kPanel, {-60, 0}));
        // The room is free 2.5 s after the chip goes in, and the second screwdriver reaches its
        // place 0.5 s later.
        te.frames(seconds(3.1));
    }

    // Points into the running scene. A test that runs another scene must fetch it again with
    // layer<Room>() before using any helper, since they all go through this pointer.
    Room* room = nullptr;
};

// The popup's pieces lie folded on the television from the start: they count as visible but have
// scale 0. Opening the set is therefore a matter of growing and moving them, and code that asks
// isVisible() can't tell whether the popup is open.
TEST_F(TvLoungeTest, SetUpLaysOutTheRoomAndSlidesTheToyBoxIn) {
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(count("music-volume 0.2"), 1);
    EXPECT_EQ(count("sfx-volume 12"), 1);
    // Where everything is once the toy box has slid in (1 s).
    const std::vector<LayoutRow> table = {
        {0, "qvs_tv.png", {190, 528}, 0, true, 1},
        {1, "qvs_tv_toy_1.png", {193, 238}, 3, true, 1},
        {2, "qvs_tv_toy_2.png", {917, 76}, 3, true, 1},
        {3, "qvs_tv_toy_3.png", {920, 337}, 3, true, 1},
        {4, "qvs_tv_trash_1.png", {325, 57}, 1, true, 1},
        {6, "qvs_tv_trash_3.png", {700, 40}, 1, true, 1},
        {7, "qvs_tv_toy_box.png", {590, 290}, 2, true, 1},
        {8, "qvs_tv_toy_box_layer.png", {590, 290}, 4, true, 1},
        {9, "qvs_dustbin_layer.png", {1570, 120}, 0, true, 1},
        {10, "qvs_dustbin.png", {1570, 120}, 8, true, 1},
        {11, "qvs_tv_louch_dust_2.png", {267, 68}, 1, true, 1},
        {12, "qvs_tv_louch_dirt_1.png", {577, 205}, 1, true, 1},
        {13, "wall dirt.png", {636, 527}, 1, true, 1},
        {14, "qvs_tv_dirt.png", {190, 528}, 2, true, 1},
        {15, "qvr_brush.png", {1340, 68}, 5, false, 1},
        {16, "qvs_vaccum_cleaner.png", {1200, 187}, 5, false, 1},
        {17, "qvs_cloth.png", {600, 178}, 8, false, 1},
        {18, "qvs_transparent_bg.png", {190, 528}, 1, true, 0},
        {19, "qvs_rc_pop-up-bg.png", {190, 528}, 2, true, 0},
        {20, "qvr_tv_dirt_popup.png", {190, 528}, 4, true, 0},
        {21, "qvr_pop_up_tv.png", {190, 528}, 3, true, 0},
        {22, "tv layer.png", {190, 528}, 4, true, 0},
        {23, "qvr_nut_1.png", {190, 528}, 4, true, 0},
        {24, "qvr_nut_2.png", {190, 528}, 4, true, 0},
        {25, "qvr_screwdriver_1.png", {1540, 200}, 6, false, 1},
        {26, "qvr_screwdriver_2.png", {735, 363}, 6, false, 1},
        {27, "qvr_demage_chip.png", {723, 273}, 3, false, 1},
        {28, "qvr_repaired_chip.png", {1300, 200}, 3, false, 1},
    };
    // Halfway through, the box must be strictly between its two ends, which tells a slide from a
    // jump at either end of the second.
    te.frames(seconds(0.5));
    EXPECT_EQ(count("sfx woosh1.mp3"), 1);
    EXPECT_LT(at(Room::kToyBox).x, 1290);
    EXPECT_GT(at(Room::kToyBox).x, 590);
    te.frames(seconds(0.5));
    expectLayout(table, [&](int n) { return object(n); });
    EXPECT_FLOAT_EQ(object(Room::kHand)->rotation(), 180);
    expectHintAt(object(Room::kHand), {188, 335});
    expectHintAt(object(Room::kArrow), {556, 380});
    // The turned copies are hidden but already lie where the nuts come to rest once the popup is
    // open, (730, 325) and (725, 210). Unscrewing can then swap a nut for its copy without a
    // visible shift.
    EXPECT_EQ(room->nutATurned->imageFile(), "qvr_nut_2.png");
    EXPECT_EQ(room->nutATurned->position(), (Vec2{730, 325}));
    EXPECT_FALSE(room->nutATurned->isVisible());
    EXPECT_EQ(room->nutBTurned->imageFile(), "qvr_nut_1.png");
    EXPECT_EQ(room->nutBTurned->position(), (Vec2{725, 210}));
    // Being enabled, not being visible, is what makes an object pickable: the trash and the
    // television are on screen now and still must not react.
    for (int n = 0; n < Room::kObjectCount; ++n) EXPECT_EQ(room->objectEnabled[n], n >= 1 && n <= 3) << n;
}

TEST_F(TvLoungeTest, EveryThingAChildCarriesIsAtLeast80Points) {
    // Several of these are still hidden at this point. Their boxes are measured all the same, so
    // the sizes set up for them have to be right before they are ever shown.
    for (int n : {Room::kTelevision, Room::kToy, Room::kToy + 1, Room::kToy + 2, Room::kTrash, Room::kTrash + 1,
                  Room::kTrash + 2, Room::kBrush, Room::kVacuum, Room::kCloth, Room::kScrewdriver1,
                  Room::kScrewdriver2, Room::kDamagedChip, Room::kRepairedChip}) {
        EXPECT_GE(box(n).size.width, 80) << n;
        EXPECT_GE(box(n).size.height, 80) << n;
    }
}

TEST_F(TvLoungeTest, AtFirstOnlyTheToysReactWithTheirOwnSounds) {
    te.frames(seconds(1.0));
    size_t mark = traceMark();
    for (int n : {Room::kTrash, Room::kTrash + 1, Room::kTrash + 2, Room::kTelevision, Room::kCarpetDirt,
                  Room::kWallDirt})
        tap(box(n).center());
    // Events other than touches are let through here. The test asks for the ending "unclaimed"
    // because looking for "claimed" would match both answers.
    for (const std::string& e : events(mark)) EXPECT_TRUE(e.rfind("touch", 0) != 0 || e.ends_with("unclaimed")) << e;
    EXPECT_EQ(count("sfx m_click.mp3", mark), 0);

    tap(room->toyPos[1]);
    EXPECT_EQ(count("sfx m_click.mp3", mark), 1);
    EXPECT_FALSE(shown(Room::kHand));
    // A toy let go outside the box spins home for 0.5 s with the room busy. Without the wait the
    // tap on the third toy would be refused.
    te.frames(seconds(0.5));
    mark = traceMark();
    tap(room->toyPos[3]);
    EXPECT_EQ(count("sfx toy bear.mp3", mark), 1);
    EXPECT_EQ(count("sfx m_click.mp3", mark), 0);
    EXPECT_EQ(room->selectedObject, 3);
    EXPECT_TRUE(room->dragLive);  // a release does not clear it
}

TEST_F(TvLoungeTest, WhereTwoObjectsOverlapTheFixedOrderPicks) {
    te.frames(seconds(1.0));
    struct Case {
        int first, second;
    };
    // The pairs form a chain in which each object wins over the next. It follows the object
    // numbers except at the end, where the repaired chip (28) wins over the second screwdriver
    // (26), so sorting the picks by number would break it.
    const Case cases[] = {{1, 4}, {6, 15}, {15, 16}, {16, 17}, {17, 25}, {25, 27}, {27, 28}, {28, 26}};
    for (const Case& c : cases) {
        // Each pair has to stand alone: an object left enabled by the case before, or a room still
        // busy, would change who answers the touch.
        room->objectEnabled.fill(false);
        room->isBusy = false;
        for (int n : {c.first, c.second}) {
            room->objectEnabled[n] = true;
            object(n)->setVisible(true);
            object(n)->setPosition(400, 400);
        }
        down({400, 400});
        EXPECT_EQ(room->selectedObject, c.first) << c.first << " over " << c.second;
        up({400, 400});
        te.frames(seconds(0.6));  // a tool let go flies back
    }
}

TEST_F(TvLoungeTest, TheTelevisionOpensEvenWhileBusyAndLeavesTheTouchToATool) {
    room->objectEnabled[Room::kTelevision] = true;
    room->objectEnabled[Room::kScrewdriver1] = true;
    room->isBusy = true;
    object(Room::kScrewdriver1)->setPosition(190, 528);
    size_t mark = traceMark();
    down({190, 528});
    // A touch is traced after its listener has answered, so the sound made while answering comes
    // first in the list.
    EXPECT_EQ(events(mark)[0], "sfx wooosh2.mp3");
    EXPECT_EQ(count("touch 190 528 unclaimed", mark), 1);  // busy: the screwdriver is refused
    EXPECT_FALSE(room->objectEnabled[Room::kTelevision]);
    up({190, 528});

    // Opening the television switches it off as a target, so it has to be enabled again for the
    // second half. Now that the room isn't busy, the same touch does two things: it opens the set
    // and picks the screwdriver. The claim comes from the screwdriver, as the television alone
    // leaves a touch unclaimed.
    room->isBusy = false;
    room->objectEnabled[Room::kTelevision] = true;
    mark = traceMark();
    down({190, 528});
    EXPECT_EQ(count("sfx wooosh2.mp3", mark), 1);
    EXPECT_EQ(count("touch 190 528 claimed", mark), 1);
    EXPECT_EQ(room->selectedObject, Room::kScrewdriver1);
}

TEST_F(TvLoungeTest, AToyDropsOnlyWhenThePoint50BelowTheFingerIsInTheBox) {
    te.frames(seconds(1.0));
    const float top = box(Room::kToyBox).maxY();
    // With the finger at top + 51 the point 50 below it is at top + 1, just outside the box. At
    // top + 50, used further down, it is exactly on the top edge, and a box holds its edges.
    drag(room->toyPos[1], {590, top + 51}, 1);
    // A release leaves dragLive as it is and a drop clears it, so this flag tells the two apart
    // after the finger is up.
    EXPECT_TRUE(room->dragLive);
    EXPECT_EQ(count("sfx-stop-all"), 1);
    EXPECT_TRUE(room->isBusy);
    tap(room->toyPos[2]);  // nothing is picked while it spins back
    EXPECT_EQ(room->selectedObject, 1);
    te.frames(seconds(0.5));
    EXPECT_FALSE(room->isBusy);
    EXPECT_EQ(at(Room::kToy), room->toyPos[1]);
    // The toy spins as it flies home, so its angle may end on a whole turn rather than 0. The
    // remainder after 360 treats both as upright.
    EXPECT_NEAR(std::fmod(object(Room::kToy)->rotation(), 360.0f), 0, 0.01);

    drag(room->toyPos[1], {590, top + 50}, 1);
    EXPECT_FALSE(room->dragLive);
    EXPECT_FALSE(shown(Room::kArrow));
    EXPECT_EQ(room->currentItem, 1);
    EXPECT_EQ(count("sfx wooosh3.mp3"), 1);
    te.frames(seconds(0.6));
    EXPECT_EQ(at(Room::kToy), (Vec2{600, 290}));
    EXPECT_EQ(room->toysDone, 1);
    EXPECT_FALSE(room->objectEnabled[Room::kToy]);
    EXPECT_FALSE(room->isBusy);
}

TEST_F(TvLoungeTest, TheThirdToyInSendsTheBoxAwayAndBringsTheDustbin) {
    te.frames(seconds(1.0));
    // The toys go in out of order to show that the count of toys done matters, not which one comes
    // last. Each toy's drop still reads its own start from toyPos.
    for (int k : {3, 1, 2}) {
        drag(room->toyPos[k], {590, 340});
        te.frames(seconds(0.6));
    }
    EXPECT_EQ(room->toysDone, 3);
    EXPECT_EQ(count("sfx toy bear.mp3"), 2);  // picked and landed
    EXPECT_EQ(count("sfx m_sparking.mp3"), 1);
    EXPECT_EQ(room->sparkleEmitter->position(), (Vec2{903, 342}));
    // One frame beyond 0.8 s, so that a move which ends right at that time has surely had its last
    // step before the exact positions are compared.
    te.frames(seconds(0.8) + 1);
    for (int n : {Room::kToy, Room::kToy + 1, Room::kToy + 2, Room::kToyBox, Room::kToyBoxFront})
        EXPECT_EQ(at(n), (Vec2{1500, 380})) << n;
    // One of seven sounds is played at random, so the test can't name it. The sum being 1 says
    // that one was played, and not two.
    EXPECT_EQ(count("sfx m_random_3.mp3") + count("sfx m_random_4.mp3") + count("sfx m_random_6.mp3") +
                  count("sfx m_random_9.mp3") + count("sfx m_random_11.mp3") + count("sfx m_random_12.mp3") +
                  count("sfx m_random_13.mp3"),
              1);
    te.frames(seconds(0.7));
    EXPECT_EQ(at(Room::kDustbinBack), (Vec2{970, 120}));
    EXPECT_EQ(at(Room::kDustbin), (Vec2{970, 120}));
    EXPECT_FALSE(room->objectEnabled[Room::kTrash]);
    te.frames(seconds(0.5));
    for (int n = 4; n <= 6; ++n) EXPECT_TRUE(room->objectEnabled[n]) << n;
    expectHintAt(object(Room::kHand), {305, 134});
    expectHintAt(object(Room::kArrow), {970, 260});
}

TEST_F(TvLoungeTest, TrashLetGoElsewhereStaysAndTheThirdInTheBinBringsTheBrush) {
    toys();
    drag(room->trashPos[2], {400, 300});
    // Trash differs from toys here: it stays where it is let go, the room doesn't become busy and
    // the sounds aren't stopped. It can be picked up again at once.
    EXPECT_EQ(at(Room::kTrash + 1), (Vec2{400, 300}));
    EXPECT_FALSE(room->isBusy);
    EXPECT_EQ(count("sfx-stop-all"), 0);
    te.frames(seconds(0.6));
    EXPECT_EQ(at(Room::kTrash + 1), (Vec2{400, 300}));
    const Vec2 bin = dropOn(Room::kDustbin, {0, -50});
    drag({400, 300}, bin);  // picked again where it was left
    te.frames(seconds(0.6));
    EXPECT_EQ(at(Room::kTrash + 1), (Vec2{970, 90}));
    EXPECT_EQ(room->trashDone, 1);
    for (int k : {3, 1}) {
        drag(room->trashPos[k], bin);
        te.frames(seconds(0.6));
    }
    EXPECT_EQ(count("sfx trash.mp3"), 3);
    EXPECT_EQ(room->trashDone, 3);
    // The brush is enabled as the third piece lands, about 1.5 s before it reaches its place, so a
    // child can catch it while it is still sliding in.
    EXPECT_TRUE(room->objectEnabled[Room::kBrush]);
    EXPECT_TRUE(shown(Room::kBrush));
    EXPECT_EQ(room->sparkleEmitter->position(), (Vec2{713, 135}));
    te.frames(seconds(0.8) + 1);
    for (int n : {Room::kDustbinBack, Room::kDustbin}) EXPECT_EQ(at(n), (Vec2{1350, 120})) << n;
    for (int n : {Room::kTrash, Room::kTrash + 1, Room::kTrash + 2}) EXPECT_EQ(at(n), (Vec2{1500, 380})) << n;
    te.frames(seconds(0.7));
    EXPECT_EQ(at(Room::kBrush), (Vec2{517, 150}));
    EXPECT_FALSE(shown(Room::kHand));
    te.frames(seconds(0.5));
    expectHintAt(object(Room::kHand), {517, 200});
    expectHintAt(object(Room::kArrow), {270, 143});
}

TEST_F(TvLoungeTest, ABrushCaughtAsItSlidesInStaysWithTheFinger) {
    toys();
    const Vec2 bin = dropOn(Room::kDustbin, {0, -50});
    for (int k = 1; k <= 3; ++k) {
        drag(room->trashPos[k], bin);
        te.frames(seconds(0.6));
    }
    while (at(Room::kBrush).x > 900) te.frames(1);
    // The pick has to end the slide. If the slide went on, half a second later it would have
    // pulled the brush away from the finger; instead the brush rests at the finger plus its
    // offset, (300 + 50, 300 - 50).
    down(at(Room::kBrush));
    EXPECT_EQ(room->selectedObject, Room::kBrush);
    move({300, 300});
    te.frames(seconds(0.5));
    EXPECT_EQ(at(Room::kBrush), (Vec2{350, 250}));
}

TEST_F(TvLoungeTest, ThePatchFadesAtFixedCountsAndIsCleanAfterExactly100Strokes) {
    trash();
    const Vec2 finger = box(Room::kFloorDust).center() - kBrushProbe;
    down(at(Room::kBrush));
    move({finger.x, 600});  // the probe misses: the brush moves, nothing counts
    EXPECT_EQ(at(Room::kBrush), (Vec2{finger.x + 50, 550}));
    EXPECT_EQ(room->brushCount, 0);
    EXPECT_EQ(room->soundTick, 0);
    EXPECT_TRUE(shown(Room::kArrow));
    struct Step {
        int strokes;  // counted strokes so far
        int opacity;
    };
    // Both sides of each change are checked. The patch loses 65 of its opacity with the 25th, 50th
    // and 75th stroke: 255, 190, 125, 60. It never fades to 0 by itself; the 100th stroke hides
    // it.
    const Step steps[] = {{24, 255}, {25, 190}, {49, 190}, {50, 125}, {74, 125}, {75, 60}, {99, 60}};
    int done = 0;
    for (const Step& s : steps) {
        for (; done < s.strokes; ++done) move(finger + Vec2{done % 2 ? 5.0f : -5.0f, 0});
        EXPECT_EQ(object(Room::kFloorDust)->opacity(), s.opacity) << s.strokes;
        EXPECT_EQ(room->brushCount, 2 * s.strokes);
    }
    EXPECT_FALSE(shown(Room::kArrow));
    // The first brushing sound with the eleventh counted stroke, then every tenth.
    EXPECT_EQ(count("sfx m_brush.mp3"), 9);
    EXPECT_TRUE(room->objectEnabled[Room::kBrush]);
    move(finger);
    EXPECT_EQ(room->brushCount, 200);
    // Sounds come with strokes 11, 21 and so on up to 91, which makes nine. The next would be due
    // with stroke 101, so the finishing stroke adds none.
    EXPECT_EQ(count("sfx m_brush.mp3"), 9);
    EXPECT_FALSE(room->objectEnabled[Room::kBrush]);
    EXPECT_FALSE(shown(Room::kFloorDust));
    EXPECT_EQ(count("sfx m_sparking.mp3"), 3);  // the toys, the trash and the floor
    move(finger + Vec2{8, 0});  // a finished patch takes no more strokes
    EXPECT_EQ(room->brushCount, 200);
    te.frames(seconds(0.5));
    EXPECT_FALSE(shown(Room::kBrush));
    EXPECT_TRUE(shown(Room::kVacuum));
    EXPECT_TRUE(room->objectEnabled[Room::kVacuum]);
    te.frames(seconds(0.5));
    EXPECT_EQ(at(Room::kVacuum), (Vec2{666, 200}));
    expectHintAt(object(Room::kHand), {666, 270});
    expectHintAt(object(Room::kArrow), {576, 317});
}

TEST_F(TvLoungeTest, EachRubbingToolCountsWhereItsOwnProbeMeetsThePatch) {
    trash();
    struct Case {
        int tool;
        // Where the tool is drawn, measured from the finger. It is separate from the probe, which
        // is also measured from the finger and not from the tool, so moving the picture doesn't
        // change where the tool works.
        Vec2 toolOffset;
        Vec2 probe;
        int target;
        // A pointer to member lets one loop read a different counter of the room for each tool.
        int Room::*counter;
    };
    const Case cases[] = {
        {Room::kBrush, {50, -50}, kBrushProbe, Room::kFloorDust, &Room::brushCount},
        {Room::kVacuum, {55, 0}, kVacuumProbe, Room::kCarpetDirt, &Room::vacuumCount},
        {Room::kCloth, {0, 0}, kClothProbe, Room::kWallDirt, &Room::wallCount},
    };
    for (const Case& c : cases) {
        const eng::Rect patch = box(c.target);
        // The probe one point above the patch, then on its top edge (a box holds its edges).
        const Vec2 above = Vec2{patch.center().x, patch.maxY() + 1} - c.probe;
        const Vec2 onEdge = Vec2{patch.center().x, patch.maxY()} - c.probe;
        down(at(c.tool));
        move(above);
        EXPECT_EQ(at(c.tool), above + c.toolOffset) << c.tool;
        EXPECT_EQ(room->*c.counter, 0) << c.tool;
        move(onEdge);
        EXPECT_EQ(room->*c.counter, 2) << c.tool;
        up(onEdge);
        // The tool let go flies home with the room busy, so the next pick has to wait. The stroke
        // on the edge has already counted 2, which is why 99 more strokes, worth 198, bring the
        // counter to exactly 200.
        te.frames(seconds(0.5));
        rub(c.tool, c.probe, c.target, 99);
        EXPECT_EQ(room->*c.counter, 200) << c.tool;
        te.frames(seconds(1.1));  // the next tool is in
    }
}

TEST_F(TvLoungeTest, ALetGoToolKeepsItsCountAndGoesToItsRestingPoint) {
    trash();
    const Vec2 finger = box(Room::kFloorDust).center() - kBrushProbe;
    down(at(Room::kBrush));
    for (int i = 0; i < 30; ++i) move(finger + Vec2{i % 2 ? 5.0f : -5.0f, 0});
    up(finger);
    EXPECT_EQ(count("sfx-stop-all"), 1);
    EXPECT_TRUE(room->isBusy);
    te.frames(seconds(0.5));
    EXPECT_FALSE(room->isBusy);
    // A tool let go rests at (517, 120), which isn't the (517, 150) where it slid in. A check
    // after a release must use this second place.
    EXPECT_EQ(at(Room::kBrush), (Vec2{517, 120}));
    EXPECT_EQ(room->brushCount, 60);
    rub(Room::kBrush, kBrushProbe, Room::kFloorDust, 70);
    EXPECT_EQ(room->brushCount, 200);
}

TEST_F(TvLoungeTest, EveryVacuumPickAddsANoiseLoopAndTheCleanCarpetEndsThemAll) {
    floorDust();
    const int first = frame();
    const size_t mark = traceMark();
    down(at(Room::kVacuum));
    up(at(Room::kVacuum));
    te.frames(seconds(0.5));
    EXPECT_EQ(at(Room::kVacuum), (Vec2{666, 200}));
    down(at(Room::kVacuum));
    up(at(Room::kVacuum));
    // Measured from the first pick, so frames spent by the touches don't add up. The loops start
    // about 0.5 s apart and sound at once: the first at 0 and 1.5 s, the second at about 0.5 and
    // 2.0 s. Both next sounds fall after 2.9 s, so there are four.
    te.frames(seconds(2.9) - (frame() - first));
    EXPECT_EQ(count("sfx m_machine.mp3"), 4);  // two loops, every 1.5 s each
    EXPECT_EQ(count("sfx m_click.mp3", mark), 0);
    rub(Room::kVacuum, kVacuumProbe, Room::kCarpetDirt, 100);
    EXPECT_EQ(room->vacuumCount, 200);
    EXPECT_FALSE(shown(Room::kCarpetDirt));
    EXPECT_EQ(count("sfx done2.mp3"), 1);
    // The rub picked the vacuum a third time and so added another loop. The count must stand still
    // for 5 s, longer than three rounds of a loop, to show that none is left running.
    const int machines = count("sfx m_machine.mp3");
    te.frames(seconds(5));
    EXPECT_EQ(count("sfx m_machine.mp3"), machines);
    EXPECT_EQ(count("sfx m_towel.mp3"), 10);
    EXPECT_FALSE(shown(Room::kVacuum));
    EXPECT_TRUE(shown(Room::kCloth));
    EXPECT_EQ(at(Room::kCloth), (Vec2{600, 178}));
    expectHintAt(object(Room::kHand), {600, 300});
    expectHintAt(object(Room::kArrow), {618, 607});
}

TEST_F(TvLoungeTest, TheCleanWallWakesTheTelevisionWhichOpensOnlyOnce) {
    carpet();
    tap(at(Room::kTelevision));
    EXPECT_EQ(count("sfx wooosh2.mp3"), 0);  // not before the wall is clean
    rub(Room::kCloth, kClothProbe, Room::kWallDirt, 100);
    EXPECT_EQ(room->wallCount, 200);
    EXPECT_FALSE(shown(Room::kWallDirt));
    EXPECT_EQ(room->sparkleEmitter->position(), (Vec2{618, 580}));
    // The clean wall doesn't wake the television at once. The set is enabled half a second later,
    // as the cloth goes, so a tap in between does nothing.
    EXPECT_FALSE(room->objectEnabled[Room::kTelevision]);
    te.frames(seconds(0.5));
    EXPECT_TRUE(room->wallCleaned);
    EXPECT_FALSE(shown(Room::kCloth));
    EXPECT_TRUE(room->objectEnabled[Room::kTelevision]);
    expectHintAt(object(Room::kHand), {185, 582});
    te.frames(seconds(0.2));

    size_t mark = traceMark();
    tap(at(Room::kTelevision));
    EXPECT_EQ(events(mark)[0], "sfx wooosh2.mp3");
    EXPECT_EQ(count("touch 190 528 unclaimed", mark), 1);
    EXPECT_FALSE(shown(Room::kHand));
    tap(at(Room::kTelevision));
    EXPECT_EQ(count("sfx wooosh2.mp3", mark), 1);
    te.frames(seconds(0.5));
    const struct {
        int n;
        Vec2 p;
    } grown[] = {{Room::kBackdrop, {548, 320}}, {Room::kPopupBg, {548, 320}}, {Room::kScreenDirt, {548, 320}},
                 {Room::kPopupTv, {548, 320}},  {Room::kPanel, {727, 268}},   {Room::kNutA, {730, 325}},
                 {Room::kNutB, {725, 210}}};
    for (const auto& g : grown) {
        EXPECT_FLOAT_EQ(object(g.n)->scale(), 1) << g.n;
        EXPECT_EQ(at(g.n), g.p) << g.n;
    }
    // The cloth isn't part of the growing popup: it is still hidden when the popup has opened and
    // appears half a second later.
    EXPECT_FALSE(shown(Room::kCloth));
    te.frames(seconds(0.5));
    EXPECT_TRUE(shown(Room::kCloth));
    EXPECT_TRUE(room->objectEnabled[Room::kCloth]);
    te.frames(seconds(0.5));
    EXPECT_EQ(at(Room::kCloth), (Vec2{860, 215}));
    expectHintAt(object(Room::kHand), {860, 330});
    expectHintAt(object(Room::kArrow), {548, 350});
}

TEST_F(TvLoungeTest, TheFoldedPopupTakesNoStrokeBeforeItOpens) {
    carpet();
    // The screen dirt waits at scale 0 on the television: its box is a single point.
    ASSERT_EQ(box(Room::kScreenDirt).size.width, 0);
    down(at(Room::kCloth));
    // A box holds its edges, so even a box without size holds its own origin. The stroke aims at
    // that very point and must count nothing all the same until the popup is open.
    move(box(Room::kScreenDirt).origin - kClothProbe);
    EXPECT_EQ(room->screenCount, 0);
    EXPECT_EQ(room->soundTick, 20);  // left by the carpet, not advanced
    EXPECT_TRUE(shown(Room::kArrow));
}

TEST_F(TvLoungeTest, TheScreenIsWipedAndAStrokeOverTheOldWallPatchKeepsTheSoundGoing) {
    openTv();
    // A probe on the old wall patch above the screen's dirt, and one on the screen only.
    const Vec2 wallOnly{box(Room::kWallDirt).center().x, box(Room::kWallDirt).maxY() - 5};
    const Vec2 screenOnly = box(Room::kScreenDirt).center();
    // The two checks make sure that each point touches one patch only. If a change of layout made
    // the patches overlap there, the counts below would no longer tell the wall from the screen.
    ASSERT_FALSE(box(Room::kScreenDirt).contains(wallOnly));
    ASSERT_FALSE(box(Room::kWallDirt).contains(screenOnly));
    down(at(Room::kCloth));
    // Set by hand to the value at which the glass sound is due. The stroke on the wall patch then
    // carries the tick to 82, past that value. A test for exactly 80 would miss the sound from
    // then on, so the room has to accept anything from 80 up.
    room->soundTick = 80;
    move(wallOnly - kClothProbe);  // the wall case still counts, past its end, without a sound
    EXPECT_EQ(room->wallCount, 202);
    EXPECT_EQ(room->soundTick, 82);
    EXPECT_EQ(count("sfx towel1.mp3"), 10);  // all from the wall phase
    EXPECT_EQ(room->screenCount, 0);
    const size_t mark = traceMark();
    const Vec2 onScreen = screenOnly - kClothProbe;
    move(onScreen);  // the screen's sound comes although the tick went past its mark
    EXPECT_EQ(count("sfx towel_glass.mp3", mark), 1);
    EXPECT_EQ(room->soundTick, 2);
    EXPECT_EQ(room->screenCount, 2);
    up(onScreen);
    te.frames(seconds(0.5));
    EXPECT_EQ(at(Room::kCloth), (Vec2{860, 215}));

    // One stroke has counted so far, so this makes 98 more and leaves the counter at 198, one
    // stroke short. The cloth must still be usable then, and the single stroke after the wait
    // finishes the screen.
    rub(Room::kCloth, kClothProbe, Room::kScreenDirt, 99 - room->screenCount / 2);
    EXPECT_TRUE(room->objectEnabled[Room::kCloth]);
    te.frames(seconds(0.5));  // the cloth let go flies back; no pick until it is there
    rub(Room::kCloth, kClothProbe, Room::kScreenDirt, 1);
    EXPECT_EQ(room->screenCount, 200);
    EXPECT_FALSE(shown(Room::kScreenDirt));
    EXPECT_EQ(room->sparkleEmitter->position(), (Vec2{548, 320}));
    te.frames(seconds(1.0));
    EXPECT_FALSE(shown(Room::kCloth));
    EXPECT_TRUE(room->objectEnabled[Room::kScrewdriver1]);
    EXPECT_EQ(at(Room::kScrewdriver1), (Vec2{840, 200}));
    expectHintAt(object(Room::kHand), {840, 300});
    expectHintAt(object(Room::kArrow), {735, 363});
}

TEST_F(TvLoungeTest, TheGlassSoundWaitsForTheTickToReach80) {
    openTv();
    // The tick grows by 2 a stroke and is checked before it grows. From 20, thirty strokes bring
    // it to 80, so the 31st plays the sound and leaves it at 2; forty strokes on, the 71st plays
    // the next. A third would need stroke 111.
    EXPECT_EQ(room->soundTick, 20);  // where the wall left it
    rub(Room::kCloth, kClothProbe, Room::kScreenDirt, 100);
    EXPECT_EQ(room->screenCount, 200);
    // The first with the 31st counted stroke, the next with the 71st.
    EXPECT_EQ(count("sfx towel_glass.mp3"), 2);
}

TEST_F(TvLoungeTest, TheScrewdriverUnscrewsWhenItsProbe40LeftOfTheFingerIsOnThePanel) {
    screen();
    const float left = box(Room::kPanel).minX();
    // The probe is 40 to the left of the finger, so left + 39 puts it one point outside the panel
    // and left + 40 exactly on its edge, which counts as on the panel.
    drag(at(Room::kScrewdriver1), {left + 39, 268}, 1);
    EXPECT_TRUE(room->dragLive);
    te.frames(seconds(0.5));
    EXPECT_EQ(at(Room::kScrewdriver1), (Vec2{840, 200}));
    EXPECT_NEAR(std::fmod(object(Room::kScrewdriver1)->rotation(), 360.0f), 0, 0.01);

    down(at(Room::kScrewdriver1));
    move({left + 40, 268});
    // Later waits are worked out from this frame, as dropped plus a time minus the present frame.
    // They thus end at the stated time after the drop, whatever the touches and waits in between
    // have used up.
    const int dropped = frame();
    EXPECT_FALSE(room->dragLive);
    EXPECT_TRUE(room->isBusy);
    EXPECT_TRUE(shown(Room::kDamagedChip));
    up({left + 40, 268});
    te.frames(seconds(0.5) + 1);
    EXPECT_EQ(at(Room::kScrewdriver1), (Vec2{768, 253}));
    EXPECT_EQ(at(Room::kScrewdriver2), (Vec2{768, 253}));
    te.frames(seconds(0.1));
    // The two sprites take turns to show the screwdriver turning. Comparing the two flags with !=
    // demands exactly one of them, without fixing which picture is up on this frame.
    EXPECT_TRUE(shown(Room::kScrewdriver2) != shown(Room::kScrewdriver1));
    te.frames(dropped + seconds(5.5) - frame());
    EXPECT_EQ(count("sfx nut fixed.mp3"), 8);
    EXPECT_TRUE(shown(Room::kScrewdriver1));
    EXPECT_FALSE(shown(Room::kScrewdriver2));
    // The turned images stay in the nuts' places; the nuts go hidden.
    EXPECT_TRUE(room->nutATurned->isVisible());
    EXPECT_TRUE(room->nutBTurned->isVisible());
    EXPECT_FALSE(shown(Room::kNutA));
    EXPECT_EQ(at(Room::kNutA), (Vec2{840, 200}));
    EXPECT_EQ(at(Room::kNutB), (Vec2{810, 200}));
    tap(at(Room::kDamagedChip));
    EXPECT_EQ(room->selectedObject, Room::kScrewdriver1);  // busy
    // The tool is laid aside and the panel slid open by now, but the room stays busy for another
    // half second. The damaged chip has been visible since the drop and can be picked only when
    // that time is over.
    te.frames(dropped + seconds(6.5) - frame());
    EXPECT_EQ(at(Room::kPanel), (Vec2{667, 268}));
    EXPECT_EQ(at(Room::kScrewdriver1), (Vec2{763, 95}));
    EXPECT_TRUE(room->isBusy);
    te.frames(dropped + seconds(7.0) - frame());
    EXPECT_FALSE(room->isBusy);
    EXPECT_FALSE(shown(Room::kBackdrop));
    EXPECT_TRUE(room->objectEnabled[Room::kDamagedChip]);
    expectHintAt(object(Room::kHand), {723, 333});
    expectHintAt(object(Room::kArrow), {960, 260});
    te.frames(seconds(0.5));
    EXPECT_EQ(at(Room::kDustbinBack), (Vec2{960, 120}));
}

TEST_F(TvLoungeTest, TheDamagedChipGoesInTheBinAndTheRepairedOneArrives) {
    unscrew();
    drag(at(Room::kDamagedChip), {500, 500});
    te.frames(seconds(0.5));
    EXPECT_EQ(at(Room::kDamagedChip), (Vec2{723, 273}));
    drag(at(Room::kDamagedChip), dropOn(Room::kDustbinBack, {-40, -50}));
    // The trace still holds the three pieces of trash thrown away in the earlier stage, so the
    // chip's sound is the fourth.
    EXPECT_EQ(count("sfx trash.mp3"), 4);
    te.frames(seconds(0.6));
    EXPECT_EQ(at(Room::kDamagedChip), (Vec2{960, 90}));
    EXPECT_FALSE(room->isBusy);
    te.frames(seconds(0.5));
    for (int n : {Room::kDustbinBack, Room::kDustbin, Room::kDamagedChip}) EXPECT_FALSE(shown(n)) << n;
    EXPECT_TRUE(shown(Room::kBackdrop));
    EXPECT_TRUE(room->objectEnabled[Room::kRepairedChip]);
    te.frames(seconds(0.5));
    EXPECT_EQ(at(Room::kRepairedChip), (Vec2{870, 200}));
    expectHintAt(object(Room::kHand), {870, 320});
    expectHintAt(object(Room::kArrow), {730, 300});
}

TEST_F(TvLoungeTest, TheRepairedChipFitsWithItsProbe60LeftAndThePanelCloses) {
    throwAway();
    const float left = box(Room::kPanel).minX();
    // The chip's probe is 60 to the left of the finger: left + 59 just misses the panel and left +
    // 60 is on its edge. A miss sends the chip back to its place.
    drag(at(Room::kRepairedChip), {left + 59, 268}, 1);
    te.frames(seconds(0.5));
    EXPECT_EQ(at(Room::kRepairedChip), (Vec2{870, 200}));
    down(at(Room::kRepairedChip));
    move({left + 60, 268});
    const int dropped = frame();
    up({left + 60, 268});
    EXPECT_TRUE(room->isBusy);
    te.frames(dropped + seconds(1.0) - frame());
    EXPECT_EQ(at(Room::kRepairedChip), (Vec2{723, 273}));
    EXPECT_EQ(at(Room::kPanel), (Vec2{727, 268}));
    EXPECT_EQ(count("sfx done.mp3"), 1);
    te.frames(dropped + seconds(2.5) - frame());
    EXPECT_EQ(at(Room::kNutA), (Vec2{730, 325}));
    EXPECT_EQ(at(Room::kNutB), (Vec2{725, 210}));
    EXPECT_FALSE(room->isBusy);
    EXPECT_FALSE(shown(Room::kRepairedChip));
    EXPECT_TRUE(shown(Room::kScrewdriver2));
    EXPECT_FALSE(shown(Room::kScrewdriver1));  // one screwdriver on screen, not two
    EXPECT_TRUE(room->objectEnabled[Room::kScrewdriver2]);
    EXPECT_FALSE(shown(Room::kHand));
    te.frames(seconds(0.5));
    EXPECT_EQ(at(Room::kScrewdriver2), (Vec2{840, 200}));
}

TEST_F(TvLoungeTest, FasteningTheNutsClosesThePopupAndCompletesTheLevel) {
    fit();
    // Unlike the first screwdriver, this one stays where it is let go. The next pick therefore has
    // to go down at (500, 500).
    drag(at(Room::kScrewdriver2), {500, 500}, 1);  // let go: it stays there
    EXPECT_FALSE(room->isBusy);
    te.frames(seconds(0.5));
    EXPECT_EQ(at(Room::kScrewdriver2), (Vec2{500, 500}));
    down({500, 500});
    move(dropOn(Room::kPanel, {-40, 0}));
    const int dropped = frame();
    // The sounds are checked by time rather than by frame. The tolerance of 0.02 s used below is a
    // little more than one frame at 60 a second.
    const double droppedAt = te.director.time();
    EXPECT_FALSE(room->dragLive);
    up(dropOn(Room::kPanel, {-40, 0}));
    te.frames(dropped + seconds(6.0) - frame());
    EXPECT_TRUE(room->isBusy);
    EXPECT_TRUE(shown(Room::kScrewdriver2));
    EXPECT_TRUE(room->nutATurned->isVisible());
    EXPECT_EQ(at(Room::kScrewdriver2), (Vec2{1330, 140}));
    te.frames(dropped + seconds(6.5) - frame());
    EXPECT_FALSE(room->isBusy);
    EXPECT_FALSE(shown(Room::kTvDirt));
    EXPECT_FALSE(room->nutATurned->isVisible());
    EXPECT_FALSE(room->nutBTurned->isVisible());
    // The mended television plays its cartoon: the chick hops across the screen and back.
    EXPECT_TRUE(room->cartoon->isVisible());
    EXPECT_TRUE(room->chick->isVisible());
    const Vec2 chickFrom = room->chick->position();
    te.frames(seconds(0.5));
    EXPECT_GT(room->chick->position().x, chickFrom.x);
    for (int n = Room::kBackdrop; n <= Room::kNutB; ++n) {
        EXPECT_FLOAT_EQ(object(n)->scale(), 0) << n;
        EXPECT_EQ(at(n), (Vec2{190, 528})) << n;
    }
    // One whole round of the cartoon keeps the chick on the screen.
    const eng::Rect screen = room->cartoon->boundingBox();
    // Both opposite corners being inside means that the whole chick is on the screen. The 24 steps
    // of 0.1 s cover 2.4 s, and the time is run in the loop's step so that the first check looks
    // at the present frame.
    for (int i = 0; i < 24; ++i, te.frames(seconds(0.1))) {
        const eng::Rect chick = room->chick->boundingBox();
        EXPECT_TRUE(screen.contains(chick.origin) && screen.contains({chick.maxX(), chick.maxY()})) << i;
    }
    // The popup is due 11.7 s after the drop: 6.5 s until the close-up starts to close, then 5.2
    // s. Looking at 11.6 s and again 0.2 s later brackets that moment.
    te.frames(dropped + seconds(11.6) - frame());
    EXPECT_NEAR(timeOf("sfx all done.mp3") - droppedAt, 6.0, 0.02);
    EXPECT_NEAR(timeOf("sfx m_scene_done.mp3") - droppedAt, 8.0, 0.02);
    EXPECT_FALSE(room->completePopup->isVisible());
    te.frames(seconds(0.2));
    EXPECT_TRUE(room->completePopup->isVisible());  // 1.5 + 3.7 s after the popup began to close
    EXPECT_EQ(count("bridge showSlot3"), 1);
}

TEST_F(TvLoungeTest, AfterEachDropAndFourQuietSecondsTheHintsPointAtTheNextPiece) {
    eng::Sprite* hand = object(Room::kHand);
    eng::Sprite* arrow = object(Room::kArrow);
    te.frames(seconds(1.0));
    for (int k = 1; k <= 2; ++k) {
        drag(room->toyPos[k], dropOn(Room::kToyBox, {0, -50}));
        te.frames(kIdleFrames);
        // kToy is the first toy, so kToy + k is the one after the toy just dropped. The loop stops
        // at two because after the third toy the hints turn to the trash.
        EXPECT_TRUE(hintBy(hand, object(Room::kToy + k))) << k;
        EXPECT_TRUE(hintBy(arrow, object(Room::kToyBox))) << k;
    }
    // The wait of 2.7 s is the same as in the toys stage: the landing, the box leaving, the bin
    // arriving and the trash being enabled.
    drag(room->toyPos[3], dropOn(Room::kToyBox, {0, -50}));
    te.frames(seconds(2.7));
    for (int k = 1; k <= 2; ++k) {
        drag(room->trashPos[k], dropOn(Room::kDustbin, {0, -50}));
        te.frames(kIdleFrames);
        EXPECT_TRUE(hintBy(hand, object(Room::kTrash + k))) << k;
        EXPECT_TRUE(hintBy(arrow, object(Room::kDustbin))) << k;
    }
    // A piece let go short of the bin flies back; the hand comes back by the piece still waiting.
    drag(room->trashPos[3], {500, 300});
    te.frames(kIdleFrames);
    EXPECT_TRUE(hintBy(hand, object(Room::kTrash + 2)));
}

TEST_F(TvLoungeTest, TheMendedSetPlaysItsCartoonInTheCloseUpWhileTheNutsAreFastened) {
    EXPECT_FALSE(room->closeUpCartoon->isVisible());
    fit();  // the chip is in, the panel shut: the screen comes on
    const eng::Rect tv = box(Room::kPopupTv);
    const eng::Rect panel = box(Room::kPanel);
    const eng::Rect screen = room->closeUpCartoon->boundingBox();
    EXPECT_TRUE(room->closeUpCartoon->isVisible());
    EXPECT_TRUE(tv.contains(screen.origin) && tv.contains({screen.maxX(), screen.maxY()}));
    EXPECT_FALSE(screen.intersects(panel));  // on the screen, beside the opened side
    // While the nuts are fastened (6.5 s), the chick hops on and stays on the screen.
    drag(at(Room::kScrewdriver2), dropOn(Room::kPanel, {-40, 0}), 4);
    // The two limits start at opposite extremes and move outwards with each sample. Their distance
    // at the end runs from the leftmost to the rightmost edge reached, so it includes the chick's
    // own width.
    float left = 1096, right = 0;
    for (int i = 0; i < 60; ++i, te.frames(seconds(0.1))) {
        const eng::Rect chick = room->closeUpChick->boundingBox();
        ASSERT_TRUE(screen.contains(chick.origin) && screen.contains({chick.maxX(), chick.maxY()})) << i;
        left = std::min(left, chick.minX());
        right = std::max(right, chick.maxX());
    }
    EXPECT_GT(right - left, 200);  // across the screen and back
    // The close-up closes: its cartoon shrinks with it into the set, which plays on.
    te.frames(seconds(1.1));
    EXPECT_FLOAT_EQ(room->closeUpCartoon->scale(), 0);
    EXPECT_EQ(room->closeUpCartoon->position(), (Vec2{190, 528}));
    EXPECT_TRUE(room->cartoon->isVisible());
}

// ---------------------------------------------------------------- one-switch play

namespace {
// The fastest a press's finger goes: a rub's stroke, 35 points either side in 0.5 s.
constexpr float kMostPerFrame = 8;
} // namespace

// Runs the stages by touch and the step under test by the switch. The setting is stored when the
// switch is pressed, not when the room is made, so it takes effect in a room that is already
// running.
class TvLoungeSwitchTest : public TvLoungeTest {
protected:
    void press() {
        te.store.setInt(saved::kOneSwitch, 1);
        director().switchPressed();
    }
    /// One press, then frames while the press works on object `n` (at most 20 s): the hand holds
    /// `n` once the finger is down and moves it no faster than the finger goes; nothing jumps.
    void pressAndFollow(int n) {
        press();
        // The hand glides from its hint to where the finger goes down.
        for (int f = 0; f < seconds(1) && !room->dragLive; ++f) te.frames(1);
        eng::Sprite* hand = object(Room::kHand);
        EXPECT_TRUE(hand->isVisible());
        const Vec2 tip = hand->position() + fingertipOf(*hand);
        EXPECT_LT(std::hypot(tip.x - at(n).x, tip.y - at(n).y), 80) << n;
        Vec2 last = at(n);
        for (int f = 0; f < seconds(20) && room->objectEnabled[n] && room->dragLive; ++f) {
            te.frames(1);
            // Once the object is dropped or its work is done, the room moves it faster than a
            // finger would. Leaving before the check keeps those jumps out of the speed limit.
            if (!room->dragLive || room->isBusy) break;  // used up: the room's own animation takes it
            EXPECT_LE(std::hypot(at(n).x - last.x, at(n).y - last.y), kMostPerFrame) << n << " frame " << f;
            last = at(n);
        }
    }
};

TEST_F(TvLoungeSwitchTest, APressCarriesEachToyInTheHandIntoTheBox) {
    te.frames(seconds(1.0));
    for (int k = 1; k <= 3; ++k) {
        pressAndFollow(Room::kToy + k - 1);
        te.frames(seconds(1.5));
    }
    EXPECT_EQ(room->toysDone, 3);
}

TEST_F(TvLoungeSwitchTest, APressFindsTrashWhereItWasLetGo) {
    toys();
    drag(room->trashPos[1], {400, 300});
    // The extra frame lets the idle hint come up before it is looked at.
    te.frames(kIdleFrames + 1);
    EXPECT_TRUE(hintBy(object(Room::kHand), object(Room::kTrash)));
    pressAndFollow(Room::kTrash);
    te.frames(seconds(1.5));
    EXPECT_EQ(room->trashDone, 1);
    EXPECT_EQ(count("sfx trash.mp3"), 1);
}

TEST_F(TvLoungeSwitchTest, OnePressRubsEachPatchCleanWithItsTool) {
    struct Case {
        std::function<void()> before;
        int tool;
        int patch;
        int Room::*counter;
    };
    // The lambdas hold the fixture, not the room, so each stage uses the room pointer as it is
    // when the lambda runs, after the new scene has been fetched.
    const Case cases[] = {{[this] { trash(); }, Room::kBrush, Room::kFloorDust, &Room::brushCount},
                          {[this] { floorDust(); }, Room::kVacuum, Room::kCarpetDirt, &Room::vacuumCount},
                          {[this] { carpet(); }, Room::kCloth, Room::kWallDirt, &Room::wallCount}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        // Each case needs its own room because its stages start from the toys again. The pointer
        // is fetched afresh right after, since the helpers would otherwise reach into the scene
        // just replaced.
        director().runWithScene(Room::createScene());
        room = layer<Room>();
        te.store.setInt(saved::kOneSwitch, 0);  // the stages before are touched
        c.before();
        pressAndFollow(c.tool);
        // Asks for equality, so strokes made beyond the end would fail as surely as too few.
        EXPECT_EQ(room->*c.counter, kRubDone);
        EXPECT_FALSE(shown(c.patch));
    }
}

TEST_F(TvLoungeSwitchTest, APressOnTheTelevisionOpensItWithItsWhooshUncut) {
    wall();  // the cloth, let go after its work, is still the touch's last thing
    const size_t mark = traceMark();
    press();
    te.frames(seconds(1));
    EXPECT_EQ(count("sfx wooosh2.mp3", mark), 1);
    // Letting go of a tool stops the sounds that are playing. If the press on the set ended with
    // such a release, the whoosh it has just started would be cut off.
    EXPECT_EQ(count("sfx-stop-all", mark), 0);
    EXPECT_FALSE(room->objectEnabled[Room::kTelevision]);
}
