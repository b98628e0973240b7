// The balcony: the vase cycle, the three tools' counted moves, releases and the completion.
#include <cmath>

#include "engine/action.h"
#include "game/common/saved_state.h"
#include "game/levels/balcony/scene_balcony.h"
#include "tests/game/game_fixture.h"

using namespace game;
using eng::Vec2;
using B = Scene_Balcony;

namespace {

constexpr Vec2 kDiggerRest{810, 230};
constexpr Vec2 kCanRest{340, 230};
constexpr Vec2 kPopupCentre{548, 320};
// Finger points whose probes land on the soil's centre (543, 350) for each tool.
constexpr Vec2 kDigOverSoil{543, 430};
constexpr Vec2 kPackOverSoil{593, 450};
constexpr Vec2 kCanOverSoil{353, 600};


} // namespace

class BalconyTest : public RoomTest<Scene_Balcony> {
protected:
    /// n moves wiggling about `at`, each one frame apart.
    void wiggle(Vec2 at, int n, Vec2 d = {40, 10}) {
        for (int i = 0; i < n; ++i) move(i % 2 ? at - d : at + d);
    }

    /// Taps vase k and waits until the digger rests beside the open popup.
    void openVase(int k) {
        tap(room->vasePos[k]);
        seconds(2);
    }
    /// Picks the digger and digs until the dig is finished; the finger stays down.
    void digFully() {
        down(kDiggerRest);
        while (room->objectEnabled[B::kDigger]) move(room->digCount % 4 ? kDigOverSoil + Vec2{30, 0} : kDigOverSoil);
    }
    /// Drops the pack of the current vase on the soil and waits until the digger is back.
    void sowFully() {
        seconds(1.2);
        down(kDiggerRest);
        move(kPackOverSoil);
        up(kPackOverSoil);
        seconds(4);
    }
    void waterFully() {
        seconds(1.2);
        down(kCanRest);
        while (room->objectEnabled[B::kCan]) move(room->waterCount % 4 ? kCanOverSoil + Vec2{20, 0} : kCanOverSoil);
    }
    /// Plants vase k from the tap to the moment the can is lifted after watering.
    void growFlower(int k) {
        openVase(k);
        digFully();
        up(kDigOverSoil);
        sowFully();
        digFully();
        up(kDigOverSoil);
        waterFully();
        up(kCanOverSoil);
    }
    /// Plants vase k from the tap to the moment the next vase waits.
    void plantVase(int k) {
        growFlower(k);
        seconds(3.5);
    }

};

// Every vase a child taps and every tool it picks is at least 80 points each way, upright.
TEST_F(BalconyTest, EverythingAChildPicksIsAtLeast80PointsEachWay) {
    std::vector<int> picked = {B::kDigger, B::kCan};
    for (int k = 0; k < B::kVases; ++k) {
        picked.push_back(B::kVase + k);
        picked.push_back(B::kPack + k);
    }
    for (int n : picked) {
        eng::Sprite* s = obj(n);
        s->setRotation(0);  // the can rests tipped; its box is taken upright here
        EXPECT_GE(s->boundingBox().size.width, 80) << n;
        EXPECT_GE(s->boundingBox().size.height, 80) << n;
    }
}

TEST_F(BalconyTest, AtStartOnlyVaseOneOpensAndTheHandBobsBelowIt) {
    EXPECT_TRUE(room->objectEnabled[B::kVase]);
    for (int n = 2; n < B::kObjectCount; ++n) EXPECT_FALSE(room->objectEnabled[n]) << n;
    EXPECT_FALSE(room->dustEmitter->isActive());
    EXPECT_FALSE(room->waterEmitter->isActive());
    EXPECT_EQ(te.audio.musicVolume(), 0.2f);
    EXPECT_FALSE(obj(B::kArrow)->isVisible());
    EXPECT_FLOAT_EQ(obj(B::kCan)->rotation(), -25);

    size_t mark = traceMark();
    for (int k = 2; k <= 5; ++k) tap(room->vasePos[k]);
    EXPECT_EQ(count("sfx wooosh2.mp3", mark), 0);
    EXPECT_EQ(room->currentVase, 0);
    for (int k = 2; k <= 5; ++k) {
        Vec2 p = room->vasePos[k];
        EXPECT_EQ(count("touch " + std::to_string(int(p.x)) + " " + std::to_string(int(p.y)) + " unclaimed", mark), 1);
    }
    // The hand bobs 10 points up and back over 0.6 s, about (548, 250): its fingertip on the foot of the vase.
    float lowest = 1e9f, highest = -1e9f;
    for (int i = 0; i < 36; ++i) {
        te.frames(1);
        lowest = std::min(lowest, obj(B::kHand)->position().y);
        highest = std::max(highest, obj(B::kHand)->position().y);
        EXPECT_EQ(obj(B::kHand)->position().x, 548);
    }
    EXPECT_NEAR(lowest, 250, 0.5);
    EXPECT_NEAR(highest, 260, 0.5);
    EXPECT_TRUE(inside(obj(B::kVase)->boundingBox(), Vec2{548, 250} + kFingertip));
    EXPECT_TRUE(obj(B::kHand)->isVisible());
}

