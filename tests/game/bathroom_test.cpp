// The bathroom: trash order and drops, the rubbing steps, releases, the three close-ups and the end.
#include <array>
#include <cmath>
#include <ostream>
#include <string>

#include "game/levels/bathroom/scene_bathroom.h"
#include "tests/game/game_fixture.h"

using namespace game;
using eng::Vec2;
using B = Scene_Bathroom;

namespace {

// Resting places of the tools, and finger points whose probes land on each step's target.
constexpr Vec2 kFloorBrushRest{800, 145};
constexpr Vec2 kLongBrushRest{890, 220};
constexpr Vec2 kClothRest{890, 105};
// Shared by six tools, each while it has its turn in a close-up: the cloth at the sink, the soap,
// the cleaner, the toilet brush, the scrub brush and the commode cloth. A press here therefore
// picks whichever of them the current stage has enabled.
constexpr Vec2 kToolRest{200, 150};
// This is the one rest constant that is not the sprite's own position. A carried shower sits at
// the finger plus (40, -170), so a finger at (90, 125) corresponds to the resting place (130,
// -45).
constexpr Vec2 kShowerGrip{90, 125};  // on the shower head resting at (130, -45)
constexpr Vec2 kGrinderRest{120, 120};
constexpr Vec2 kPaintBrushRest{830, 100};
// The bin stands at (970, 145). Moving a piece here is enough to drop it; the finger need not
// lift.
constexpr Vec2 kOverBin{970, 200};
constexpr Vec2 kOnFloorStain1{623, 115};
constexpr Vec2 kOnFloorStain2{490, 255};
// Lower than the stain on purpose: the sparkles for this stain appear at (780, 480), 90 points
// above the finger. Wall stain 2 has the same gap, 490 against 580.
constexpr Vec2 kOnWallStain1{780, 390};
constexpr Vec2 kOnWallStain2{335, 490};
constexpr Vec2 kOnSinkStain2{540, 330};
constexpr Vec2 kOnSinkStain1{545, 265};
// The water comes out at the finger plus (200, 50), so this finger point puts it at (555, 315),
// close to the stain at (545, 265).
constexpr Vec2 kShowerOnSinkStain1{355, 265};
constexpr Vec2 kOnCommodeStain1{523, 303};
constexpr Vec2 kOnBowl{530, 340};
constexpr Vec2 kOnRim{550, 465};
constexpr Vec2 kOnFoot{535, 10};
// Both grinder points lie 80 points left of their scratch: 310 against 390 here, and 620 against
// 700 for the second.
constexpr Vec2 kGrinderOnScratch1{310, 220};
constexpr Vec2 kGrinderOnScratch2{620, 220};
// A carried paint brush hangs at the finger plus (-32, -55). From (430, 300) it sits at (398,
// 245), over the first scratch at (390, 220); the second point is shifted by the same 310 points
// as the scratches are.
constexpr Vec2 kPaintOnScratch1{430, 300};
constexpr Vec2 kPaintOnScratch2{740, 300};
constexpr Vec2 kSinkTap{147, 375};
constexpr Vec2 kCommodeTap{455, 380};
constexpr Vec2 kBathtubTap{858, 300};

// The hint sprites bob by 10 points; placed mid-bob, they swing within 10 points of their place.
bool bobsAt(const eng::Sprite* s, Vec2 at) {
    Vec2 d = s->position() - at;
    // A hint meant for y 70 passes anywhere from 59.99 to 80.01, so the check holds at whatever
    // phase of the bob it is made. The x must match, because the bob is vertical.
    return std::fabs(d.x) < 0.01f && std::fabs(d.y) < 10.01f;
}

} // namespace

// Each stage method below replays the room from its first frame by calling the stage before it, so
// a test calls one stage, once, on its fresh fixture. Calling a second one would try to throw
// trash that is already in the bin.
class BathroomTest : public RoomTest<Scene_Bathroom> {
public:
    /// Trace time of the last frame stepped.
    double now() { return double(frame() - 1) / eng::kFramesPerSecond; }
    /// The trace time of the last `event`, or -1.
    double lastTimeOf(const std::string& event) {
        double t = -1;
        // A trace line is a time, a space and the event. The text after the first space must equal
        // the event as a whole, and stod reads the leading number and stops at the space. The scan
        // goes on after a match, so a later one replaces an earlier one.
        for (const std::string& line : timedEvents())
            if (line.substr(line.find(' ') + 1) == event) t = std::stod(line);
        return t;
    }
    /// Praise lines played since `mark`.
    int praise(size_t mark) {
        int n = 0;
        // rfind with position 0 is a starts-with test. Matching the prefix alone leaves open which
        // of the praise lines was played.
        for (const std::string& e : events(mark)) n += e.rfind("sfx m_random_", 0) == 0;
        return n;
    }
    /// Moves wiggling a little about `at` until `counter` reaches `until` (or a move limit).
    void rubTo(const int& counter, int until, Vec2 at) {
        // The counter is a reference to the room's own field, so the loop sees it change after
        // each move. The finger alternates between 20 right, 5 up and 20 left, 5 down of the
        // point, so both ends must still hit the target. If the counter is already there, no move
        // is made.
        for (int i = 0; counter < until && i < 1000; ++i) move(i % 2 ? at - Vec2{20, 5} : at + Vec2{20, 5});
        // Fails when the move limit ran out or when the counter stepped past the goal. A counted
        // move adds 2, so goals must be even. A fatal assertion inside a helper leaves only the
        // helper; the calling test carries on.
        ASSERT_EQ(counter, until);
    }
    /// Picks the tool at `rest`, rubs its step on `at` to the end and lets go.
    void rubStep(Vec2 rest, const int& counter, Vec2 at, double after = 1.1) {
        // The default wait fits the usual hand-over: the next tool is enabled 0.5 s after the
        // finish and slides for another 0.5 s, which leaves 0.1 s to spare. Steps that close a
        // close-up pass a longer wait.
        down(rest);
        rubTo(counter, 200, at);
        up(at);
        seconds(after);
    }

