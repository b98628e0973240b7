// The kitchen: the pick-up routing, the drops and releases of every item, the counted moves of
// the brush and the sponge, and the task chain from the germs to the closed fridge.
#include <cmath>

#include "engine/sprite.h"
#include "game/levels/kitchen/scene_kitchen.h"
#include "tests/game/game_fixture.h"

using namespace game;
using eng::Vec2;
using K = Scene_Kitchen;

namespace {

constexpr Vec2 kSprayRest{1000, 130};
constexpr Vec2 kOnRottenOne{200, 480};  // the spray bottle's target
constexpr Vec2 kOverTheBin{1000, 200};  // 50 above the finger is in the dustbin
constexpr Vec2 kOnTheFloor{450, 250};   // no item's target
constexpr Vec2 kInSink{807, 418};       // the hidden clean pan: the sink phase's target
constexpr Vec2 kOnTap{700, 510};
constexpr Vec2 kBesideSponge{740, 457};  // (-80, -40) from the finger is on the resting sponge
constexpr Vec2 kOverRack{850, 588};      // (-150, -100) from the finger is on the closed tap
// A point on each rotten item k = 1..4, trash item k = 1..3 and fresh food k = 1..4 that no
// other of its family covers.
constexpr Vec2 kOnlyRotten[5] = {{}, {190, 470}, {280, 600}, {170, 580}, {300, 470}};
constexpr Vec2 kOnlyTrash[4] = {{}, {620, 170}, {750, 150}, {530, 280}};
constexpr Vec2 kOnlyFood[5] = {{}, {126, 260}, {215, 370}, {100, 360}, {240, 250}};
constexpr Vec2 kBowlOnTable{320, 260};
constexpr Vec2 kPanOnTable{420, 345};  // on the pan, off the bowl
constexpr Vec2 kPanInSink{900, 500};   // on the pan in the sink, off the bowl
constexpr Vec2 kOnFridgeDoor{60, 420};
constexpr Vec2 kOnlySpoon[3] = {{}, {1045, 520}, {985, 520}};  // spoon 1, spoon 2

constexpr int frames(double s) { return static_cast<int>(std::lround(s * eng::kFramesPerSecond)); }

} // namespace

class KitchenTest : public RoomTest<Scene_Kitchen> {
protected:
    /// A finger that goes down at `from` and moves to `to` in `steps` moves a frame apart.
    void carry(Vec2 from, Vec2 to, int steps = 6) {
        down(from);
        for (int i = 1; i <= steps; ++i) move(from + (to - from) * (float(i) / steps));
    }
    void drag(Vec2 from, Vec2 to, int steps = 6) {
        carry(from, to, steps);
        up(to);
    }
    /// Moves about `at` until `done` holds, alternating (±2, 0) so that every move is a move.
    template <class Done>
    void rubUntil(Vec2 at, Done done) {
        for (int i = 0; !done() && i < 1000; ++i) move(at + Vec2{i % 2 ? -2.0f : 2.0f, 0});
    }

    // The tasks, each from the end of the one before.
    void sprayGerms() {
        seconds(0.5);  // the bottle comes to rest
        drag(kSprayRest, kOnRottenOne);
        seconds(5.1);  // 4.5 s of spraying, then the dustbin slides in
    }
    void throwRottenFood() {
        for (int k = 1; k <= 4; ++k) {
            drag(kOnlyRotten[k], kOverTheBin);
            seconds(1);
        }
    }
    void throwTrash() {
        for (int k = 1; k <= 3; ++k) {
            drag(kOnlyTrash[k], kOverTheBin);
            seconds(1);
        }
        seconds(1.2);  // the brush arrives
    }
    /// Brushes stain k clean with the finger still down on the brush.
    void brushClean(int k) {
        const Vec2 at = room->dirtPos[k] + Vec2{0, 50};
        move(at);
        rubUntil(at, [&] { return room->dirtCount[k] >= 200; });
    }
    void brushFloor() {
        down({1000, 120});
        for (int k = 1; k <= 3; ++k) brushClean(k);
        up({700, 200});
        seconds(0.6);
    }
    void dishesIntoSink() {
        drag(kBowlOnTable, kInSink);
        seconds(0.8);
        drag(kPanOnTable, kInSink);
        seconds(0.8);
    }
    void pourSoap() {
        drag({622, 500}, kInSink + Vec2{0, 50});
        seconds(2.1);
    }
    void scrub() {
        carry({818, 460}, kInSink, 2);
        rubUntil(kInSink, [&] { return room->scrubCount >= 150; });
        up(kInSink);
        seconds(0.6);
    }
    void rinse() {
        drag({800, 438}, kBesideSponge);
        seconds(0.8);
        drag(kPanInSink, kBesideSponge);
        seconds(1.8);
    }
    void hangSpoons(int first, int second) {
        for (int n : {first, second}) {
            drag(kOnlySpoon[n - K::kSpoon1 + 1], kOverRack);
            seconds(0.3);
        }
    }
    void storeFood() {
        for (int k = 1; k <= 4; ++k) {
            drag(kOnlyFood[k], room->rottenPos[k]);
            seconds(0.7);
        }
    }
    /// Plays tasks 1 to `last`.
    void playTo(int last) {
        if (last >= 1) sprayGerms();
        if (last >= 2) throwRottenFood();
        if (last >= 3) throwTrash();
        if (last >= 4) brushFloor();
        if (last >= 5) dishesIntoSink();
        if (last >= 6) pourSoap();
        if (last >= 7) scrub();
        if (last >= 8) {
            tap(kOnTap);
            seconds(0.1);
        }
        if (last >= 9) rinse();
        if (last >= 10) hangSpoons(K::kSpoon1, K::kSpoon2);
        if (last >= 11) storeFood();
    }
    int enabledCount() {
        int n = 0;
        for (bool e : room->objectEnabled) n += e;
        return n;
    }

};