TEST_F(BalconyTest, VaseTapOpensThePopupFromTheVaseAndTheDiggerFollows) {
    size_t mark = traceMark();
    tap(room->vasePos[1]);
    EXPECT_EQ(count("touch 533 352 unclaimed", mark), 1);
    EXPECT_EQ(count("sfx wooosh2.mp3", mark), 1);
    EXPECT_EQ(room->currentVase, 1);
    EXPECT_FALSE(room->objectEnabled[B::kVase]);
    EXPECT_FALSE(obj(B::kHand)->isVisible());
    // The popup starts at the vase, at scale 0, and grows to the centre over 0.5 s.
    for (int n : {B::kBackdrop, B::kPopupBg, B::kPopupVase, B::kPopupRim, B::kSoil1}) {
        EXPECT_TRUE(obj(n)->isVisible()) << n;
        EXPECT_LT(obj(n)->scale(), 0.1f) << n;
        EXPECT_LT((obj(n)->position() - room->vasePos[1]).length(), 15) << n;
    }
    seconds(0.5);
    for (int n : {B::kBackdrop, B::kPopupBg, B::kPopupVase, B::kPopupRim}) {
        EXPECT_EQ(obj(n)->scale(), 1.0f) << n;
        EXPECT_EQ(obj(n)->position(), kPopupCentre) << n;
    }
    EXPECT_EQ(obj(B::kSoil1)->position(), (Vec2{543, 350}));

    // Tapping the open vase again does nothing.
    mark = traceMark();
    tap(room->vasePos[1]);
    EXPECT_EQ(count("sfx wooosh2.mp3", mark), 0);
    EXPECT_EQ(room->currentVase, 1);

    EXPECT_FALSE(room->objectEnabled[B::kDigger]);
    seconds(0.6);  // 1.0 s after the popup grew: the digger comes, already enabled
    EXPECT_TRUE(obj(B::kDigger)->isVisible());
    EXPECT_TRUE(room->objectEnabled[B::kDigger]);
    EXPECT_FALSE(obj(B::kArrow)->isVisible());
    seconds(0.5);
    EXPECT_EQ(obj(B::kDigger)->position(), kDiggerRest);
    EXPECT_TRUE(obj(B::kHand)->isVisible());
    EXPECT_TRUE(obj(B::kArrow)->isVisible());
    EXPECT_LT((obj(B::kHand)->position() - Vec2{848, 80}).length(), 10.5f);
    EXPECT_LT((obj(B::kArrow)->position() - Vec2{548, 420}).length(), 10.5f);
}