    // The stages, each played from the one before; each ends when the next tool is ready.
    void throwTrash(int n) {
        // Positions are numbered from 1 while the objects start at kTrash, so piece n is object
        // kTrash + n - 1.
        down(room->trashPos[n]);
        move(kOverBin);
        up(kOverBin);
        // The flight into the bin takes 0.6 s and the next piece can be picked only after it
        // lands.
        seconds(1);
    }
    void clearTrash() {
        // The room accepts no pick during its first half second.
        seconds(0.5);
        for (int n = 1; n <= 3; ++n) throwTrash(n);
        // The brush reaches its place 2.1 s after the third drop: 0.6 s of flight, then 1.5 s.
        // throwTrash has already waited one second of that, so two more are enough.
        seconds(2);
    }
    void cleanFloor1() {
        clearTrash();
        rubStep(kFloorBrushRest, room->floorCount1, kOnFloorStain1);
    }
    void cleanFloor() {
        cleanFloor1();
        rubStep(kLongBrushRest, room->floorCount2, kOnFloorStain2);
    }
    void cleanWalls() {
        cleanFloor();
        down(kClothRest);
        // Stain 2 must come first, since rubbing stain 1 counts nothing until it is done. The
        // cloth stays in hand for both, so there is one press and one release.
        rubTo(room->wallCount2, 200, kOnWallStain2);
        rubTo(room->wallCount1, 200, kOnWallStain1);
        up(kOnWallStain1);
        // The sink is enabled at the finish itself; this wait only lets the cloth and the stains
        // go away, which happens within half a second.
        seconds(0.6);
    }
    void openSink() {
        cleanWalls();
        tap(kSinkTap);
        // The close-up is full size after 1 s, the cloth is enabled by 1.6 s and stands in its
        // place by 2.1 s.
        seconds(2.1);
    }
    void wipeSink() {
        openSink();
        // The same cloth as on the walls, but it now rests beside the sink, so it is picked at
        // kToolRest and not at kClothRest.
        rubStep(kToolRest, room->sinkCount, kOnSinkStain2);
    }
    void soapSink() {
        wipeSink();
        rubStep(kToolRest, room->soapCount, kOnSinkStain1);
    }
    void cleanSink() {
        soapSink();
        // The close-up shuts 2.5 s after the rinse and the commode is enabled one second later,
        // which makes 3.5 s before it can be tapped.
        rubStep(kShowerGrip, room->rinseCount, kShowerOnSinkStain1, 3.6);
    }
    void openCommode() {
        cleanSink();
        tap(kCommodeTap);
        seconds(2.1);
    }
    void pourCleaner() {
        openCommode();
        down(kToolRest);
        // Reaching the stain starts the pour, which then runs by itself; the release that follows
        // changes nothing.
        move(kOnCommodeStain1);
        up(kOnCommodeStain1);
        // Covers both pours, the cleaner leaving and the pause before the toilet brush is offered.
        seconds(9);
    }
    void scrubBowl() {
        pourCleaner();
        rubStep(kToolRest, room->toiletCount, kOnBowl);
    }
    void scrubRim() {
        scrubBowl();
        rubStep(kToolRest, room->scrubCount, kOnRim);
    }
    void cleanCommode() {
        scrubRim();
        // The commode closes 2 s after the finish and the bathtub is enabled about a second after
        // that.
        rubStep(kToolRest, room->wipeCount, kOnFoot, 3.2);
    }
    void openBathtub() {
        cleanCommode();
        tap(kBathtubTap);
        seconds(2.1);
    }
    // Tools caught on the move: sliding in, or on their way back after a release.
    void floorBrushSlidingIn() {
        seconds(0.5);
        throwTrash(1);
        throwTrash(2);
        down(room->trashPos[3]);
        move(kOverBin);
        up(kOverBin);
        seconds(1.85);  // trash 3 lands after 0.6 s; the brush slides in from 1 s to 1.5 s after that
    }
    void cleanerSlidingIn() {
        cleanSink();
        tap(kCommodeTap);
        // Half a second less than openCommode waits, which stops while the cleaner is already
        // enabled but still short of its place.
        seconds(1.6);
    }
    void soapOnItsWayBack() {
        wipeSink();
        down(kToolRest);
        // 40 is 20 counted moves, well short of the finish, so the release sends the soap back
        // instead of retiring it.
        rubTo(room->soapCount, 40, kOnSinkStain1);
        up(kOnSinkStain1);
        seconds(0.2);
    }
    void grinderOnItsWayBack() {
        openBathtub();
        down(kGrinderRest);
        rubTo(room->grindCount1, 20, kGrinderOnScratch1);
        up(kGrinderOnScratch1);
        // Short enough to leave the grinder still travelling; it is home within 0.8 s.
        seconds(0.2);
    }
    void grindBathtub() {
        openBathtub();
        down(kGrinderRest);
        // Scratch 1 has to be ground away before scratch 2 counts, and one hold of the grinder
        // serves both.
        rubTo(room->grindCount1, 200, kGrinderOnScratch1);
        rubTo(room->grindCount2, 200, kGrinderOnScratch2);
        up(kGrinderOnScratch2);
        seconds(1.1);
    }

};

// Everything a child picks or taps is at least 80 points each way, as it is drawn when it
// takes the touch.
TEST_F(BathroomTest, EverythingAChildPicksIsAtLeast80PointsEachWay) {
    // The three pieces of trash have consecutive object numbers, hence kTrash, + 1 and + 2. The
    // number streamed into each check tells which object failed.
    for (int n : {B::kTrash, B::kTrash + 1, B::kTrash + 2, B::kFloorBrush, B::kLongBrush, B::kCloth, B::kSink,
                  B::kSoap, B::kShower, B::kCommode, B::kCleaner, B::kScrubBrush, B::kToiletBrush, B::kCommodeCloth,
                  B::kBathtub, B::kGrinder, B::kPaintBrush}) {
        eng::Sprite* s = obj(n);
        s->setRotation(0);  // the cleaner is tipped; its box is taken upright here
        EXPECT_GE(s->boundingBox().size.width, 80) << n;
        EXPECT_GE(s->boundingBox().size.height, 80) << n;
    }
}

// Start-up state first, then the first half second, then the turn order of the trash. The whole
// enabled table is scanned both times, so an object that becomes available too early is caught as
// well.
TEST_F(BathroomTest, NothingCanBePickedForHalfASecondThenOnlyTrashOne) {
    EXPECT_EQ(room->selectedObject, B::kTrash);
    EXPECT_EQ(te.audio.musicVolume(), 0.2f);
    EXPECT_FLOAT_EQ(obj(B::kCleaner)->rotation(), -45);
    EXPECT_EQ(obj(B::kCleanerLayer1)->opacity(), 0);
    for (int n = 0; n < B::kObjectCount; ++n) EXPECT_FALSE(room->objectEnabled[n]) << n;
    size_t mark = traceMark();
    tap(room->trashPos[1]);
    // The trace holds the touch point, so this also fixes the first piece at (260, 123). Unclaimed
    // means that no drag began.
    EXPECT_EQ(count("touch 260 123 unclaimed", mark), 1);
    EXPECT_FALSE(obj(B::kHand)->isVisible());

    seconds(0.5);
    EXPECT_EQ(obj(B::kDustbin)->position(), (Vec2{970, 145}));
    EXPECT_EQ(obj(B::kDustbinLayer)->position(), (Vec2{970, 145}));
    EXPECT_TRUE(room->objectEnabled[B::kTrash]);
    for (int n = B::kTrash + 1; n < B::kObjectCount; ++n) EXPECT_FALSE(room->objectEnabled[n]) << n;
    EXPECT_TRUE(obj(B::kHand)->isVisible());
    EXPECT_TRUE(obj(B::kArrow)->isVisible());
    float lowest = 1e9f, highest = -1e9f;
    // bobsAt alone would accept a hint that stands still, so the lowest and highest points are
    // collected and their distance must come to the full 10 points.
    for (int i = 0; i < 36; ++i) {
        te.frames(1);
        EXPECT_TRUE(bobsAt(obj(B::kHand), room->hintPos[1]));
        EXPECT_TRUE(bobsAt(obj(B::kArrow), {970, 300}));
        lowest = std::min(lowest, obj(B::kHand)->position().y);
        highest = std::max(highest, obj(B::kHand)->position().y);
    }
    EXPECT_NEAR(highest - lowest, 10, 0.5);

    // Trash 2 and 3 before their turn do nothing.
    mark = traceMark();
    tap(room->trashPos[2]);
    tap(room->trashPos[3]);
    // The click sound marks a successful pick throughout these tests, so a count of zero proves
    // that the touch was ignored.
    EXPECT_EQ(count("sfx m_click.mp3", mark), 0);
    EXPECT_EQ(count("touch 96 90 unclaimed", mark), 1);
    EXPECT_EQ(count("touch 800 65 unclaimed", mark), 1);
    down(room->trashPos[1]);
    EXPECT_EQ(count("touch 260 123 claimed", mark), 1);
    EXPECT_TRUE(room->dragLive);
    EXPECT_FALSE(obj(B::kHand)->isVisible());
    EXPECT_EQ(room->selectedObject, B::kTrash);
}