// ---------------------------------------------------------------- layout and routing

TEST_F(KitchenTest, EveryThingAChildPicksOrTapsIsAtLeast80PointsAtItsSmallest) {
    // The pulsing ones shrink to 0.8 of their picture.
    struct Case { int n; float smallest; };
    for (Case c : {Case{K::kSpray, 0.8f}, Case{K::kTrash, 0.8f}, Case{K::kTrash + 1, 0.8f}, Case{K::kTrash + 2, 0.8f},
                   Case{K::kBrush, 0.8f}, Case{K::kSponge, 0.8f}, Case{K::kSpoon1, 0.8f}, Case{K::kSpoon2, 0.8f},
                   Case{K::kRotten, 1}, Case{K::kRotten + 3, 1}, Case{K::kFreshFood, 1}, Case{K::kFreshFood + 3, 1},
                   Case{K::kBowl, 1}, Case{K::kDirtyPan, 1}, Case{K::kDishSoap, 1}, Case{K::kClosedTap, 1},
                   Case{K::kOpenFridge, 1}}) {
        const eng::Size size = obj(c.n)->contentSize();
        EXPECT_GE(size.width * c.smallest, 80) << c.n;
        EXPECT_GE(size.height * c.smallest, 80) << c.n;
    }
}

TEST_F(KitchenTest, AtStartOnlyTheSprayBottleCanBePicked) {
    EXPECT_EQ(te.audio.musicVolume(), 0.2f);
    EXPECT_TRUE(room->objectEnabled[K::kSpray]);
    EXPECT_EQ(enabledCount(), 1);
    for (int n : {K::kClosedFridge, K::kOpenTap, K::kTapWater, K::kSinkWater, K::kSoapDrop, K::kDustbin,
                  K::kDustbinBack, K::kCleanPan, K::kBrush})
        EXPECT_FALSE(obj(n)->isVisible()) << n;
    for (int n : {K::kRinseSplash, K::kBowlFroth, K::kPanFroth}) EXPECT_EQ(obj(n)->opacity(), 0) << n;
    EXPECT_FALSE(room->sprayEmitter->isActive());
    expectHintAt(obj(K::kHand), {1000, 40});
    expectHintAt(obj(K::kArrow), {180, 520});
    seconds(0.5);
    EXPECT_EQ(obj(K::kSpray)->position(), kSprayRest);

    // Everything else under a finger is left alone, the door and the tap included.
    size_t mark = traceMark();
    for (Vec2 p : {kBowlOnTable, kOnlyRotten[1], kOnlyTrash[1], kOnlyFood[1], kOnTap, kOnFridgeDoor, Vec2{690, 400},
                   Vec2{1040, 482}})
        tap(p);
    EXPECT_EQ(count("sfx m_click.mp3", mark), 0);
    EXPECT_EQ(count("sfx f-door.mp3", mark), 0);
    EXPECT_FALSE(obj(K::kOpenTap)->isVisible());
    EXPECT_EQ(room->selectedObject, 0);

    down(kSprayRest);
    EXPECT_EQ(count("touch 1000 130 claimed", mark), 1);
    EXPECT_EQ(room->selectedObject, K::kSpray);
    EXPECT_TRUE(room->dragLive);
    EXPECT_FALSE(obj(K::kHand)->isVisible());
    EXPECT_EQ(obj(K::kSpray)->runningActionCount(), 0);  // the pulse stops: it keeps its scale
}

TEST_F(KitchenTest, SprayBottleLetGoAnywhereButOnTheRottenFoodSpinsBackAndPulses) {
    seconds(0.5);
    carry(kSprayRest, kOnlyRotten[4] + Vec2{40, 0});  // the other rotten items are no target
    EXPECT_FALSE(room->isBusy);
    size_t mark = traceMark();
    up(kOnlyRotten[4] + Vec2{40, 0});
    EXPECT_EQ(count("sfx-stop-all", mark), 1);
    EXPECT_TRUE(room->isBusy);
    EXPECT_EQ(count("sfx m_click.mp3", mark), 0);
    seconds(0.25);
    tap(obj(K::kSpray)->position());  // not while it flies
    EXPECT_EQ(count("sfx m_click.mp3", mark), 0);
    seconds(0.3);
    EXPECT_FALSE(room->isBusy);
    EXPECT_EQ(obj(K::kSpray)->position(), kSprayRest);
    EXPECT_FLOAT_EQ(std::fmod(obj(K::kSpray)->rotation(), 360.0f), 0);
    const float s = obj(K::kSpray)->scale();
    seconds(0.1);
    EXPECT_NE(obj(K::kSpray)->scale(), s);  // pulsing again
    EXPECT_TRUE(room->objectEnabled[K::kSpray]);
    EXPECT_EQ(room->germIndex, 0);
}