TEST_F(BalconyTest, EachDigTakesExactly100CountedMovesAndFadesInAtFixedCounts) {
    openVase(1);
    size_t mark = traceMark();
    down(kDiggerRest);
    EXPECT_EQ(room->selectedObject, B::kDigger);
    EXPECT_FALSE(obj(B::kHand)->isVisible());

    // The probe is 80 points below the finger; a point just past the box's top counts nothing.
    eng::Rect soil = room->objectRect[B::kSoil1];
    move({543, soil.maxY() + 80 + 1});
    EXPECT_EQ(obj(B::kDigger)->position(), (Vec2{543, soil.maxY() + 81}));
    EXPECT_EQ(room->digCount, 0);
    EXPECT_TRUE(obj(B::kArrow)->isVisible());
    move({543, soil.maxY() + 80});  // on the edge: counted
    EXPECT_EQ(room->digCount, 2);
    EXPECT_FALSE(obj(B::kArrow)->isVisible());

    struct Step { int moves; uint8_t opacity; };
    // Cumulative counted moves and soil layer 2's opacity after them.
    for (Step s : {Step{24, 0}, Step{25, 60}, Step{49, 60}, Step{50, 125}, Step{74, 125}, Step{75, 190},
                   Step{99, 190}}) {
        while (room->digCount < 2 * s.moves) move(kDigOverSoil);
        EXPECT_EQ(obj(B::kSoil2)->opacity(), s.opacity) << s.moves;
        EXPECT_TRUE(room->objectEnabled[B::kDigger]);
    }
    EXPECT_EQ(count("sfx is_skating.mp3", mark), 9);  // counted moves 11, 21, ... 91
    EXPECT_EQ(count("sfx m_sparking.mp3", mark), 0);
    move(kDigOverSoil);
    EXPECT_EQ(room->digCount, 200);
    EXPECT_EQ(obj(B::kSoil2)->opacity(), 255);
    EXPECT_FALSE(room->objectEnabled[B::kDigger]);
    EXPECT_FALSE(obj(B::kSoil1)->isVisible());
    EXPECT_EQ(count("sfx m_sparking.mp3", mark), 1);
    EXPECT_TRUE(room->dragLive);  // finishing a dig does not take the tool out of the touch
    EXPECT_FALSE(room->isBusy);
    move(kDigOverSoil);
    EXPECT_EQ(room->digCount, 200);
    EXPECT_TRUE(room->sparkleEmitter->isActive());
    EXPECT_EQ(room->sparkleEmitter->position(), (Vec2{548, 350}));

    // Half a second later the pack of vase 1 comes in, enabled at once.
    seconds(0.5);
    EXPECT_FALSE(obj(B::kDigger)->isVisible());
    EXPECT_TRUE(obj(B::kPack)->isVisible());
    EXPECT_TRUE(room->objectEnabled[B::kPack]);
    seconds(0.5);
    EXPECT_EQ(obj(B::kPack)->position(), kDiggerRest);
}

TEST_F(BalconyTest, DigSoundsPlayWithDustBurstsEveryTenthCountedMove) {
    openVase(1);
    down(kDiggerRest);
    size_t mark = traceMark();
    for (int i = 0; i < 10; ++i) move(kDigOverSoil);
    EXPECT_EQ(count("sfx is_skating.mp3", mark), 0);
    EXPECT_FALSE(room->dustEmitter->isActive());
    move(kDigOverSoil);
    EXPECT_EQ(count("sfx is_skating.mp3", mark), 1);
    EXPECT_TRUE(room->dustEmitter->isActive());
    seconds(0.4);
    EXPECT_FALSE(room->dustEmitter->isActive());
    for (int i = 0; i < 9; ++i) move(kDigOverSoil);
    EXPECT_EQ(count("sfx is_skating.mp3", mark), 1);
    move(kDigOverSoil);
    EXPECT_EQ(count("sfx is_skating.mp3", mark), 2);
}

TEST_F(BalconyTest, ReleasingTheDiggerKeepsItsProgress) {
    openVase(1);
    down(kDiggerRest);
    for (int i = 0; i < 30; ++i) move(kDigOverSoil);
    size_t mark = traceMark();
    up(kDigOverSoil);
    EXPECT_EQ(count("sfx-stop-all", mark), 1);
    EXPECT_TRUE(room->isBusy);
    // The digger cannot be picked while it slides back.
    mark = traceMark();
    seconds(0.2);
    tap(obj(B::kDigger)->position());
    EXPECT_EQ(count("sfx m_click.mp3", mark), 0);
    seconds(0.4);
    EXPECT_FALSE(room->isBusy);
    EXPECT_EQ(obj(B::kDigger)->position(), kDiggerRest);
    EXPECT_EQ(room->digCount, 60);

    down(kDiggerRest);
    for (int i = 0; i < 69; ++i) move(kDigOverSoil);
    EXPECT_TRUE(room->objectEnabled[B::kDigger]);
    move(kDigOverSoil);
    EXPECT_FALSE(room->objectEnabled[B::kDigger]);
}