TEST_F(BathroomTest, TrashLetGoOnTheFloorSpinsBackAndTheHandReturnsUnderIt) {
    seconds(0.5);
    down(room->trashPos[1]);
    move({500, 200});
    EXPECT_EQ(obj(B::kTrash)->position(), (Vec2{500, 200}));
    size_t mark = traceMark();
    up({500, 200});
    // The stop of all sounds is the trace of a release that sends the object back. Other tests
    // look for its absence to show that a release was ignored.
    EXPECT_EQ(count("sfx-stop-all", mark), 1);
    EXPECT_TRUE(room->isBusy);
    EXPECT_EQ(room->currentTrash, B::kTrash);
    // Busy on its way back: it cannot be caught.
    tap({480, 195});
    // The tap is 20 points from where the piece was let go, so it lands on or near it. It stays
    // unclaimed because the room is busy.
    EXPECT_EQ(count("touch 480 195 unclaimed", mark), 1);
    seconds(0.8);
    EXPECT_FALSE(room->isBusy);
    EXPECT_EQ(obj(B::kTrash)->position(), room->trashPos[1]);
    // The piece spins on its way home. Taking the angle modulo 360 accepts any number of full
    // turns, provided it ends upright.
    EXPECT_NEAR(std::fmod(obj(B::kTrash)->rotation(), 360.0f), 0, 0.01);
    EXPECT_TRUE(obj(B::kHand)->isVisible());
    EXPECT_TRUE(bobsAt(obj(B::kHand), room->hintPos[1]));
    EXPECT_EQ(room->trashDone, 0);
    EXPECT_TRUE(room->objectEnabled[B::kTrash]);
}

// Reaching the bin ends the drag while the finger is still down. From then on the flight owns the
// piece, and neither a move nor the release may disturb it.
TEST_F(BathroomTest, DroppedTrashFliesIntoTheBinAndIsUsedUp) {
    seconds(0.5);
    down(room->trashPos[1]);
    size_t mark = traceMark();
    move(kOverBin);
    EXPECT_FALSE(room->dragLive);
    EXPECT_TRUE(room->isBusy);
    EXPECT_FALSE(obj(B::kArrow)->isVisible());
    EXPECT_EQ(count("sfx trash.mp3", mark), 1);
    // The finger no longer moves it, and the release does not send it back.
    move({300, 300});
    // If the drag were still live, the piece would sit exactly at the finger.
    EXPECT_NE(obj(B::kTrash)->position(), (Vec2{300, 300}));
    up({300, 300});
    EXPECT_EQ(count("sfx-stop-all", mark), 0);
    // The landing does the bookkeeping: until then the piece is not counted and the next one is
    // not enabled.
    seconds(0.6);
    EXPECT_EQ(obj(B::kTrash)->position(), (Vec2{970, 145}));
    EXPECT_EQ(room->trashDone, 1);
    EXPECT_EQ(room->selectedObject, B::kTrash + 1);
    EXPECT_FALSE(room->isBusy);
    EXPECT_FALSE(room->objectEnabled[B::kTrash]);
    EXPECT_TRUE(room->objectEnabled[B::kTrash + 1]);
    EXPECT_TRUE(bobsAt(obj(B::kHand), room->hintPos[2]));
    // A new touch on the binned piece does nothing.
    mark = traceMark();
    tap({970, 145});
    EXPECT_EQ(count("sfx m_click.mp3", mark), 0);
}

// Times in this test run from the landing: the brush is still outside at 0.9 s, the bin is gone at
// 1.0 s, the brush rests at 1.5 s and the hints are in place by 2.0 s.
TEST_F(BathroomTest, AfterTheThirdPieceTheBinLeavesAndTheFloorBrushComes) {
    seconds(0.5);
    throwTrash(1);
    throwTrash(2);
    down(room->trashPos[3]);
    move(kOverBin);
    up(kOverBin);
    size_t mark = traceMark();
    seconds(0.6);  // trash 3 lands
    EXPECT_EQ(room->trashDone, 3);
    // No object is selected between the last piece and the first press on the brush.
    EXPECT_EQ(room->selectedObject, 0);
    EXPECT_EQ(count("sfx m_sparking.mp3", mark), 1);
    EXPECT_TRUE(room->sparkleEmitter->isActive());
    EXPECT_EQ(room->sparkleEmitter->position(), (Vec2{200, 100}));
    EXPECT_FALSE(obj(B::kHand)->isVisible());
    EXPECT_TRUE(room->objectEnabled[B::kFloorBrush]);  // enabled at once, still off-screen
    EXPECT_TRUE(obj(B::kFloorBrush)->isVisible());
    seconds(0.9);
    EXPECT_EQ(obj(B::kFloorBrush)->position(), (Vec2{1360, 120}));
    seconds(0.1);
    EXPECT_EQ(obj(B::kDustbin)->position(), (Vec2{1340, 145}));
    EXPECT_EQ(obj(B::kDustbinLayer)->position(), (Vec2{1340, 145}));
    // The binned pieces leave together with the bin and must reach the same x, or they would be
    // left lying in the room.
    for (int n = B::kTrash; n < B::kTrash + 3; ++n) EXPECT_EQ(obj(n)->position(), (Vec2{1340, 200})) << n;
    seconds(0.5);
    EXPECT_EQ(obj(B::kFloorBrush)->position(), kFloorBrushRest);
    EXPECT_FALSE(obj(B::kArrow)->isVisible());
    seconds(0.5);
    EXPECT_TRUE(bobsAt(obj(B::kHand), {800, 70}));
    EXPECT_TRUE(bobsAt(obj(B::kArrow), {623, 120}));
}

// One row per rubbing step that follows the common rule: how to get there, the tool, the
// finger point over its target and a sprite that fades with the counter.
struct RubCase {
    const char* name;
    void (BathroomTest::*reach)();
    int tool;
    Vec2 rest, on;
    // A pointer to a member, so one test body can read a different counter of the room for each
    // row.
    int Scene_Bathroom::*counter;
    // Object number of the sprite to watch. For the soap it is a bubble, which grows more opaque
    // instead of fading.
    int faded;
    std::array<int, 4> opacity;  ///< the faded sprite's opacity at 50, 100, 150 and 200
    const char* sound;
    // True just for wall stain 2, because the cloth goes straight on to wall stain 1.
    bool toolKept = false;  ///< the tool stays for a further step
};

// Opacities at counter values 50, 100, 150 and 200, that is after 25, 50, 75 and 100 counted
// moves.
constexpr std::array<int, 4> kFadingSteps{190, 125, 60, 0};

// GoogleTest finds this by argument lookup and prints the row's name in messages, where it would
// otherwise dump the bytes of the struct.
void PrintTo(const RubCase& c, std::ostream* os) { *os << c.name; }

class BathroomRubTest : public BathroomTest, public ::testing::WithParamInterface<RubCase> {};