TEST_F(KitchenTest, TheSprayRunVisitsTheFourGermsAndBringsTheDustbin) {
    seconds(0.5);
    carry(kSprayRest, kOnRottenOne);
    EXPECT_TRUE(room->isBusy);
    EXPECT_FALSE(room->dragLive);
    EXPECT_FALSE(room->objectEnabled[K::kSpray]);
    EXPECT_FALSE(obj(K::kArrow)->isVisible());
    size_t mark = traceMark();
    up(kOnRottenOne);  // a used item does not fly back
    EXPECT_EQ(count("sfx-stop-all", mark), 0);

    // One spray a second; half a second after each its germ shrinks away. Times from the drop.
    const int dropped = frame() - 2;
    auto at = [&](double t) { te.frames(dropped + frames(t) - frame()); };
    const Vec2 stops[] = {{278, 480}, {348, 573}, {264, 556}, {354, 470}};
    for (int g = 0; g < 4; ++g) {
        at(0.55 + g);
        EXPECT_EQ(obj(K::kSpray)->position(), stops[g]) << g;
        EXPECT_EQ(count("sfx m_spray.mp3", mark), g + 1);
        EXPECT_EQ(room->sprayEmitter->position(), room->sprayPos[g + 1]);
        EXPECT_TRUE(room->sprayEmitter->isActive());
        EXPECT_EQ(room->germIndex, g);
        at(1.05 + g);
        EXPECT_EQ(room->germIndex, g + 1);
        EXPECT_FALSE(room->sprayEmitter->isActive());
        at(1.35 + g);
        EXPECT_EQ(obj(K::kGerm + g)->scale(), 0) << g;
    }
    // 4.5 s after the drop the bottle is gone and the rotten food can be thrown away.
    at(4.45);
    EXPECT_TRUE(room->isBusy);
    EXPECT_EQ(count("sfx m_sparking.mp3", mark), 0);
    at(4.55);
    EXPECT_FALSE(room->isBusy);
    EXPECT_FALSE(obj(K::kSpray)->isVisible());
    EXPECT_EQ(count("sfx m_sparking.mp3", mark), 1);
    for (int k = 0; k < 4; ++k) {
        EXPECT_FALSE(obj(K::kGerm + k)->isVisible());
        EXPECT_TRUE(room->objectEnabled[K::kRotten + k]);
    }
    expectHintAt(obj(K::kHand), {290, 394});
    expectHintAt(obj(K::kArrow), {990, 300});
    EXPECT_TRUE(obj(K::kDustbin)->isVisible());
    seconds(0.5);
    EXPECT_EQ(obj(K::kDustbin)->position(), (Vec2{1000, 120}));
    EXPECT_EQ(obj(K::kDustbinBack)->position(), (Vec2{1000, 120}));
}

// ---------------------------------------------------------------- the dustbin

TEST_F(KitchenTest, ThrownFoodAndTrashCannotBePickedAgainAndTheBrushArrivesWhereTheyLie) {
    playTo(1);
    size_t mark = traceMark();
    carry(kOnlyRotten[2], kOverTheBin);
    EXPECT_EQ(room->currentRotten, 2);
    EXPECT_FALSE(obj(K::kHand)->isVisible());
    EXPECT_FALSE(obj(K::kArrow)->isVisible());
    // The finger stays down past the throw: its release brings nothing back into view.
    seconds(1);
    EXPECT_EQ(count("sfx trash.mp3", mark), 1);
    EXPECT_EQ(room->rottenDone, 1);
    EXPECT_FALSE(obj(K::kRotten + 1)->isVisible());
    up(kOverTheBin);
    seconds(0.6);
    EXPECT_FALSE(obj(K::kRotten + 1)->isVisible());
    EXPECT_FALSE(room->objectEnabled[K::kRotten + 1]);
    EXPECT_FALSE(room->isBusy);
    mark = traceMark();
    tap(room->rottenPos[2]);
    EXPECT_EQ(count("sfx m_click.mp3", mark), 0);

    for (int k : {1, 3, 4}) {
        drag(kOnlyRotten[k], kOverTheBin);
        seconds(1);
    }
    EXPECT_EQ(room->rottenDone, 4);
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(room->objectEnabled[K::kTrash + k]);
    EXPECT_EQ(room->sparkleEmitter->position(), (Vec2{230, 500}));
    expectHintAt(obj(K::kHand), {595, 90});
    EXPECT_TRUE(obj(K::kArrow)->isVisible());

    // A piece of trash let go on the floor spins back to its place and can be thrown later.
    drag(kOnlyTrash[1], kOnTheFloor);
    EXPECT_TRUE(room->isBusy);
    seconds(0.55);
    EXPECT_FALSE(room->isBusy);
    EXPECT_EQ(obj(K::kTrash)->position(), room->trashPos[1]);
    for (int k = 1; k <= 3; ++k) {
        drag(kOnlyTrash[k], kOverTheBin);
        seconds(1);
    }
    EXPECT_EQ(room->trashDone, 3);
    EXPECT_FALSE(obj(K::kBrush)->isVisible());
    seconds(0.6);
    EXPECT_TRUE(obj(K::kBrush)->isVisible());
    EXPECT_TRUE(room->objectEnabled[K::kBrush]);
    EXPECT_FLOAT_EQ(obj(K::kHand)->rotation(), 180);
    expectHintAt(obj(K::kArrow), {697, 231});
    seconds(0.5);
    EXPECT_EQ(obj(K::kBrush)->position(), (Vec2{1000, 120}));
    EXPECT_EQ(obj(K::kDustbin)->position(), (Vec2{1500, 120}));
    // Every thrown item lies hidden in the same spot; only the brush answers a touch there.
    for (int n : {K::kRotten, K::kRotten + 3, K::kTrash + 2}) EXPECT_EQ(obj(n)->position(), (Vec2{1000, 120})) << n;
    down({1000, 120});
    EXPECT_EQ(room->selectedObject, K::kBrush);
}

