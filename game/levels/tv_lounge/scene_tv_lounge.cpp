#include "game/levels/tv_lounge/scene_tv_lounge.h"

#include <utility>

#include "engine/action.h"
#include "engine/engine.h"
#include "engine/viewport.h"
#include "game/common/my_class.h"
#include "game/common/saved_state.h"
#include "game/levels/frame/room_kit.h"

namespace game {

using namespace eng;

namespace {

using Room = Scene_TV_Lounch;

constexpr Vec2 kTvPos{190, 528};        // the television, and where its close-up grows from
constexpr Vec2 kBoxOff{1290, 290};      // the toy box before it slides in
constexpr Vec2 kBoxPos{590, 290};
constexpr Vec2 kLeaveRight{1500, 380};  // where the box, the toys and the trash leave to
constexpr Vec2 kBinPos{970, 120};
constexpr Vec2 kBinAway{1350, 120};     // past the widest screen's edge
constexpr Vec2 kBrushWaits{1340, 68};   // off the widest screen until it slides in
constexpr Vec2 kPanelOpen{727, 268};    // the back panel in the close-up
constexpr Vec2 kNutAPos{730, 325};
constexpr Vec2 kNutBPos{725, 210};
constexpr Vec2 kAtNutA{768, 253};       // the screwdriver turning nut A
constexpr Vec2 kAtNutB{763, 140};       // the screwdriver turning nut B
constexpr Vec2 kScrewdriverRest{840, 200};
constexpr Vec2 kScrewdriverAway{1330, 140};  // where the screwdriver leaves to when the nuts are fast
constexpr Vec2 kChipPlace{723, 273};    // the chip's place under the panel
constexpr Vec2 kRepairedChipRest{870, 200};
constexpr Vec2 kBrushArrives{517, 150};
constexpr Vec2 kBrushRest{517, 120};    // not where it arrived
constexpr Vec2 kVacuumRest{666, 200};
constexpr Vec2 kClothRestWall{600, 178};
constexpr Vec2 kClothRestScreen{860, 215};  // in the close-up, clear of the back panel
constexpr Vec2 kTvScreen{143, 532};     // the middle of the television's screen
constexpr Vec2 kChickStart{86, 490};    // the cartoon chick's first place, low on the screen
constexpr Vec2 kChickHop{14, 20};       // one half hop: across and up (then across and down)
// The same cartoon on the close-up's screen, scaled as that screen is to the small one.
constexpr Vec2 kCloseUpScreen{433, 320};
constexpr float kCloseUpScale = 2.33f;
constexpr Vec2 kCloseUpChickStart{kCloseUpScreen.x + (kChickStart.x - kTvScreen.x) * kCloseUpScale,
                                  kCloseUpScreen.y + (kChickStart.y - kTvScreen.y) * kCloseUpScale};

// The hints' places. The hand points down at what is to be picked, the arrow at where it goes.
constexpr Vec2 kAboveToy{-5, 97};
constexpr Vec2 kAboveTrash{-20, 77};
constexpr Vec2 kArrowOnBox{556, 380};
constexpr Vec2 kArrowOnBin{970, 260};
constexpr Vec2 kArrowOnBinByPanel{960, 260};
constexpr Vec2 kHandOnBrush{517, 200};
constexpr Vec2 kArrowOnFloorDust{270, 143};
constexpr Vec2 kHandOnVacuum{666, 270};
constexpr Vec2 kArrowOnCarpet{576, 317};
constexpr Vec2 kHandOnClothWall{600, 300};  // just above it, not on the bare rug between it and the wall
constexpr Vec2 kArrowOnWall{618, 607};
constexpr Vec2 kHandOnTv{185, 582};
constexpr Vec2 kHandOnClothScreen{860, 330};
constexpr Vec2 kArrowOnScreen{548, 350};
constexpr Vec2 kHandOnScrewdriver{840, 300};
constexpr Vec2 kArrowOnNuts{735, 363};
constexpr Vec2 kHandOnChip{723, 333};
constexpr Vec2 kHandOnRepairedChip{870, 320};
constexpr Vec2 kArrowOnChipPlace{730, 300};

// Where the steps take things: a carried toy or trash item meets its box or bin at the finger
// shifted by kItemProbe, flies over it and drops in.
constexpr Vec2 kItemProbe{0, -50};
constexpr Vec2 kOverBox{600, 420};
constexpr Vec2 kInBox{600, 290};
constexpr Vec2 kOverBin{960, 350};
constexpr Vec2 kInBin{970, 90};
constexpr Vec2 kToysDoneSparkle{903, 342};
constexpr Vec2 kTrashDoneSparkle{713, 135};
constexpr Vec2 kFloorDustPlace{267, 68};
constexpr Vec2 kWallDirtPlace{636, 527};
// Where each rubbing tool hangs from the finger, and where it works, as offsets from the finger.
constexpr Vec2 kBrushFromFinger{50, -50};
constexpr Vec2 kVacuumFromFinger{55, 0};
constexpr Vec2 kClothFromFinger{0, 0};
constexpr Vec2 kBrushProbe{0, -100};
constexpr Vec2 kVacuumProbe{0, -170};
constexpr Vec2 kClothProbe{0, 70};
constexpr Vec2 kBrushAway{-100, 68};
constexpr Vec2 kCarpetDirtPlace{577, 205};
constexpr Vec2 kVacuumAway{1500, 187};
constexpr Vec2 kWallSparkle{618, 580};
constexpr Vec2 kClothAwayWall{1300, 178};
constexpr Vec2 kClothAwayScreen{1300, 200};
// The repair: the bin stands beside the close-up, inside its card, for the damaged chip.
constexpr Vec2 kBinByPanel{960, 120};
// The chip meets the bin where it did when the bin stood 40 further right: its probe makes up for the move.
constexpr Vec2 kChipProbe{kItemProbe.x - 40, kItemProbe.y};
constexpr Vec2 kOverBinByPanel{960, 370};
constexpr Vec2 kInBinByPanel{960, 90};
constexpr Vec2 kBinByPanelAway{1300, 120};
constexpr Vec2 kNutAAside{840, 200};
constexpr Vec2 kNutBAside{810, 200};
constexpr Vec2 kPanelShift{60, 0};          // the back panel slides this far left to open, and back
constexpr Vec2 kScrewdriverAside{0, -45};   // the unscrewing tool moves down out of the chip's way
constexpr Vec2 kChipSparkle{724, 270};

// The steps' times, in seconds.
constexpr double kBoxSlidesIn = 1.0;
constexpr double kBoxWooshAfter = 0.5;
constexpr double kMotorEvery = 1.5;         // the vacuum cleaner's noise loop
constexpr double kBackSeconds = 0.5;        // a tool let go flies back to its rest
constexpr double kBackSpin = 0.25;          // each of its two half turns
constexpr double kLeaveAfter = 0.3;         // a full box or bin waits, then leaves
constexpr double kBinInAfter = 1.0;
constexpr double kBinSettles = 0.5;         // the bin is in: the trash may be picked after this
constexpr double kBrushInAfter = 1.0;       // the brush slides in, and the praise comes
constexpr double kBrushHintAfterPraise = 1.0;
constexpr double kZoom = 0.5;               // the close-up grows out of the set, or shrinks back
constexpr double kClothInAfter = 1.0;
constexpr int kNutSounds = 4;
constexpr double kNutSoundEvery = 0.5;
constexpr double kToNut = 0.5;              // the screwdriver goes to a nut
constexpr double kTurning = 2.0;            // and turns it
constexpr double kBothNutsTurned = kToNut + kTurning + kToNut + kTurning;
constexpr double kPanelOpensAfter = 6.0;    // the nuts lie aside: the panel slides open
constexpr double kPanelSlides = 0.5;
constexpr double kChipOutAfter = 7.0;       // the panel is open: the damaged chip may be taken out
constexpr double kBinLeavesAfter = 1.0;
constexpr double kNewChipAfter = 0.5;
constexpr double kPanelClosesAfter = 0.5;   // the new chip is in its place
constexpr double kNutABackAfter = 1.0;
constexpr double kNutBBackAfter = 1.5;
constexpr double kScrewdriverBackAfterNuts = 0.5;
constexpr double kAllDoneAfter = 0.5;       // the screwdriver has left
constexpr double kCloseAfterAllDone = 0.5;
constexpr double kCompleteAfterSparkle = 1.0;
constexpr double kHalfHop = 0.15;           // the cartoon chick's half hop
constexpr int kHopsEachWay = 4;
constexpr int kTurnsTaken = 10;             // two images taking turns: ten times each
constexpr double kTurnShown = 0.1;          // each image's time

constexpr int kScreenSoundEvery = 80;  // the screen squeaks more rarely than the other patches

// The cartoon chick's hops: four to the right, a turn, four back, a turn, again and again (once
// with calm motion); `hop` is one half hop's step across and up.
ActionPtr hopping(Sprite* chick, Vec2 hop) {
    auto hops = [hop](float across) {
        return repeat(kHopsEachWay, seq(moveBy(kHalfHop, {across, hop.y}), moveBy(kHalfHop, {across, -hop.y})));
    };
    ActionPtr thereAndBack = seq(hops(hop.x), call([chick] { chick->setScaleX(-1); }), hops(-hop.x),
                                   call([chick] { chick->setScaleX(1); }));
    if (saved::calmMotion()) return thereAndBack;
    return forever(std::move(thereAndBack));
}

// An action that shows `shown` and hides `hidden`.
ActionPtr showInstead(Sprite* shown, Sprite* hidden) {
    return call([shown, hidden] {
        shown->setVisible(true);
        hidden->setVisible(false);
    });
}

// 2 s of two images taking turns, ten times each: `a` first, `b` last.
ActionPtr takingTurns(Sprite* a, Sprite* b) {
    return repeat(kTurnsTaken, seq(showInstead(a, b), wait(kTurnShown), showInstead(b, a), wait(kTurnShown)));
}

} // namespace

void Scene_TV_Lounch::begin() {
    for (int n : {kToyBox, kToyBoxFront}) objectSprite[n]->run(moveTo(kBoxSlidesIn, kBoxPos));
    run(seq(wait(kBoxWooshAfter), playing("woosh1.mp3")));
    for (int k = 1; k <= 3; ++k) objectEnabled[kToy + k - 1] = true;
}

std::optional<IdleHint> Scene_TV_Lounch::idleHint() const {
    const auto& on = objectEnabled;
    // The hand points from just above a thing; a press's finger goes down on the thing itself.
    auto drag = [this](Vec2 hand, int n, std::optional<Vec2> arrow) {
        return IdleHint{hand, arrow, IdleHint::Work::Drop, fingerOn(n)};
    };
    // A rubbing tool is held where it works on its patch.
    auto rubbing = [this](Vec2 hand, int tool, Vec2 arrow, std::optional<Vec2> working = {}) {
        return IdleHint{hand, arrow, IdleHint::Work::Rub, fingerOn(tool), working};
    };
    for (int k = 1; k <= 3; ++k)
        if (on[kToy + k - 1]) return drag(toyPos[k] + kAboveToy, kToy + k - 1, kArrowOnBox);
    for (int k = 1; k <= 3; ++k)
        if (on[kTrash + k - 1]) return drag(trashPos[k] + kAboveTrash, kTrash + k - 1, kArrowOnBin);
    if (on[kBrush]) return rubbing(kHandOnBrush, kBrush, kArrowOnFloorDust, kFloorDustPlace - kBrushProbe);
    if (on[kVacuum]) return rubbing(kHandOnVacuum, kVacuum, kArrowOnCarpet, kCarpetDirtPlace - kVacuumProbe);
    if (on[kCloth] && !wallCleaned) return rubbing(kHandOnClothWall, kCloth, kArrowOnWall, kWallDirtPlace);  // on the dirt
    if (on[kTelevision]) return drag(kHandOnTv, kTelevision, {});
    if (on[kCloth]) return rubbing(kHandOnClothScreen, kCloth, kArrowOnScreen);
    for (int n : {kScrewdriver1, kScrewdriver2})
        if (on[n]) return drag(kHandOnScrewdriver, n, kArrowOnNuts);
    if (on[kDamagedChip]) return drag(kHandOnChip, kDamagedChip, kArrowOnBinByPanel);
    if (on[kRepairedChip]) return drag(kHandOnRepairedChip, kRepairedChip, kArrowOnChipPlace);
    return {};
}

Vec2 Scene_TV_Lounch::fingerOn(int n) const {
    const Vec2 at = objectSprite[n]->position();
    switch (n) {
    case kBrush: return at - kBrushFromFinger;
    case kVacuum: return at - kVacuumFromFinger;
    case kCloth: return at - kClothFromFinger;
    default: return at;
    }
}

void Scene_TV_Lounch::createObjects() {
    addSprite("qvs_tv_louch_bg.jpg", kDesignCentre, 0);
    addObject(kTelevision, "qvs_tv.png", kTvPos, 0);
    for (int k = 1; k <= 3; ++k) addObject(kToy + k - 1, numberedFile("qvs_tv_toy_", k), toyPos[k], 3);
    for (int k = 1; k <= 3; ++k) addObject(kTrash + k - 1, numberedFile("qvs_tv_trash_", k), trashPos[k], 1);
    addObject(kToyBox, "qvs_tv_toy_box.png", kBoxOff, 2);
    addObject(kToyBoxFront, "qvs_tv_toy_box_layer.png", kBoxOff, 4);
    addObject(kDustbinBack, "qvs_dustbin_layer.png", {1570, 120}, 0);
    addObject(kDustbin, "qvs_dustbin.png", {1570, 120}, 8);
    addObject(kFloorDust, "qvs_tv_louch_dust_2.png", kFloorDustPlace, 1);
    addObject(kCarpetDirt, "qvs_tv_louch_dirt_1.png", kCarpetDirtPlace, 1);
    addObject(kWallDirt, "wall dirt.png", kWallDirtPlace, 1);
    addObject(kTvDirt, "qvs_tv_dirt.png", kTvPos, 2);
    cartoon = addSprite("qvs_tv_cartoon.png", kTvScreen, 1);
    cartoon->setVisible(false);
    chick = addSprite("qvs_tv_cartoon_chick.png", kChickStart, 1);
    chick->setVisible(false);
    addObject(kBrush, "qvr_brush.png", kBrushWaits, 5)->setVisible(false);
    addObject(kVacuum, "qvs_vaccum_cleaner.png", {1200, 187}, 5)->setVisible(false);
    addObject(kCloth, "qvs_cloth.png", kClothRestWall, 8)->setVisible(false);
    addObject(kBackdrop, "qvs_transparent_bg.png", kTvPos, 1)->setScale(0);
    addObject(kPopupBg, "qvs_rc_pop-up-bg.png", kTvPos, 2)->setScale(0);
    addObject(kScreenDirt, "qvr_tv_dirt_popup.png", kTvPos, 4)->setScale(0);
    addObject(kPopupTv, "qvr_pop_up_tv.png", kTvPos, 3)->setScale(0);
    addObject(kPanel, "tv layer.png", kTvPos, 4)->setScale(0);
    addObject(kNutA, "qvr_nut_1.png", kTvPos, 4)->setScale(0);
    addObject(kNutB, "qvr_nut_2.png", kTvPos, 4)->setScale(0);
    addObject(kScrewdriver1, "qvr_screwdriver_1.png", {1540, 200}, 6)->setVisible(false);
    addObject(kScrewdriver2, "qvr_screwdriver_2.png", {735, 363}, 6)->setVisible(false);
    addObject(kDamagedChip, "qvr_demage_chip.png", kChipPlace, 3)->setVisible(false);
    addObject(kRepairedChip, "qvr_repaired_chip.png", {1300, 200}, 3)->setVisible(false);
    addHint(kHand, "qvs_hand.png", toyPos[1] + kAboveToy, 7)->setRotation(180);  // it points down all through the level
    addHint(kArrow, "qvs_arrow.png", kArrowOnBox, 7);
    closeUpCartoon = addSprite("qvs_tv_cartoon_closeup.png", kCloseUpScreen, 3);
    closeUpCartoon->setVisible(false);
    closeUpChick = addSprite("qvs_tv_cartoon_chick_closeup.png", kCloseUpChickStart, 3);
    closeUpChick->setVisible(false);
    nutATurned = addSprite("qvr_nut_2.png", kNutAPos, 4);
    nutATurned->setVisible(false);
    nutBTurned = addSprite("qvr_nut_1.png", kNutBPos, 4);
    nutBTurned->setVisible(false);
}

// ---------------------------------------------------------------- touches

bool Scene_TV_Lounch::touchBegan(Vec2 p) {
    refreshBoxes();
    for (int n : {kToy, kToy + 1, kToy + 2, kTrash, kTrash + 1, kTrash + 2, kBrush, kVacuum, kCloth})
        if (hits(n, p)) return pick(n);
    // The television opens its close-up whether or not a step is running, and claims nothing.
    if (hitsEvenIfBusy(kTelevision, p)) openPopup();
    for (int n : {kScrewdriver1, kDamagedChip, kRepairedChip, kScrewdriver2})
        if (hits(n, p)) return pick(n);
    return false;
}

bool Scene_TV_Lounch::pick(int n) {
    if (n == kVacuum) {
        // No click: every pick starts one more noise loop; the clean carpet ends them all.
        objectSprite[kVacuum]->run(forever(seq(playing("m_machine.mp3"), wait(kMotorEvery))));
    } else {
        play(n == kToy + 2 ? "toy bear.mp3" : "m_click.mp3");
    }
    pickUp(n);
    return true;
}

void Scene_TV_Lounch::touchMoved(Vec2 p) {
    const int s = selectedObject;
    if (s >= kToy && s < kTrash + 3 && dragLive) carry(s, p);  // a toy or a piece of trash
    // The rubbing tasks. The cloth tries both of its patches on every stroke, the screen only
    // while the cloth is still enabled; the wall's counter runs on without effect once it is clean.
    static constexpr Rub kRubs[] = {
        {kBrush, kBrushFromFinger, kBrushProbe, kFloorDust, &Room::brushCount, "m_brush.mp3", kSoundEvery, &Room::finishFloorDust},
        {kVacuum, kVacuumFromFinger, kVacuumProbe, kCarpetDirt, &Room::vacuumCount, "m_towel.mp3", kSoundEvery, &Room::finishCarpet},
        {kCloth, kClothFromFinger, kClothProbe, kWallDirt, &Room::wallCount, "towel1.mp3", kSoundEvery, &Room::finishWall},
        {kCloth, kClothFromFinger, kClothProbe, kScreenDirt, &Room::screenCount, "towel_glass.mp3", kScreenSoundEvery,
         &Room::finishScreen}};
    for (const Rub& r : kRubs)
        if (s == r.tool && objectEnabled[r.tool] && rub(r, p)) (this->*r.finish)();
    // The repair: each tool is carried onto its target, in the order the steps come.
    static constexpr Drop kDrops[] = {{kScrewdriver1, kPanel, {-40, 0}, &Room::unscrew},
                                      {kDamagedChip, kDustbinBack, kChipProbe, &Room::throwAway},
                                      {kRepairedChip, kPanel, {-60, 0}, &Room::fit},
                                      {kScrewdriver2, kPanel, {-40, 0}, &Room::fasten}};
    for (const Drop& d : kDrops) {
        if (s != d.tool || !dragLive) continue;
        objectSprite[d.tool]->setPosition(p);
        if (inside(objectRect[d.target], p + d.probe) && objectEnabled[d.tool]) (this->*d.step)();
    }
}

void Scene_TV_Lounch::touchEnded(Vec2 /*p*/) {
    if (!dragLive) return;  // used up on its target, or nothing carried
    // Trash and the fastening screwdriver have no place: they stay where they were let go.
    if (selectedObject >= kTrash && selectedObject < kTrash + 3)
        trashPos[selectedObject - kTrash + 1] = objectSprite[selectedObject]->position();
    const Rest rests[] = {{kToy, toyPos[1], true},
                          {kToy + 1, toyPos[2], true},
                          {kToy + 2, toyPos[3], true},
                          {kBrush, kBrushRest, false},
                          {kVacuum, kVacuumRest, false},
                          {kCloth, wallCleaned ? kClothRestScreen : kClothRestWall, false},
                          {kScrewdriver1, kScrewdriverRest, true},
                          {kDamagedChip, kChipPlace, true},
                          {kRepairedChip, kRepairedChipRest, true}};
    for (const Rest& r : rests)
        if (r.tool == selectedObject) sendBack(r.tool, r.at, r.spins);
}

void Scene_TV_Lounch::sendBack(int n, Vec2 rest, bool spinning) {
    engine().audio.stopAllEffects();
    isBusy = true;
    Sprite* s = objectSprite[n];
    ActionPtr back = seq(moveTo(kBackSeconds, rest), call([this] { isBusy = false; }));
    s->run(spinning ? spawn(halfTurns(2, kBackSpin), std::move(back)) : std::move(back), kSlideTag);
}

// ---------------------------------------------------------------- toys and trash

void Scene_TV_Lounch::carry(int k, Vec2 p) {
    currentItem = k;
    objectSprite[k]->setPosition(p);
    const bool toy = k < kTrash;
    if (!inside(objectRect[toy ? kToyBox : kDustbin], p + kItemProbe) || !objectEnabled[k] || !dragLive) return;
    dropItem(k);
}

void Scene_TV_Lounch::dropItem(int k) {
    dropped();
    if (k < kTrash) {
        const char* sound = currentItem == kToy + 2 ? "toy bear.mp3" : "wooosh3.mp3";
        objectSprite[k]->run(thrownInto({sound, kOverBox, kInBox}, [this] { toyLanded(); }));
    } else {
        objectSprite[k]->run(thrownInto({"trash.mp3", kOverBin, kInBin}, [this] { trashLanded(); }));
    }
}

void Scene_TV_Lounch::toyLanded() {
    objectEnabled[currentItem] = false;
    isBusy = false;
    if (++toysDone < 3) return;
    play(kSparkleSound);
    celebrate(kToysDoneSparkle);
    for (int n : {kToyBox, kToyBoxFront, kToy, kToy + 1, kToy + 2})
        objectSprite[n]->run(seq(wait(kLeaveAfter), moveTo(kToolSlide, kLeaveRight)));
    objectSprite[kDustbinBack]->run(seq(wait(kBinInAfter), moveTo(kToolSlide, kBinPos), wait(kBinSettles), call([this] {
                                            for (int n = kTrash; n < kTrash + 3; ++n) objectEnabled[n] = true;
                                            showHint(kHand, trashPos[1] + kAboveTrash);
                                            showHint(kArrow, kArrowOnBin);
                                        })));
    objectSprite[kDustbin]->run(seq(wait(kBinInAfter), moveTo(kToolSlide, kBinPos)));
}

void Scene_TV_Lounch::trashLanded() {
    objectEnabled[currentItem] = false;
    isBusy = false;
    if (++trashDone < 3) return;
    play(kSparkleSound);
    sparkleAt(kTrashDoneSparkle);
    for (int n : {kDustbinBack, kDustbin}) objectSprite[n]->run(seq(wait(kLeaveAfter), moveTo(kToolSlide, kBinAway)));
    for (int n = kTrash; n < kTrash + 3; ++n) objectSprite[n]->run(seq(wait(kLeaveAfter), moveTo(kToolSlide, kLeaveRight)));
    setShown(kBrush, true);
    objectEnabled[kBrush] = true;
    // The brush's slide is its own action, so that a pick can stop it; the praise and the hint run on.
    objectSprite[kBrush]->run(seq(wait(kBrushInAfter), moveTo(kToolSlide, kBrushArrives)), kSlideTag);
    run(seq(wait(kBrushInAfter), praising(), wait(kBrushHintAfterPraise), call([this] {
                showHint(kHand, kHandOnBrush);
                showHint(kArrow, kArrowOnFloorDust);
            })));
}

// ---------------------------------------------------------------- rubbing

bool Scene_TV_Lounch::rub(const Rub& task, Vec2 p) {
    objectSprite[task.tool]->setPosition(p + task.toolOffset);
    if (!inside(objectRect[task.target], p + task.probeOffset)) return false;
    setShown(kArrow, false);
    // At or past the mark, not only on it: a stroke over the clean wall during the screen phase
    // advances the shared tick without playing, and must not step it past the screen's mark for good.
    int& counter = this->*task.counter;
    if (counter < kRubDone) toolSound(task.sound, task.soundEvery);
    else soundTick += 2;
    counter += 2;
    fadeAt(counter, {task.target});
    return counter == kRubDone;
}

void Scene_TV_Lounch::patchClean(Vec2 sparkle, int tool, Vec2 away, int patch) {
    engine().audio.stopAllEffects();
    play(kSparkleSound);
    sparkleAt(sparkle);
    putAway(tool, away);
    setShown(patch, false);
}

void Scene_TV_Lounch::finishFloorDust() {
    engine().audio.stopAllEffects();
    setShown(kFloorDust, false);
    toolDone(kBrush, kFloorDustPlace, kBrushAway, &Room::vacuumArrives);
}

void Scene_TV_Lounch::vacuumArrives() {
    setShown(kBrush, false);
    toolArrives(kVacuum, kVacuumRest, kHandOnVacuum, kArrowOnCarpet);
}

void Scene_TV_Lounch::finishCarpet() {
    objectSprite[kVacuum]->stopAllActions();  // ends every noise loop
    engine().audio.stopAllEffects();
    setShown(kCarpetDirt, false);
    toolDone(kVacuum, kCarpetDirtPlace, kVacuumAway, &Room::clothArrives, "done2.mp3");
}

void Scene_TV_Lounch::clothArrives() {
    setShown(kVacuum, false);
    toolArrives(kCloth, kClothRestWall, kHandOnClothWall, kArrowOnWall);
}

void Scene_TV_Lounch::finishWall() {
    patchClean(kWallSparkle, kCloth, kClothAwayWall, kWallDirt);
    // The praise waits for the cloth's squeaks to be stopped.
    run(seq(wait(kPraiseAfter), call([] { engine().audio.stopAllEffects(); }), praising(), call([this] {
                wallCleaned = true;
                setShown(kCloth, false);
                waitForTap(kTelevision, kHandOnTv);
            })));
}

void Scene_TV_Lounch::finishScreen() {
    patchClean(kDesignCentre, kCloth, kClothAwayScreen, kScreenDirt);
    run(seq(wait(kPraiseAfter), call([this] {
                setShown(kCloth, false);
                toolArrives(kScrewdriver1, kScrewdriverRest, kHandOnScrewdriver, kArrowOnNuts);
            })));
}

// ---------------------------------------------------------------- the television repair

void Scene_TV_Lounch::openPopup() {
    tapped(kTelevision, "wooosh2.mp3");
    const std::pair<int, Vec2> parts[] = {{kBackdrop, kDesignCentre}, {kPopupBg, kDesignCentre}, {kScreenDirt, kDesignCentre},
                                          {kPopupTv, kDesignCentre},  {kPanel, kPanelOpen}, {kNutA, kNutAPos},
                                          {kNutB, kNutBPos}};
    for (const auto& [n, at] : parts) objectSprite[n]->run(spawn(scaleTo(kZoom, 1.0f), moveTo(kZoom, at)));
    run(seq(wait(kClothInAfter), call([this] { toolArrives(kCloth, kClothRestScreen, kHandOnClothScreen, kArrowOnScreen); })));
}

void Scene_TV_Lounch::turnScrewdriver(int first, int last) { run(takingTurns(objectSprite[first], objectSprite[last])); }

void Scene_TV_Lounch::turnNut(int nut, Sprite* turned) {
    run(spawn(repeat(kNutSounds, seq(playing("nut fixed.mp3"), wait(kNutSoundEvery))), takingTurns(objectSprite[nut], turned)));
}

ActionPtr Scene_TV_Lounch::turningBothNuts(int first, int last) {
    auto turn = [this, first, last](int nut, Sprite* turned) {
        return call([this, first, last, nut, turned] {
            turnScrewdriver(first, last);
            turnNut(nut, turned);
        });
    };
    return seq(moveTo(kToNut, kAtNutA), turn(kNutA, nutATurned), wait(kTurning), moveTo(kToNut, kAtNutB),
               turn(kNutB, nutBTurned));
}

void Scene_TV_Lounch::unscrew() {
    dropped();
    objectEnabled[kScrewdriver1] = false;
    setShown(kDamagedChip, true);  // still under the panel
    Sprite* one = objectSprite[kScrewdriver1];
    one->run(turningBothNuts(kScrewdriver2, kScrewdriver1));
    objectSprite[kScrewdriver2]->run(seq(moveTo(kToNut, kAtNutA), wait(kTurning), moveTo(kToNut, kAtNutB)));
    objectSprite[kNutA]->run(seq(wait(kBothNutsTurned), moveTo(kToolSlide, kNutAAside)));
    objectSprite[kNutB]->run(seq(wait(kBothNutsTurned), moveTo(kToolSlide, kNutBAside)));
    objectSprite[kPanel]->run(seq(wait(kPanelOpensAfter), playing("m_click.mp3"), moveBy(kPanelSlides, -kPanelShift)));
    one->run(seq(wait(kPanelOpensAfter), moveBy(kToolSlide, kScrewdriverAside)));  // out of the chip's way, its handle still on screen
    one->run(seq(wait(kChipOutAfter), call([this] { chipOut(); })));
}

void Scene_TV_Lounch::chipOut() {
    setShown(kBackdrop, false);
    // Half of it still lies under the open panel: it comes out in front of it, and stays in front
    // while it is carried (still behind the dustbin's front).
    objectSprite[kDamagedChip]->setZOrder(5);
    isBusy = false;
    for (int n : {kDustbinBack, kDustbin}) {
        setShown(n, true);
        objectSprite[n]->run(moveTo(kToolSlide, kBinByPanel));
    }
    objectEnabled[kDamagedChip] = true;
    showHint(kHand, kHandOnChip);
    showHint(kArrow, kArrowOnBinByPanel);
}

void Scene_TV_Lounch::throwAway() {
    dropped();
    const Throw intoTheBin{.sound = "trash.mp3", .over = kOverBinByPanel, .in = kInBinByPanel, .turns = 4};
    objectSprite[kDamagedChip]->run(thrownInto(intoTheBin, [this] { chipLanded(); }));
}

void Scene_TV_Lounch::chipLanded() {
    objectEnabled[kDamagedChip] = false;
    isBusy = false;
    for (int n : {kDustbinBack, kDustbin, kDamagedChip})
        objectSprite[n]->run(seq(wait(kBinLeavesAfter), moveTo(kToolSlide, kBinByPanelAway)));
    run(seq(wait(kNewChipAfter), call([this] {
                for (int n : {kDustbinBack, kDustbin, kDamagedChip}) setShown(n, false);
                setShown(kBackdrop, true);
                toolArrives(kRepairedChip, kRepairedChipRest, kHandOnRepairedChip, kArrowOnChipPlace);
            })));
}

void Scene_TV_Lounch::fit() {
    dropped();
    objectEnabled[kRepairedChip] = false;
    objectSprite[kRepairedChip]->run(moveTo(kToolSlide, kChipPlace));
    objectSprite[kPanel]->run(seq(wait(kPanelClosesAfter), playing("m_click.mp3"), moveBy(kPanelSlides, kPanelShift),  // closes
                                  playing("done.mp3"), call([this] {
                                      sparkleAt(kChipSparkle);
                                      playCloseUpCartoon();  // mended: the screen comes on
                                  })));
    objectSprite[kNutA]->run(seq(wait(kNutABackAfter), moveTo(kToolSlide, kNutAPos)));
    objectSprite[kNutB]->run(seq(wait(kNutBBackAfter), moveTo(kToolSlide, kNutBPos), wait(kScrewdriverBackAfterNuts),
                                 call([this] { screwdriverReturns(); })));
}

void Scene_TV_Lounch::screwdriverReturns() {
    setShown(kRepairedChip, false);
    // The first image still lies where the unscrewing left it; the second one takes over.
    setShown(kScrewdriver1, false);
    bringIn(kScrewdriver2, kScrewdriverRest);
    isBusy = false;
}

void Scene_TV_Lounch::fasten() {
    dropped();
    objectEnabled[kScrewdriver2] = false;
    objectSprite[kScrewdriver2]->run(seq(turningBothNuts(kScrewdriver1, kScrewdriver2), wait(kTurning),
                                         moveTo(kToolSlide, kScrewdriverAway), wait(kAllDoneAfter), playing("all done.mp3"),
                                         wait(kCloseAfterAllDone), call([this] { closePopup(); })));
    objectSprite[kScrewdriver1]->run(seq(moveTo(kToNut, kAtNutA), wait(kTurning), moveTo(kToNut, kAtNutB), wait(kTurning),
                                         moveTo(kToolSlide, kScrewdriverAway)));
}

void Scene_TV_Lounch::closePopup() {
    play("wooosh2.mp3");
    isBusy = false;
    for (int n : {kTvDirt, kScrewdriver1, kScrewdriver2}) setShown(n, false);
    nutATurned->setVisible(false);
    nutBTurned->setVisible(false);
    playCartoon();
    for (int n = kBackdrop; n <= kNutB; ++n) objectSprite[n]->run(spawn(scaleTo(kZoom, 0.0f), moveTo(kZoom, kTvPos)));
    // The close-up's cartoon shrinks with the close-up, into the set where the cartoon goes on.
    closeUpChick->stopAllActions();
    for (Sprite* s : {closeUpCartoon, closeUpChick}) s->run(spawn(scaleTo(kZoom, 0.0f), moveTo(kZoom, kTvPos)));
    run(seq(wait(kZoom), call([this] {
                play(kSparkleSound);
                sparkleAt(kTvPos);
            }),
            wait(kCompleteAfterSparkle), call([this] { MyClass::levelComplete(completePopup, endEmitter); })));
}

void Scene_TV_Lounch::playCartoon() {
    cartoon->setVisible(true);
    chick->setVisible(true);
    chick->run(hopping(chick, kChickHop));
}

void Scene_TV_Lounch::playCloseUpCartoon() {
    closeUpCartoon->setVisible(true);
    closeUpChick->setVisible(true);
    closeUpChick->run(hopping(closeUpChick, kChickHop * kCloseUpScale));
}

} // namespace game