// Runs once per row. It first plays to the step, then checks the counts on both sides of each
// threshold, then the finish and the delayed praise.
TEST_P(BathroomRubTest, NeedsExactly100CountedMovesAndFadesOnlyAtFixedCounts) {
    const RubCase& c = GetParam();
    (this->*c.reach)();
    ASSERT_TRUE(room->objectEnabled[c.tool]);
    // Bound by reference: rubTo must see the value change while it moves the finger.
    const int& counter = room->*c.counter;
    down(c.rest);
    ASSERT_EQ(room->selectedObject, c.tool);
    EXPECT_EQ(room->soundTick, 0);
    EXPECT_TRUE(obj(B::kArrow)->isVisible());
    size_t mark = traceMark();
    // Read rather than assumed, because the bubbles start from a different opacity than the
    // stains.
    const int start = obj(c.faded)->opacity();
    // Each threshold is tried one move early and exactly on it. The counter is twice the number of
    // moves, so 24 and 25 moves mean 48 and 50.
    for (int counted : {1, 24, 25, 49, 50, 74, 75, 99}) {
        rubTo(counter, 2 * counted, c.on);
        // Integer division gives the number of thresholds passed. 24 moves give 0 and the starting
        // opacity; 25 give 1 and the first entry; 99 give 3 and the third, so the last entry waits
        // for move 100.
        int stage = counted / 25;  // thresholds passed
        EXPECT_EQ(obj(c.faded)->opacity(), stage ? c.opacity[stage - 1] : start) << counted;
        EXPECT_TRUE(room->objectEnabled[c.tool]) << counted;
        EXPECT_FALSE(obj(B::kArrow)->isVisible());
    }
    EXPECT_EQ(count(std::string("sfx ") + c.sound, mark), 9);  // counted moves 11, 21, ... 91
    EXPECT_EQ(count("sfx m_sparking.mp3", mark), 0);
    rubTo(counter, 200, c.on);
    EXPECT_EQ(obj(c.faded)->opacity(), c.opacity[3]);
    EXPECT_EQ(room->objectEnabled[c.tool], c.toolKept);
    EXPECT_EQ(count("sfx m_sparking.mp3", mark), 1);
    EXPECT_TRUE(room->sparkleEmitter->isActive());
    // Moves after the finish count nothing more; the praise line comes half a second later.
    move(c.on);
    EXPECT_EQ(counter, 200);
    EXPECT_EQ(praise(mark), 0);
    seconds(0.5);
    EXPECT_EQ(praise(mark), 1);
    // The rub sound comes on every tenth counted move after the first, so move 101 would have been
    // due a tenth one. Nine shows that the extra move was not counted.
    EXPECT_EQ(count(std::string("sfx ") + c.sound, mark), 9);
}

// These rows share one finger point, one counter and the same four thresholds. Wall stain 1, the
// rinse, the pour, the grinding and the painting have rules of their own and are tested separately
// below. The names become part of the test names, so they must be unique and use letters and
// digits only.
INSTANTIATE_TEST_SUITE_P(
    Steps, BathroomRubTest,
    ::testing::Values(
        RubCase{"FloorStain1", &BathroomTest::clearTrash, B::kFloorBrush, kFloorBrushRest, kOnFloorStain1,
                &B::floorCount1, B::kFloorStain1, kFadingSteps, "m_brush.mp3"},
        RubCase{"FloorStain2", &BathroomTest::cleanFloor1, B::kLongBrush, kLongBrushRest, kOnFloorStain2,
                &B::floorCount2, B::kFloorStain2, kFadingSteps, "m_brush.mp3"},
        RubCase{"WallStain2", &BathroomTest::cleanFloor, B::kCloth, kClothRest, kOnWallStain2, &B::wallCount2,
                B::kWallStain2, kFadingSteps, "m_towel.mp3", true},
        RubCase{"SinkStain2", &BathroomTest::openSink, B::kCloth, kToolRest, kOnSinkStain2, &B::sinkCount,
                B::kSinkStain2, kFadingSteps, "m_towel.mp3"},
        RubCase{"SoapBubbles", &BathroomTest::wipeSink, B::kSoap, kToolRest, kOnSinkStain1, &B::soapCount,
                B::kBubble + 2, {60, 125, 190, 255}, "m_soap.mp3"},
        RubCase{"Bowl", &BathroomTest::pourCleaner, B::kToiletBrush, kToolRest, kOnBowl, &B::toiletCount, B::kGerms,
                kFadingSteps, "m_brush.mp3"},
        RubCase{"Rim", &BathroomTest::scrubBowl, B::kScrubBrush, kToolRest, kOnRim, &B::scrubCount,
                B::kCommodeStain + 1, kFadingSteps, "m_brush.mp3"},
        RubCase{"Foot", &BathroomTest::scrubRim, B::kCommodeCloth, kToolRest, kOnFoot, &B::wipeCount,
                B::kCommodeStain + 2, kFadingSteps, "m_towel.mp3"}),
    [](const ::testing::TestParamInfo<RubCase>& info) { return std::string(info.param.name); });

// The finished brush leaves and the long brush becomes pickable at the same half-second mark, but
// the long brush needs another half second to arrive.
TEST_F(BathroomTest, FloorStepsHandOverToTheNextToolHalfASecondAfterTheFinish) {
    clearTrash();
    down(kFloorBrushRest);
    rubTo(room->floorCount1, 200, kOnFloorStain1);
    EXPECT_EQ(room->sparkleEmitter->position(), (Vec2{623, 80}));
    EXPECT_FALSE(obj(B::kFloorStain1)->isVisible());
    size_t mark = traceMark();
    up(kOnFloorStain1);  // a finished tool is not called back
    EXPECT_EQ(count("sfx-stop-all", mark), 0);
    EXPECT_FALSE(room->isBusy);
    seconds(0.5);
    EXPECT_EQ(obj(B::kFloorBrush)->position(), (Vec2{-420, 145}));
    EXPECT_FALSE(obj(B::kFloorBrush)->isVisible());
    EXPECT_TRUE(obj(B::kLongBrush)->isVisible());
    EXPECT_TRUE(room->objectEnabled[B::kLongBrush]);
    EXPECT_TRUE(bobsAt(obj(B::kHand), {890, 70}));
    EXPECT_TRUE(bobsAt(obj(B::kArrow), {490, 120}));
    seconds(0.5);
    EXPECT_EQ(obj(B::kLongBrush)->position(), kLongBrushRest);
}

TEST_F(BathroomTest, AReleasedToolSlidesBackBusyAndKeepsItsProgress) {
    clearTrash();
    down(kFloorBrushRest);
    // 60 is 30 counted moves, past the first fade at 50, so there is real progress that could be
    // lost.
    rubTo(room->floorCount1, 60, kOnFloorStain1);
    size_t mark = traceMark();
    up(kOnFloorStain1);
    EXPECT_EQ(count("sfx-stop-all", mark), 1);
    EXPECT_TRUE(room->isBusy);
    tap(obj(B::kFloorBrush)->position());  // cannot be caught on its way back
    EXPECT_EQ(count("sfx m_click.mp3", mark), 0);
    seconds(0.8);
    EXPECT_EQ(obj(B::kFloorBrush)->position(), kFloorBrushRest);
    EXPECT_FALSE(room->isBusy);
    EXPECT_TRUE(obj(B::kHand)->isVisible());
    EXPECT_TRUE(obj(B::kArrow)->isVisible());
    // The counter belongs to the stain and outlives the release; the next hold continues from 60.
    EXPECT_EQ(room->floorCount1, 60);
    down(kFloorBrushRest);
    rubTo(room->floorCount1, 200, kOnFloorStain1);  // 70 more counted moves finish it
    EXPECT_FALSE(room->objectEnabled[B::kFloorBrush]);
}