TEST_F(BalconyTest, AFinishedDiggerIsNotCalledBackByTheRelease) {
    openVase(1);
    digFully();
    size_t mark = traceMark();
    up(kDigOverSoil);
    EXPECT_EQ(count("sfx-stop-all", mark), 0);  // the sparkle sound plays on
    EXPECT_FALSE(room->isBusy);
    seconds(0.5);
    EXPECT_EQ(obj(B::kDigger)->position(), (Vec2{-500, 220}));
    seconds(0.6);
    down(kDiggerRest);  // the pack is there and free to take
    EXPECT_EQ(room->selectedObject, B::kPack);
}

TEST_F(BalconyTest, ToolPriorityIsDiggerThenPacksInOrderThenCan) {
    openVase(1);
    const Vec2 p{700, 300};
    for (int n : {B::kDigger, B::kPack + 2, B::kPack + 1, B::kCan}) {
        obj(n)->setVisible(true);
        obj(n)->setPosition(p);
        room->objectEnabled[n] = true;
    }
    struct Case { int disable; int picked; };
    for (Case c : {Case{0, B::kDigger}, Case{B::kDigger, B::kPack + 1}, Case{B::kPack + 1, B::kPack + 2},
                   Case{B::kPack + 2, B::kCan}}) {
        room->objectEnabled[c.disable] = false;
        room->selectedObject = 0;
        down(p);
        director().touchEnded(0, p);  // a release without moving
        te.frames(40);
        EXPECT_EQ(room->selectedObject, c.picked) << c.disable;
    }
    EXPECT_TRUE(room->showerPicked);

    // While a step's animation runs nothing is picked.
    room->isBusy = true;
    room->selectedObject = 0;
    size_t mark = traceMark();
    tap(p);
    EXPECT_EQ(room->selectedObject, 0);
    EXPECT_EQ(count("touch 700 300 unclaimed", mark), 1);
}

TEST_F(BalconyTest, APackReleasedAwaySlidesAsideAndADroppedOneIsUsedUp) {
    openVase(1);
    digFully();
    up(kDigOverSoil);
    seconds(1.2);
    const int pack = B::kPack;

    down(kDiggerRest);
    EXPECT_EQ(room->selectedObject, pack);
    move({900, 500});  // far from the soil
    EXPECT_EQ(obj(pack)->position(), (Vec2{900, 500}));
    size_t mark = traceMark();
    up({900, 500});
    EXPECT_EQ(count("sfx-stop-all", mark), 1);
    seconds(0.5);
    EXPECT_EQ(obj(pack)->position(), (Vec2{748, 220}));  // not its arrival point
    EXPECT_TRUE(room->objectEnabled[pack]);

    // Picked again and dropped: its corner, 50 left and 100 below the finger, is over the soil.
    down({748, 220});
    EXPECT_EQ(room->selectedObject, pack);
    mark = traceMark();
    const int dropFrame = frame();
    move(kPackOverSoil);
    EXPECT_EQ(room->droppedPack, pack);
    EXPECT_FALSE(room->objectEnabled[pack]);
    EXPECT_TRUE(room->isBusy);
    EXPECT_FALSE(room->dragLive);
    EXPECT_FALSE(obj(B::kGrown + 3)->isVisible());
    move({100, 100});  // the finger goes on; the pack no longer follows it
    up({100, 100});
    EXPECT_EQ(count("sfx-stop-all", mark), 0);

    // Move 0.5, tilt 0.3, then the seeds pour: the sound comes after they grow in 0.3 s.
    seconds(0.8);
    EXPECT_FLOAT_EQ(obj(pack)->rotation(), -45);
    seconds(0.3);
    EXPECT_EQ(count("sfx seeds droping.mp3", mark), 1);
    EXPECT_EQ(obj(B::kSeeds)->scale(), 1.0f);
    seconds(0.3);
    EXPECT_EQ(obj(B::kSeeds)->position(), (Vec2{548, 360}));
    // ... wait 0.5, tilt back 0.3, leave 0.5, wait 0.5: 2.6 s after the drop the seeds are sown.
    while (room->isBusy) te.frames(1);
    EXPECT_EQ(frame() - dropFrame, 156);
    EXPECT_FALSE(obj(pack)->isVisible());
    EXPECT_EQ(count("sfx m_sparking.mp3", mark), 1);
    tap(obj(pack)->position());  // a used pack cannot be picked again
    EXPECT_EQ(count("sfx m_click.mp3", mark), 0);

    seconds(0.5);
    EXPECT_TRUE(obj(B::kDigger)->isVisible());
    EXPECT_TRUE(room->objectEnabled[B::kDigger]);
    EXPECT_TRUE(room->coveringSeeds);
    EXPECT_EQ(room->digCount, 0);
    EXPECT_TRUE(obj(B::kArrow)->isVisible());
}

