// The child's room: dresses into the basket, the shelf in its order, the wiper and the vacuum
// cleaner with their shared sound throttle, the lamp close-up, the bag close-up and the
// completion, driven by touches and frames.
#include <cmath>
#include <string>

#include "engine/sprite.h"
#include "game/common/saved_state.h"
#include "game/levels/room_cleaning/scene_room_cleaning.h"
#include "tests/game/game_fixture.h"

using namespace game;
using eng::Vec2;
using R = Scene_Room_Cleaning;

namespace {

// Finger points whose probes land on each target.
constexpr Vec2 kOverBasket{477, 187};  // (+100, -50) is the basket's centre
constexpr Vec2 kOverShelf{100, 400};   // (+100, 0) is on the bookcase
constexpr Vec2 kWiperRest{906, 187};
constexpr Vec2 kOverStain2{517, 168};  // (0, -100) is stain 2's centre
constexpr Vec2 kVacuumGrip{620, 250};
constexpr Vec2 kOverStain1{929, 210};  // (0, -140) is stain 1's centre
constexpr Vec2 kDeskLamp{986, 450};
constexpr Vec2 kCentre{548, 320};
constexpr Vec2 kCapAside{340, 200};
constexpr Vec2 kOverBin{700, 250};     // (+50, -50) is the waste basket's centre
constexpr Vec2 kBinPlace{750, 200};
constexpr Vec2 kOverLamp{498, 320};    // (+50, 0) is the close-up lamp's centre
constexpr Vec2 kBagOnShelf{160, 452};
constexpr Vec2 kBagCap{548, 400};
constexpr Vec2 kBookWaits{800, 250};
constexpr Vec2 kOverBagFront{500, 320};  // (+50, 0) is in the bag front
constexpr Vec2 kBottleWaits{300, 300};



} // namespace

class RoomCleaningTest : public RoomTest<Scene_Room_Cleaning> {
protected:
    /// n moves alternating about `at`, a frame apart; all of them probe the same target.
    void rub(Vec2 at, int n) {
        for (int i = 0; i < n; ++i) move(at + Vec2{i % 2 ? -20.0f : 20.0f, 0});
    }

    /// Carries item n from `from` to `away`, off its target, and lets go: it spins back to `home`
    /// over 0.5 s while picks are refused, and can be taken again.
    void expectSentBack(int n, Vec2 from, Vec2 away, Vec2 home, bool stopsSounds) {
        SCOPED_TRACE(n);
        size_t mark = traceMark();
        const float turned = obj(n)->rotation();
        drag(from, away);
        EXPECT_EQ(count("sfx-stop-all", mark), stopsSounds ? 1 : 0);
        EXPECT_TRUE(room->isBusy);
        seconds(0.5);
        EXPECT_FALSE(room->isBusy);
        EXPECT_TRUE(near(obj(n)->position(), home));
        EXPECT_FLOAT_EQ(obj(n)->rotation(), turned + 360);
        EXPECT_TRUE(room->objectEnabled[n]);
    }

    // The stages, each from the end of the one before.
    void dresses() {
        seconds(0.5);  // the basket has slid in
        for (int k = 1; k <= 3; ++k) {
            drag(room->dressPos[k], kOverBasket);
            seconds(1);
        }
    }
    void shelf() {
        dresses();
        for (int n = R::kBooks; n <= R::kShoes; ++n) {
            drag(R::shelfItem(n).lies, kOverShelf);
            seconds(0.4);
        }
        seconds(0.5);  // the wiper has arrived
    }
    void wipe() {
        shelf();
        down(kWiperRest);
        move(kOverStain2);
        while (room->objectEnabled[R::kWiper]) rub(kOverStain2, 1);
        up(kOverStain2);
        seconds(1);  // the vacuum cleaner has arrived
    }
    void vacuum() {
        wipe();
        down(kVacuumGrip);
        move(kOverStain1);
        while (room->objectEnabled[R::kVacuum]) rub(kOverStain1, 1);
        up(kOverStain1);
        seconds(0.6);  // the desk lamp is enabled
    }
    void openLamp() {
        vacuum();
        tap(kDeskLamp);
        seconds(1);
    }
    void takeCapOff() {
        openLamp();
        tap(kCentre);
        seconds(1.5);  // the broken bulb is enabled, the waste basket in place
    }
    void throwBulb() {
        takeCapOff();
        drag(kCentre, kOverBin);
        seconds(1.8);  // the new bulb is in place
    }
    void fitBulb() {
        throwBulb();
        drag(kBinPlace, kOverLamp);
        seconds(2);  // the cap is enabled again
    }
    void repairLamp() {
        fitBulb();
        tap(kCapAside);
        seconds(2);  // the school bag is enabled
    }
    void openBag() {
        repairLamp();
        tap(kBagOnShelf);
        seconds(1);
        tap(kBagCap);
        seconds(0.7);  // book 1 waits beside the bag
    }
    void packBooks() {
        openBag();
        drag(kBookWaits, kOverBagFront);
        seconds(1.8);
        drag(kBookWaits, kOverBagFront);
        seconds(3);  // the writing tools wait beside the bag
    }

};