// ---------------------------------------------------------------- brushing

TEST_F(KitchenTest, EachStainFadesAtFixedCountsAndIsCleanAfter100CountedMoves) {
    playTo(3);
    down({1000, 120});
    size_t mark = traceMark();
    const Vec2 overStain1 = room->dirtPos[1] + Vec2{0, 50};
    move(overStain1 + Vec2{0, 46});  // the probe 50 below the finger misses the stain
    EXPECT_EQ(obj(K::kBrush)->position(), (overStain1 + Vec2{25, 46}));
    EXPECT_EQ(room->dirtCount[1], 0);
    EXPECT_TRUE(obj(K::kArrow)->isVisible());

    struct Step { int moves; uint8_t opacity; int sounds; };
    // The sound plays on counted moves 11, 21, 31 and so on.
    for (Step s : {Step{10, 255, 0}, Step{11, 255, 1}, Step{24, 255, 2}, Step{25, 190, 2}, Step{49, 190, 4},
                   Step{50, 125, 4}, Step{74, 125, 7}, Step{75, 60, 7}, Step{99, 60, 9}}) {
        rubUntil(overStain1, [&] { return room->dirtCount[1] >= 2 * s.moves; });
        EXPECT_EQ(obj(K::kDirt)->opacity(), s.opacity) << s.moves;
        EXPECT_EQ(count("sfx m_brush.mp3", mark), s.sounds) << s.moves;
    }
    EXPECT_FALSE(obj(K::kArrow)->isVisible());
    EXPECT_EQ(count("sfx m_sparking.mp3", mark), 0);
    move(overStain1);
    EXPECT_EQ(room->dirtCount[1], 200);
    EXPECT_EQ(obj(K::kDirt)->opacity(), 0);
    EXPECT_EQ(count("sfx m_sparking.mp3", mark), 1);
    EXPECT_EQ(room->sparkleEmitter->position(), room->dirtPos[1]);
    // A clean stain counts no more and stays silent.
    for (int i = 0; i < 30; ++i) move(overStain1 + Vec2{i % 2 ? 2.0f : -2.0f, 0});
    EXPECT_EQ(room->dirtCount[1], 200);
    EXPECT_EQ(count("sfx m_brush.mp3", mark), 9);
    EXPECT_TRUE(room->objectEnabled[K::kBrush]);

    // Lifting the finger now sends the brush back; the bowl and the pan wait.
    mark = traceMark();
    up(overStain1);
    EXPECT_EQ(count("sfx-stop-all", mark), 1);
    seconds(0.5);
    EXPECT_EQ(obj(K::kBrush)->position(), (Vec2{1000, 130}));
    const float s = obj(K::kBrush)->scale();
    seconds(0.1);
    EXPECT_NE(obj(K::kBrush)->scale(), s);
    EXPECT_FALSE(room->objectEnabled[K::kBowl]);
    EXPECT_FALSE(room->objectEnabled[K::kDirtyPan]);
}

TEST_F(KitchenTest, OverlappingStainsProgressTogetherAndTheLastReleasePutsTheBrushAway) {
    playTo(3);
    down({1000, 120});
    // Stains 1 and 3 overlap: a probe in both counts for both.
    const eng::Rect r1 = room->objectRect[K::kDirt], r3 = room->objectRect[K::kDirt + 2];
    const Vec2 both{(std::max(r1.minX(), r3.minX()) + std::min(r1.maxX(), r3.maxX())) / 2,
                    (std::max(r1.minY(), r3.minY()) + std::min(r1.maxY(), r3.maxY())) / 2};
    ASSERT_TRUE(r1.contains(both) && r3.contains(both));
    rubUntil(both + Vec2{0, 50}, [&] { return room->dirtCount[1] >= 200; });
    EXPECT_EQ(room->dirtCount[3], 200);
    EXPECT_EQ(room->dirtCount[2], 0);
    size_t mark = traceMark();
    brushClean(2);
    EXPECT_EQ(room->dirtCount[2], 200);
    EXPECT_EQ(room->sinkItems, 0);  // the counters after the stains' are untouched
    EXPECT_EQ(room->spongeTick, 0);
    // The last stain takes the brush out of the hand: it leaves and no longer follows the finger.
    EXPECT_FALSE(room->objectEnabled[K::kBrush]);
    EXPECT_EQ(count("sfx m_sparking.mp3", mark), 1);
    move({500, 300});
    seconds(0.5);
    EXPECT_EQ(obj(K::kBrush)->position(), (Vec2{1300, 130}));

    mark = traceMark();
    up({500, 300});
    EXPECT_EQ(count("sfx-stop-all", mark), 0);
    seconds(0.45);
    EXPECT_TRUE(obj(K::kBrush)->isVisible());
    EXPECT_FALSE(room->objectEnabled[K::kBowl]);
    seconds(0.1);
    EXPECT_FALSE(obj(K::kBrush)->isVisible());
    EXPECT_TRUE(room->objectEnabled[K::kBowl]);
    EXPECT_TRUE(room->objectEnabled[K::kDirtyPan]);
    expectHintAt(obj(K::kHand), {310, 355});
    expectHintAt(obj(K::kArrow), {790, 490});
}