TEST_F(BalconyTest, TheSecondDigCoversTheSeedsAndBringsTheCan) {
    openVase(1);
    digFully();
    up(kDigOverSoil);
    sowFully();
    int soundTickBefore = room->soundTick;
    EXPECT_EQ(soundTickBefore, 20);  // not reset: the covering dig sounds at its first counted move
    size_t mark = traceMark();
    down(kDiggerRest);
    move(kDigOverSoil);
    EXPECT_EQ(count("sfx is_skating.mp3", mark), 1);
    EXPECT_EQ(obj(B::kSoil3)->opacity(), 0);
    while (room->objectEnabled[B::kDigger]) move(kDigOverSoil);
    EXPECT_EQ(room->digCount, 200);
    EXPECT_EQ(obj(B::kSoil3)->opacity(), 255);
    EXPECT_EQ(obj(B::kSoil2)->opacity(), 255);
    EXPECT_FALSE(obj(B::kSoil2)->isVisible());
    EXPECT_FALSE(obj(B::kSeeds)->isVisible());
    up(kDigOverSoil);
    seconds(0.5);
    EXPECT_TRUE(obj(B::kCan)->isVisible());
    EXPECT_TRUE(room->objectEnabled[B::kCan]);
    EXPECT_FLOAT_EQ(obj(B::kCan)->rotation(), -25);
    EXPECT_EQ(room->soundTick, B::kSoundEvery);  // the throttle starts over: the can's first move sounds
    EXPECT_EQ(room->waterCount, 0);
    seconds(0.5);
    EXPECT_EQ(obj(B::kCan)->position(), kCanRest);
}

TEST_F(BalconyTest, TheCanTiltsPoursAndNeedsExactly75CountedMoves) {
    openVase(1);
    digFully();
    up(kDigOverSoil);
    sowFully();
    digFully();
    up(kDigOverSoil);
    seconds(1.2);

    size_t mark = traceMark();
    down(kCanRest);
    EXPECT_TRUE(room->showerPicked);
    EXPECT_FALSE(room->isBusy);
    EXPECT_FALSE(room->waterEmitter->isActive());
    move({300, 400});  // the stream misses the soil: the can moves and sounds, nothing counts
    EXPECT_FALSE(room->showerPicked);
    EXPECT_FALSE(room->isBusy);  // a can in the hand is no animation: only its way back is
    EXPECT_TRUE(room->waterEmitter->isActive());
    EXPECT_EQ(obj(B::kCan)->position(), (Vec2{334, 298}));
    EXPECT_EQ(room->waterEmitter->position(), (Vec2{350, 240}));
    EXPECT_EQ(room->waterCount, 0);
    EXPECT_EQ(count("sfx m_shower.mp3", mark), 1);
    seconds(0.3);
    EXPECT_FLOAT_EQ(obj(B::kCan)->rotation(), 0);

    // The sound comes on every tenth move, counted or not.
    for (int i = 0; i < 9; ++i) move(kCanOverSoil);
    EXPECT_EQ(count("sfx m_shower.mp3", mark), 1);
    move(kCanOverSoil);
    EXPECT_EQ(count("sfx m_shower.mp3", mark), 2);
    EXPECT_EQ(room->waterCount, 20);

    while (room->waterCount < 148) move(kCanOverSoil);
    EXPECT_TRUE(room->objectEnabled[B::kCan]);
    EXPECT_TRUE(room->dragLive);
    size_t before = traceMark();
    move(kCanOverSoil);  // the 75th counted move
    EXPECT_EQ(room->waterCount, 150);
    EXPECT_FALSE(room->objectEnabled[B::kCan]);
    EXPECT_FALSE(room->isBusy);
    EXPECT_FALSE(room->dragLive);
    EXPECT_FALSE(room->waterEmitter->isActive());
    EXPECT_EQ(events(before), (std::vector<std::string>{"sfx-stop-all", "sfx m_sparking.mp3"}));
    move(kCanOverSoil);
    EXPECT_EQ(room->waterCount, 150);

    // The flower grows; lifting the finger does not silence the praise line 0.5 s later.
    before = traceMark();
    up(kCanOverSoil);
    EXPECT_EQ(count("sfx-stop-all", before), 0);
    seconds(0.5);
    EXPECT_EQ(obj(B::kGrown)->scale(), 1.0f);
    auto ev = events(before);
    ASSERT_FALSE(ev.empty());
    EXPECT_EQ(ev.back().rfind("sfx m_random_", 0), 0u) << ev.back();
}