// A tool caught while it still slides (in, or back after a release) and let go again.
struct CatchCase {
    const char* name;
    void (BathroomTest::*reach)();
    // The object that the stage method leaves in motion.
    int tool;
    // Where the tool must end up, which is also where it is pressed afterwards.
    Vec2 rest;
};

void PrintTo(const CatchCase& c, std::ostream* os) { *os << c.name; }

class BathroomCatchTest : public BathroomTest, public ::testing::WithParamInterface<CatchCase> {};

// Guards against a tool taking the point where it was caught as its home. Whatever movement the
// catch interrupts, the following release must lead to the proper resting place.
TEST_P(BathroomCatchTest, AToolCaughtOnTheMoveComesBackToItsPlace) {
    const CatchCase& c = GetParam();
    (this->*c.reach)();
    const Vec2 moving = obj(c.tool)->position();
    // Without this the test could pass for nothing: had the stage waited too long, the tool would
    // already be at rest.
    ASSERT_NE(moving, c.rest);
    size_t mark = traceMark();
    // Quick taps, as a child grabs at it; a tap that finds it busy on its way back does nothing.
    for (int i = 0; i < 2; ++i) {
        // The position is read again for each tap, because the tool has moved since the last one.
        tap(obj(c.tool)->position());
        seconds(0.1);
    }
    // At least one and not exactly two: some tools are blocked while they return after the first
    // tap, but the soap and the grinder can be caught again at once.
    EXPECT_GE(count("sfx m_click.mp3", mark), 1);
    seconds(1.0);
    EXPECT_EQ(obj(c.tool)->position(), c.rest);
    EXPECT_FALSE(room->isBusy);
    EXPECT_TRUE(obj(c.tool)->isVisible());
    EXPECT_TRUE(obj(B::kHand)->isVisible());
    // A last press proves that the tool is still usable, and not merely drawn in the right place.
    down(c.rest);
    EXPECT_EQ(room->selectedObject, c.tool);
    EXPECT_TRUE(room->dragLive);
}

INSTANTIATE_TEST_SUITE_P(
    Tools, BathroomCatchTest,
    ::testing::Values(CatchCase{"FloorBrushSlidingIn", &BathroomTest::floorBrushSlidingIn, B::kFloorBrush,
                                kFloorBrushRest},
                      CatchCase{"CleanerSlidingIn", &BathroomTest::cleanerSlidingIn, B::kCleaner, kToolRest},
                      CatchCase{"SoapOnItsWayBack", &BathroomTest::soapOnItsWayBack, B::kSoap, kToolRest},
                      CatchCase{"GrinderOnItsWayBack", &BathroomTest::grinderOnItsWayBack, B::kGrinder,
                                kGrinderRest}),
    [](const ::testing::TestParamInfo<CatchCase>& info) { return std::string(info.param.name); });

TEST_F(BathroomTest, WallStainOneCountsOnlyAfterWallStainTwoAndThenTheSinkWaits) {
    cleanFloor();
    size_t mark = traceMark();
    tap(kSinkTap);  // the sink is not open yet
    EXPECT_EQ(count("sfx woosh1.mp3", mark), 0);
    down(kClothRest);
    // Fifteen swings of 20 points each way over stain 1 while stain 2 is still dirty. The last
    // index is 29, which is odd, so the finger ends 20 points to the right.
    for (int i = 0; i < 30; ++i) move(kOnWallStain1 + Vec2{i % 2 ? 20.f : -20.f, 0});
    EXPECT_EQ(room->wallCount1, 0);
    // The cloth follows the finger even though the rubbing is not counted.
    EXPECT_EQ(obj(B::kCloth)->position(), (kOnWallStain1 + Vec2{20, 0}));
    // The arrow hides on the first counted move, so its presence is further proof that none was
    // counted.
    EXPECT_TRUE(obj(B::kArrow)->isVisible());
    rubTo(room->wallCount2, 200, kOnWallStain2);
    EXPECT_EQ(obj(B::kWallStain2)->opacity(), 0);
    EXPECT_TRUE(bobsAt(obj(B::kArrow), {777, 500}));
    EXPECT_EQ(room->sparkleEmitter->position(), (Vec2{335, 580}));
    // The cloth is still needed for stain 1, and the sink must not open before both stains are
    // gone.
    EXPECT_TRUE(room->objectEnabled[B::kCloth]);
    EXPECT_FALSE(room->objectEnabled[B::kSink]);

    // One counted move short of the end, where the stain still shows its third step of 60.
    rubTo(room->wallCount1, 198, kOnWallStain1);
    EXPECT_EQ(obj(B::kWallStain1)->opacity(), 60);
    rubTo(room->wallCount1, 200, kOnWallStain1);
    EXPECT_EQ(obj(B::kWallStain1)->opacity(), 0);
    EXPECT_EQ(room->sparkleEmitter->position(), (Vec2{780, 480}));
    EXPECT_FALSE(room->objectEnabled[B::kCloth]);
    EXPECT_TRUE(room->objectEnabled[B::kSink]);
    EXPECT_TRUE(bobsAt(obj(B::kHand), {160, 450}));
    // One burst of sparkles for each stain, both within the same hold of the cloth.
    EXPECT_EQ(count("sfx m_sparking.mp3", mark), 2);
    up(kOnWallStain1);
    seconds(0.5);
    for (int n : {B::kCloth, B::kWallStain1, B::kWallStain2}) EXPECT_FALSE(obj(n)->isVisible()) << n;
    EXPECT_EQ(obj(B::kCloth)->position(), (Vec2{-420, 145}));
}

TEST_F(BathroomTest, TheSinkCloseUpGrowsOutOfTheSinkAndTheClothComesBack) {
    cleanWalls();
    size_t mark = traceMark();
    tap(kSinkTap);
    // A tap that opens a close-up is traced as unclaimed because it starts no drag; the sound in
    // the next check shows that it did work.
    EXPECT_EQ(count("touch 147 375 unclaimed", mark), 1);
    EXPECT_EQ(count("sfx woosh1.mp3", mark), 1);
    EXPECT_FALSE(room->objectEnabled[B::kSink]);
    EXPECT_FALSE(obj(B::kHand)->isVisible());
    // The sink was disabled by the first tap, so a second one during the growth must not start it
    // over.
    tap(kSinkTap);
    EXPECT_EQ(count("sfx woosh1.mp3", mark), 1);
    seconds(0.5);
    // The flag is set by half a second, before the close-up has reached its full size.
    EXPECT_TRUE(room->sinkOpen);
    seconds(0.5);
    for (int n : {B::kPopupSink, B::kSinkStain1, B::kSinkStain2}) EXPECT_EQ(obj(n)->scale(), 1.0f) << n;
    EXPECT_EQ(room->popupBackdrop->scale(), 1.0f);
    EXPECT_EQ(room->popupBackdrop->position(), (Vec2{548, 320}));
    EXPECT_EQ(obj(B::kPopupSink)->position(), (Vec2{548, 320}));
    EXPECT_EQ(obj(B::kSinkStain1)->position(), (Vec2{545, 265}));
    EXPECT_EQ(obj(B::kSinkStain2)->position(), (Vec2{540, 420}));
    // Full size is not yet the cue to wipe; the cloth is enabled up to 0.6 s later.
    EXPECT_FALSE(room->objectEnabled[B::kCloth]);
    seconds(0.6);
    EXPECT_TRUE(room->objectEnabled[B::kCloth]);
    EXPECT_TRUE(bobsAt(obj(B::kHand), {230, 90}));
    EXPECT_TRUE(bobsAt(obj(B::kArrow), {548, 400}));
    seconds(0.5);
    EXPECT_EQ(obj(B::kCloth)->position(), kToolRest);
    // In the sink a released cloth goes back beside it, not to the floor.
    down(kToolRest);
    rubTo(room->sinkCount, 20, kOnSinkStain2);
    up(kOnSinkStain2);
    seconds(0.8);
    EXPECT_EQ(obj(B::kCloth)->position(), kToolRest);
    EXPECT_EQ(room->sinkCount, 20);
}

