#include "game/levels/kitchen/scene_kitchen.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/action.h"
#include "engine/engine.h"
#include "engine/viewport.h"
#include "game/common/my_class.h"
#include "game/common/saved_state.h"

namespace game {

using namespace eng;

namespace {

using K = Scene_Kitchen;
// Families occupy consecutive numbers, while their position arrays count from 1: the third rotten
// food is kRotten + 2 and uses rottenPos[3].
bool isRotten(int n) { return n >= K::kRotten && n < K::kRotten + 4; }
bool isFreshFood(int n) { return n >= K::kFreshFood && n < K::kFreshFood + 4; }
bool isTrash(int n) { return n >= K::kTrash && n < K::kTrash + 3; }
bool isSpoon(int n) { return n == K::kSpoon1 || n == K::kSpoon2; }

// Resting places.
constexpr Vec2 kSprayRest{1000, 130};
constexpr Vec2 kBrushRest{1000, 130};
constexpr Vec2 kBrushAway{1300, 130};
constexpr Vec2 kBowlRest{320, 280};  // the dishes wait on the table and come back to it rinsed
constexpr Vec2 kPanRest{358, 318};
constexpr Vec2 kSoapRest{604, 462};
constexpr Vec2 kSpongeRest{660, 417};   // below the tap: the rinse phase's target
constexpr Vec2 kSpongeStart{690, 400};  // beside the dish soap, not in front of it
// The spoons stand 80 apart, so each is picked where it is drawn.
constexpr Vec2 kSpoon1Rest{1040, 482};
constexpr Vec2 kSpoon2Rest{960, 488};
// The spray bottle's run: beside each germ in turn, then away to the left.
constexpr Vec2 kSprayRun[] = {{278, 480}, {348, 573}, {264, 556}, {354, 470}};
constexpr Vec2 kSprayAway{-100, 558};
// The sink, the dustbin and the rack.
constexpr Vec2 kBowlInSink{800, 438};
constexpr Vec2 kPanInSink{818, 460};
constexpr Vec2 kSpongeInSink{860, 490};  // on the basin's front rim, not over the dishes
constexpr Vec2 kBowlFrothInSink{798, 445};
constexpr Vec2 kPanFrothInSink{771, 464};
constexpr Vec2 kUnderTheTap{762, 405};     // where the bowl is rinsed
constexpr Vec2 kPanUnderTheTap{807, 418};  // where the pan is rinsed
constexpr Vec2 kOverTheBin{990, 350};
constexpr Vec2 kInTheBin{1000, 120};
constexpr Vec2 kBinAway{1500, 120};
constexpr Vec2 kBrushArrives{1000, 120};  // not its rest, where a brush let go goes back to
constexpr Vec2 kSoapPours{730, 570};      // the dish soap tips over the dishes here
constexpr Vec2 kSoapOnDishes{818, 460};   // where its drop lands
constexpr Vec2 kSpoon1OnRack{800, 577};
constexpr Vec2 kSpoon2OnRack{840, 577};
// The froth on a dish carried for rinsing, from the finger; its dip as the dish goes under the tap.
constexpr Vec2 kBowlFrothFromFinger{0, 10};
constexpr Vec2 kPanFrothFromFinger{-40, 0};
constexpr Vec2 kBowlFrothDips{-10, -10};
constexpr Vec2 kPanFrothDips{-5, -10};
// Where each task's sparkle bursts.
constexpr Vec2 kRottenDoneSparkle{230, 500};
constexpr Vec2 kDishesDoneSparkle{970, 450};
constexpr Vec2 kSpoonsDoneSparkle{815, 570};

// Probe points: where an item works, as an offset from the finger.
constexpr Vec2 kAtFinger{0, 0};
constexpr Vec2 kBinProbe{0, -50};
constexpr Vec2 kBrushProbe{0, -50};
constexpr Vec2 kBrushFromFinger{25, 0};
constexpr Vec2 kSoapProbe{0, -50};
constexpr Vec2 kRinseProbe{-80, -40};
constexpr Vec2 kSpoonProbe{-150, -100};
constexpr Vec2 kTapPlace{700, 488};  // the tap's box is the spoons' target: the rack lies above it
// Where a press of the switch carries a spoon: its probe on the tap, the spoon by the rack.
constexpr Vec2 kSpoonHangs = kTapPlace - kSpoonProbe;

// The idle hint's places. The hand points up from below an item until the brush comes, then
// down from above it until the spoons are hung; the arrow points down at a target.
constexpr Vec2 kBelowRotten{0, -90};
constexpr Vec2 kBelowTrash{0, -100};
constexpr Vec2 kAboveStain{0, 90};
constexpr Vec2 kAboveSpoon{0, 88};
constexpr Vec2 kBelowFood{0, -73};
constexpr Vec2 kAboveOutline{-20, 40};
constexpr Vec2 kHandUnderSpray{1000, 40};
constexpr Vec2 kArrowOnGerms{180, 520};
constexpr Vec2 kArrowOnBin{990, 300};
constexpr Vec2 kHandOverBrush{965, 175};  // its fingertip where the finger holds the brush as it arrives
constexpr Vec2 kHandOverBowl{310, 355};  // its fingertip on the bowl's upper half
constexpr Vec2 kHandOverPan{360, 400};   // its fingertip on the pan, above the bowl
constexpr Vec2 kArrowOnSink{790, 490};
constexpr Vec2 kHandOverSoap{622, 550};
constexpr Vec2 kArrowOnDishes{818, 510};
constexpr Vec2 kHandOverSponge{860, 580};
constexpr Vec2 kHandOverTap{700, 600};
constexpr Vec2 kHandBesideTheTap{870, 545};
constexpr Vec2 kArrowUnderTheTap{735, 480};
constexpr Vec2 kArrowOnRack{795, 630};
constexpr Vec2 kHandOnDoor{30, 390};
// The steps' own hints as each task begins.
constexpr Vec2 kHandUnderRotten4{290, 394};
constexpr Vec2 kHandUnderTrash{595, 90};
constexpr Vec2 kArrowOnFirstStain{697, 231};
constexpr Vec2 kHandOverSpoons{1000, 550};
constexpr Vec2 kHandUnderFood1{126, 200};
// The order the idle hint takes a family's items in: the lower ones first, so that the hand
// below an item never covers one still waiting (rotten food 4 first, where the step's own hint is).
constexpr int kRottenOrder[] = {4, 1, 3, 2};
constexpr int kFoodOrder[] = {1, 4, 3, 2};

// Counted moves add 2, so going from 0 to 200 takes 100 moves over a stain, and 75 moves fill the
// sponge's 150. The progress checks compare with ==, so thresholds must stay multiples of that
// step.
constexpr int kDirtDone = 200;
constexpr int kScrubDone = 150;

void click() { play("m_click.mp3"); }

// A tool's pulse while it waits to be used; with calm motion it only settles at its size.
ActionPtr pulse() {
    if (saved::calmMotion()) return scaleTo(0.3, 0.9f);
    return forever(seq(scaleTo(0.3, 0.8f), scaleTo(0.3, 0.9f)));
}

// Plays `file` on every tenth counted move, from the eleventh on. Each stain and the sponge
// keep a counter of their own, where the kit's tools share one.
void throttledSound(int& tick, const char* file) {
    // From 0, ten calls bring the counter to 20 and the eleventh plays; it leaves 2 behind, so the
    // next sound comes ten calls later. The equality test relies on the counter staying even.
    if (tick == K::kSoundEvery) {
        play(file);
        tick = 0;
    }
    tick += 2;
}

} // namespace

void Scene_Kitchen::createEmitters() {
    sprayEmitter = addChild(std::make_unique<ParticleEmitter>(engine().assets, engine().textures, "p_spray1.plist"), 50);
    sprayEmitter->setPosition(kDesignCentre);
    sprayEmitter->stop();
}

// Nothing else can be picked at first. Later objects are enabled by the callback that finishes the
// task before theirs.
void Scene_Kitchen::begin() { objectEnabled[kSpray] = true; }

// A press of the switch takes each item where it follows the finger (the brush beside it), so
// that nothing jumps as it is picked up.
std::optional<IdleHint> Scene_Kitchen::idleHint() const {
    using enum IdleHint::Work;
    const auto& on = objectEnabled;
    if (on[kSpray]) return IdleHint{kHandUnderSpray, kArrowOnGerms, Drop, kSprayRest};
    for (int k : kRottenOrder)
        if (on[kRotten + k - 1]) return IdleHint{rottenPos[k] + kBelowRotten, kArrowOnBin, Drop, rottenPos[k]};
    for (int k = 1; k <= 3; ++k)
        if (on[kTrash + k - 1]) return IdleHint{trashPos[k] + kBelowTrash, kArrowOnBin, Drop, trashPos[k]};
    if (on[kBrush])
        for (int k = 1; k <= 3; ++k)
            if (dirtCount[k] < kDirtDone) return IdleHint{kHandOverBrush, dirtPos[k] + kAboveStain, Rub};
    if (rinsePhase && on[kBowl]) return IdleHint{kHandBesideTheTap, kArrowUnderTheTap, Drop, kBowlInSink};
    if (rinsePhase && on[kDirtyPan]) return IdleHint{kHandBesideTheTap, kArrowUnderTheTap, Drop, kPanInSink};
    if (on[kBowl]) return IdleHint{kHandOverBowl, kArrowOnSink, Drop, kBowlRest};
    if (on[kDirtyPan]) return IdleHint{kHandOverPan, kArrowOnSink, Drop, kPanRest};
    if (on[kDishSoap]) return IdleHint{kHandOverSoap, kArrowOnDishes, Drop, kSoapRest};
    if (on[kSponge]) return IdleHint{kHandOverSponge, kArrowOnDishes, Rub, kSpongeInSink};
    if (on[kClosedTap]) return IdleHint{kHandOverTap, {}};
    if (on[kSpoon1]) return IdleHint{kSpoon1Rest + kAboveSpoon, kArrowOnRack, Drop, kSpoon1Rest, kSpoonHangs};
    if (on[kSpoon2]) return IdleHint{kSpoon2Rest + kAboveSpoon, kArrowOnRack, Drop, kSpoon2Rest, kSpoonHangs};
    for (int k : kFoodOrder)
        if (on[kFreshFood + k - 1])  // carried onto its outline
            return IdleHint{foodPos[k] + kBelowFood, rottenPos[k] + kAboveOutline, Drop, foodPos[k], rottenPos[k]};
    if (on[kOpenFridge]) return IdleHint{kHandOnDoor, {}};
    return {};
}

void Scene_Kitchen::createObjects() {
    addSprite("qvs_k_bg.jpg", kDesignCentre, 0);
    addSprite("qvs_knife.png", {757, 577}, 1);
    addSprite("qvs_table.png", kDesignCentre, 2);
    addSprite("qvs_sink.png", kDesignCentre, 1);
    addSprite("qvs_tap.png", {697, 492}, 3);
    addHint(kHand, "qvs_hand.png", kHandUnderSpray, 9);
    addHint(kArrow, "qvs_arrow.png", kArrowOnGerms, 9);

    for (int k = 1; k <= 4; ++k) addObject(kGerm + k - 1, numberedFile("qvs_germ_", k), germPos[k], 3);
    for (int k = 1; k <= 3; ++k) addObject(kDirt + k - 1, numberedFile("qvs_dirt_", k), dirtPos[k], 2);
    addObject(kOpenFridge, "qvs_fridge open.png", {183, 424}, 1);
    addObject(kClosedFridge, "qvs_fridge close.png", {176, 426}, 1)->setVisible(false);
    addObject(kClosedTap, "qvs_tap_close.png", kTapPlace, 3);
    addObject(kOpenTap, "qvs_tap_open.png", kTapPlace, 3)->setVisible(false);
    addObject(kTapWater, "qvs_tap_water.png", kDesignCentre, 7)->setVisible(false);
    addObject(kSinkWater, "qvs_sink_water_1.png", kDesignCentre, 2)->setVisible(false);
    addObject(kRinseSplash, "qvs_sink_water_2.png", kDesignCentre, 7)->setOpacity(0);
    addObject(kSoapDrop, "qvs_drop.png", {800, 500}, 6)->setVisible(false);
    addObject(kBowlFroth, "qvs_froth.png", kBowlFrothInSink, 6)->setOpacity(0);
    addObject(kDustbin, "qvs_dustbin.png", kBinAway, 6)->setVisible(false);
    addObject(kDustbinBack, "qvs_dustbin_layer.png", kBinAway, 5)->setVisible(false);
    addObject(kPanFroth, "qvs_froth.png", kPanFrothInSink, 6)->setOpacity(0);
    for (int k = 1; k <= 4; ++k) addObject(kRotten + k - 1, numberedFile("qvs_roten_food_", k), rottenPos[k], 2);
    for (int k = 1; k <= 4; ++k) addObject(kFreshFood + k - 1, numberedFile("qvs_food_table_", k), foodPos[k], 2);
    for (int k = 1; k <= 3; ++k) addObject(kTrash + k - 1, numberedFile("qvs_trash_", k), trashPos[k], 2);

    addObject(kSpray, "qvs_spray.png", {848, 100}, 7)->run(pulse());
    slide(kSpray, kSprayRest, 0.5);
    addObject(kBowl, "qvs_bowl.png", kBowlRest, 4);
    addObject(kBowlDirt, "qvs_bowl_dirt.png", kBowlRest, 5);
    addObject(kDirtyPan, "qvs_dirty_pan.png", kPanRest, 2);
    addObject(kCleanPan, "qvs_pan.png", {807, 418}, 2)->setVisible(false);
    Sprite* brush = addObject(kBrush, "qvr_brush.png", {848, 100}, 7);
    brush->setVisible(false);
    brush->run(pulse());
    addObject(kSponge, "qvs_sponge.png", kSpongeStart, 7);
    addObject(kDishSoap, "qvs_dish_wash.png", kSoapRest, 6);
    addObject(kSpoon1, "qvs_spoon_1.png", kSpoon1Rest, 2);
    addObject(kSpoon2, "qvs_spoon_2.png", kSpoon2Rest, 2);
}

void Scene_Kitchen::place(int n, Vec2 at) {
    // A slide still running would go on moving the sprite away from the finger. Stopping it also
    // drops the callback at its end.
    catchTool(n);
    objectSprite[n]->setPosition(at);
}

// Ends an item's drag for good: isBusy refuses new picks, dragLive stops it following the finger,
// and the cleared flag keeps it from being picked again. The calling step must finish with a
// callback that clears isBusy, or the room would accept no further picks.
void Scene_Kitchen::useUp(int n) {
    isBusy = true;
    dragLive = false;
    objectEnabled[n] = false;
}

// ---------------------------------------------------------------- touches

int Scene_Kitchen::pickFromFirstList(Vec2 p) const {
    // The first hit wins, so the order of these lists decides between overlapping boxes. Zero
    // means that nothing was picked.
    for (int n : {kSpray, kRotten, kRotten + 1, kRotten + 2, kRotten + 3, kTrash, kTrash + 1, kTrash + 2, kBrush})
        if (hits(n, p)) return n;
    // Before the rinse the dishes are looked up here; afterwards they are in the second list,
    // which is searched after the tap test. That lets the touch that opens the tap, and so starts
    // the rinse phase, go on to take the bowl.
    for (int n : {kBowl, kDirtyPan})
        if (!rinsePhase && hits(n, p)) return n;
    for (int n : {kDishSoap, kSponge})
        if (hits(n, p)) return n;
    return 0;
}

int Scene_Kitchen::pickFromSecondList(Vec2 p) const {
    for (int n : {kBowl, kDirtyPan})
        if (rinsePhase && hits(n, p)) return n;
    for (int n : {kSpoon1, kSpoon2, kFreshFood, kFreshFood + 1, kFreshFood + 2, kFreshFood + 3})
        if (hits(n, p)) return n;
    return 0;
}

bool Scene_Kitchen::touchBegan(Vec2 p) {
    // Has to come first: the picks below and the target tests in touchMoved() use these boxes
    // until the next touch begins.
    refreshBoxes();
    int n = pickFromFirstList(p);
    // The tap opens on a touch that picked nothing; the same touch may then take the bowl.
    if (!n && hitsEvenIfBusy(kClosedTap, p)) openTap();
    if (!n) n = pickFromSecondList(p);
    if (!n) {
        if (hitsEvenIfBusy(kOpenFridge, p)) closeFridge();
        return false;  // a tap on the door never claims the touch
    }
    pick(n);
    return true;
}

void Scene_Kitchen::pick(int n) {
    click();
    // The hand hint stays up while a dish is carried to the rinse or the sponge is used; other
    // picks hide it.
    const bool rinsing = rinsePhase && (n == kBowl || n == kDirtyPan);
    if (n != kSponge && !rinsing) setShown(kHand, false);
    // These keep the scale they had; the trash and the sponge go on pulsing in the hand.
    if (n == kSpray || n == kBrush || isSpoon(n)) objectSprite[n]->stopAllActions();
    // The dishes grow for scrubbing and keep that size until panDone() resets it. This touch's
    // boxes were taken beforehand, so the larger target counts from the next touch on.
    if (n == kSponge)
        for (int dish : {kBowl, kDirtyPan, kCleanPan}) objectSprite[dish]->setScale(1.3f);
    selectedObject = n;
    dragLive = true;
}

// The table behind dragging: which box an item must reach, the point tested relative to the
// finger, the step to run there, and how it flies home. It is asked again on each move and
// release, so a dish changes rows as soon as rinsePhase is set. The brush has no row and would
// fall through to spoon 2, so callers must deal with it first.
Scene_Kitchen::Route Scene_Kitchen::route(int n) const {
    using enum Back;
    using enum Spin;
    if (isRotten(n))
        return {kDustbin, kBinProbe, &K::throwAway, rottenPos[n - kRotten + 1], WhenIdle, HalfTurns, false};
    if (isTrash(n)) return {kDustbin, kBinProbe, &K::throwAway, trashPos[n - kTrash + 1], WhenIdle, FullTurns, false};
    // Fresh food k fits only the outline of rotten food k.
    if (isFreshFood(n)) return {n - kFreshFood + kRotten, kAtFinger, &K::storeFood, foodPos[n - kFreshFood + 1]};
    //                          target      probe        drop (or rub)      flies back to  when       spin       settles
    switch (n) {
    // The spray is used by carrying it onto the first rotten food's box. A target need not be
    // enabled; only its box counts.
    case kSpray: return        {kRotten,    kAtFinger,   &K::dropSpray,     kSprayRest,    WhenIdle,  HalfTurns, true};
    case kBowl:
        // The sponge rests below the tap by now, so its box marks the rinsing place. With the
        // finger at (740, 457) the probe is (660, 417), the sponge's own centre.
        if (rinsePhase) return {kSponge,    kRinseProbe, &K::rinseBowl,     kBowlInSink};
        // The clean pan stands hidden at (807, 418) in the sink from the start, and its box serves
        // as the sink's target for the dishes, the soap and the sponge.
        return                 {kCleanPan,  kAtFinger,   &K::dishIntoSink,  kBowlRest};
    case kDirtyPan:  // like the bowl: a pan held on after it went into the sink stays there
        if (rinsePhase) return {kSponge,    kRinseProbe, &K::rinsePan,      kPanInSink};
        return                 {kCleanPan,  kAtFinger,   &K::dishIntoSink,  kPanRest};
    case kDishSoap: return     {kCleanPan,  kSoapProbe,  &K::dropSoap,      kSoapRest};
    case kSponge: return       {kCleanPan,  kAtFinger,   &K::scrub,         kSpongeRest};
    // The finger must be right of and above the tap: at (850, 588) the probe is (700, 488), the
    // tap's centre. This brings the spoon near its hanging place at y = 577.
    case kSpoon1: return       {kClosedTap, kSpoonProbe, &K::hangSpoon,     kSpoon1Rest, WhileCarried, HalfTurns, true};
    default: /* spoon 2 */ return {kClosedTap, kSpoonProbe, &K::hangSpoon,  kSpoon2Rest, WhileCarried, HalfTurns, true};
    }
}

void Scene_Kitchen::touchMoved(Vec2 p) {
    const int n = selectedObject;
    if (n == kBrush) {
        // The last stain disables the brush while it may still be held; following the finger
        // further would cancel its slide away.
        if (!objectEnabled[kBrush]) return;
        place(kBrush, p + kBrushFromFinger);
        brushStains(p);
        return;
    }
    if (!dragLive) return;
    // Remembered for the callbacks that hide the item once it has fallen into the bin, as they are
    // not given its number.
    if (isRotten(n)) currentRotten = n - kRotten + 1;
    if (isTrash(n)) currentTrash = n - kTrash + 1;
    carry(n, p);
    const Route r = route(n);
    // The enabled test matters for the sponge: once scrubbing is finished it still follows the
    // finger but must not scrub any more.
    if (objectEnabled[n] && inside(objectRect[r.target], p + r.probe)) (this->*r.step)(n);
}

void Scene_Kitchen::carry(int n, Vec2 p) {
    if (rinsePhase && n == kBowl) place(kBowlFroth, p + kBowlFrothFromFinger);
    if (rinsePhase && n == kDirtyPan) place(kPanFroth, p + kPanFrothFromFinger);
    place(n, p);
    if (n == kBowl) place(kBowlDirt, p);
}

void Scene_Kitchen::touchEnded(Vec2 /*p*/) {
    if (selectedObject == kBrush) {
        releaseBrush();
        return;
    }
    // An item flies back unless it was used up: some while no step runs, the others while the
    // touch still carries them.
    const Route r = route(selectedObject);
    // useUp() sets isBusy and clears dragLive, so either test keeps an item in place when it is
    // released while its step is running.
    if (r.back == Back::WhenIdle ? !isBusy : dragLive) sendBack(selectedObject);
}

void Scene_Kitchen::sendBack(int n) {
    const Route r = route(n);
    Sprite* s = objectSprite[n];
    // Picks are refused during the half-second flight; the slide's callback lifts this again.
    isBusy = true;
    if (r.settles) engine().audio.stopAllEffects();
    // Two half turns of 0.25 s make one full turn, ending upright just as the slide arrives.
    if (r.spin == Spin::HalfTurns) s->run(halfTurns(2, 0.25));
    if (r.spin == Spin::FullTurns) s->run(repeat(3, rotateTo(0.5, 360)));
    slide(n, r.rest, 0.5, [this, s, settles = r.settles] {
        // pick() stopped the pulse of these items, so it starts again when they are home.
        if (settles) s->run(pulse());
        isBusy = false;
    });
    // What travels with the dishes goes back with them.
    if (n == kBowl) slide(kBowlDirt, r.rest, 0.5);
    if (rinsePhase && n == kBowl) slide(kBowlFroth, kBowlFrothInSink, 0.5);
    if (rinsePhase && n == kDirtyPan) slide(kPanFroth, kPanFrothInSink, 0.5);
}

// ---------------------------------------------------------------- task 1: the germs

void Scene_Kitchen::dropSpray(int n) {
    setShown(kArrow, false);
    useUp(n);
    // Builds one long sequence: four stops of 0.5 s travel and 0.5 s spraying, then 0.5 s to
    // leave, so germsGone() runs after 4.5 s.
    std::vector<ActionPtr> steps;
    for (Vec2 at : kSprayRun) {
        steps.push_back(moveTo(0.5, at));
        steps.push_back(call([this] { sprayGerm(); }));
        steps.push_back(wait(0.5));
    }
    steps.push_back(moveTo(0.5, kSprayAway));
    steps.push_back(call([this] { germsGone(); }));
    objectSprite[kSpray]->run(seq(std::move(steps)));
}

void Scene_Kitchen::sprayGerm() {
    // germIndex counts the germs already dealt with, so the current one is one higher. It advances
    // when the 0.5 s burst ends, well before the next call, which comes a full second after this
    // one. The captured copy keeps the callback on the right germ.
    const int germ = germIndex + 1;
    play("m_spray.mp3");
    sprayEmitter->setPosition(sprayPos[germ]);
    sprayEmitter->restart();
    sprayEmitter->run(seq(wait(0.5), call([this, germ] {
                              sprayEmitter->stop();
                              objectSprite[kGerm + germ - 1]->run(scaleTo(0.3, 0));
                              ++germIndex;
                          })));
}

void Scene_Kitchen::germsGone() {
    play(kSparkleSound);
    for (int k = 1; k <= 4; ++k) setShown(kGerm + k - 1, false);
    objectSprite[kSpray]->stopAllActions();
    setShown(kSpray, false);
    objectEnabled[kSpray] = false;
    for (int k = 1; k <= 4; ++k) objectEnabled[kRotten + k - 1] = true;
    showHint(kHand, kHandUnderRotten4);
    showHint(kArrow, kArrowOnBin);
    for (int n : {kDustbin, kDustbinBack}) {
        objectSprite[n]->setVisible(true);
        slide(n, kInTheBin, 0.5);
    }
    isBusy = false;
}

// ---------------------------------------------------------------- tasks 2 and 3: the dustbin

// Rotten food and trash fly over the dustbin and fall in, spinning; the trash shrinks more and flies faster.
void Scene_Kitchen::throwAway(int n) {
    const bool rotten = isRotten(n);
    setShown(kHand, false);
    setShown(kArrow, false);
    useUp(n);
    Sprite* s = objectSprite[n];
    // Shrinking, spinning and flying are separate actions running side by side. The flight lasts
    // 0.9 s for rotten food and 0.7 s for trash before the item counts as gone.
    s->run(scaleTo(0.5, rotten ? 0.8f : 0.5f));
    s->run(forever(rotateBy(0.2, 180)));
    s->run(seq(moveTo(rotten ? 0.5 : 0.3, kOverTheBin), wait(0.3), playing("trash.mp3"), moveTo(0.1, kInTheBin),
               call([this, rotten] { rotten ? rottenItemGone() : trashItemGone(); })));
}

void Scene_Kitchen::rottenItemGone() {
    setShown(kRotten + currentRotten - 1, false);
    isBusy = false;
    if (++rottenDone < 4) return;
    play(kSparkleSound);
    for (int k = 1; k <= 3; ++k) objectEnabled[kTrash + k - 1] = true;
    showHint(kHand, kHandUnderTrash);
    setShown(kArrow, true);
    sparkleAt(kRottenDoneSparkle);
    for (int k = 1; k <= 3; ++k) objectSprite[kTrash + k - 1]->run(pulse());
}

void Scene_Kitchen::trashItemGone() {
    setShown(kTrash + currentTrash - 1, false);
    isBusy = false;
    if (++trashDone < 3) return;
    play(kSparkleSound);
    run(seq(wait(0.6), call([this] { brushArrives(); })));
}

void Scene_Kitchen::brushArrives() {
    for (int n : {kDustbin, kDustbinBack}) slide(n, kBinAway, 0.5);
    objectSprite[kBrush]->setVisible(true);
    slide(kBrush, kBrushArrives, 0.5);
    objectEnabled[kBrush] = true;
    showHint(kHand, kHandOverBrush);
    objectSprite[kHand]->setRotation(180);  // pointing down at the brush
    showHint(kArrow, kArrowOnFirstStain);
}

// ---------------------------------------------------------------- task 4: the floor stains

void Scene_Kitchen::brushStains(Vec2 p) {
    for (int k = 1; k <= 3; ++k) {
        if (!inside(objectRect[kDirt + k - 1], p + kBrushProbe) || dirtCount[k] >= kDirtDone) continue;
        setShown(kArrow, false);
        throttledSound(dirtTick[k], "m_brush.mp3");
        const int c = dirtCount[k] += 2;
        Sprite* stain = objectSprite[kDirt + k - 1];
        if (c == 50) stain->setOpacity(190);
        if (c == 100) stain->setOpacity(125);
        if (c == 150) stain->setOpacity(60);
        if (c == kDirtDone) {
            stain->setOpacity(0);
            play(kSparkleSound);
            sparkleAt(dirtPos[k]);
            if (std::all_of(dirtCount.begin() + 1, dirtCount.end(), [](int d) { return d >= kDirtDone; })) {
                objectEnabled[kBrush] = false;
                slide(kBrush, kBrushAway, 0.5);
            }
        }
    }
}

void Scene_Kitchen::releaseBrush() {
    Sprite* brush = objectSprite[kBrush];
    // With a stain left, the brush goes back to its place and pulses again, ready for another
    // pick.
    if (std::any_of(dirtCount.begin() + 1, dirtCount.end(), [](int d) { return d < kDirtDone; })) {
        engine().audio.stopAllEffects();
        slide(kBrush, kBrushRest, 0.5);
        brush->run(pulse());
        return;
    }
    // Replaces the slide begun at the last stain, if it is still running; the wait beside it
    // matches the slide's half second.
    slide(kBrush, kBrushAway, 0.5);
    brush->run(seq(wait(0.5), call([this] { brushPutAway(); })));
}

void Scene_Kitchen::brushPutAway() {
    objectSprite[kBrush]->setVisible(false);
    objectEnabled[kBowl] = true;
    objectEnabled[kDirtyPan] = true;
    showHint(kHand, kHandOverBowl);
    showHint(kArrow, kArrowOnSink);
}

// ---------------------------------------------------------------- tasks 5 to 7: the sink

void Scene_Kitchen::dishIntoSink(int n) {
    setShown(kArrow, false);
    // Disables the dish until the rinse: openTap() enables the bowl again, and bowlDone() the pan.
    useUp(n);
    auto inSink = call([this] { dishInSink(); });
    if (n == kBowl) {
        objectSprite[kBowl]->run(seq(playing("m_hammer.mp3"), moveTo(0.2, kBowlInSink), wait(0.5), std::move(inSink)));
        objectSprite[kBowlDirt]->run(moveTo(0.1, kBowlInSink));
    } else {
        objectSprite[kDirtyPan]->run(seq(playing("m_hammer.mp3"), moveTo(0.1, kPanInSink), wait(0.5), std::move(inSink)));
    }
}

void Scene_Kitchen::dishInSink() {
    isBusy = false;
    if (++sinkItems < 2) return;
    objectEnabled[kDishSoap] = true;
    slide(kSponge, kSpongeInSink, 0.3);
    showHint(kHand, kHandOverSoap);
    showHint(kArrow, kArrowOnDishes);
}

void Scene_Kitchen::dropSoap(int n) {
    setShown(kArrow, false);
    useUp(n);
    objectSprite[kDishSoap]->run(seq(moveTo(0.5, kSoapPours), rotateTo(0.3, 80), call([this] { pour(); }), wait(0.6),
                                     call([this] { soapDone(); })));
}

void Scene_Kitchen::pour() {
    Sprite* drop = objectSprite[kSoapDrop];
    drop->setVisible(true);
    drop->run(repeat(2, seq(call([drop] { drop->setPosition(818, 550); }), playing("m_soap.mp3"),
                            moveTo(0.2, kSoapOnDishes))));
}

void Scene_Kitchen::soapDone() {
    isBusy = false;
    objectSprite[kSoapDrop]->setVisible(false);
    objectSprite[kDishSoap]->run(seq(rotateTo(0.1, 0), moveTo(0.5, kSoapRest)));
    objectSprite[kSponge]->run(pulse());
    objectEnabled[kSponge] = true;
}

void Scene_Kitchen::scrub(int /*sponge*/) {
    setShown(kArrow, false);  // the sponge is on the dishes, as the idle hint's arrow showed
    throttledSound(spongeTick, "m_soap.mp3");
    const int c = scrubCount += 2;
    if (c == 50 || c == 100) {
        for (int n : {kBowlFroth, kPanFroth}) objectSprite[n]->setOpacity(c == 50 ? 85 : 170);
    } else if (c == kScrubDone) {
        engine().audio.stopAllEffects();
        for (int n : {kBowlFroth, kPanFroth}) objectSprite[n]->setOpacity(255);
        objectSprite[kSponge]->stopAllActions();
        // It goes on following the finger while it is held; the release sends it home.
        slide(kSponge, kSpongeRest, 0.5);
        objectEnabled[kSponge] = false;
        showHint(kHand, kHandOverTap);
        objectEnabled[kClosedTap] = true;
    }
}

// ---------------------------------------------------------------- tasks 8 and 9: rinsing

void Scene_Kitchen::openTap() {
    click();
    setShown(kHand, false);
    objectSprite[kClosedTap]->setVisible(false);
    objectEnabled[kClosedTap] = false;
    for (int n : {kOpenTap, kTapWater, kSinkWater}) objectSprite[n]->setVisible(true);
    objectEnabled[kBowl] = true;
    rinsePhase = true;
    objectSprite[kClosedTap]->run(forever(seq(playing("m_shower.mp3"), wait(2))));
    showHint(kHand, kHandBesideTheTap);  // beside the arrow, not on it
    showHint(kArrow, kArrowUnderTheTap);
}

void Scene_Kitchen::rinseBowl(int n) {
    useUp(n);
    objectSprite[kBowl]->run(seq(moveTo(0.2, kUnderTheTap), call([this] { bowlSplash(); }), wait(0.4),
                                 call([this] { bowlRinsed(); }), moveTo(0.1, kBowlRest), call([this] { bowlDone(); })));
    objectSprite[kBowlDirt]->run(moveTo(0.2, kUnderTheTap));
    objectSprite[kBowlFroth]->run(moveBy(0.1, kBowlFrothDips));
}

void Scene_Kitchen::bowlSplash() {
    objectSprite[kRinseSplash]->run(fadeIn(0.3));
    objectSprite[kBowlFroth]->run(fadeOut(0.3));
    objectSprite[kBowlDirt]->run(fadeOut(0.3));
}

void Scene_Kitchen::bowlRinsed() {
    objectSprite[kRinseSplash]->run(fadeOut(0.3));
    setShown(kBowlFroth, false);
    setShown(kBowlDirt, false);
    engine().audio.stopAllEffects();
}

void Scene_Kitchen::bowlDone() {
    isBusy = false;
    // Now the pan can be taken; its own rinse brings rinsedItems to 2.
    objectEnabled[kDirtyPan] = true;
    ++rinsedItems;
}

void Scene_Kitchen::rinsePan(int n) {
    useUp(n);
    objectSprite[kDirtyPan]->run(seq(moveTo(0.2, kPanUnderTheTap), call([this] { panSplash(); }), wait(0.4),
                                     call([this] { panRinsed(); })));
    objectSprite[kCleanPan]->run(seq(wait(1.5), moveTo(0.1, kPanRest), call([this] { panDone(); })));
    objectSprite[kPanFroth]->run(moveBy(0.1, kPanFrothDips));
}

void Scene_Kitchen::panSplash() {
    objectSprite[kRinseSplash]->run(fadeIn(0.3));
    objectSprite[kPanFroth]->run(fadeOut(0.3));
    objectSprite[kDirtyPan]->run(fadeOut(0.3));
    // The clean pan stands at the very point where the dirty one is rinsed, so it appears in place
    // as the dirty one fades.
    setShown(kCleanPan, true);
}

void Scene_Kitchen::panRinsed() {
    objectSprite[kRinseSplash]->run(fadeOut(0.3));
    setShown(kPanFroth, false);
    setShown(kDirtyPan, false);
    setShown(kCleanPan, true);
}

void Scene_Kitchen::panDone() {
    isBusy = false;
    if (++rinsedItems < 2) return;
    engine().audio.stopAllEffects();
    objectSprite[kBowl]->setScale(1);
    objectSprite[kCleanPan]->setScale(1);
    objectSprite[kClosedTap]->stopAllActions();  // ends the running-water sound
    objectSprite[kClosedTap]->setVisible(true);
    objectSprite[kOpenTap]->setVisible(false);
    objectSprite[kTapWater]->setVisible(false);
    objectSprite[kSinkWater]->run(fadeOut(1));
    objectSprite[kRinseSplash]->setVisible(false);
    for (int n : {kSpoon1, kSpoon2}) {
        objectEnabled[n] = true;
        objectSprite[n]->run(pulse());
    }
    showHint(kHand, kHandOverSpoons);
    showHint(kArrow, kArrowOnRack);
    play(kSparkleSound);
    sparkleAt(kDishesDoneSparkle);
}

// ---------------------------------------------------------------- task 10: the spoons

void Scene_Kitchen::hangSpoon(int n) {
    setShown(kArrow, false);
    useUp(n);
    const bool spoonTwo = n == kSpoon2;
    objectSprite[n]->run(seq(playing("done2.mp3"), moveTo(0.1, spoonTwo ? kSpoon2OnRack : kSpoon1OnRack),
                             call([this, spoonTwo] { spoonHung(spoonTwo); })));
}

void Scene_Kitchen::spoonHung(bool spoonTwoLast) {
    isBusy = false;
    if (++spoonsHung < 2) return;
    // The rotten food comes back as faint outlines where the fresh food goes.
    for (int k = 1; k <= 4; ++k) {
        Sprite* outline = objectSprite[kRotten + k - 1];
        if (spoonTwoLast) outline->stopAllActions();
        outline->setPosition(rottenPos[k]);
        outline->setVisible(true);
        outline->setRotation(0);
        outline->setOpacity(spoonTwoLast ? 40 : 55);
    }
    for (int k = 1; k <= 4; ++k) objectEnabled[kFreshFood + k - 1] = true;
    showHint(kHand, kHandUnderFood1);
    objectSprite[kHand]->setRotation(0);
    showHint(kArrow, kArrowOnGerms);
    sparkleAt(kSpoonsDoneSparkle);
}

// ---------------------------------------------------------------- tasks 11 and 12: the fridge

void Scene_Kitchen::storeFood(int n) {
    if (isBusy) return;  // it waits until the food before it is in
    const int k = n - kFreshFood + 1;
    setShown(kRotten + k - 1, false);
    setShown(kArrow, false);
    useUp(n);
    objectSprite[n]->run(seq(playing("woosh1.mp3"), moveTo(0.5, rottenPos[k]), call([this] { foodPutAway(); })));
}

void Scene_Kitchen::foodPutAway() {
    isBusy = false;
    if (++foodStored < 4) return;
    showHint(kHand, kHandOnDoor);
    objectEnabled[kOpenFridge] = true;
}

void Scene_Kitchen::closeFridge() {
    play("f-door.mp3");
    // Disabled at once, so a second tap cannot start the ending again. The door swaps after 0.5 s
    // and the popup follows 2 s later.
    objectEnabled[kOpenFridge] = false;
    run(seq(wait(0.5), call([this] { doorCloses(); }), wait(2),
            call([this] { MyClass::levelComplete(completePopup, endEmitter); })));
}

void Scene_Kitchen::doorCloses() {
    setShown(kHand, false);
    objectSprite[kOpenFridge]->setVisible(false);
    objectSprite[kClosedFridge]->setVisible(true);
    // The stored food is drawn in front of the fridge, so it would show on the closed door if it
    // were not hidden.
    for (int k = 1; k <= 4; ++k) setShown(kFreshFood + k - 1, false);
}

} // namespace game