TEST_F(RoomCleaningTest, SetUpLaysOutTheRoomSlidesTheBasketInAndEnablesOnlyTheDresses) {
    EXPECT_EQ(count("music-volume 0.2"), 1);
    EXPECT_EQ(count("sfx-volume 12"), 1);
    EXPECT_EQ(count("sfx wooosh2.mp3"), 1);
    // Where everything is once the basket has slid in (0.5 s).
    const std::vector<LayoutRow> table = {
        {1, "qvr_dress_1.png", {300, 190}, 1, true, 1},
        {3, "qvr_dress_3.png", {100, 150}, 1, true, 1},
        {4, "qvs_basket_back.png", {577, 207}, 0, true, 1},
        {5, "qvs_basket_front.png", {577, 207}, 2, true, 1},
        {6, "qvr_rc_books.png", {308, 300}, 1, true, 1},
        {7, "qvr_rc_bag.png", {415, 321}, 1, true, 1},
        {8, "qvr_rc_football.png", {767, 79}, 1, true, 1},
        {9, "qvr_rc_shoes.png", {1035, 141}, 1, true, 1},
        {10, "qvr_rc_dirt_1.png", {929, 70}, 1, true, 1},
        {11, "qvr_rc_dirt_2.png", {517, 68}, 1, true, 1},
        {12, "qvs_wiper.png", {1500, 187}, 1, false, 1},
        {13, "qvs_vaccum_cleaner.png", {1500, 178}, 1, false, 1},
        {14, "qvr_rc_lamp.png", {986, 450}, 1, true, 1},
        {15, "qvs_transparent_bg.png", {986, 450}, 1, true, 0},
        {16, "qvs_rc_pop-up-bg.png", {986, 450}, 2, true, 0},
        {17, "qvs_rc_bag_layer.png", {160, 452}, 3, true, 0},
        {18, "qvs_rc_bag_front.png", {160, 452}, 5, true, 0},
        {19, "qvs_rc_bag_cap.png", {160, 452}, 6, true, 0},
        {20, "qvs_rc_bag_half_open.png", {160, 452}, 3, false, 1},
        {21, "qvs_rc_bag_full_open.png", {160, 452}, 3, false, 1},
        {23, "qvs_rc_side_pocket_2.png", {160, 452}, 7, true, 0},
        {24, "qvr_rc_book_btn_1.png", {1500, 320}, 3, false, 1},
        {27, "qvr_rc_book_apply_2.png", {548, 320}, 3, false, 1},
        {28, "qvs_rc_bottle.png", {-30, 250}, 6, false, 1},
        {30, "qvs_rc_pencil.png", {1500, 250}, 6, false, 1},
        {32, "qvr_rc_pop_up_lamp.png", {986, 450}, 3, true, 0},
        {33, "qvr_rc_lamp_cap.png", {986, 450}, 5, true, 0},
        {34, "qvr_rc_broken_lamp.png", {986, 450}, 3, true, 0},
        {35, "qvr_rc_basket_apply.png", {1500, 280}, 4, false, 1},
        {36, "qvr_rc_bulb.png", {1500, 320}, 3, false, 1},
        {37, "qvr_rc_bulb_shine.png", {548, 320}, 3, false, 1},
        {40, "qvs_fridge open.png", {183, 424}, 0, false, 1},
    };
    seconds(0.5);
    expectLayout(table, [&](int n) { return obj(n); });
    for (int n = 1; n <= 40; ++n) EXPECT_EQ(room->objectEnabled[n], n <= 3) << n;
    // The hand points down and bobs about its place; so does the arrow.
    EXPECT_FLOAT_EQ(obj(R::kHand)->rotation(), 180);
    expectHintAt(obj(R::kHand), {123, 242});
    expectHintAt(obj(R::kArrow), {577, 270});

    // Only the dresses take a touch: the things for the shelf, the lamp and the bag do not.
    for (Vec2 p : {R::shelfItem(6).lies, R::shelfItem(7).lies, R::shelfItem(9).lies, kDeskLamp}) {
        EXPECT_FALSE(down(p)) << p.x;
        up(p);
    }
    EXPECT_TRUE(down(room->dressPos[2]));
    EXPECT_EQ(room->selectedObject, 2);
    EXPECT_FALSE(shown(R::kHand));
}