TEST_F(BathroomTest, SoapLathersWithoutFadingTheStainAndCanBeCaughtOnItsWayBack) {
    wipeSink();
    EXPECT_TRUE(bobsAt(obj(B::kHand), {200, 90}));
    EXPECT_TRUE(bobsAt(obj(B::kArrow), {545, 280}));
    down(kToolRest);
    // 100 is half of the step, so the release triggers a return and not a finish.
    rubTo(room->soapCount, 100, kOnSinkStain1);
    up(kOnSinkStain1);
    EXPECT_TRUE(room->isBusy);
    seconds(0.3);
    // Copied by value, because the soap keeps sliding.
    Vec2 halfway = obj(B::kSoap)->position();
    size_t mark = traceMark();
    down(halfway);  // the one pick that a return does not block
    EXPECT_EQ(count("sfx m_click.mp3", mark), 1);
    EXPECT_EQ(room->selectedObject, B::kSoap);
    rubTo(room->soapCount, 200, kOnSinkStain1);
    for (int n = B::kBubble; n < B::kBubble + 5; ++n) EXPECT_EQ(obj(n)->opacity(), 255) << n;
    // Soaping adds bubbles over the stain; the stain itself goes away in the rinse.
    EXPECT_EQ(obj(B::kSinkStain1)->opacity(), 255);
    // The single stop is traced while the finger is still down, so it does not come from lifting
    // it.
    EXPECT_EQ(count("sfx-stop-all", mark), 1);
    EXPECT_EQ(room->sparkleEmitter->position(), (Vec2{545, 265}));
    up(kOnSinkStain1);
    seconds(0.6);
    EXPECT_FALSE(obj(B::kSoap)->isVisible());
    EXPECT_TRUE(room->objectEnabled[B::kShower]);
    EXPECT_TRUE(bobsAt(obj(B::kHand), {130, 60}));
    EXPECT_TRUE(bobsAt(obj(B::kArrow), {540, 280}));
    seconds(0.5);
    EXPECT_EQ(obj(B::kShower)->position(), (Vec2{130, -45}));
}

// The shower differs from the other tools in two ways: the water starts on the first move and not
// on the press, and the room is busy for as long as it runs.
TEST_F(BathroomTest, TheShowerSpraysOnlyWhileHeldAndRinsesInFourSteps) {
    soapSink();
    size_t mark = traceMark();
    down(kShowerGrip);
    EXPECT_TRUE(room->showerPicked);
    EXPECT_FALSE(room->waterEmitter->isActive());
    EXPECT_FALSE(room->isBusy);
    move({200, 300});  // the first move turns the water on, over a target or not
    EXPECT_TRUE(room->waterEmitter->isActive());
    EXPECT_FALSE(room->showerPicked);
    EXPECT_TRUE(room->isBusy);
    // The finger at (200, 300) plus (40, -170). The water below it is the finger plus (200, 50).
    EXPECT_EQ(obj(B::kShower)->position(), (Vec2{240, 130}));
    EXPECT_EQ(room->waterEmitter->position(), (Vec2{400, 350}));
    EXPECT_EQ(count("sfx m_shower.mp3", mark), 1);
    seconds(2);
    EXPECT_EQ(count("sfx m_shower.mp3", mark), 2);  // again every 2 s while the water runs
    up({200, 300});
    EXPECT_FALSE(room->waterEmitter->isActive());
    EXPECT_EQ(count("sfx-stop-all", mark), 1);
    EXPECT_TRUE(room->isBusy);
    seconds(0.8);
    EXPECT_EQ(obj(B::kShower)->position(), (Vec2{130, -45}));
    EXPECT_FALSE(room->isBusy);
    // One full period of the repeating sound; a loop that outlived the release would play a third
    // time here.
    seconds(2);
    EXPECT_EQ(count("sfx m_shower.mp3", mark), 2);

    // Rinsing: bubbles and stain fade together after 20, 40, 60 and 100 counted moves.
    down(kShowerGrip);
    // The count is in counter units, two for each counted move.
    struct Step { int count; int opacity; };
    // The pairs 38 and 40, then 78 and 80, straddle the first two thresholds. The third is at 120,
    // and 198 shows that 50 holds until the very last move.
    for (Step s : {Step{38, 255}, Step{40, 180}, Step{78, 180}, Step{80, 120}, Step{120, 50}, Step{198, 50}}) {
        rubTo(room->rinseCount, s.count, kShowerOnSinkStain1);
        EXPECT_EQ(obj(B::kSinkStain1)->opacity(), s.opacity) << s.count;
        EXPECT_EQ(obj(B::kBubble + 4)->opacity(), s.opacity) << s.count;
    }
    EXPECT_EQ(room->soundTick, 0);  // rinsing has no sound tick: the water loop is the sound
    mark = traceMark();
    rubTo(room->rinseCount, 200, kShowerOnSinkStain1);
    double finished = now();
    EXPECT_EQ(obj(B::kSinkStain1)->opacity(), 0);
    // The finish clears the busy state and ends the drag while the finger is still down, so the
    // release below finds nothing to send back.
    EXPECT_FALSE(room->isBusy);
    EXPECT_FALSE(room->dragLive);
    EXPECT_FALSE(room->waterEmitter->isActive());
    EXPECT_EQ(room->sparkleEmitter->position(), (Vec2{548, 260}));
    up(kShowerOnSinkStain1);  // finished: no return, nothing stopped
    // That one stop belongs to the finish; the release has added none.
    EXPECT_EQ(count("sfx-stop-all", mark), 1);
    // Longer than the 2 s period of the water sound, and past the closing at 2.5 s.
    seconds(3);
    EXPECT_EQ(count("sfx m_shower.mp3", mark), 0);
    EXPECT_NEAR(timeOf("sfx wooosh3.mp3") - finished, 2.5, 0.02);
    EXPECT_FALSE(room->sinkOpen);
    EXPECT_FALSE(obj(B::kSink)->isVisible());
    EXPECT_TRUE(obj(B::kCleanSink)->isVisible());
    EXPECT_EQ(obj(B::kPopupSink)->scale(), 0.0f);
    // The close-up shrinks back to the place of the sink in the room.
    EXPECT_EQ(obj(B::kPopupSink)->position(), (Vec2{150, 440}));
    // The commode waits a second more.
    mark = traceMark();
    tap(kCommodeTap);
    EXPECT_EQ(count("sfx woosh1.mp3", mark), 0);
    EXPECT_FALSE(room->objectEnabled[B::kCommode]);
    seconds(1.0);
    EXPECT_TRUE(room->objectEnabled[B::kCommode]);
    EXPECT_TRUE(bobsAt(obj(B::kHand), {455, 200}));
    // The backdrop is shared by the close-ups. It already waits at the commode, so the next one
    // will grow from there.
    EXPECT_EQ(room->popupBackdrop->position(), (Vec2{455, 365}));
}

