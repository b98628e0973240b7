/*
 * Plays a room that is cleaned in one fixed order: trash into the bin, two floor stains, two wall
 * stains, then close-ups of the sink, the commode and the bathtub. A step enables the object it
 * needs, touchBegan picks it, touchMoved passes the finger to that tool's method, and touchEnded
 * sends an unfinished tool back to its rest. Progress is held in counters that rise by 2 per
 * counted move up to kRubDone, and the move that fills one starts the timed actions leading to the
 * next step. The methods share the enabled flags, selectedObject, dragLive, isBusy and sinkOpen.
 */
#include "game/levels/bathroom/scene_bathroom.h"

#include "engine/action.h"
#include "engine/engine.h"
#include "engine/viewport.h"
#include "game/common/my_class.h"

namespace game {

using namespace eng;

namespace {

using B = Scene_Bathroom;

// The sink's own sprites stand at (147, 375), so this is the point of the zoom and not the
// sprite's centre. The backdrop is created here too, which is why the first close-up needs no
// fixtureWaiting before it.
constexpr Vec2 kSinkPos{150, 440};       // the close-up sink grows out of the sink and back
constexpr Vec2 kCommodePos{455, 365};
constexpr Vec2 kBathtubPos{858, 310};
constexpr Vec2 kBinPos{970, 145};
constexpr Vec2 kToolRest{200, 150};      // where each close-up tool waits
constexpr Vec2 kAwayLeft{-420, 145};     // where a finished tool leaves to, past the widest screen's edge
constexpr Vec2 kAwayRight{1340, 145};
constexpr Vec2 kFloorBrushWaits{1360, 120};  // off the widest screen until it slides in
constexpr Vec2 kBinAway{1340, 145};      // where the bin and its trash leave to
constexpr Vec2 kTrashAway{1340, 200};
constexpr Vec2 kAwayLow{-300, 150};      // where the sink's cloth and soap leave to
constexpr Vec2 kBrushHint{800, 70};      // the hand under the floor brush's rest
constexpr Vec2 kClothRest{890, 105};     // the wall cloth, all of it above the screen's lower edge
constexpr Vec2 kShowerRest{130, -45};
constexpr Vec2 kShowerAway{-420, 320};
constexpr Vec2 kGrinderRest{120, 120};
constexpr Vec2 kPaintBrushRest{830, 100};
constexpr Vec2 kFloorBrushRest{800, 145};
constexpr Vec2 kLongBrushRest{890, 220};
constexpr Vec2 kPaintBucketRest{990, 130};

// Where the steps take things and where their sparkles burst.
constexpr Vec2 kOverBin{960, 350};       // a piece of trash flies over the bin, then drops in
constexpr Vec2 kTrashDoneSparkle{200, 100};
constexpr Vec2 kFloorStain1Place{623, 80};
constexpr Vec2 kFloorStain2Place{490, 75};
constexpr Vec2 kWallStain1Place{780, 480};
constexpr Vec2 kWallStain2Place{335, 580};
constexpr Vec2 kRinsedSparkle{548, 260};
constexpr Vec2 kBowlSparkle{523, 265};
constexpr Vec2 kPaintedSparkle{800, 250};
// The close-ups' stains, once grown.
constexpr Vec2 kSinkStain1Open{545, 265};
constexpr Vec2 kSinkStain2Open{540, 420};
constexpr Vec2 kGermsOpen{538, 250};
constexpr Vec2 kCommodeStain1Open{523, 263};
constexpr Vec2 kCommodeStain2Open{550, 420};
constexpr Vec2 kCommodeStain3Open{535, 100};
constexpr Vec2 kCleanerLayerPlace{530, 260};  // the cleaner in the bowl, both pours
// The patches kPatch1 and kPatch2 are created at these two points and do not zoom. A scratch that
// grew to another place would no longer lie over its patch while grind fades one into the other.
constexpr Vec2 kScratch1Open{390, 220};
constexpr Vec2 kScratch2Open{700, 220};
// The cleaner bottle's two pours into the bowl, and where it leaves to.
constexpr Vec2 kFirstPour{468, 280};
constexpr Vec2 kBetweenPours{350, 250};
constexpr Vec2 kSecondPour{475, 275};
constexpr Vec2 kAfterPours{545, 235};
constexpr Vec2 kCleanerAway{1300, 150};

// Probe points: where a tool works, as an offset from the finger; and where a held tool hangs.
constexpr Vec2 kTrashProbe{0, -40};
constexpr Vec2 kFloorBrushProbe{0, -35};
constexpr Vec2 kLongBrushProbe{0, -180};
constexpr Vec2 kClothProbe{0, 90};       // a cloth wipes above the finger
constexpr Vec2 kCleanerProbe{0, -40};
constexpr Vec2 kToiletBrushProbe{0, -80};
constexpr Vec2 kWaterProbe{190, 0};      // the shower's water meets the basin right of the finger
// A finger at (310, 220) grinds at (390, 220), the centre of the grown scratch 1.
constexpr Vec2 kGrinderProbe{80, 0};
constexpr Vec2 kPaintProbe{-40, -80};
constexpr Vec2 kShowerFromFinger{40, -170};
constexpr Vec2 kWaterFromFinger{200, 50};
constexpr Vec2 kPaintBrushFromFinger{-32, -55};

// The hints' places: the hand under the tool (or on the fixture) that waits, the arrow on its target.
constexpr Vec2 kArrowOnBin{970, 300};
constexpr Vec2 kArrowOnFloorStain1{623, 120};
constexpr Vec2 kHandUnderLongBrush{890, 70};
constexpr Vec2 kArrowOnFloorStain2{490, 120};
constexpr Vec2 kHandUnderWallCloth{920, 70};
constexpr Vec2 kArrowOnWallStain2{335, 575};
constexpr Vec2 kArrowOnWallStain1{777, 500};
constexpr Vec2 kHandOnSink{160, 450};
constexpr Vec2 kHandUnderSinkCloth{230, 90};
constexpr Vec2 kArrowOnSinkStain{548, 400};
constexpr Vec2 kHandUnderSoap{200, 90};
constexpr Vec2 kArrowOnBasin{545, 280};
constexpr Vec2 kHandUnderShower{130, 70};
constexpr Vec2 kArrowOnLather{540, 280};
constexpr Vec2 kHandOnCommode{455, 200};
constexpr Vec2 kHandUnderCleaner{220, 90};
constexpr Vec2 kHandUnderToiletBrush{230, 90};
constexpr Vec2 kArrowInBowl{540, 280};
constexpr Vec2 kHandUnderScrubBrush{200, 90};
constexpr Vec2 kArrowOnRim{550, 480};
constexpr Vec2 kHandUnderCommodeCloth{220, 90};
constexpr Vec2 kArrowOnFoot{535, 140};
constexpr Vec2 kHandOnBathtub{858, 180};
constexpr Vec2 kHandUnderGrinder{120, 70};
constexpr Vec2 kArrowOnScratch1{390, 260};
constexpr Vec2 kArrowOnScratch2{690, 270};
constexpr Vec2 kHandUnderPaintBrush{870, 70};
constexpr Vec2 kArrowOnPatch1{390, 250};

// Where the finger holds the tools that hang off it, as they rest.
constexpr Vec2 kShowerGrip = kShowerRest - kShowerFromFinger;
// (830, 100) - (-32, -55) = (862, 155). With the finger there, paint puts the brush exactly on its
// rest, so it does not jump at the first move.
constexpr Vec2 kPaintBrushGrip = kPaintBrushRest - kPaintBrushFromFinger;
// Where a press of the switch carries the finger to rub, where the arrow's tip would leave the
// tool's working point off its stain: the working point on the stain.
constexpr Vec2 kFloorBrushOnStain1 = kFloorStain1Place - kFloorBrushProbe;
constexpr Vec2 kLongBrushOnStain2 = kFloorStain2Place - kLongBrushProbe;
// Solves finger + probe = stain for the finger: (545, 265) - (190, 0) = (355, 265), and rinse adds
// the same probe back. A changed probe therefore moves this target along with it.
constexpr Vec2 kShowerOnSinkStain1 = kSinkStain1Open - kWaterProbe;
constexpr Vec2 kToiletBrushInBowl = kCleanerLayerPlace - kToiletBrushProbe;
constexpr Vec2 kClothOnFoot{535, 70};  // the foot's stain under the cloth's top, the hand holding it still in sight
constexpr Vec2 kPaintOnPatch1 = kScratch1Open - kPaintProbe;
constexpr Vec2 kPaintOnPatch2 = kScratch2Open - kPaintProbe;

constexpr int kGrinderEvery = 40;   // the grinder's sound throttle, counted on every move


// Grows out of (or shrinks back into) a fixture: scale and move side by side over 0.5 s.
ActionPtr zoom(float scale, Vec2 to) { return spawn(scaleTo(0.5, scale), moveTo(0.5, to)); }

} // namespace

// The object that is tapped, the one that replaces it once it is clean, the enlarged picture, and
// the point the close-up grows from and shrinks to. tapFixture, shrinkCloseUp and fixtureWaiting
// work from these, so the three fixtures share one cycle.
const B::Fixture B::kSinkFixture{kSink, kCleanSink, kPopupSink, kSinkPos};
const B::Fixture B::kCommodeFixture{kCommode, kCleanCommode, kPopupCommode, kCommodePos};
const B::Fixture B::kBathtubFixture{kBathtub, kCleanBathtub, kPopupTub, kBathtubPos};

// tool, stain, probe from the finger, counter, sound, hushed when done; sparkle, tool leaves to, next step
const B::Rubbing B::kScrubFloor1{kFloorBrush, kFloorStain1, kFloorBrushProbe, &B::floorCount1, "m_brush.mp3", false,
                                 kFloorStain1Place, kAwayLeft, &B::longBrushArrives};
const B::Rubbing B::kScrubFloor2{kLongBrush, kFloorStain2, kLongBrushProbe, &B::floorCount2, "m_brush.mp3", false,
                                 kFloorStain2Place, kAwayLeft, &B::clothArrives};
const B::Rubbing B::kWipeSink{kCloth, kSinkStain2, kClothProbe, &B::sinkCount, "m_towel.mp3", false,
                              {548, 400}, kAwayLow, &B::soapArrives};
// This is the second commode stain. The first and third have methods of their own, scrubBowl and
// wipeFoot, because scrubBowl fades four things at once and wipeFoot ends the close-up instead of
// calling for another tool.
const B::Rubbing B::kScrubRim{kScrubBrush, kCommodeStain + 1, {0, -45}, &B::scrubCount, "m_brush.mp3", true,
                              {550, 420}, kAwayLeft, &B::commodeClothArrives};

void Scene_Bathroom::createEmitters() {
    waterEmitter = addChild(std::make_unique<ParticleEmitter>(engine().assets, engine().textures, "p_shower3.plist"), 50);
    waterEmitter->setPosition(kDesignCentre);
    waterEmitter->stop();
}

// selectedObject has to name the first piece before any touch, because touchBegan does not set it
// for trash. The half second matches the bin's slide into the room, so the first piece is enabled
// when the bin has reached its place.
void Scene_Bathroom::begin() {
    selectedObject = kTrash;
    run(seq(wait(0.5), call([this] { start(); })));
}

// A press of the switch takes each thing where it follows the finger (its middle, or the grip of
// a tool held by its handle), so that nothing jumps as it is picked up.
std::optional<IdleHint> Scene_Bathroom::idleHint() const {
    using enum IdleHint::Work;
    // The checks follow the order of the steps, and the first enabled object gives the hint. The
    // cloth appears twice because one object wipes first the walls and then the sink: sinkOpen
    // tells the two uses apart, and the tap on the sink comes between them. A new step belongs at
    // its place in this order.
    const auto& on = objectEnabled;
    for (int k = 1; k <= kTrashPieces; ++k)
        if (on[kTrash + k - 1]) return IdleHint{hintPos[k], kArrowOnBin, Drop, trashPos[k]};
    if (on[kFloorBrush]) return IdleHint{kBrushHint, kArrowOnFloorStain1, Rub, kFloorBrushRest, kFloorBrushOnStain1};
    if (on[kLongBrush]) return IdleHint{kHandUnderLongBrush, kArrowOnFloorStain2, Rub, kLongBrushRest, kLongBrushOnStain2};
    if (on[kCloth] && !sinkOpen)
        return IdleHint{kHandUnderWallCloth, wallCount2 < kRubDone ? kArrowOnWallStain2 : kArrowOnWallStain1, Rub, kClothRest};
    if (on[kSink]) return IdleHint{kHandOnSink, {}};
    if (on[kCloth]) return IdleHint{kHandUnderSinkCloth, kArrowOnSinkStain, Rub, kToolRest};
    if (on[kSoap]) return IdleHint{kHandUnderSoap, kArrowOnBasin, Rub, kToolRest};
    if (on[kShower]) return IdleHint{kHandUnderShower, kArrowOnLather, Rub, kShowerGrip, kShowerOnSinkStain1};
    if (on[kCommode]) return IdleHint{kHandOnCommode, {}};
    if (on[kCleaner]) return IdleHint{kHandUnderCleaner, kDesignCentre, Drop, kToolRest};
    if (on[kToiletBrush]) return IdleHint{kHandUnderToiletBrush, kArrowInBowl, Rub, kToolRest, kToiletBrushInBowl};
    if (on[kScrubBrush]) return IdleHint{kHandUnderScrubBrush, kArrowOnRim, Rub, kToolRest};
    if (on[kCommodeCloth]) return IdleHint{kHandUnderCommodeCloth, kArrowOnFoot, Rub, kToolRest, kClothOnFoot};
    if (on[kBathtub]) return IdleHint{kHandOnBathtub, {}};
    if (on[kGrinder])
        return IdleHint{kHandUnderGrinder, grindCount1 < kRubDone ? kArrowOnScratch1 : kArrowOnScratch2, Rub, kGrinderRest};
    if (on[kPaintBrush]) {
        if (paintCount1 < kRubDone) return IdleHint{kHandUnderPaintBrush, kArrowOnPatch1, Rub, kPaintBrushGrip, kPaintOnPatch1};
        return IdleHint{kHandUnderPaintBrush, kArrowOnScratch2, Rub, kPaintBrushGrip, kPaintOnPatch2};
    }
    return {};
}

void Scene_Bathroom::createObjects() {
    // Layers 0 to 5 hold the room, 10 the close-ups' backdrop, 11 to 16 the close-ups and their
    // tools, and 17 the hints. The wall cloth is the one room tool on layer 14, since the same
    // sprite later works in front of the sink's close-up.
    addSprite("qvr_bth_bg.jpg", kDesignCentre, 0);
    popupBackdrop = addBackdrop("qvr_bth_popup_bg.jpg", kSinkPos, 10);
    addObject(kMirror, "qvr_bth_mirror.png", kDesignCentre, 0);
    addObject(kDustbin, "qvr_bth_dustbin.png", {1290, 290}, 0)->run(moveTo(0.5, kBinPos));
    // The bin's front layer is on 5 and the bin itself on 0, so a piece of trash on 3 passes
    // between them and seems to drop inside. Both need the same start, goal and time, or the bin
    // comes apart as it slides in.
    addObject(kDustbinLayer, "qvr_bth_dustbin_layer.png", {1290, 290}, 5)->run(moveTo(0.5, kBinPos));
    for (int n = 1; n <= kTrashPieces; ++n) addObject(kTrash + n - 1, numberedFile("qvr_bth_trash_", n), trashPos[n], 3);
    addObject(kFloorBrush, "qvr_bth_brush.png", kFloorBrushWaits, 4);
    addObject(kLongBrush, "qvr_bth_brush_2.png", {1300, 68}, 4)->setVisible(false);
    addObject(kCloth, "qvr_bth_cloth.png", {1300, 205}, 14)->setVisible(false);
    addObject(kFloorStain1, "qvr_bth_dirt_1.png", kFloorStain1Place, 1);
    addObject(kFloorStain2, "qvr_bth_floor_dirt_2.png", kFloorStain2Place, 1);
    addObject(kWallStain1, "qvr_bth_wall_dirt_1.png", kWallStain1Place, 1);
    addObject(kWallStain2, "qvr_bth_wall_dirt_2.png", kWallStain2Place, 1);
    addObject(kBathtub, "qvr_bth_bathtub.png", kBathtubPos, 1);
    addObject(kCleanBathtub, "qvr_bth_bathtub_clean.png", kBathtubPos, 1)->setVisible(false);
    addObject(kCommode, "qvr_bth_comode.png", kCommodePos, 1);
    addObject(kCleanCommode, "qvr_bth_clean_comode.png", kCommodePos, 1)->setVisible(false);
    addObject(kSink, "qvr_bth_sink.png", {147, 375}, 1);
    addObject(kCleanSink, "qvr_bth_clean_sink.png", {147, 375}, 1)->setVisible(false);
    // Parts that grow with a close-up start at scale 0 on their fixture, so that zoom draws them
    // out of it. Parts that fade in later, the bubbles, cleaner layers and patches, stand at full
    // size in their final place with opacity 0.
    addObject(kPopupSink, "qvr_bth_p_sink.png", kSinkPos, 11)->setScale(0);
    addObject(kSoap, "qvr_bth_p_soap.png", {-230, 150}, 14)->setVisible(false);
    addObject(kSinkStain1, "qvr_bth_p_sink_dirt.png", kSinkPos, 12)->setScale(0);
    addObject(kShower, "qvr_bth_p_shower.png", {-230, -45}, 16)->setVisible(false);
    addObject(kSinkStain2, "qvr_bth_p_sink_dirt_2.png", kSinkPos, 12)->setScale(0);
    addObject(kPopupCommode, "qvr_bth_p_comode.png", kCommodePos, 11)->setScale(0);
    addObject(kGerms, "qvr_bth_p_germs.png", kCommodePos, 12)->setScale(0);
    for (int n = 1; n <= kCommodeStains; ++n)
        addObject(kCommodeStain + n - 1, numberedFile("qvr_bth_p_comode_dirt_", n), kCommodePos, 12)->setScale(0);
    Sprite* cleaner = addObject(kCleaner, "qvr_bth_p_harpic.png", kCommodePos, 14);
    cleaner->setVisible(false);
    cleaner->setRotation(-45);
    addObject(kScrubBrush, "qvr_bth_p_brush.png", {-300, 150}, 14)->setVisible(false);
    addObject(kToiletBrush, "qvr_bth_p_comode_brush.png", {-300, 150}, 14)->setVisible(false);
    addObject(kCommodeCloth, "qvr_bth_p_cloth.png", {-300, 150}, 14)->setVisible(false);
    addObject(kCleanerLayer1, "qvr_bth_p_harpic_layer_1.png", kCleanerLayerPlace, 13)->setOpacity(0);
    addObject(kCleanerLayer2, "qvr_bth_p_harpic_laye_2.png", kCleanerLayerPlace, 13)->setOpacity(0);
    addObject(kPopupTub, "qvr_bth_p_tub.png", kBathtubPos, 11)->setScale(0);
    addObject(kScratch1, "qvr_bth_p_scratch.png", kBathtubPos, 11)->setScale(0);
    addObject(kScratch2, "qvr_bth_p_scratch_2.png", kBathtubPos, 11)->setScale(0);
    addObject(kPatch1, "qvr_bth_p_scratch_lite.png", kScratch1Open, 11)->setOpacity(0);
    addObject(kPatch2, "qvr_bth_p_scratch_lite_2.png", kScratch2Open, 11)->setOpacity(0);
    addObject(kGrinder, "qvr_bth_p_machine.png", {-125, 120}, 11)->setVisible(false);
    addObject(kPaintBrush, "qvr_bth_p_paint_brush.png", {1200, 130}, 11)->setVisible(false);
    addObject(kPaintBucket, "qvr_bth_p_paint_bucket.png", {1200, 130}, 11)->setVisible(false);
    addHint(kHand, "qvs_hand.png", hintPos[1], 17)->setVisible(false);
    addHint(kArrow, "qvs_arrow.png", kArrowOnBin, 17)->setVisible(false);
    for (int n = 1; n <= kBubbles; ++n) addObject(kBubble + n - 1, "qvr_bth_p_bubble.png", bubblePos[n], 13)->setOpacity(0);
}

// Counts one move of a tool over its target and tells the caller whether it counted. It returns
// false off the target or once the counter is full, so a caller that stops on false runs its
// finishing code a single time. Callers also compare the counter with exact values, which works
// because it moves in steps of 2 and those values are even.
bool Scene_Bathroom::rubbed(int target, Vec2 probe, int& counter, const char* sound) {
    if (!inside(objectRect[target], probe) || counter >= kRubDone) return false;
    setShown(kArrow, false);
    toolSound(sound);
    counter += 2;
    return true;
}

void Scene_Bathroom::start() {
    objectEnabled[kTrash] = true;
    setShown(kHand, true);
    setShown(kArrow, true);
}

// ---------------------------------------------------------------- touches

bool Scene_Bathroom::touchBegan(Vec2 p) {
    refreshBoxes();  // number 21 has no sprite: its empty box never holds the touch

    // The pieces are enabled one at a time, and start and trashThrown keep the enabled piece and
    // selectedObject in step. That is why k is not stored here; enabling several pieces at once
    // would make the finger drag a different one from the one it touched.
    for (int k = kTrash; k < kTrash + kTrashPieces; ++k)
        if (hits(k, p)) {
            play("m_click.mp3");
            setShown(kHand, false);
            dragLive = true;  // selectedObject already names this, the next piece
            return true;
        }
    for (int n : {kFloorBrush, kLongBrush, kCloth})
        if (hits(n, p)) {
            pick(n);
            return true;
        }
    if (hits(kSink, p)) tapSink();
    // The soap may be picked even while a released tool is still on its way back.
    if (hitsEvenIfBusy(kSoap, p)) {
        pick(kSoap);
        return true;
    }
    if (hits(kShower, p)) {
        pick(kShower);
        // The water waits for the first move in rinse, so a press that does not move the shower
        // stays dry and silent.
        showerPicked = true;
        return true;
    }
    if (hits(kCommode, p)) tapCommode();
    for (int n : {kCleaner, kScrubBrush, kToiletBrush, kCommodeCloth})
        if (hits(n, p)) {
            pick(n);
            return true;
        }
    if (hits(kBathtub, p)) tapBathtub();
    for (int n : {kGrinder, kPaintBrush})
        if (hits(n, p)) {
            pick(n);
            return true;
        }
    return false;  // a tap that only opens a close-up does not claim the touch
}

void Scene_Bathroom::pick(int n) {
    play("m_click.mp3");
    if (n != kCleaner) soundTick = 0;
    // A tool caught while it slides in or back follows the finger from now on: two moves at once
    // would add up and leave it off its place, even off-screen. Only the soap can be caught on a
    // busy return; cut short, it frees the room as its end would have.
    pickUp(n);
    if (n == kSoap) isBusy = false;
}

// selectedObject still names the tool after its step is finished, and the finger may still be
// down, so the enabled flag is what ends the dragging. Trash and the cleaner are tested by
// dragLive instead: their flags stay set until their flights end in trashThrown and cleanerDone,
// and by the flag alone the finger would pull them out of the air.
void Scene_Bathroom::touchMoved(Vec2 p) {
    const int s = selectedObject;
    const auto& on = objectEnabled;
    if (s >= kTrash && s < kTrash + kTrashPieces) {
        if (dragLive) dragTrash(s, p);
    } else if (s == kFloorBrush && on[s]) {
        rub(kScrubFloor1, p);
    } else if (s == kLongBrush && on[s]) {
        rub(kScrubFloor2, p);
    } else if (s == kCloth && on[s]) {
        if (sinkOpen) rub(kWipeSink, p);
        else wipeWalls(p);
    } else if (s == kSoap && on[s]) {
        soapSink(p);
    } else if (s == kShower && on[s]) {
        rinse(p);
    } else if (s == kCleaner && dragLive) {
        dragCleaner(p);
    } else if (s == kToiletBrush && on[s]) {
        scrubBowl(p);
    } else if (s == kScrubBrush && on[s]) {
        rub(kScrubRim, p);
    } else if (s == kCommodeCloth && on[s]) {
        wipeFoot(p);
    } else if (s == kGrinder && on[s] && grindCount2 < kRubDone) {
        grind(p);
    } else if (s == kPaintBrush && on[s]) {
        paint(p);
    }
}

// Sends back a tool let go before its work is done. The counter tests keep a finished tool from
// being called back while it is on its way out, since the finger often lifts only after the last
// counted move.
void Scene_Bathroom::touchEnded(Vec2 /*p*/) {
    const int s = selectedObject;
    if (s >= kTrash && s < kTrash + kTrashPieces) {
        if (dragLive && trashDone < kTrashPieces) sendTrashBack(s - kTrash + 1);
    } else if (s == kFloorBrush) {
        if (dragLive && floorCount1 < kRubDone) sendBack(s, kFloorBrushRest, true);
    } else if (s == kLongBrush) {
        if (dragLive && floorCount2 < kRubDone) sendBack(s, kLongBrushRest, true);
    } else if (s == kCloth && !sinkOpen) {
        // Wall stain 1 can only be cleaned after wall stain 2, so its counter alone tells that
        // both are done.
        if (dragLive && wallCount1 < kRubDone) sendBack(s, kClothRest, true);
    } else if (s == kCloth) {
        if (dragLive) sendBack(s, kToolRest, true);
    } else if (s == kSoap) {
        if (dragLive && soapCount < kRubDone) sendBack(s, kToolRest, true);
    } else if (s == kShower) {
        if (rinseCount < kRubDone) releaseShower();
    } else if (s >= kCleaner && s <= kCommodeCloth) {
        // The range test needs the numbers from kCleaner to kCommodeCloth to hold just the
        // commode's four tools. wipeCount belongs to the last of them, so for the other three it
        // is still 0 and dragLive alone decides.
        if (dragLive && wipeCount < kRubDone) sendBack(s, kToolRest, true);
    } else if (s == kGrinder) {
        if (grindCount2 < kRubDone) sendBack(s, kGrinderRest, false);
    } else if (s == kPaintBrush) {
        if (paintCount2 < kRubDone) sendBack(s, kPaintBrushRest, false);
    }
}

// Effects are silenced even when nothing is being dragged, so a looping tool sound ends with the
// touch. The hints come back with setShown and not showHint, so they reappear where they were last
// put, for instance at the second scratch once the first is ground. The caller chooses whether the
// room is busy during the 0.8 s slide; the end of the slide clears isBusy in both cases.
void Scene_Bathroom::sendBack(int n, Vec2 rest, bool busyWhileMoving) {
    engine().audio.stopAllEffects();
    if (!dragLive) return;
    if (busyWhileMoving) isBusy = true;
    slide(n, rest, 0.8, [this] {
        setShown(kHand, true);
        setShown(kArrow, true);
        isBusy = false;
    });
}

// ---------------------------------------------------------------- trash

void Scene_Bathroom::sendTrashBack(int k) {
    const int n = kTrash + k - 1;
    currentTrash = n;
    engine().audio.stopAllEffects();
    isBusy = true;
    // The spin and the way home run side by side, and the room stays busy until the 0.8 s move has
    // ended. Only the hand is shown again, because picking a piece hides just the hand and leaves
    // the arrow over the bin.
    objectSprite[n]->run(spawn(halfTurns(2, 0.25), seq(moveTo(0.8, trashPos[k]), call([this, k] {
                                                       showHint(kHand, hintPos[k]);
                                                       isBusy = false;
                                                   }))));
}

// A piece needs no release to be dropped: it flies off as soon as the point 40 below the finger
// enters the bin's box. A finger at (970, 185), for example, tests (970, 145), the bin's centre.
// currentTrash remembers the piece for trashThrown, which runs when the flight is over.
void Scene_Bathroom::dragTrash(int n, Vec2 p) {
    currentTrash = n;
    Sprite* trash = objectSprite[n];
    trash->setPosition(p);
    if (!inside(objectRect[kDustbin], p + kTrashProbe) || !objectEnabled[n] || !dragLive) return;
    dropped();
    trash->run(thrownInto({"trash.mp3", kOverBin, kBinPos}, [this] { trashThrown(); }));
}

void Scene_Bathroom::trashThrown() {
    const int c = currentTrash;
    objectEnabled[c] = false;
    // This relies on the object numbers: the pieces follow one another and the floor brush comes
    // right after the last. Putting another object between them would enable the wrong thing.
    objectEnabled[c + 1] = true;  // after the last piece: the floor brush
    isBusy = false;
    ++trashDone;
    ++selectedObject;
    if (trashDone < kTrashPieces) {
        showHint(kHand, hintPos[trashDone + 1]);  // under the next piece
        return;
    }
    // The hand waits hidden at the floor brush's rest, where a brush let go early brings it back.
    showHint(kHand, kBrushHint);
    setShown(kHand, false);
    // The floor brush is already enabled by now, so a finger still down from the last piece would
    // start to drag it through touchMoved. Clearing the selection means the brush has to be picked
    // first.
    if (selectedObject == kFloorBrush) selectedObject = 0;
    celebrate(kTrashDoneSparkle);
    play(kSparkleSound);
    for (int n : {kDustbin, kDustbinLayer}) objectSprite[n]->run(seq(wait(0.5), moveTo(0.5, kBinAway)));
    for (int n = kTrash; n < kTrash + kTrashPieces; ++n) objectSprite[n]->run(seq(wait(0.5), moveTo(0.5, kTrashAway)));
    setShown(kFloorBrush, true);
    // The brush sets out after 1.0 s, when the bin and the trash have finished their own 0.5 s
    // wait and 0.5 s move. It arrives at 1.5 s, and its hints follow at 2.0 s.
    objectSprite[kFloorBrush]->run(seq(wait(1.0), moveTo(0.5, kFloorBrushRest)), kSlideTag);
    run(seq(wait(2.0), call([this] { brushReady(); })));  // kept when the brush is caught as it slides in
}

void Scene_Bathroom::brushReady() {
    showHint(kHand, kBrushHint);
    showHint(kArrow, kArrowOnFloorStain1);
    objectEnabled[kFloorBrush] = true;
}

// ---------------------------------------------------------------- floor and walls

void Scene_Bathroom::rub(const Rubbing& step, Vec2 p) {
    // The tool follows the finger whether or not it touches the stain; only a move with the probe
    // inside the stain's box goes on to count. At 2 a move, a kRubDone of 200 takes 100 such
    // moves. The step's table entry names the counter by member pointer, so progress survives a
    // release and the next touch carries on from it.
    objectSprite[step.tool]->setPosition(p);
    int& counter = this->*step.counter;
    if (!rubbed(step.stain, p + step.probe, counter, step.sound)) return;
    fadeAt(counter, {step.stain});
    if (counter < kRubDone) return;
    if (step.hushWhenDone) engine().audio.stopAllEffects();
    setShown(step.stain, false);
    toolDone(step.tool, step.sparkle, step.away, step.next);
}

// Runs as the next step of kScrubFloor1. The old brush is hidden here and not in rub, so that it
// can still be seen leaving; the other methods that bring in a tool after toolDone do the same.
void Scene_Bathroom::longBrushArrives() {
    setShown(kFloorBrush, false);
    toolArrives(kLongBrush, kLongBrushRest, kHandUnderLongBrush, kArrowOnFloorStain2);
}

void Scene_Bathroom::clothArrives() {
    setShown(kLongBrush, false);
    toolArrives(kCloth, kClothRest, kHandUnderWallCloth, kArrowOnWallStain2);
}

// Stain 1 is tested before stain 2, so the move that completes stain 2 cannot also count for stain
// 1, even where their boxes meet. The first stroke on stain 1 comes with the next move at the
// earliest.
void Scene_Bathroom::wipeWalls(Vec2 p) {
    Sprite* cloth = objectSprite[kCloth];
    cloth->setPosition(p);
    const Vec2 q = p + kClothProbe;
    // Wall stain 2 first; wall stain 1 counts only once it is clean.
    if (wallCount2 == kRubDone && rubbed(kWallStain1, q, wallCount1, "m_towel.mp3")) {
        fadeAt(wallCount1, {kWallStain1});
        if (wallCount1 == kRubDone) {
            play(kSparkleSound);
            celebrate(kWallStain1Place);
        }
    }
    if (rubbed(kWallStain2, q, wallCount2, "m_towel.mp3")) {
        // This has to come after rubbed, which hides the arrow on every counted move; the other
        // way round, the arrow would vanish at once.
        if (wallCount2 == kRubDone) showHint(kArrow, kArrowOnWallStain1);  // now at wall stain 1
        fadeAt(wallCount2, {kWallStain2});
        if (wallCount2 == kRubDone) {
            play(kSparkleSound);
            celebrate(kWallStain2Place);
        }
    }
    if (wallCount1 < kRubDone || wallCount2 < kRubDone) return;
    // Clearing the flag stops touchMoved from calling this again, so the ending runs once. The
    // sink can be tapped right away, while the cloth and the cleaned stains are hidden half a
    // second later, when the cloth has left.
    objectEnabled[kCloth] = false;
    cloth->run(moveTo(0.5, kAwayLeft));
    waitForTap(kSink, kHandOnSink);
    run(seq(wait(0.5), call([this] {
                for (int n : {kCloth, kWallStain1, kWallStain2}) setShown(n, false);
            })));
}

// ---------------------------------------------------------------- the sink close-up

void Scene_Bathroom::tapFixture(const Fixture& f, void (Scene_Bathroom::*open)(), void (Scene_Bathroom::*firstTool)()) {
    // Measured from the tap, the close-up starts to grow at 0.5 s, has its full size at 1.0 s, and
    // the first tool is called at 1.5 s. The second wait has to stay longer than the 0.5 s zoom,
    // or the tool comes in over a picture that is still growing.
    tapped(f.dirty, "woosh1.mp3");
    run(seq(wait(0.5), call([this, open] { (this->*open)(); }), wait(1.0),
            call([this, firstTool] { (this->*firstTool)(); })));
}

// Only the backdrop and the enlarged fixture shrink here. Stains, bubbles, scratches and the last
// tool must be hidden or faded out before this call, or they would be left floating over the room.
// The clean fixture takes the dirty one's place at once, still covered by the shrinking close-up.
void Scene_Bathroom::shrinkCloseUp(const Fixture& f) {
    play("wooosh3.mp3");
    popupBackdrop->run(zoom(0, f.place));
    objectSprite[f.closeUp]->run(zoom(0, f.place));
    setShown(f.dirty, false);
    setShown(f.clean, true);
}

// Moves the backdrop, now at scale 0, to the next fixture so that it will grow out of that one.
// The callers wait 1.0 s after the last close-up starts to shrink; with less than the zoom's 0.5 s
// the backdrop would jump while still in sight.
void Scene_Bathroom::fixtureWaiting(const Fixture& f, Vec2 hand) {
    popupBackdrop->setPosition(f.place);
    waitForTap(f.dirty, hand);
}

void Scene_Bathroom::tapSink() { tapFixture(kSinkFixture, &B::openSink, &B::clothToSink); }

void Scene_Bathroom::openSink() {
    setShown(kCloth, false);
    popupBackdrop->run(zoom(1, kDesignCentre));
    objectSprite[kPopupSink]->run(zoom(1, kDesignCentre));
    objectSprite[kSinkStain1]->run(zoom(1, kSinkStain1Open));
    objectSprite[kSinkStain2]->run(zoom(1, kSinkStain2Open));
    sinkOpen = true;
}

// The cloth that wiped the walls comes back as the sink's first tool. sinkOpen is true by now, so
// touchMoved sends its moves to kWipeSink and a release takes it to kToolRest instead of the
// wall's rest.
void Scene_Bathroom::clothToSink() { toolArrives(kCloth, kToolRest, kHandUnderSinkCloth, kArrowOnSinkStain); }

void Scene_Bathroom::soapArrives() {
    setShown(kCloth, false);
    toolArrives(kSoap, kToolRest, kHandUnderSoap, kArrowOnBasin);
}

void Scene_Bathroom::soapSink(Vec2 p) {
    Sprite* soap = objectSprite[kSoap];
    soap->setPosition(p);
    if (!rubbed(kSinkStain1, p, soapCount, "m_soap.mp3")) return;
    // The soap leaves the stain as it is and lathers it: the bubbles come up.
    fadeAt(soapCount, {kBubble, kBubble + 1, kBubble + 2, kBubble + 3, kBubble + 4}, kGrowing);
    if (soapCount < kRubDone) return;
    engine().audio.stopAllEffects();
    toolDone(kSoap, kSinkStain1Open, kAwayLow, &B::showerArrives);
}

void Scene_Bathroom::showerArrives() {
    setShown(kSoap, false);
    toolArrives(kShower, kShowerRest, kHandUnderShower, kArrowOnLather);
}

void Scene_Bathroom::rinse(Vec2 p) {
    if (showerPicked) {
        showerPicked = false;
        waterEmitter->restart();
        waterEmitter->run(forever(seq(playing("m_shower.mp3"), wait(2.0))));
    }
    isBusy = true;
    // The finger holds the handle; the head sprays down and to the right of it.
    objectSprite[kShower]->setPosition(p + kShowerFromFinger);
    waterEmitter->setPosition(p + kWaterFromFinger);
    if (!inside(objectRect[kSinkStain1], p + kWaterProbe) || rinseCount >= kRubDone) return;
    setShown(kArrow, false);
    rinseCount += 2;
    // Bubbles and stain fade together in four steps, and every other count returns early. The 20th
    // counted move, for example, brings rinseCount to 40 and the opacity to 180. The thresholds
    // have to be even, since the count rises by 2 and an odd one would be passed over.
    uint8_t opacity = 0;
    switch (rinseCount) {
    case 40: opacity = 180; break;
    case 80: opacity = 120; break;
    case 120: opacity = 50; break;
    case kRubDone: opacity = 0; break;
    default: return;
    }
    for (int n = kBubble; n < kBubble + kBubbles; ++n) objectSprite[n]->setOpacity(opacity);
    objectSprite[kSinkStain1]->setOpacity(opacity);
    if (rinseCount < kRubDone) return;
    objectEnabled[kShower] = false;
    isBusy = false;
    dragLive = false;
    waterEmitter->stopAllActions();  // ends the shower sound's loop
    objectSprite[kShower]->run(moveTo(0.5, kShowerAway));
    // The sound loop has already been ended above; otherwise it would start the shower sound again
    // within 2 s of this call. The sparkle sound comes after it, or it would be cut off with the
    // rest.
    engine().audio.stopAllEffects();
    play(kSparkleSound);
    waterEmitter->stop();
    celebrate(kRinsedSparkle);
    run(seq(wait(2.5), call([this] { closeSink(); }), wait(1.0), call([this] { commodeWaiting(); })));
}

// Ending the emitter's actions stops the loop that repeats the shower sound, and sendBack then
// silences the one still playing. The next pick sets showerPicked again, so the water restarts
// with the next first move, while rinseCount keeps what has been rinsed so far.
void Scene_Bathroom::releaseShower() {
    waterEmitter->stopAllActions();
    waterEmitter->stop();
    sendBack(kShower, kShowerRest, true);  // busy since the moves began, until the head is back
}

void Scene_Bathroom::closeSink() {
    setShown(kSinkStain1, false);
    setShown(kShower, false);
    sinkOpen = false;
    shrinkCloseUp(kSinkFixture);
}

void Scene_Bathroom::commodeWaiting() { fixtureWaiting(kCommodeFixture, kHandOnCommode); }

// ---------------------------------------------------------------- the commode close-up

void Scene_Bathroom::tapCommode() { tapFixture(kCommodeFixture, &B::openCommode, &B::cleanerArrives); }

void Scene_Bathroom::openCommode() {
    popupBackdrop->run(zoom(1, kDesignCentre));
    objectSprite[kPopupCommode]->run(zoom(1, kDesignCentre));
    objectSprite[kGerms]->run(zoom(1, kGermsOpen));
    objectSprite[kCommodeStain]->run(zoom(1, kCommodeStain1Open));
    objectSprite[kCommodeStain + 1]->run(zoom(1, kCommodeStain2Open));
    objectSprite[kCommodeStain + 2]->run(zoom(1, kCommodeStain3Open));
}

void Scene_Bathroom::cleanerArrives() { toolArrives(kCleaner, kToolRest, kHandUnderCleaner, kDesignCentre); }

void Scene_Bathroom::dragCleaner(Vec2 p) {
    Sprite* bottle = objectSprite[kCleaner];
    bottle->setPosition(p);
    if (!inside(objectRect[kCommodeStain], p + kCleanerProbe)) return;
    dropped();
    // Two pours into the bowl, each tipping the bottle upright over the water.
    auto pourLayer = [this](int layer) { return call([s = objectSprite[layer]] { s->run(fadeIn(0.5)); }); };
    // The whole pour runs without the finger, and its moves, waits and turns add up to 6.2 s. The
    // first layer starts to fade in after 1.4 s and the second after 4.0 s. Each layer runs its
    // own half-second fade, so the bottle goes on without waiting for it. cleanerDone has to stay
    // the last action, because it frees the room and calls in the toilet brush.
    bottle->run(seq(moveTo(0.5, kFirstPour), wait(0.5), rotateTo(0.2, 0), wait(0.2), pourLayer(kCleanerLayer1),
                    playing("m_soap.mp3"), moveTo(0.5, kBetweenPours), wait(0.5), rotateTo(0.2, -45),
                    moveTo(0.5, kSecondPour), wait(0.5), rotateTo(0.2, 0), wait(0.2), pourLayer(kCleanerLayer2),
                    playing("m_soap.mp3"), moveTo(0.5, kAfterPours), wait(0.5), rotateTo(0.2, -45), wait(0.5),
                    moveTo(0.5, kCleanerAway), call([this] { cleanerDone(); })));
}

void Scene_Bathroom::cleanerDone() {
    play(kSparkleSound);
    setShown(kCleaner, false);
    objectEnabled[kCleaner] = false;
    isBusy = false;
    setShown(kToiletBrush, true);
    // The brush waits for the praise before it slides in, so it has its own sequence instead of
    // toolArrives. It is enabled in the last action, after the slide, so the finger cannot take it
    // on its way.
    objectSprite[kToiletBrush]->run(seq(wait(0.5), praising(), wait(1.0),
                                        moveTo(0.5, kToolRest), wait(0.3), call([this] {
                                            showHint(kHand, kHandUnderToiletBrush);
                                            showHint(kArrow, kArrowInBowl);
                                            objectEnabled[kToiletBrush] = true;
                                        })));
}

void Scene_Bathroom::scrubBowl(Vec2 p) {
    Sprite* brush = objectSprite[kToiletBrush];
    brush->setPosition(p);
    // The first cleaner layer's box is the target for the whole bowl, and the germs, the first
    // stain and both layers fade on this one counter.
    if (!rubbed(kCleanerLayer1, p + kToiletBrushProbe, toiletCount, "m_brush.mp3")) return;
    fadeAt(toiletCount, {kGerms, kCommodeStain, kCleanerLayer1, kCleanerLayer2});
    if (toiletCount < kRubDone) return;
    engine().audio.stopAllEffects();
    for (int n : {kGerms, kCommodeStain, kCleanerLayer1, kCleanerLayer2}) setShown(n, false);
    toolDone(kToiletBrush, kBowlSparkle, kAwayLeft, &B::scrubBrushArrives);
}

void Scene_Bathroom::scrubBrushArrives() {
    setShown(kToiletBrush, false);
    toolArrives(kScrubBrush, kToolRest, kHandUnderScrubBrush, kArrowOnRim);
}

void Scene_Bathroom::commodeClothArrives() {
    setShown(kScrubBrush, false);
    toolArrives(kCommodeCloth, kToolRest, kHandUnderCommodeCloth, kArrowOnFoot);
}

// Does the same work as rub but ends differently: no tool follows, so after 2.0 s the close-up
// shrinks and 1.0 s later the bathtub waits for its tap. A release in between leaves the cloth
// alone, because wipeCount is full.
void Scene_Bathroom::wipeFoot(Vec2 p) {
    Sprite* cloth = objectSprite[kCommodeCloth];
    cloth->setPosition(p);
    if (!rubbed(kCommodeStain + 2, p + kClothProbe, wipeCount, "m_towel.mp3")) return;
    fadeAt(wipeCount, {kCommodeStain + 2});
    if (wipeCount < kRubDone) return;
    engine().audio.stopAllEffects();
    play(kSparkleSound);
    celebrate(kCommodeStain3Open);
    objectEnabled[kCommodeCloth] = false;
    cloth->run(moveTo(0.5, kAwayLeft));
    setShown(kCommodeStain + 2, false);
    run(seq(wait(2.0), call([this] { closeCommode(); }), wait(1.0), call([this] { bathtubWaiting(); })));
}

void Scene_Bathroom::closeCommode() {
    setShown(kCommodeCloth, false);
    shrinkCloseUp(kCommodeFixture);
}

void Scene_Bathroom::bathtubWaiting() { fixtureWaiting(kBathtubFixture, kHandOnBathtub); }

// ---------------------------------------------------------------- the bathtub close-up

void Scene_Bathroom::tapBathtub() { tapFixture(kBathtubFixture, &B::openBathtub, &B::grinderArrives); }

void Scene_Bathroom::openBathtub() {
    popupBackdrop->run(zoom(1, kDesignCentre));
    objectSprite[kPopupTub]->run(zoom(1, kDesignCentre));
    objectSprite[kScratch1]->run(zoom(1, kScratch1Open));
    objectSprite[kScratch2]->run(zoom(1, kScratch2Open));
}

void Scene_Bathroom::grinderArrives() { toolArrives(kGrinder, kGrinderRest, kHandUnderGrinder, kArrowOnScratch1); }

// Counts its moves itself instead of calling rubbed, which would sound only on a scratch and at
// the usual rate.
void Scene_Bathroom::grind(Vec2 p) {
    objectSprite[kGrinder]->setPosition(p);
    // The motor sounds on every move, on a scratch or not.
    toolSound("cutter.mp3", kGrinderEvery);
    const Vec2 q = p + kGrinderProbe;
    // Sanding turns a scratch into a light patch; scratch 2 waits for scratch 1.
    auto sand = [this](int scratch, int patch, int count) {
        // The two opacities cross over: after 25 counted moves the count is 50, the scratch is at
        // 190 and the patch at 60, and at 100 both are at 125. Counts between the thresholds
        // change nothing, so these too have to be even.
        switch (count) {
        case 50: objectSprite[scratch]->setOpacity(190); objectSprite[patch]->setOpacity(60); break;
        case 100: objectSprite[scratch]->setOpacity(125); objectSprite[patch]->setOpacity(125); break;
        case 150: objectSprite[scratch]->setOpacity(60); objectSprite[patch]->setOpacity(190); break;
        case kRubDone: objectSprite[scratch]->setOpacity(0); objectSprite[patch]->setOpacity(255); break;
        default: break;
        }
    };
    if (inside(objectRect[kScratch1], q) && grindCount1 < kRubDone) {
        setShown(kArrow, false);
        grindCount1 += 2;
        // Placed after the arrow is hidden for this move, so that it stays in sight and points to
        // the second scratch.
        if (grindCount1 == kRubDone) showHint(kArrow, kArrowOnScratch2);
        sand(kScratch1, kPatch1, grindCount1);
        if (grindCount1 == kRubDone) play(kSparkleSound);
    }
    if (inside(objectRect[kScratch2], q) && grindCount2 < kRubDone && grindCount1 == kRubDone) {
        setShown(kArrow, false);
        grindCount2 += 2;
        sand(kScratch2, kPatch2, grindCount2);
        if (grindCount2 == kRubDone) {
            play(kSparkleSound);
            run(seq(wait(0.5), praising()));
        }
    }
    // Both scratches are hidden with their patches now fully shown in the same places, so nothing
    // seems to change. The grinder gets 0.5 s to leave before paintArrives hides it.
    if (grindCount1 < kRubDone || grindCount2 < kRubDone) return;
    objectEnabled[kGrinder] = false;
    objectSprite[kGrinder]->run(moveTo(0.5, kAwayLeft));
    setShown(kScratch1, false);
    setShown(kScratch2, false);
    run(seq(wait(0.5), call([this] { paintArrives(); })));
}

// The bucket only keeps the brush company: it is shown and moved but not enabled, and no touch
// code asks for it.
void Scene_Bathroom::paintArrives() {
    setShown(kGrinder, false);
    setShown(kPaintBucket, true);
    objectSprite[kPaintBucket]->run(moveTo(0.5, kPaintBucketRest));
    toolArrives(kPaintBrush, kPaintBrushRest, kHandUnderPaintBrush, kArrowOnPatch1);
}

void Scene_Bathroom::paint(Vec2 p) {
    // The finger holds the handle; the bristles are below and to the left of it.
    objectSprite[kPaintBrush]->setPosition(p + kPaintBrushFromFinger);
    const Vec2 q = p + kPaintProbe;
    // The scratches' boxes are the targets, though only the patches are still to be seen.
    if (rubbed(kScratch1, q, paintCount1, "paint brush.mp3")) {
        // As on the walls, the arrow is put on the second target after rubbed has hidden it. The
        // first patch gets its sparkle here, while the second shares the celebration at the end of
        // the step.
        if (paintCount1 == kRubDone) showHint(kArrow, kArrowOnScratch2);
        fadeAt(paintCount1, {kScratch1, kPatch1});
        if (paintCount1 == kRubDone) {
            play(kSparkleSound);
            sparkleAt(kScratch1Open);
        }
    }
    // Patch 2 takes paint only when patch 1 is finished, so paintCount2 reaching kRubDone means
    // that both are done; touchEnded relies on this when it tests paintCount2 alone.
    if (paintCount1 == kRubDone && rubbed(kScratch2, q, paintCount2, "paint brush.mp3")) {
        fadeAt(paintCount2, {kScratch2, kPatch2});
        if (paintCount2 == kRubDone) play(kSparkleSound);
    }
    if (paintCount1 < kRubDone || paintCount2 < kRubDone) return;
    // With the flag cleared, a finger still down no longer drags the brush as it leaves to the
    // right. The close-up shrinks 2.0 s later, and roomDone follows 1.0 s after that, when the
    // clean bathtub is back in view.
    objectEnabled[kPaintBrush] = false;
    for (int n : {kPaintBrush, kPaintBucket}) objectSprite[n]->run(moveTo(0.5, kAwayRight));
    for (int n : {kScratch1, kScratch2, kPatch1, kPatch2}) setShown(n, false);
    celebrate(kPaintedSparkle);
    run(seq(wait(2.0), call([this] { closeBathtub(); }), wait(1.0), call([this] { roomDone(); })));
}

void Scene_Bathroom::closeBathtub() {
    setShown(kPaintBrush, false);  // the bucket stays off-screen
    shrinkCloseUp(kBathtubFixture);
}

// Last link of the chain: it is reached only through the timed sequence that paint starts, after
// the sink and the commode have been closed in their turn.
void Scene_Bathroom::roomDone() {
    play("all done.mp3");
    MyClass::levelComplete(completePopup, endEmitter);
}

} // namespace game