// Everything a child picks or taps is at least 80 points each way, as it is drawn when it
// takes the touch (the close-up parts at their grown scale 1).
TEST_F(RoomCleaningTest, EverythingAChildPicksIsAtLeast80PointsEachWay) {
    for (int n : {R::kDress, R::kDress + 1, R::kDress + 2, R::kBooks, R::kSchoolBag, R::kFootball, R::kShoes,
                  R::kWiper, R::kVacuum, R::kDeskLamp, R::kLampCap, R::kBrokenBulb, R::kNewBulb, R::kBagCap,
                  R::kBook1, R::kBook2, R::kPen, R::kPencil, R::kRuler, R::kBottle}) {
        eng::Sprite* s = obj(n);
        s->setScale(1);
        EXPECT_GE(s->boundingBox().size.width, 80) << n;
        EXPECT_GE(s->boundingBox().size.height, 80) << n;
    }
}

TEST_F(RoomCleaningTest, ADressFliesIntoTheBasketStillEnabledWhileNewPicksAreRefused) {
    seconds(0.5);
    size_t mark = traceMark();
    down(room->dressPos[1]);
    // The probe is 100 right of and 50 below the finger; the basket's left edge is at x = 437.
    move({336, 187});
    EXPECT_FALSE(room->isBusy);
    EXPECT_TRUE(near(obj(1)->position(), {336, 187}));
    move({337, 187});
    EXPECT_TRUE(room->isBusy);
    EXPECT_FALSE(room->dragLive);
    EXPECT_TRUE(room->objectEnabled[1]);
    EXPECT_FALSE(shown(R::kArrow));
    EXPECT_EQ(count("sfx wooosh2.mp3", mark), 1);
    move({200, 500});  // the dress no longer follows the finger
    up({200, 500});
    EXPECT_EQ(count("sfx-stop-all", mark), 0);  // a used-up item is not sent back
    EXPECT_FALSE(down(room->dressPos[2]));
    up(room->dressPos[2]);

    seconds(0.9);
    EXPECT_FALSE(room->isBusy);
    EXPECT_FALSE(room->objectEnabled[1]);
    EXPECT_EQ(room->dressesDone, 1);
    EXPECT_TRUE(near(obj(1)->position(), {550, 157}));
    EXPECT_FLOAT_EQ(obj(1)->rotation(), 720);  // four half turns on the way
    EXPECT_TRUE(down(room->dressPos[2]));
}

TEST_F(RoomCleaningTest, AnItemLetGoOffItsTargetFliesBackAndCanBeTakenAgain) {
    seconds(0.5);
    size_t mark = traceMark();
    drag(room->dressPos[3], {100, 450});  // the probe passes left of the basket
    EXPECT_EQ(count("sfx-stop-all", mark), 1);
    EXPECT_TRUE(room->isBusy);
    EXPECT_FALSE(down(room->dressPos[1]));  // refused until the dress is back
    up(room->dressPos[1]);
    seconds(0.5);
    EXPECT_FALSE(room->isBusy);
    EXPECT_TRUE(near(obj(3)->position(), room->dressPos[3]));
    EXPECT_FLOAT_EQ(obj(3)->rotation(), 360);  // spun twice on the way back
    EXPECT_TRUE(room->objectEnabled[3]);
    drag(room->dressPos[3], kOverBasket);
    seconds(1);
    EXPECT_EQ(room->dressesDone, 1);
}

TEST_F(RoomCleaningTest, TheThirdDressSendsTheBasketAwayAndTurnsToTheBooks) {
    dresses();
    EXPECT_EQ(room->dressesDone, 3);
    for (int k = 1; k <= 3; ++k) EXPECT_FALSE(room->objectEnabled[k]) << k;
    EXPECT_TRUE(room->objectEnabled[R::kBooks]);
    EXPECT_EQ(room->selectedObject, R::kBooks);
    EXPECT_EQ(count("sfx m_sparking.mp3"), 1);
    EXPECT_TRUE(near(room->sparkleEmitter->position(), {200, 125}));
    expectHintAt(obj(R::kHand), {308, 430});
    expectHintAt(obj(R::kArrow), {110, 575});
    seconds(0.8);
    for (int n : {1, 2, 3, R::kBasketBack, R::kBasketFront}) EXPECT_TRUE(near(obj(n)->position(), {1500, 207})) << n;
}