// ---------------------------------------------------------------- the sink

TEST_F(KitchenTest, DishesGoIntoTheSinkInEitherOrderAndAHeldPanStaysThere) {
    playTo(4);
    // The pan first; the finger stays down well past its drop sequence.
    carry(kPanOnTable, kInSink);
    EXPECT_FALSE(room->objectEnabled[K::kDirtyPan]);
    EXPECT_TRUE(room->isBusy);
    seconds(0.7);
    EXPECT_FALSE(room->isBusy);
    EXPECT_EQ(room->sinkItems, 1);
    up(kInSink);
    seconds(0.6);
    EXPECT_EQ(obj(K::kDirtyPan)->position(), (Vec2{818, 460}));
    EXPECT_FALSE(room->isBusy);

    // The bowl let go short of the sink goes back to the table with its dirt.
    drag(kBowlOnTable, {600, 300});
    seconds(0.55);
    EXPECT_EQ(obj(K::kBowl)->position(), (Vec2{320, 280}));
    EXPECT_EQ(obj(K::kBowlDirt)->position(), (Vec2{320, 280}));
    EXPECT_FALSE(room->isBusy);
    EXPECT_FALSE(room->objectEnabled[K::kDishSoap]);

    size_t mark = traceMark();
    drag(kBowlOnTable, kInSink);
    EXPECT_EQ(count("sfx m_hammer.mp3", mark), 1);
    seconds(0.75);
    EXPECT_EQ(obj(K::kBowl)->position(), (Vec2{800, 438}));
    EXPECT_EQ(obj(K::kBowlDirt)->position(), (Vec2{800, 438}));
    EXPECT_EQ(room->sinkItems, 2);
    EXPECT_TRUE(room->objectEnabled[K::kDishSoap]);
    expectHintAt(obj(K::kHand), {622, 550});
    expectHintAt(obj(K::kArrow), {818, 510});
    seconds(0.3);
    EXPECT_EQ(obj(K::kSponge)->position(), (Vec2{860, 490}));
}

TEST_F(KitchenTest, DishSoapPoursTwoDropsAndHandsOverToTheSponge) {
    playTo(5);
    // Its target is the sink 50 points below the finger.
    drag({622, 500}, kInSink, 1);
    seconds(0.55);
    EXPECT_EQ(obj(K::kDishSoap)->position(), (Vec2{604, 462}));
    EXPECT_FALSE(room->isBusy);
    size_t mark = traceMark();
    carry({622, 500}, kInSink + Vec2{0, 50}, 1);
    EXPECT_TRUE(room->isBusy);
    up(kInSink);
    const int dropped = frame() - 2;
    auto at = [&](double t) { te.frames(dropped + frames(t) - frame()); };
    at(0.85);
    EXPECT_EQ(obj(K::kDishSoap)->position(), (Vec2{730, 570}));
    EXPECT_FLOAT_EQ(obj(K::kDishSoap)->rotation(), 80);
    EXPECT_TRUE(obj(K::kSoapDrop)->isVisible());
    at(1.35);
    EXPECT_EQ(count("sfx m_soap.mp3", mark), 2);
    EXPECT_TRUE(room->isBusy);
    EXPECT_FALSE(room->objectEnabled[K::kSponge]);
    at(1.45);
    EXPECT_FALSE(room->isBusy);
    EXPECT_FALSE(obj(K::kSoapDrop)->isVisible());
    EXPECT_TRUE(room->objectEnabled[K::kSponge]);
    EXPECT_FALSE(room->objectEnabled[K::kDishSoap]);
    at(2.1);
    EXPECT_EQ(obj(K::kDishSoap)->position(), (Vec2{604, 462}));
    EXPECT_FLOAT_EQ(obj(K::kDishSoap)->rotation(), 0);
    const float s = obj(K::kSponge)->scale();
    seconds(0.1);
    EXPECT_NE(obj(K::kSponge)->scale(), s);  // it pulses
    mark = traceMark();
    tap({604, 462});
    EXPECT_EQ(count("sfx m_click.mp3", mark), 0);
}