TEST_F(BalconyTest, AReleasedCanHangsTiltedWithoutWaterAndIsBusyUntilBack) {
    openVase(1);
    digFully();
    up(kDigOverSoil);
    sowFully();
    digFully();
    up(kDigOverSoil);
    seconds(1.2);

    down(kCanRest);
    move(kCanOverSoil);
    move(kCanOverSoil);
    EXPECT_FALSE(room->isBusy);
    size_t mark = traceMark();
    up(kCanOverSoil);  // within the 0.3 s tilt
    EXPECT_EQ(count("sfx-stop-all", mark), 1);
    EXPECT_FLOAT_EQ(obj(B::kCan)->rotation(), -25);
    EXPECT_FALSE(room->waterEmitter->isActive());
    EXPECT_TRUE(room->isBusy);
    mark = traceMark();
    tap(kCanOverSoil + Vec2{34, -102});  // on the can: refused until it is back
    EXPECT_EQ(count("touch 387 498 unclaimed", mark), 1);
    seconds(0.5);
    EXPECT_FALSE(room->isBusy);
    EXPECT_EQ(obj(B::kCan)->position(), kCanRest);
    EXPECT_FLOAT_EQ(obj(B::kCan)->rotation(), -25);
    EXPECT_EQ(room->waterCount, 4);  // kept

    // Picked again: the first move raises it and restarts the water.
    down(kCanRest);
    EXPECT_TRUE(room->showerPicked);
    move(kCanOverSoil);
    EXPECT_TRUE(room->waterEmitter->isActive());
    EXPECT_EQ(room->waterCount, 6);
    seconds(0.3);
    EXPECT_FLOAT_EQ(obj(B::kCan)->rotation(), 0);
}

TEST_F(BalconyTest, TheNextVaseTappedWhileThePopupClosesGetsNoStrayHand) {
    for (int c = 1; c <= 3; ++c) plantVase(c);
    growFlower(4);
    seconds(2.3);  // the popup is shrinking and vase 5 is already open to taps
    tap(room->vasePos[5]);
    EXPECT_EQ(room->currentVase, 5);
    seconds(0.9);  // the hand-over to the next vase has run
    EXPECT_FALSE(obj(B::kHand)->isVisible());
    EXPECT_FALSE(room->objectEnabled[B::kAllDone]);
    seconds(0.7);  // the digger's hint of vase 5's own popup
    EXPECT_TRUE(obj(B::kHand)->isVisible());
    EXPECT_LT((obj(B::kHand)->position() - Vec2{848, 80}).length(), 10.5f);

    // Vase 5 is planted as usual and the level still ends.
    digFully();
    up(kDigOverSoil);
    sowFully();
    digFully();
    up(kDigOverSoil);
    waterFully();
    up(kCanOverSoil);
    seconds(8);
    EXPECT_TRUE(room->completePopup->isVisible());
    EXPECT_EQ(count("sfx all done.mp3"), 1);
}