TEST_F(RoomCleaningTest, TheShelfTakesBooksBagFootballShoesStrictlyInThatOrder) {
    dresses();
    // Let go short of the shelf, the books spin back and it is still their turn.
    expectSentBack(R::kBooks, R::shelfItem(6).lies, {500, 400}, R::shelfItem(6).lies, true);
    struct Turn {
        int n;
        Vec2 hint;  // where the hand points once the item is on the shelf
    };
    const Turn turns[] = {{6, {415, 430}}, {7, {767, 170}}, {8, {1035, 241}}, {9, {806, 220}}};
    for (const Turn& t : turns) {
        SCOPED_TRACE(t.n);
        // Every other item waits its turn.
        for (int other = R::kBooks; other <= R::kShoes; ++other)
            if (other > t.n) {
                EXPECT_FALSE(down(R::shelfItem(other).lies));
                up(R::shelfItem(other).lies);
            }
        EXPECT_EQ(room->selectedObject, t.n);
        size_t mark = traceMark();
        drag(R::shelfItem(t.n).lies, kOverShelf);
        EXPECT_TRUE(room->isBusy);
        EXPECT_EQ(count("sfx woosh1.mp3", mark), 1);
        seconds(0.3);
        EXPECT_FALSE(room->isBusy);
        EXPECT_TRUE(near(obj(t.n)->position(), R::shelfItem(t.n).onShelf));
        EXPECT_FALSE(room->objectEnabled[t.n]);
        expectHintAt(obj(R::kHand), t.hint);
        auto ev = events(mark);
        EXPECT_EQ(std::count_if(ev.begin(), ev.end(), [](const std::string& e) { return e.rfind("sfx m_random_", 0) == 0; }),
                  1);
    }
    EXPECT_EQ(room->shelfDone, 4);
    // After the shoes: only the wiper, sliding in to its place; the arrow points at stain 2.
    for (int n = 1; n <= 40; ++n) EXPECT_EQ(room->objectEnabled[n], n == R::kWiper) << n;
    EXPECT_TRUE(near(room->sparkleEmitter->position(), {110, 440}));
    expectHintAt(obj(R::kArrow), {490, 100});
    EXPECT_TRUE(shown(R::kWiper));
    seconds(0.5);
    EXPECT_TRUE(near(obj(R::kWiper)->position(), kWiperRest));
}

TEST_F(RoomCleaningTest, TheWiperFadesStain2AtFixedCountsWithAThrottledTowelSound) {
    shelf();
    ASSERT_TRUE(down(kWiperRest));
    move({517, 400});  // the probe is still above the stain: not counted
    EXPECT_EQ(room->wipeCount, 0);
    EXPECT_TRUE(shown(R::kArrow));
    size_t mark = traceMark();
    move(kOverStain2);
    EXPECT_EQ(room->wipeCount, 2);
    EXPECT_FALSE(shown(R::kArrow));
    EXPECT_TRUE(near(obj(R::kWiper)->position(), kOverStain2));

    struct Step {
        int count;
        uint8_t opacity;
        int towels;  // towel sounds so far: the 11th counted move, then every 10th
    };
    const Step steps[] = {{20, 255, 0}, {22, 255, 1}, {42, 255, 2}, {50, 190, 2}, {98, 190, 4},
                          {100, 125, 4}, {150, 60, 7}, {198, 60, 9}};
    for (const Step& s : steps) {
        rub(kOverStain2, (s.count - room->wipeCount) / 2);
        EXPECT_EQ(room->wipeCount, s.count);
        EXPECT_EQ(obj(R::kStain2)->opacity(), s.opacity) << s.count;
        EXPECT_EQ(count("sfx m_towel.mp3", mark), s.towels) << s.count;
    }
    EXPECT_TRUE(room->objectEnabled[R::kWiper]);
    rub(kOverStain2, 1);
    EXPECT_EQ(room->wipeCount, 200);
    EXPECT_FALSE(room->objectEnabled[R::kWiper]);
    EXPECT_FALSE(shown(R::kStain2));
    EXPECT_EQ(count("sfx m_sparking.mp3", mark), 1);
    rub(kOverStain2, 4);  // the used-up wiper no longer follows nor counts
    EXPECT_EQ(room->wipeCount, 200);

    // The release still calls it back to its place; the vacuum cleaner comes 0.5 s after the clean.
    up(kOverStain2);
    EXPECT_EQ(count("sfx-stop-all", mark), 1);
    seconds(0.5);
    EXPECT_FALSE(shown(R::kWiper));
    EXPECT_TRUE(room->objectEnabled[R::kVacuum]);
    expectHintAt(obj(R::kHand), {650, 270});
    expectHintAt(obj(R::kArrow), {930, 180});
    seconds(0.5);
    EXPECT_TRUE(near(obj(R::kVacuum)->position(), {620, 178}));
    EXPECT_TRUE(near(obj(R::kWiper)->position(), kWiperRest));  // went back, unspun, then hidden
    EXPECT_FLOAT_EQ(obj(R::kWiper)->rotation(), 0);
}

TEST_F(RoomCleaningTest, AToolCaughtWhileItSlidesInStaysUnderTheFinger) {
    dresses();
    for (int n = R::kBooks; n <= R::kShoes; ++n) {
        drag(R::shelfItem(n).lies, kOverShelf);
        seconds(0.4);
    }
    seconds(0.1);
    const Vec2 sliding = obj(R::kWiper)->position();
    ASSERT_GT(sliding.x, kWiperRest.x + 20);  // still on its way in
    ASSERT_TRUE(down(sliding));
    move({700, 400});
    seconds(0.5);  // the rest of its slide no longer carries it off
    EXPECT_TRUE(near(obj(R::kWiper)->position(), {700, 400}));
    up({700, 400});
    seconds(0.5);
    EXPECT_TRUE(near(obj(R::kWiper)->position(), kWiperRest));
}