// Dropped away from the stain, the cleaner goes home like any other tool. Once it reaches the
// stain the pour runs unattended, and the room stays busy until the bottle is gone.
TEST_F(BathroomTest, TheCleanerReturnsWhenDroppedAwayAndOncePouredRunsToTheEnd) {
    openCommode();
    EXPECT_EQ(obj(B::kCleaner)->position(), kToolRest);
    EXPECT_TRUE(bobsAt(obj(B::kHand), {220, 90}));
    EXPECT_TRUE(bobsAt(obj(B::kArrow), {548, 320}));
    for (int n : {B::kPopupCommode, B::kGerms, B::kCommodeStain}) EXPECT_EQ(obj(n)->scale(), 1.0f) << n;
    down(kToolRest);
    move({300, 500});
    up({300, 500});
    seconds(0.8);
    EXPECT_EQ(obj(B::kCleaner)->position(), kToolRest);
    EXPECT_FALSE(room->isBusy);

    down(kToolRest);
    size_t mark = traceMark();
    move(kOnCommodeStain1);
    EXPECT_FALSE(room->dragLive);
    EXPECT_TRUE(room->isBusy);
    move({100, 100});  // the finger no longer carries it
    // Proof that the drag was cut: a carried cleaner would be at the finger.
    EXPECT_NE(obj(B::kCleaner)->position(), (Vec2{100, 100}));
    up({100, 100});
    EXPECT_EQ(count("sfx-stop-all", mark), 0);
    seconds(2.0);  // the first pour has begun
    // The two layers belong to two pours, one after the other: the first is already fading in
    // while the second is still untouched.
    EXPECT_GT(obj(B::kCleanerLayer1)->opacity(), 0);
    EXPECT_EQ(obj(B::kCleanerLayer2)->opacity(), 0);
    EXPECT_EQ(count("sfx m_soap.mp3", mark), 1);
    EXPECT_EQ(count("sfx m_click.mp3", mark), 0);
    tap(obj(B::kCleaner)->position());  // cannot be picked while it pours
    EXPECT_EQ(count("sfx m_click.mp3", mark), 0);
    seconds(5);
    EXPECT_EQ(obj(B::kCleanerLayer1)->opacity(), 255);
    EXPECT_EQ(obj(B::kCleanerLayer2)->opacity(), 255);
    // One sound for each pour, so two by the end.
    EXPECT_EQ(count("sfx m_soap.mp3", mark), 2);
    EXPECT_FALSE(obj(B::kCleaner)->isVisible());
    EXPECT_FALSE(room->objectEnabled[B::kCleaner]);
    EXPECT_FALSE(room->isBusy);
    EXPECT_EQ(count("sfx m_sparking.mp3", mark), 1);
    // The room is free again, but the brush comes later, after the praise.
    EXPECT_FALSE(room->objectEnabled[B::kToiletBrush]);
    seconds(2.3);
    EXPECT_EQ(praise(mark), 1);
    EXPECT_TRUE(room->objectEnabled[B::kToiletBrush]);
    EXPECT_EQ(obj(B::kToiletBrush)->position(), kToolRest);
    EXPECT_TRUE(bobsAt(obj(B::kHand), {230, 90}));
    EXPECT_TRUE(bobsAt(obj(B::kArrow), {540, 280}));
}

TEST_F(BathroomTest, TheToiletBrushTakesCleanerGermsAndStainOneAway) {
    pourCleaner();
    down(kToolRest);
    rubTo(room->toiletCount, 150, kOnBowl);
    // Four sprites follow one counter. At 150, after 75 moves, all of them must stand at 60, so
    // none may lag behind.
    for (int n : {B::kGerms, B::kCommodeStain, B::kCleanerLayer1, B::kCleanerLayer2})
        EXPECT_EQ(obj(n)->opacity(), 60) << n;
    rubTo(room->toiletCount, 200, kOnBowl);
    for (int n : {B::kGerms, B::kCommodeStain, B::kCleanerLayer1, B::kCleanerLayer2})
        EXPECT_FALSE(obj(n)->isVisible()) << n;
    up(kOnBowl);
    seconds(1.1);
    EXPECT_TRUE(room->objectEnabled[B::kScrubBrush]);
    EXPECT_EQ(obj(B::kScrubBrush)->position(), kToolRest);
    EXPECT_TRUE(bobsAt(obj(B::kArrow), {550, 480}));
}

TEST_F(BathroomTest, TheCommodeClosesTwoSecondsAfterTheFootAndTheBathtubWaits) {
    scrubRim();
    EXPECT_TRUE(bobsAt(obj(B::kArrow), {535, 140}));
    down(kToolRest);
    rubTo(room->wipeCount, 200, kOnFoot);
    // Taken straight after the move that finished the step, before the release and the waiting.
    double finished = now();
    up(kOnFoot);
    seconds(2.1);
    // The sink close-up played the same sound when it shut, so the last occurrence is the one to
    // measure.
    EXPECT_NEAR(lastTimeOf("sfx wooosh3.mp3") - finished, 2.0, 0.02);
    EXPECT_FALSE(obj(B::kCommode)->isVisible());
    EXPECT_TRUE(obj(B::kCleanCommode)->isVisible());
    EXPECT_FALSE(obj(B::kCommodeCloth)->isVisible());
    EXPECT_FALSE(room->objectEnabled[B::kBathtub]);
    seconds(1.0);
    EXPECT_EQ(obj(B::kPopupCommode)->scale(), 0.0f);
    EXPECT_EQ(obj(B::kPopupCommode)->position(), (Vec2{455, 365}));
    EXPECT_TRUE(room->objectEnabled[B::kBathtub]);
    EXPECT_EQ(room->popupBackdrop->position(), (Vec2{858, 310}));
    EXPECT_TRUE(bobsAt(obj(B::kHand), {858, 180}));
}