TEST_F(KitchenTest, ScrubbingTakes75CountedMovesAndTheSpongeFollowsTheFingerToTheEnd) {
    playTo(6);
    down({818, 460});
    for (int n : {K::kBowl, K::kDirtyPan, K::kCleanPan}) EXPECT_FLOAT_EQ(obj(n)->scale(), 1.3f) << n;
    size_t mark = traceMark();
    struct Step { int moves; uint8_t froth; int sounds; };
    for (Step s : {Step{10, 0, 0}, Step{11, 0, 1}, Step{24, 0, 2}, Step{25, 85, 2}, Step{49, 85, 4},
                   Step{50, 170, 4}, Step{74, 170, 7}}) {
        rubUntil(kInSink, [&] { return room->scrubCount >= 2 * s.moves; });
        EXPECT_EQ(obj(K::kBowlFroth)->opacity(), s.froth) << s.moves;
        EXPECT_EQ(obj(K::kPanFroth)->opacity(), s.froth) << s.moves;
        EXPECT_EQ(count("sfx m_soap.mp3", mark), s.sounds) << s.moves;
    }
    EXPECT_FALSE(room->objectEnabled[K::kClosedTap]);
    move(kInSink);
    EXPECT_EQ(room->scrubCount, 150);
    EXPECT_EQ(obj(K::kBowlFroth)->opacity(), 255);
    EXPECT_EQ(count("sfx-stop-all", mark), 1);
    EXPECT_FALSE(room->objectEnabled[K::kSponge]);
    EXPECT_TRUE(room->objectEnabled[K::kClosedTap]);
    expectHintAt(obj(K::kHand), {700, 600});
    for (int i = 0; i < 10; ++i) move(kInSink);
    EXPECT_EQ(room->scrubCount, 150);

    move({500, 200});
    seconds(0.6);
    EXPECT_EQ(obj(K::kSponge)->position(), (Vec2{500, 200}));
    up({500, 200});
    EXPECT_TRUE(room->isBusy);
    seconds(0.55);
    EXPECT_EQ(obj(K::kSponge)->position(), (Vec2{660, 417}));
    EXPECT_FALSE(room->isBusy);
}

// ---------------------------------------------------------------- the tap and rinsing

TEST_F(KitchenTest, TheTouchThatOpensTheTapCanAlsoPickUpTheBowl) {
    playTo(7);
    const eng::Rect tapBox = obj(K::kClosedTap)->boundingBox(), bowlBox = obj(K::kBowl)->boundingBox();
    const Vec2 both{std::round((std::max(tapBox.minX(), bowlBox.minX()) + std::min(tapBox.maxX(), bowlBox.maxX())) / 2),
                    std::round((std::max(tapBox.minY(), bowlBox.minY()) + std::min(tapBox.maxY(), bowlBox.maxY())) / 2)};
    ASSERT_TRUE(tapBox.contains(both) && bowlBox.contains(both));
    size_t mark = traceMark();
    down(both);
    EXPECT_EQ(count("sfx m_click.mp3", mark), 2);  // one for the tap, one for the bowl
    EXPECT_EQ(count("touch " + std::to_string(int(both.x)) + " " + std::to_string(int(both.y)) + " claimed", mark), 1);
    EXPECT_TRUE(room->rinsePhase);
    EXPECT_EQ(room->selectedObject, K::kBowl);
    EXPECT_FALSE(obj(K::kClosedTap)->isVisible());
    for (int n : {K::kOpenTap, K::kTapWater, K::kSinkWater}) EXPECT_TRUE(obj(n)->isVisible()) << n;
    expectHintAt(obj(K::kHand), {870, 545});  // picking a dish to rinse leaves the hand up
    expectHintAt(obj(K::kArrow), {735, 480});
    EXPECT_EQ(count("sfx m_shower.mp3", mark), 1);
    seconds(2);
    EXPECT_EQ(count("sfx m_shower.mp3", mark), 2);  // the water runs on
}

TEST_F(KitchenTest, TheBowlIsRinsedBeforeThePanAndThenTheWaterStops) {
    playTo(8);
    size_t mark = traceMark();
    tap(kPanInSink);  // the pan waits for the bowl
    EXPECT_EQ(count("sfx m_click.mp3", mark), 0);

    carry({800, 438}, kBesideSponge, 1);
    EXPECT_TRUE(room->isBusy);
    EXPECT_TRUE(obj(K::kArrow)->isVisible());
    up(kBesideSponge);
    const int dropped = frame() - 2;
    auto at = [&](double t) { te.frames(dropped + frames(t) - frame()); };
    at(0.45);
    EXPECT_EQ(obj(K::kBowl)->position(), (Vec2{762, 405}));
    EXPECT_GT(obj(K::kRinseSplash)->opacity(), 200);
    at(0.65);
    EXPECT_FALSE(obj(K::kBowlFroth)->isVisible());
    EXPECT_FALSE(obj(K::kBowlDirt)->isVisible());
    EXPECT_FALSE(room->objectEnabled[K::kDirtyPan]);
    at(0.75);
    EXPECT_EQ(obj(K::kBowl)->position(), (Vec2{320, 280}));  // back on the table
    EXPECT_EQ(room->rinsedItems, 1);
    EXPECT_TRUE(room->objectEnabled[K::kDirtyPan]);
    EXPECT_FALSE(room->isBusy);

    carry(kPanInSink, kBesideSponge, 1);
    up(kBesideSponge);
    const int panDropped = frame() - 2;
    auto panAt = [&](double t) { te.frames(panDropped + frames(t) - frame()); };
    panAt(0.7);
    EXPECT_FALSE(obj(K::kDirtyPan)->isVisible());
    EXPECT_TRUE(obj(K::kCleanPan)->isVisible());
    EXPECT_TRUE(room->isBusy);
    mark = traceMark();
    panAt(1.65);
    EXPECT_EQ(room->rinsedItems, 2);
    EXPECT_FALSE(room->isBusy);
    EXPECT_EQ(obj(K::kCleanPan)->position(), (Vec2{358, 318}));
    EXPECT_FLOAT_EQ(obj(K::kCleanPan)->scale(), 1);
    EXPECT_FLOAT_EQ(obj(K::kBowl)->scale(), 1);
    EXPECT_EQ(count("sfx-stop-all", mark), 1);
    EXPECT_EQ(count("sfx m_sparking.mp3", mark), 1);
    EXPECT_EQ(room->sparkleEmitter->position(), (Vec2{970, 450}));
    EXPECT_TRUE(obj(K::kClosedTap)->isVisible());
    for (int n : {K::kOpenTap, K::kTapWater, K::kRinseSplash}) EXPECT_FALSE(obj(n)->isVisible()) << n;
    EXPECT_FALSE(room->objectEnabled[K::kClosedTap]);
    EXPECT_TRUE(room->objectEnabled[K::kSpoon1]);
    EXPECT_TRUE(room->objectEnabled[K::kSpoon2]);
    expectHintAt(obj(K::kHand), {1000, 550});
    expectHintAt(obj(K::kArrow), {795, 630});
    seconds(1.1);
    EXPECT_EQ(obj(K::kSinkWater)->opacity(), 0);
    mark = traceMark();
    seconds(4);
    EXPECT_EQ(count("sfx m_shower.mp3", mark), 0);
}