TEST_F(BalconyTest, FiveVasesInOrderThenTheLevelCompletePopup) {
    std::vector<eng::Color> potColours;  // the close-up pot of each vase, in its vase's colour
    for (int c = 1; c <= 5; ++c) {
        SCOPED_TRACE(c);
        EXPECT_TRUE(room->objectEnabled[B::kVase + c - 1]);
        plantVase(c);
        const eng::Color pot = obj(B::kPopupVase)->color();
        EXPECT_EQ(obj(B::kPopupRim)->color(), pot);
        EXPECT_NE(pot, eng::Color{}) << "an untinted pot is grey";
        for (const eng::Color& other : potColours) EXPECT_NE(pot, other);
        potColours.push_back(pot);
        EXPECT_EQ(room->currentVase, c);
        EXPECT_FALSE(obj(B::kSilhouette + c - 1)->isVisible());
        EXPECT_TRUE(obj(B::kFlower + c - 1)->isVisible());
        // The popup went back into this vase.
        for (int n : {B::kGrown + c - 1, B::kBackdrop, B::kPopupBg, B::kPopupVase, B::kPopupRim, B::kSoil1}) {
            EXPECT_EQ(obj(n)->scale(), 0.0f) << n;
            EXPECT_TRUE(near(obj(n)->position(), room->vasePos[c])) << n;
        }
        EXPECT_FALSE(obj(B::kCan)->isVisible());
        EXPECT_FALSE(obj(B::kSoil3)->isVisible());
        if (c < 5) {
            EXPECT_TRUE(room->objectEnabled[B::kVase + c]);
            EXPECT_TRUE(obj(B::kHand)->isVisible());
            EXPECT_LT((obj(B::kHand)->position() - room->vasePos[c + 1]).length(), 10.5f);
        }
        for (int k = c + 1; k <= 5; ++k) EXPECT_TRUE(obj(B::kSilhouette + k - 1)->isVisible()) << k;
        // Grown flower 4 is hidden at every sowing and shown again for its own vase.
        EXPECT_EQ(obj(B::kGrown + 3)->isVisible(), c == 4);
    }
    // After the fifth: the marker is cleared, hand and arrow hidden, all done 1 s after the hint.
    EXPECT_FALSE(room->objectEnabled[B::kAllDone]);
    EXPECT_FALSE(obj(B::kHand)->isVisible());
    EXPECT_FALSE(obj(B::kArrow)->isVisible());
    EXPECT_FALSE(room->completePopup->isVisible());
    seconds(4.5);
    EXPECT_TRUE(room->completePopup->isVisible());
    double lastWater = -1;
    for (const std::string& line : timedEvents())
        if (line.find(" sfx m_sparking.mp3") != std::string::npos) lastWater = std::stod(line);
    // 2 s, close, 1 s, next vase, 1 s, all done; the popup 3.7 s later.
    EXPECT_NEAR(timeOf("sfx all done.mp3") - lastWater, 4.0, 1e-6);
    EXPECT_EQ(count("sfx all done.mp3"), 1);
    EXPECT_EQ(count("bridge showSlot3"), 1);
}

TEST_F(BalconyTest, TheSeedPackAndTheCanGetTheirHintsAfterFourQuietSeconds) {
    eng::Sprite* hand = room->objectSprite[B::kHand];
    eng::Sprite* arrow = room->objectSprite[B::kArrow];
    openVase(1);
    digFully();
    up(kDigOverSoil);
    te.frames(kIdleFrames);
    EXPECT_TRUE(hintBy(hand, room->objectSprite[B::kPack]));
    EXPECT_TRUE(hintBy(arrow, room->objectSprite[B::kSoil1]));
    sowFully();
    digFully();
    up(kDigOverSoil);
    te.frames(kIdleFrames);
    EXPECT_TRUE(hintBy(hand, room->objectSprite[B::kCan]));
    EXPECT_TRUE(hintBy(arrow, room->objectSprite[B::kSoil1]));
    // Watering hides the arrow, so that it does not stay behind over the balcony.
    waterFully();
    up(kCanOverSoil);
    EXPECT_FALSE(arrow->isVisible());
}

// One-switch play: a press takes each tool where it lies (a tool still sliding in waits for the
// next press) and carries it at the finger's pace, so nothing the finger holds ever jumps.
TEST_F(BalconyTest, SwitchPressesCarryEveryToolWithoutAJump) {
    te.store.setInt(saved::kOneSwitch, 1);
    float longestStep = 0;  // the held tool's longest move in one frame, in points
    int held = 0;
    Vec2 last;
    for (int f = 0; f < 120 * eng::kFramesPerSecond && !room->objectEnabled[B::kVase + 1]; ++f) {
        if (f % 30 == 0) director().switchPressed();
        te.frames(1);
        const int now = room->dragLive && room->objectEnabled[room->selectedObject] ? room->selectedObject : 0;
        if (now && now == held) longestStep = std::max(longestStep, (obj(now)->position() - last).length());
        held = now;
        if (now) last = obj(now)->position();
    }
    EXPECT_TRUE(room->objectEnabled[B::kVase + 1]) << "vase 1 is not planted";
    EXPECT_GT(longestStep, 0);
    EXPECT_LT(longestStep, 8);  // a rub's fastest step is 7.3 points
}