// The motor sound counts every move of the held grinder, on a scratch or not, while the scratch
// counters follow the order of scratch 1 and then scratch 2.
TEST_F(BathroomTest, GrindingScratchTwoWaitsForScratchOneAndTheMotorRunsOnEveryMove) {
    openBathtub();
    EXPECT_EQ(obj(B::kGrinder)->position(), kGrinderRest);
    EXPECT_TRUE(bobsAt(obj(B::kHand), {120, 70}));
    EXPECT_TRUE(bobsAt(obj(B::kArrow), {390, 260}));
    EXPECT_EQ(obj(B::kScratch1)->position(), (Vec2{390, 220}));
    EXPECT_EQ(obj(B::kScratch2)->position(), (Vec2{700, 220}));
    down(kGrinderRest);
    size_t mark = traceMark();
    // Twenty moves away from both scratches are still silent; the next one brings the first motor
    // sound.
    for (int i = 0; i < 20; ++i) move({120, 400 + (i % 2 ? 5.f : -5.f)});  // on no scratch
    EXPECT_EQ(count("sfx cutter.mp3", mark), 0);
    move({120, 400});
    EXPECT_EQ(count("sfx cutter.mp3", mark), 1);
    for (int i = 0; i < 20; ++i) move(kGrinderOnScratch2);
    EXPECT_EQ(room->grindCount2, 0);  // scratch 1 first
    EXPECT_TRUE(obj(B::kArrow)->isVisible());

    struct Step { int count; int scratch, patch; };
    // The scratch fades as the patch appears, at the same counts: 190 and 60, 125 and 125, 60 and
    // 190. The rows for 48 and 198 show that nothing changes in between.
    for (Step s : {Step{48, 255, 0}, Step{50, 190, 60}, Step{100, 125, 125}, Step{150, 60, 190}, Step{198, 60, 190}}) {
        rubTo(room->grindCount1, s.count, kGrinderOnScratch1);
        EXPECT_EQ(obj(B::kScratch1)->opacity(), s.scratch) << s.count;
        EXPECT_EQ(obj(B::kPatch1)->opacity(), s.patch) << s.count;
    }
    mark = traceMark();
    rubTo(room->grindCount1, 200, kGrinderOnScratch1);
    EXPECT_EQ(obj(B::kScratch1)->opacity(), 0);
    EXPECT_EQ(obj(B::kPatch1)->opacity(), 255);
    EXPECT_TRUE(bobsAt(obj(B::kArrow), {690, 270}));
    EXPECT_EQ(count("sfx m_sparking.mp3", mark), 1);

    // A release keeps the grinder's progress and does not make the room busy.
    up(kGrinderOnScratch1);
    // Unlike the floor brush, a returning grinder leaves the room free, which is why it can be
    // caught on its way.
    EXPECT_FALSE(room->isBusy);
    seconds(0.8);
    EXPECT_EQ(obj(B::kGrinder)->position(), kGrinderRest);
    down(kGrinderRest);
    // Scratch 2 counts straight away in a new hold, so the room remembers across the release that
    // scratch 1 is done.
    rubTo(room->grindCount2, 200, kGrinderOnScratch2);
    EXPECT_EQ(obj(B::kPatch2)->opacity(), 255);
    EXPECT_FALSE(room->objectEnabled[B::kGrinder]);
    EXPECT_FALSE(obj(B::kScratch1)->isVisible());
    EXPECT_FALSE(obj(B::kScratch2)->isVisible());
    mark = traceMark();
    up(kGrinderOnScratch2);
    EXPECT_EQ(count("sfx-stop-all", mark), 0);
    seconds(0.5);
    EXPECT_EQ(praise(mark), 1);
    EXPECT_TRUE(room->objectEnabled[B::kPaintBrush]);
    seconds(0.5);
    EXPECT_EQ(obj(B::kPaintBrush)->position(), kPaintBrushRest);
    EXPECT_EQ(obj(B::kPaintBucket)->position(), (Vec2{990, 130}));
    EXPECT_TRUE(bobsAt(obj(B::kHand), {870, 70}));
    EXPECT_TRUE(bobsAt(obj(B::kArrow), {390, 250}));
}

TEST_F(BathroomTest, PaintingBothPatchesEndsTheRoomWithThePopup) {
    grindBathtub();
    down(kPaintBrushRest);
    move(kPaintOnScratch2);
    // The expected place is (708, 245), from (740, 300) plus (-32, -55).
    EXPECT_EQ(obj(B::kPaintBrush)->position(), (kPaintOnScratch2 + Vec2{-32, -55}));
    for (int i = 0; i < 20; ++i) move(kPaintOnScratch2);
    EXPECT_EQ(room->paintCount2, 0);  // patch 1 first
    size_t mark = traceMark();
    rubTo(room->paintCount1, 200, kPaintOnScratch1);
    EXPECT_EQ(obj(B::kPatch1)->opacity(), 0);
    EXPECT_TRUE(bobsAt(obj(B::kArrow), {690, 270}));
    EXPECT_EQ(room->sparkleEmitter->position(), (Vec2{390, 220}));
    EXPECT_EQ(count("sfx m_sparking.mp3", mark), 1);
    // Just over the half second after which a finished step would be praised. The finger stays
    // down throughout, as the brush goes on to patch 2.
    seconds(0.6);
    EXPECT_EQ(praise(mark), 0);  // patch 1 has sparkles but no praise
    rubTo(room->paintCount2, 150, kPaintOnScratch2);
    EXPECT_EQ(obj(B::kPatch2)->opacity(), 60);
    rubTo(room->paintCount2, 200, kPaintOnScratch2);
    double finished = now();
    for (int n : {B::kScratch1, B::kScratch2, B::kPatch1, B::kPatch2}) EXPECT_FALSE(obj(n)->isVisible()) << n;
    EXPECT_FALSE(room->objectEnabled[B::kPaintBrush]);
    EXPECT_EQ(room->sparkleEmitter->position(), (Vec2{800, 250}));
    up(kPaintOnScratch2);
    seconds(3.1);
    // The room ends 3 s after the last stroke; the extra 0.1 s of waiting lets that frame be
    // played.
    EXPECT_NEAR(timeOf("sfx all done.mp3") - finished, 3.0, 0.02);
    EXPECT_FALSE(obj(B::kBathtub)->isVisible());
    EXPECT_TRUE(obj(B::kCleanBathtub)->isVisible());
    EXPECT_FALSE(obj(B::kPaintBrush)->isVisible());
    EXPECT_EQ(obj(B::kPaintBucket)->position(), (Vec2{1340, 145}));
    EXPECT_EQ(obj(B::kPopupTub)->scale(), 0.0f);
    // The end sound and the popup are separate moments: the popup is not up yet at 3.1 s and must
    // be visible by 6.8 s.
    EXPECT_FALSE(room->completePopup->isVisible());
    seconds(3.7);
    EXPECT_TRUE(room->completePopup->isVisible());
    // Counted over the whole test and not from a mark, so an earlier call would fail here too.
    EXPECT_EQ(count("bridge showSlot3"), 1);
}

TEST_F(BathroomTest, AfterEachPieceAndFourQuietSecondsTheHintsPointAtTheNextOne) {
    eng::Sprite* hand = obj(B::kHand);
    eng::Sprite* arrow = obj(B::kArrow);
    seconds(0.5);
    for (int n = 1; n <= 2; ++n) {
        down(room->trashPos[n]);
        move(kOverBin);
        up(kOverBin);
        // Waits exactly the idle time, in frames, without touching anything; a touch would break
        // the quiet spell.
        te.frames(kIdleFrames);
        // After piece n the next object is kTrash + n: with n at 1 that is the second piece, with
        // n at 2 the third.
        EXPECT_TRUE(hintBy(hand, obj(B::kTrash + n))) << n;
        EXPECT_TRUE(hintBy(arrow, obj(B::kDustbin))) << n;  // the arrow too, which the drop hid
    }
    throwTrash(3);
    seconds(2);
    // The floor brush let go half-way: the hand under it and the arrow on its stain come back.
    down(kFloorBrushRest);
    // 100 is half-way, so the brush is sent back and its stain is still the current target for the
    // arrow.
    rubTo(room->floorCount1, 100, kOnFloorStain1);
    up(kOnFloorStain1);
    te.frames(kIdleFrames);
    EXPECT_TRUE(hintBy(hand, obj(B::kFloorBrush)));
    EXPECT_TRUE(hintBy(arrow, obj(B::kFloorStain1)));
}