TEST_F(KitchenTest, ADishLetGoBesideTheTapGoesBackIntoTheSinkWithItsFroth) {
    playTo(8);
    drag({800, 438}, {500, 300}, 1);
    EXPECT_TRUE(room->isBusy);
    seconds(0.55);
    EXPECT_FALSE(room->isBusy);
    EXPECT_EQ(obj(K::kBowl)->position(), (Vec2{800, 438}));
    EXPECT_EQ(obj(K::kBowlDirt)->position(), (Vec2{800, 438}));
    EXPECT_EQ(obj(K::kBowlFroth)->position(), (Vec2{798, 445}));
    EXPECT_TRUE(room->objectEnabled[K::kBowl]);
    EXPECT_EQ(room->rinsedItems, 0);
}

// ---------------------------------------------------------------- spoons, fresh food, the door

TEST_F(KitchenTest, TheSpoonHungLastDecidesHowTheOutlinesLook) {
    struct Case { int first, second; uint8_t opacity; bool turning; };
    for (Case c : {Case{K::kSpoon2, K::kSpoon1, 55, true}, Case{K::kSpoon1, K::kSpoon2, 40, false}}) {
        SCOPED_TRACE(c.second);
        director().runWithScene(Scene_Kitchen::createScene());
        te.frames(1);
        room = layer<Scene_Kitchen>();
        playTo(9);
        hangSpoons(c.first, c.second);
        EXPECT_EQ(room->spoonsHung, 2);
        EXPECT_EQ(obj(K::kSpoon1)->position(), (Vec2{800, 577}));
        EXPECT_EQ(obj(K::kSpoon2)->position(), (Vec2{840, 577}));
        for (int k = 1; k <= 4; ++k) {
            eng::Sprite* outline = obj(K::kRotten + k - 1);
            EXPECT_TRUE(outline->isVisible()) << k;
            EXPECT_EQ(outline->opacity(), c.opacity) << k;
            EXPECT_FLOAT_EQ(outline->scale(), 0.8f) << k;
            EXPECT_FALSE(room->objectEnabled[K::kRotten + k - 1]) << k;
            EXPECT_TRUE(room->objectEnabled[K::kFreshFood + k - 1]) << k;
            const float turned = outline->rotation();
            te.frames(1);
            EXPECT_EQ(outline->rotation() != turned, c.turning) << k;
            EXPECT_EQ(outline->position(), room->rottenPos[k]) << k;
        }
        expectHintAt(obj(K::kHand), {126, 200});
        EXPECT_FLOAT_EQ(obj(K::kHand)->rotation(), 0);
        expectHintAt(obj(K::kArrow), {180, 520});
        EXPECT_EQ(room->sparkleEmitter->position(), (Vec2{815, 570}));
    }
}

TEST_F(KitchenTest, ASpoonLetGoShortOfTheRackSpinsBackAndPulsesAgain) {
    playTo(9);
    carry(kOnlySpoon[2], {700, 400}, 1);
    EXPECT_EQ(obj(K::kSpoon2)->runningActionCount(), 0);  // picking it stops its pulse
    size_t mark = traceMark();
    up({700, 400});
    EXPECT_EQ(count("sfx-stop-all", mark), 1);
    seconds(0.55);
    EXPECT_EQ(obj(K::kSpoon2)->position(), (Vec2{960, 488}));
    EXPECT_FLOAT_EQ(std::fmod(obj(K::kSpoon2)->rotation(), 360.0f), 0);
    EXPECT_FALSE(room->isBusy);
    const float s = obj(K::kSpoon2)->scale();
    seconds(0.1);
    EXPECT_NE(obj(K::kSpoon2)->scale(), s);
    EXPECT_EQ(room->spoonsHung, 0);
}

TEST_F(KitchenTest, EachSpoonIsPickedWhereItIsDrawn) {
    playTo(9);
    // They stand side by side and the spatula comes first in the pick order: a touch on the
    // ladle's bowl, its handle or its inner edge still takes the ladle.
    struct Case { Vec2 at; int spoon; };
    for (Case c : {Case{{960, 452}, K::kSpoon2}, Case{{960, 540}, K::kSpoon2}, Case{{998, 470}, K::kSpoon2},
                   Case{{1040, 440}, K::kSpoon1}, Case{{1040, 540}, K::kSpoon1}, Case{{1082, 440}, K::kSpoon1}}) {
        down(c.at);
        EXPECT_EQ(room->selectedObject, c.spoon) << c.at.x << ", " << c.at.y;
        up(c.at);
        seconds(0.6);
    }
}