TEST_F(RoomCleaningTest, TheSoundThrottleCarriesOverFromTheWiperToTheVacuumCleaner) {
    wipe();
    // A hundred wiping moves leave the counter at 20: the first vacuuming move sounds at once.
    EXPECT_EQ(room->soundTick, 20);
    down(kVacuumGrip);
    move({929, 400});
    size_t mark = traceMark();
    move(kOverStain1);
    EXPECT_EQ(room->vacuumCount, 2);
    EXPECT_EQ(count("sfx m_towel.mp3", mark), 1);
    EXPECT_TRUE(near(obj(R::kVacuum)->position(), kOverStain1 + Vec2{55, 0}));
}

TEST_F(RoomCleaningTest, EveryVacuumPickStacksAMotorLoopThatOnlyTheCleanFloorStops) {
    wipe();
    // Three picks, two releases: the releases stop no sound, so three loops run.
    for (int i = 0; i < 2; ++i) {
        size_t mark = traceMark();
        ASSERT_TRUE(down(kVacuumGrip));
        EXPECT_EQ(count("sfx m_click.mp3", mark), 0);
        move(kVacuumGrip + Vec2{0, 5});
        up(kVacuumGrip + Vec2{0, 5});
        EXPECT_EQ(count("sfx-stop-all", mark), 0);
        seconds(0.5);
        EXPECT_TRUE(near(obj(R::kVacuum)->position(), {620, 178}));
        EXPECT_FLOAT_EQ(obj(R::kVacuum)->rotation(), 0);  // it rolls back without a spin
    }
    size_t mark = traceMark();
    down(kVacuumGrip);
    seconds(2.9);  // each loop plays at once, then every 1.5 s
    EXPECT_EQ(count("sfx m_machine.mp3", mark), 6);

    move(kOverStain1);
    while (room->objectEnabled[R::kVacuum]) rub(kOverStain1, 1);
    EXPECT_EQ(room->vacuumCount, 200);
    EXPECT_FALSE(shown(R::kStain1));
    mark = traceMark();
    seconds(0.5);
    EXPECT_EQ(count("sfx m_machine.mp3", mark), 0);
    auto ev = events(mark);
    ASSERT_FALSE(ev.empty());
    EXPECT_EQ(ev.front().rfind("sfx m_random_", 0), 0u) << ev.front();  // praise as the sparkle stops
    seconds(0.1);
    EXPECT_FALSE(shown(R::kVacuum));
    EXPECT_TRUE(room->objectEnabled[R::kDeskLamp]);
    expectHintAt(obj(R::kHand), {975, 570});
    seconds(3);
    EXPECT_EQ(count("sfx m_machine.mp3", mark), 0);
}

TEST_F(RoomCleaningTest, TheLampTapsActWhileBusyButCarryingWaits) {
    vacuum();
    room->isBusy = true;  // as while an item flies back
    EXPECT_FALSE(down(kDeskLamp));  // acts, yet claims nothing
    up(kDeskLamp);
    EXPECT_FALSE(room->objectEnabled[R::kDeskLamp]);
    seconds(0.5);
    // The broken bulb grows with the close-up and shows under the shade before the cap comes off.
    for (int n : {R::kBackdrop, R::kCloseUpBg, R::kCloseUpLamp, R::kLampCap, R::kBrokenBulb}) {
        EXPECT_FLOAT_EQ(obj(n)->scale(), 1) << n;
        EXPECT_TRUE(near(obj(n)->position(), kCentre)) << n;
    }
    EXPECT_TRUE(shown(R::kBrokenBulb));
    seconds(0.5);
    expectHintAt(obj(R::kHand), {535, 500});
    EXPECT_FALSE(down(kCentre));  // the cap comes off
    up(kCentre);
    EXPECT_TRUE(shown(R::kBrokenBulb));
    seconds(1.5);
    EXPECT_TRUE(near(obj(R::kLampCap)->position(), kCapAside));
    EXPECT_TRUE(room->objectEnabled[R::kBrokenBulb]);
    expectHintAt(obj(R::kHand), {530, 480});
    expectHintAt(obj(R::kArrow), {750, 350});
    EXPECT_FALSE(down(kCentre));  // the bulb is not picked while busy
    up(kCentre);
    room->isBusy = false;
    EXPECT_TRUE(down(kCentre));
    EXPECT_EQ(room->selectedObject, R::kBrokenBulb);
}

TEST_F(RoomCleaningTest, TheBrokenBulbGoesIntoTheBinAndTheNewOneLightsTheLamp) {
    takeCapOff();
    expectSentBack(R::kBrokenBulb, kCentre, {400, 500}, kCentre, false);
    down(kCentre);
    move(kCentre + Vec2{10, 0});
    EXPECT_TRUE(near(obj(R::kBrokenBulb)->position(), kCentre + Vec2{15, -30}));
    move(kOverBin);
    EXPECT_TRUE(room->isBusy);
    EXPECT_FALSE(shown(R::kArrow));
    up(kOverBin);
    size_t mark = traceMark();
    seconds(0.8);
    EXPECT_EQ(count("sfx m_pin.mp3", mark), 1);
    EXPECT_FALSE(room->isBusy);
    EXPECT_FALSE(room->objectEnabled[R::kBrokenBulb]);
    seconds(0.5);
    EXPECT_FALSE(shown(R::kBrokenBulb));
    EXPECT_FALSE(shown(R::kWasteBasket));
    EXPECT_TRUE(room->objectEnabled[R::kNewBulb]);
    expectHintAt(obj(R::kHand), {730, 390});
    expectHintAt(obj(R::kArrow), {548, 350});
    seconds(0.5);
    EXPECT_TRUE(near(obj(R::kNewBulb)->position(), kBinPlace));

    // Let go beside the lamp, the new bulb spins back to where it waited.
    drag(kBinPlace, {950, 500});
    seconds(0.5);
    EXPECT_TRUE(near(obj(R::kNewBulb)->position(), kBinPlace));
    EXPECT_FALSE(room->isBusy);

    down(kBinPlace);
    move(kBinPlace + Vec2{0, 10});
    EXPECT_TRUE(near(obj(R::kNewBulb)->position(), kBinPlace + Vec2{5, -10}));
    move(kOverLamp);
    up(kOverLamp);
    mark = traceMark();
    seconds(0.7);
    EXPECT_EQ(count("sfx m_pin.mp3", mark), 1);
    EXPECT_TRUE(shown(R::kBulbLight));
    EXPECT_TRUE(near(obj(R::kNewBulb)->position(), kCentre));
    seconds(0.3);
    EXPECT_FALSE(room->objectEnabled[R::kNewBulb]);
    EXPECT_FALSE(room->bulbFitted);
    seconds(1);
    EXPECT_TRUE(room->bulbFitted);
    EXPECT_TRUE(room->objectEnabled[R::kLampCap]);
    expectHintAt(obj(R::kHand), {340, 380});
}

TEST_F(RoomCleaningTest, TheCapGoesBackOnOneTapThatCarriesNothingAndTheLampCloses) {
    fitBulb();
    size_t mark = traceMark();
    EXPECT_TRUE(down(kCapAside));  // claimed, but nothing is carried
    const int selected = room->selectedObject;
    move({700, 500});
    up({700, 500});
    EXPECT_EQ(room->selectedObject, selected);
    EXPECT_FALSE(room->dragLive);
    EXPECT_FALSE(room->isBusy);  // no release flight
    // A second tap while the close-up closes does nothing: the closing runs once.
    seconds(0.3);
    EXPECT_FALSE(down(obj(R::kLampCap)->position()));
    up(obj(R::kLampCap)->position());
    seconds(4);
    EXPECT_EQ(count("sfx m_sparking.mp3", mark), 1);
    EXPECT_EQ(count("sfx wooosh2.mp3", mark), 1);
    EXPECT_TRUE(near(room->sparkleEmitter->position(), {548, 340}));
    // The close-up went back into the desk lamp; the bag is next.
    for (int n : {R::kBackdrop, R::kCloseUpBg, R::kCloseUpLamp, R::kLampCap}) {
        EXPECT_FLOAT_EQ(obj(n)->scale(), 0) << n;
        EXPECT_TRUE(near(obj(n)->position(), kDeskLamp)) << n;
    }
    EXPECT_FALSE(shown(R::kNewBulb));
    EXPECT_FALSE(shown(R::kBulbLight));
    // The desk lamp is lit now.
    EXPECT_FALSE(shown(R::kDeskLamp));
    EXPECT_TRUE(room->litLamp->isVisible());
    EXPECT_TRUE(near(room->litLamp->position(), kDeskLamp));
    EXPECT_TRUE(room->bagPhase);
    EXPECT_TRUE(room->objectEnabled[R::kSchoolBag]);
    expectHintAt(obj(R::kHand), {140, 570});
}