TEST_F(KitchenTest, FreshFoodFitsOnlyItsOwnOutline) {
    playTo(10);
    size_t mark = traceMark();
    tap(room->rottenPos[2] + Vec2{0, 20});  // an outline is no item
    EXPECT_EQ(count("sfx m_click.mp3", mark), 0);

    drag(kOnlyFood[1], room->rottenPos[2], 1);
    EXPECT_EQ(room->foodStored, 0);
    EXPECT_TRUE(obj(K::kRotten + 1)->isVisible());
    seconds(0.55);
    EXPECT_EQ(obj(K::kFreshFood)->position(), room->foodPos[1]);
    EXPECT_FALSE(room->isBusy);

    mark = traceMark();
    carry(kOnlyFood[1], room->rottenPos[1]);
    EXPECT_FALSE(obj(K::kRotten)->isVisible());
    EXPECT_FALSE(obj(K::kArrow)->isVisible());
    EXPECT_EQ(count("sfx woosh1.mp3", mark), 1);
    up(room->rottenPos[1]);
    seconds(0.55);
    EXPECT_EQ(obj(K::kFreshFood)->position(), room->rottenPos[1]);
    EXPECT_EQ(room->foodStored, 1);
    EXPECT_FALSE(room->objectEnabled[K::kOpenFridge]);
}

TEST_F(KitchenTest, ClosingTheFridgeCompletesTheLevel) {
    playTo(10);
    tap(kOnFridgeDoor);  // not before all the food is in
    EXPECT_TRUE(obj(K::kOpenFridge)->isVisible());
    storeFood();
    EXPECT_TRUE(room->objectEnabled[K::kOpenFridge]);
    expectHintAt(obj(K::kHand), {30, 390});

    size_t mark = traceMark();
    tap(kOnFridgeDoor);
    EXPECT_EQ(count("touch 60 420 unclaimed", mark), 1);
    EXPECT_EQ(count("sfx f-door.mp3", mark), 1);
    EXPECT_FALSE(room->objectEnabled[K::kOpenFridge]);
    tap(kOnFridgeDoor);
    EXPECT_EQ(count("sfx f-door.mp3", mark), 1);
    seconds(0.5);
    EXPECT_FALSE(obj(K::kOpenFridge)->isVisible());
    EXPECT_TRUE(obj(K::kClosedFridge)->isVisible());
    EXPECT_FALSE(obj(K::kHand)->isVisible());
    for (int k = 0; k < 4; ++k) EXPECT_FALSE(obj(K::kFreshFood + k)->isVisible());
    seconds(2);
    EXPECT_EQ(count("sfx m_scene_done.mp3", mark), 1);
    EXPECT_NEAR(timeOf("sfx m_scene_done.mp3") - timeOf("sfx f-door.mp3"), 2.5, 0.02);
    EXPECT_FALSE(room->completePopup->isVisible());
    seconds(3.8);
    EXPECT_TRUE(room->completePopup->isVisible());
    for (int k = 0; k < 7; ++k) EXPECT_EQ(count("sfx m_random_" + std::to_string(k) + ".mp3", mark), 0);
}

TEST_F(KitchenTest, AfterEachDropAndFourQuietSecondsTheHintsPointAtTheNextItem) {
    sprayGerms();
    eng::Sprite* hand = obj(K::kHand);
    eng::Sprite* arrow = obj(K::kArrow);
    // Rotten food 1, then 4, 3 and 2 (the lower ones first): after each drop the hand comes back
    // by the next one and the arrow on the dustbin.
    const int rottenOrder[] = {1, 4, 3, 2};
    for (int i = 0; i < 3; ++i) {
        drag(kOnlyRotten[rottenOrder[i]], kOverTheBin);
        te.frames(kIdleFrames);
        EXPECT_TRUE(hintBy(hand, obj(K::kRotten + rottenOrder[i + 1] - 1))) << i;
        EXPECT_TRUE(hintBy(arrow, obj(K::kDustbin))) << i;
    }
    drag(kOnlyRotten[2], kOverTheBin);
    seconds(1);
    for (int k = 1; k <= 2; ++k) {
        drag(kOnlyTrash[k], kOverTheBin);
        te.frames(kIdleFrames);
        EXPECT_TRUE(hintBy(hand, obj(K::kTrash + k))) << k;
        EXPECT_TRUE(hintBy(arrow, obj(K::kDustbin))) << k;
    }
    // A tap on the floor hides nothing and starts the wait again; the hand stays by trash 3.
    tap(kOnTheFloor);
    EXPECT_TRUE(hintBy(hand, obj(K::kTrash + 2)));
    drag(kOnlyTrash[3], kOverTheBin);
    seconds(2.2);  // the brush has arrived
    // The brush was let go with stain 1 still dirty: the hand on the brush, the arrow on a stain.
    down({1000, 120});
    brushClean(1);
    up({700, 200});
    te.frames(kIdleFrames);
    EXPECT_TRUE(hintBy(hand, obj(K::kBrush)));
    EXPECT_TRUE(hintBy(arrow, obj(K::kDirt + 1)));
}