TEST_F(RoomCleaningTest, TheBagCloseUpGrowsOutOfTheBagOnTheShelfAndOpens) {
    repairLamp();
    room->isBusy = true;  // taps are not refused while an animation runs
    EXPECT_FALSE(down(kBagOnShelf));
    up(kBagOnShelf);
    EXPECT_FALSE(room->objectEnabled[R::kSchoolBag]);
    // Halfway, the shared backdrop is on its way from the bag, not from the lamp where it was left.
    seconds(0.25);
    const Vec2 half = obj(R::kBackdrop)->position();
    EXPECT_TRUE(half.x > 160 && half.x < 548 && half.y > 320 && half.y < 452) << half.x << ", " << half.y;
    seconds(0.25);
    for (int n = R::kBackdrop; n <= 23; ++n) {
        EXPECT_FLOAT_EQ(obj(n)->scale(), 1) << n;
        EXPECT_TRUE(near(obj(n)->position(), kCentre)) << n;
    }
    seconds(0.5);
    expectHintAt(obj(R::kHand), {528, 370});
    size_t mark = traceMark();
    EXPECT_FALSE(down(kBagCap));
    up(kBagCap);
    EXPECT_EQ(count("sfx woosh1.mp3", mark), 1);
    seconds(0.1);
    EXPECT_FALSE(shown(R::kBagCap));
    EXPECT_TRUE(shown(R::kBagHalfOpen));
    seconds(0.1);
    EXPECT_FALSE(shown(R::kBagHalfOpen));
    EXPECT_TRUE(shown(R::kBagFullOpen));
    EXPECT_TRUE(room->objectEnabled[R::kBook1]);
    expectHintAt(obj(R::kHand), {800, 380});
    expectHintAt(obj(R::kArrow), {548, 380});
    // A second tap on the cap does nothing.
    mark = traceMark();
    tap(kBagCap);
    EXPECT_EQ(count("sfx woosh1.mp3", mark), 0);
}

TEST_F(RoomCleaningTest, TwoBooksGoInOneAfterTheOtherThenTheBagClosesOverThem) {
    openBag();
    ASSERT_TRUE(near(obj(R::kBook1)->position(), kBookWaits));
    expectSentBack(R::kBook1, kBookWaits, {900, 500}, kBookWaits, false);
    drag(kBookWaits, kOverBagFront);
    EXPECT_FALSE(room->objectEnabled[R::kBook1]);  // cleared on the drop
    EXPECT_TRUE(room->isBusy);
    seconds(0.8);
    EXPECT_FALSE(shown(R::kBook1));
    EXPECT_TRUE(shown(R::kBook1InBag));
    EXPECT_FALSE(room->isBusy);
    EXPECT_FALSE(room->objectEnabled[R::kBook2]);
    seconds(0.5);
    EXPECT_TRUE(room->objectEnabled[R::kBook2]);
    seconds(0.5);
    drag(kBookWaits, kOverBagFront);
    seconds(0.8);
    EXPECT_TRUE(room->isBusy);  // book 2 rests in the bag a while
    seconds(1.5);
    EXPECT_FALSE(room->isBusy);
    EXPECT_TRUE(shown(R::kBook2InBag));
    EXPECT_TRUE(shown(R::kBagHalfOpen));
    seconds(0.2);
    for (int n : {R::kBagHalfOpen, R::kBagFullOpen, R::kBook1InBag, R::kBook2InBag}) EXPECT_FALSE(shown(n)) << n;
    EXPECT_TRUE(shown(R::kBagCap));
    for (int n = R::kPen; n <= R::kRuler; ++n) EXPECT_TRUE(room->objectEnabled[n]) << n;
    expectHintAt(obj(R::kHand), {800, 430});
    expectHintAt(obj(R::kArrow), {680, 320});
    seconds(0.5);
    for (int n = R::kPen; n <= R::kRuler; ++n) EXPECT_TRUE(near(obj(n)->position(), room->penPos[n - R::kPen + 1])) << n;
}

TEST_F(RoomCleaningTest, WritingToolsGoInInAnyOrderThenTheBottleEndsTheLevel) {
    packBooks();
    const int order[] = {31, 29, 30};  // ruler, pen, pencil
    for (int n : order) {
        SCOPED_TRACE(n);
        const Vec2 at = room->penPos[n - R::kPen + 1];
        // Let go beside the bag, the tool spins back to its place.
        drag(at, {900, 600});
        seconds(0.5);
        EXPECT_TRUE(near(obj(n)->position(), at));
        EXPECT_TRUE(room->objectEnabled[n]);
        drag(at, kCentre);
        EXPECT_TRUE(room->isBusy);
        seconds(0.6);
        EXPECT_FALSE(room->objectEnabled[n]);
        EXPECT_TRUE(near(obj(n)->position(), {670, 250}));
        EXPECT_FLOAT_EQ(obj(n)->rotation(), -30);
    }
    EXPECT_EQ(room->pensDone, 3);
    EXPECT_TRUE(room->objectEnabled[R::kBottle]);
    expectHintAt(obj(R::kHand), {290, 440});
    expectHintAt(obj(R::kArrow), {420, 300});
    seconds(0.5);
    EXPECT_TRUE(near(obj(R::kBottle)->position(), kBottleWaits));
    expectSentBack(R::kBottle, kBottleWaits, {200, 550}, kBottleWaits, false);

    size_t mark = traceMark();
    drag(kBottleWaits, kCentre);
    EXPECT_EQ(count("sfx m_btn.mp3", mark), 1);
    seconds(0.3);
    EXPECT_FALSE(room->objectEnabled[R::kBottle]);
    EXPECT_FALSE(room->isBusy);
    EXPECT_EQ(count("sfx m_sparking.mp3", mark), 1);
    EXPECT_TRUE(near(room->sparkleEmitter->position(), {548, 370}));
    seconds(2.0);
    // The whole close-up with all that was packed shrinks back into the bag on the shelf.
    for (int n = R::kBackdrop; n <= R::kRuler; ++n) {
        EXPECT_FLOAT_EQ(obj(n)->scale(), 0) << n;
        EXPECT_TRUE(near(obj(n)->position(), kBagOnShelf)) << n;
    }
    EXPECT_FALSE(room->completePopup->isVisible());
    seconds(4.5);
    EXPECT_TRUE(room->completePopup->isVisible());
    EXPECT_NEAR(timeOf("sfx m_scene_done.mp3") - timeOf("sfx m_btn.mp3"), 2.8, 0.02);
    EXPECT_EQ(count("bridge showSlot3"), 1);
}

TEST_F(RoomCleaningTest, AfterEachDressAndFourQuietSecondsTheHintsPointAtTheNextOne) {
    eng::Sprite* hand = obj(R::kHand);
    eng::Sprite* arrow = obj(R::kArrow);
    seconds(0.5);
    // Dress 3 first, as the hand shows; then 1 and 2, the hand above each, the arrow on the basket.
    const int order[] = {3, 1, 2};
    for (int i = 0; i < 2; ++i) {
        drag(room->dressPos[order[i]], kOverBasket);
        te.frames(kIdleFrames);
        EXPECT_TRUE(hintBy(hand, obj(R::kDress + order[i + 1] - 1))) << i;
        EXPECT_TRUE(hintBy(arrow, obj(R::kBasketBack))) << i;
    }
}

// ---------------------------------------------------------------- one-switch play

namespace {
// The fastest a press's finger goes: a rub's stroke, 35 points either side in 0.5 s.
constexpr float kMostPerFrame = 8;
} // namespace

class RoomCleaningSwitchTest : public RoomCleaningTest {
protected:
    /// One press of the switch, then steps frames while the press works on object `n` (at most
    /// 20 s): the hand holds `n` under its fingertip once the finger is down and moves it no
    /// faster than the finger goes, and nothing jumps.
    void pressAndFollow(int n) {
        te.store.setInt(saved::kOneSwitch, 1);
        director().switchPressed();
        // The hand glides from its hint to where the finger goes down.
        for (int f = 0; f < eng::kFramesPerSecond && !room->dragLive; ++f) te.frames(1);
        eng::Sprite* hand = obj(R::kHand);
        EXPECT_TRUE(hand->isVisible());
        const Vec2 tip = hand->position() + fingertipOf(*hand);
        EXPECT_LT(std::hypot(tip.x - obj(n)->position().x, tip.y - obj(n)->position().y), 60) << n;
        Vec2 last = obj(n)->position();
        for (int f = 0; f < 20 * eng::kFramesPerSecond && room->objectEnabled[n] && room->dragLive; ++f) {
            te.frames(1);
            if (!room->dragLive || room->isBusy) break;  // used up: the room's own animation takes it
            const Vec2 now = obj(n)->position();
            EXPECT_LE(std::hypot(now.x - last.x, now.y - last.y), kMostPerFrame) << n << " frame " << f;
            last = now;
        }
    }
};

TEST_F(RoomCleaningSwitchTest, APressCarriesEachDressInTheHandIntoTheBasket) {
    seconds(0.5);
    for (int k : {3, 1, 2}) {
        pressAndFollow(R::kDress + k - 1);
        seconds(1.5);
    }
    EXPECT_EQ(room->dressesDone, 3);
    EXPECT_EQ(count("sfx wooosh2.mp3"), 4);  // the basket's and the three dresses'
}

TEST_F(RoomCleaningSwitchTest, OnePressWipesStain2CleanAndOneVacuumsStain1) {
    shelf();
    pressAndFollow(R::kWiper);
    seconds(1);
    EXPECT_EQ(room->wipeCount, kRubDone);
    EXPECT_FALSE(shown(R::kStain2));
    pressAndFollow(R::kVacuum);
    seconds(1);
    EXPECT_EQ(room->vacuumCount, kRubDone);
    EXPECT_FALSE(shown(R::kStain1));
    EXPECT_TRUE(room->objectEnabled[R::kDeskLamp]);
}

TEST_F(RoomCleaningSwitchTest, APressTakesTheWritingToolTheHandPointsAtAsTheyArrive) {
    packBooks();
    const Vec2 pointedAt = obj(R::kHand)->position() + fingertipOf(*obj(R::kHand));
    EXPECT_TRUE(inside(obj(R::kPencil)->boundingBox(), pointedAt + Vec2{0, -20}));
    pressAndFollow(R::kPencil);
    seconds(1);
    EXPECT_FALSE(room->objectEnabled[R::kPencil]);
    EXPECT_EQ(room->pensDone, 1);
}
