#include "game/levels/room_cleaning/scene_room_cleaning.h"

#include <algorithm>

#include "engine/action.h"
#include "engine/engine.h"
#include "engine/viewport.h"
#include "game/common/my_class.h"

namespace game {

using namespace eng;

namespace {

using Room = Scene_Room_Cleaning;

constexpr Vec2 kLampPlace{986, 450};   // the desk lamp: the lamp close-up grows out of it
constexpr Vec2 kBagPlace{160, 452};    // the bag on the shelf: the bag close-up grows out of it
constexpr Vec2 kBasketPlace{577, 207};  // behind stain 2, not over it
constexpr Vec2 kBasketAway{1500, 207};
constexpr Vec2 kOverBasket{550, 320};   // a dress flies up here, then drops into the basket
constexpr Vec2 kInBasket{550, 157};
constexpr Vec2 kWiperRest{906, 187};
constexpr Vec2 kVacuumRest{620, 178};
constexpr Vec2 kToolAway{1500, 187};
constexpr Vec2 kCapAside{340, 200};  // the shade set aside, all of it on the close-up panel
constexpr Vec2 kBinPlace{750, 200};    // the waste basket, and the new bulb before it is fitted
constexpr Vec2 kBookWaits{800, 250};
constexpr Vec2 kBottleWaits{300, 300};
constexpr Vec2 kStain1Place{929, 70};
constexpr Vec2 kStain2Place{517, 68};
constexpr Vec2 kOverWasteBasket{750, 420};  // the broken bulb flies up here, then drops in
constexpr Vec2 kOverBag{548, 535};           // a book flies over the bag, then drops in
constexpr Vec2 kInBag{548, 525};
constexpr Vec2 kInSidePocket{670, 250};
constexpr Vec2 kInBottlePocket{420, 250};
// Where each task's sparkle bursts.
constexpr Vec2 kDressesDoneSparkle{200, 125};
constexpr Vec2 kShelfDoneSparkle{110, 440};
constexpr Vec2 kLampFixedSparkle{548, 340};
constexpr Vec2 kBagDoneSparkle{548, 370};

// Probe points: where each item meets its target, as an offset from the finger.
constexpr Vec2 kDressProbe{100, -50};
constexpr Vec2 kShelfProbe{100, 0};
// The wiper rubs 100 below the finger: with the finger at (517, 168) the tested point is (517,
// 68), the middle of stain 2.
constexpr Vec2 kWiperProbe{0, -100};
constexpr Vec2 kVacuumProbe{0, -140};
constexpr Vec2 kBrokenBulbProbe{50, -50};
constexpr Vec2 kNewBulbProbe{50, 0};
constexpr Vec2 kBookProbe{50, 0};
// Where a carried item hangs from the finger.
constexpr Vec2 kVacuumFromFinger{55, 0};
constexpr Vec2 kBrokenBulbFromFinger{5, -30};
constexpr Vec2 kNewBulbFromFinger{5, -20};

// The hints' places: the hand points down at what is to be picked or tapped, the arrow at
// where it goes.
constexpr Vec2 kAboveDress{23, 92};
constexpr Vec2 kAboveBasket{0, 63};
constexpr int kDressOrder[] = {3, 1, 2};  // the hand above a dress covers none still waiting
constexpr Vec2 kArrowOnShelf{110, 575};
constexpr Vec2 kHandOnWiper{806, 220};
constexpr Vec2 kArrowOnStain2{490, 100};
constexpr Vec2 kHandOnVacuum{650, 270};
constexpr Vec2 kArrowOnStain1{930, 180};
constexpr Vec2 kHandOnLamp{975, 570};
constexpr Vec2 kHandOnShade{535, 500};  // just above the shade
constexpr Vec2 kHandOnBrokenBulb{530, 480};
constexpr Vec2 kArrowOnWasteBasket{750, 350};
constexpr Vec2 kHandOnNewBulb{730, 390};
constexpr Vec2 kArrowOnSocket{548, 350};
constexpr Vec2 kHandOnShadeAside{340, 380};
constexpr Vec2 kHandOnSchoolBag{140, 570};
constexpr Vec2 kHandOnBagCap{528, 370};
constexpr Vec2 kHandOnBook{800, 380};
constexpr Vec2 kArrowInBag{548, 380};
constexpr Vec2 kAboveTool{0, 105};
constexpr int kToolOrder[] = {Room::kPencil, Room::kPen, Room::kRuler};  // the middle one first, where the hand points as they arrive
constexpr Vec2 kArrowOnSidePocket{680, 320};
constexpr Vec2 kHandOnBottle{290, 440};
constexpr Vec2 kArrowOnBottlePocket{420, 300};

// How far inside a thing a press taps it, in points.
constexpr float kTapInside = 10;

// The vacuum cleaner's motor loops, which only the clean floor stops (beside the kit's slides).
constexpr int kMotorTag = Room::kSlideTag + 1;

// Both parts run together and aim at absolute values, so a sprite has to stand at scale 0 on its
// origin beforehand. The waits in openLamp and openBagCloseUp allow for the 0.5 s.
ActionPtr growTo(Vec2 at) { return spawn(scaleTo(0.5, 1.0f), moveTo(0.5, at)); }
ActionPtr shrinkTo(Vec2 at) { return spawn(scaleTo(0.5, 0.0f), moveTo(0.5, at)); }

// The group tests are range checks, so the members of a group must keep neighbouring object
// numbers; waitingPlace also turns the number of a dress or writing tool into a table index.
bool isDress(int n) { return n >= Room::kDress && n < Room::kDress + Room::kDresses; }
bool isShelfItem(int n) { return n >= Room::kBooks && n <= Room::kShoes; }
bool isBook(int n) { return n == Room::kBook1 || n == Room::kBook2; }
bool isWritingTool(int n) { return n >= Room::kPen && n <= Room::kRuler; }

} // namespace

void Scene_Room_Cleaning::begin() {
    // The dresses open the chain; each later item is enabled by the method that finishes the step
    // before it.
    for (int k = 1; k <= kDresses; ++k) objectEnabled[kDress + k - 1] = true;
}

std::optional<IdleHint> Scene_Room_Cleaning::idleHint() const {
    const auto& on = objectEnabled;
    // The hand points from just above a thing; a press's finger goes down on the thing itself.
    auto drag = [this](Vec2 hand, int n, Vec2 arrow) { return IdleHint{hand, arrow, IdleHint::Work::Drop, fingerOn(n)}; };
    auto tap = [this](Vec2 hand, int n) { return IdleHint{hand, {}, IdleHint::Work::Drop, tapOn(n, hand)}; };
    // A rubbing tool is held where it works on its stain.
    auto rubbing = [this](Vec2 hand, int tool, Vec2 arrow, Vec2 working) {
        return IdleHint{hand, arrow, IdleHint::Work::Rub, fingerOn(tool), working};
    };
    for (int k : kDressOrder)
        if (on[kDress + k - 1]) return drag(dressPos[k] + kAboveDress, kDress + k - 1, kBasketPlace + kAboveBasket);
    if (bagPhase) {
        if (on[kSchoolBag]) return tap(kHandOnSchoolBag, kSchoolBag);
    } else {
        for (const ShelfItem& item : kShelfItems)
            if (on[item.number]) return drag(item.hint, item.number, kArrowOnShelf);
    }
    if (on[kWiper]) return rubbing(kHandOnWiper, kWiper, kArrowOnStain2, kStain2Place - kWiperProbe);
    if (on[kVacuum]) return rubbing(kHandOnVacuum, kVacuum, kArrowOnStain1, kStain1Place - kVacuumProbe);
    if (on[kDeskLamp]) return tap(kHandOnLamp, kDeskLamp);
    if (on[kLampCap]) return tap(bulbFitted ? kHandOnShadeAside : kHandOnShade, kLampCap);
    if (on[kBrokenBulb]) return drag(kHandOnBrokenBulb, kBrokenBulb, kArrowOnWasteBasket);
    if (on[kNewBulb]) return drag(kHandOnNewBulb, kNewBulb, kArrowOnSocket);
    if (on[kBagCap]) return tap(kHandOnBagCap, kBagCap);
    for (int n : {kBook1, kBook2})
        if (on[n]) return drag(kHandOnBook, n, kArrowInBag);
    for (int n : kToolOrder)
        if (on[n]) return drag(penPos[n - kPen + 1] + kAboveTool, n, kArrowOnSidePocket);
    if (on[kBottle]) return drag(kHandOnBottle, kBottle, kArrowOnBottlePocket);
    return {};
}

Vec2 Scene_Room_Cleaning::tapOn(int n, Vec2 hand) const {
    const Vec2 tip = hand + fingertipOf(*objectSprite[kHand]);
    const Rect box = objectSprite[n]->boundingBox();
    return {std::clamp(tip.x, box.minX() + kTapInside, box.maxX() - kTapInside),
            std::clamp(tip.y, box.minY() + kTapInside, box.maxY() - kTapInside)};
}

Vec2 Scene_Room_Cleaning::fingerOn(int n) const {
    const Vec2 at = objectSprite[n]->position();
    switch (n) {
    case kVacuum: return at - kVacuumFromFinger;
    case kBrokenBulb: return at - kBrokenBulbFromFinger;
    case kNewBulb: return at - kNewBulbFromFinger;
    default: return at;
    }
}

void Scene_Room_Cleaning::createObjects() {
    addSprite("qvs_rc_bg.jpg", kDesignCentre, 0);
    addSprite("qvs_draw.png", kDesignCentre, 1);
    for (int k = 1; k <= kDresses; ++k) addObject(kDress + k - 1, numberedFile("qvr_dress_", k), dressPos[k], 1);
    addObject(kBasketBack, "qvs_basket_back.png", kBasketAway, 0)->run(moveTo(0.5, kBasketPlace));
    addObject(kBasketFront, "qvs_basket_front.png", kBasketAway, 2)->run(moveTo(0.5, kBasketPlace));
    play("wooosh2.mp3");
    for (const ShelfItem& item : kShelfItems) addObject(item.number, item.image, item.lies, 1);
    addObject(kStain1, "qvr_rc_dirt_1.png", kStain1Place, 1);
    addObject(kStain2, "qvr_rc_dirt_2.png", kStain2Place, 1);
    addObject(kWiper, "qvs_wiper.png", {1500, 187}, 1)->setVisible(false);
    addObject(kVacuum, "qvs_vaccum_cleaner.png", {1500, 178}, 1)->setVisible(false);
    addObject(kDeskLamp, "qvr_rc_lamp.png", kLampPlace, 1);
    litLamp = addSprite("qvr_rc_lamp_lit.png", kLampPlace, 1);
    litLamp->setVisible(false);
    addObject(kBackdrop, "qvs_transparent_bg.png", kLampPlace, 1)->setScale(0);
    addObject(kCloseUpBg, "qvs_rc_pop-up-bg.png", kLampPlace, 2)->setScale(0);
    addObject(kBagInside, "qvs_rc_bag_layer.png", kBagPlace, 3)->setScale(0);
    addObject(kBagFront, "qvs_rc_bag_front.png", kBagPlace, 5)->setScale(0);
    addObject(kBagCap, "qvs_rc_bag_cap.png", kBagPlace, 6)->setScale(0);
    addObject(kBagHalfOpen, "qvs_rc_bag_half_open.png", kBagPlace, 3)->setVisible(false);
    addObject(kBagFullOpen, "qvs_rc_bag_full_open.png", kBagPlace, 3)->setVisible(false);
    addObject(kSidePocket1, "qvs_rc_side_pocket_1.png", kBagPlace, 7)->setScale(0);
    addObject(kSidePocket2, "qvs_rc_side_pocket_2.png", kBagPlace, 7)->setScale(0);
    addObject(kBook1, "qvr_rc_book_btn_1.png", {1500, 320}, 3)->setVisible(false);
    addObject(kBook2, "qvr_rc_book_btn_2.png", {1500, 320}, 3)->setVisible(false);
    addObject(kBook1InBag, "qvr_rc_book_apply_1.png", kDesignCentre, 3)->setVisible(false);
    addObject(kBook2InBag, "qvr_rc_book_apply_2.png", kDesignCentre, 3)->setVisible(false);
    addObject(kBottle, "qvs_rc_bottle.png", {-30, 250}, 6)->setVisible(false);
    addObject(kPen, "qvs_rc_pen.png", {1500, 250}, 6)->setVisible(false);
    addObject(kPencil, "qvs_rc_pencil.png", {1500, 250}, 6)->setVisible(false);
    addObject(kRuler, "qvs_rc_ruler.png", {1500, 250}, 6)->setVisible(false);
    addObject(kCloseUpLamp, "qvr_rc_pop_up_lamp.png", kLampPlace, 3)->setScale(0);
    addObject(kLampCap, "qvr_rc_lamp_cap.png", kLampPlace, 5)->setScale(0);
    addObject(kBrokenBulb, "qvr_rc_broken_lamp.png", kLampPlace, 3)->setScale(0);
    addObject(kWasteBasket, "qvr_rc_basket_apply.png", {1500, 280}, 4)->setVisible(false);
    addObject(kNewBulb, "qvr_rc_bulb.png", {1500, 320}, 3)->setVisible(false);
    addObject(kBulbLight, "qvr_rc_bulb_shine.png", kDesignCentre, 3)->setVisible(false);
    addHint(kHand, "qvs_hand.png", dressPos[3] + kAboveDress, 7)->setRotation(180);  // it points down all through the level
    addHint(kArrow, "qvs_arrow.png", kBasketPlace + kAboveBasket, 7);
    addObject(kShelf, "qvs_fridge open.png", {183, 424}, 0)->setVisible(false);
}

// ---------------------------------------------------------------- touches

bool Scene_Room_Cleaning::touchBegan(Vec2 p) {
    refreshBoxes();
    // The floor: dresses, the shelf item whose turn it is, the wiper, the vacuum cleaner. Once
    // the bag is back on the shelf it only opens its close-up.
    for (int n : {kDress, kDress + 1, kDress + 2, kBooks, kSchoolBag, kFootball, kShoes, kWiper, kVacuum})
        if (hits(n, p) && !(bagPhase && isShelfItem(n))) return carry(n);

    // The close-ups: taps act even while an animation runs; only carrying waits for it.
    if (hitsEvenIfBusy(kDeskLamp, p)) openLamp();
    // The cap takes two taps in the level, and bulbFitted tells them apart: before the new bulb is
    // in, a tap removes the cap; afterwards it puts it back.
    if (hitsEvenIfBusy(kLampCap, p) && !bulbFitted) takeCapOff();
    for (int n : {kBrokenBulb, kNewBulb})
        if (hits(n, p)) return carry(n);
    if (hitsEvenIfBusy(kLampCap, p) && bulbFitted) {
        putCapBack();
        return true;  // claimed, but nothing is carried
    }
    if (hitsEvenIfBusy(kSchoolBag, p) && bagPhase) openBagCloseUp();
    if (hitsEvenIfBusy(kBagCap, p)) openBag();
    for (int n : {kBook1, kBook2, kPen, kPencil, kRuler, kBottle})
        if (hits(n, p)) return carry(n);
    return false;
}

bool Scene_Room_Cleaning::carry(int n) {
    // The vacuum cleaner's motor instead of a click; every pick starts one more loop.
    if (n == kVacuum) objectSprite[kVacuum]->run(forever(seq(playing("m_machine.mp3"), wait(1.5))), kMotorTag);
    else play("m_click.mp3");
    pickUp(n);  // an item caught while it is still arriving follows the finger from now on
    return true;
}

void Scene_Room_Cleaning::touchMoved(Vec2 p) {
    const int n = selectedObject;
    Sprite* item = objectSprite[n];
    // The drop point is offset from the finger, not from the sprite: a dress with the finger at
    // (450, 250) is tested at (550, 200), close to the basket's place at (577, 207).
    auto reaches = [&](int target, Vec2 probe) { return inside(objectRect[target], p + probe); };
    // The wiper and the vacuum cleaner have no drop; they work while they move. Their enabled flag
    // is checked instead of dragLive, so once the stain is gone further moves neither drag the
    // tool nor count.
    if (n == kWiper) {
        if (!objectEnabled[kWiper]) return;
        item->setPosition(p);
        wipe(p);
        return;
    }
    if (n == kVacuum) {
        if (!objectEnabled[kVacuum]) return;
        item->setPosition(p + kVacuumFromFinger);
        vacuum(p);
        return;
    }
    // After a drop the item flies on its own. Without this check the next move would pull it back
    // to the finger and, as most items stay enabled until they land, start the drop a second time.
    if (!dragLive || n == 0) return;
    if (isDress(n)) {
        item->setPosition(p);
        if (reaches(kBasketBack, kDressProbe) && objectEnabled[n]) dropDress(n);
    } else if (isShelfItem(n)) {
        item->setPosition(p);
        if (reaches(kShelf, kShelfProbe) && objectEnabled[n]) dropOnShelf(n);
    } else if (n == kBrokenBulb) {
        item->setPosition(p + kBrokenBulbFromFinger);
        if (reaches(kWasteBasket, kBrokenBulbProbe) && objectEnabled[n]) throwBulb();
    } else if (n == kNewBulb) {
        item->setPosition(p + kNewBulbFromFinger);
        if (reaches(kCloseUpLamp, kNewBulbProbe) && objectEnabled[n]) fitBulb();
    } else if (isBook(n)) {
        item->setPosition(p);
        if (reaches(kBagFront, kBookProbe) && objectEnabled[n]) packBook(n);
    } else if (isWritingTool(n)) {
        item->setPosition(p);
        if (reaches(kBagFront, {}) && objectEnabled[n]) packTool(n);
    } else if (n == kBottle) {
        item->setPosition(p);
        if (reaches(kBagFront, {}) && objectEnabled[n]) packBottle();
    }
}

void Scene_Room_Cleaning::touchEnded(Vec2 /*p*/) {
    if (!dragLive) return;  // the item was used up on its target
    sendBack(selectedObject);
}

Vec2 Scene_Room_Cleaning::waitingPlace(int n) const {
    if (isDress(n)) return dressPos[n - kDress + 1];
    if (isShelfItem(n)) return shelfItem(n).lies;
    if (isBook(n)) return kBookWaits;
    if (isWritingTool(n)) return penPos[n - kPen + 1];
    switch (n) {
    case kWiper: return kWiperRest;
    case kVacuum: return kVacuumRest;
    case kBrokenBulb: return kDesignCentre;
    case kNewBulb: return kBinPlace;
    default: return kBottleWaits;  // the bottle, the last of the things carried
    }
}

// An item let go off its target flies back to where it waits, most of them spinning.
void Scene_Room_Cleaning::sendBack(int n) {
    // The vacuum cleaner's motor runs on; everything else falls silent.
    if (isDress(n) || isShelfItem(n) || n == kWiper) engine().audio.stopAllEffects();
    // Picks are refused for the 0.5 s of the flight; the slide's callback lifts the block, so a
    // slide that never finished would leave items unpickable.
    isBusy = true;
    slide(n, waitingPlace(n), 0.5, [this] { isBusy = false; });  // from wherever it was let go
    if (n != kWiper && n != kVacuum) objectSprite[n]->run(halfTurns(2, 0.25));
}

// ---------------------------------------------------------------- dresses

void Scene_Room_Cleaning::dropDress(int k) {
    dropped();
    // The dress stays enabled until it lies in the basket; isBusy refuses picks meanwhile.
    const Throw intoTheBasket{.sound = "wooosh2.mp3", .over = kOverBasket, .in = kInBasket, .flight = 0.4, .hover = 0.4,
                              .turns = 4};
    objectSprite[k]->run(thrownInto(intoTheBasket, [this, k] { dressInBasket(k); }));
}

void Scene_Room_Cleaning::dressInBasket(int k) {
    objectEnabled[k] = false;
    isBusy = false;
    if (++dressesDone != kDresses) return;
    play(kSparkleSound);
    sparkleAt(kDressesDoneSparkle);
    objectEnabled[kBooks] = true;
    for (int n : {kBasketBack, kBasketFront, kDress, kDress + 1, kDress + 2})
        objectSprite[n]->run(seq(wait(0.3), moveTo(0.5, kBasketAway)));  // the basket leaves with the dresses
    showHint(kHand, kShelfItems[0].hint);
    showHint(kArrow, kArrowOnShelf);
    selectedObject = kBooks;  // the books are the first thing for the shelf
}

// ---------------------------------------------------------------- the shelf

void Scene_Room_Cleaning::dropOnShelf(int n) {
    isBusy = true;
    dragLive = false;
    objectSprite[n]->run(seq(playing("woosh1.mp3"), moveTo(0.3, shelfItem(n).onShelf),
                             praising(), call([this, n] { itemOnShelf(n); })));
}

void Scene_Room_Cleaning::itemOnShelf(int n) {
    objectEnabled[n] = false;
    isBusy = false;
    ++shelfDone;
    ++selectedObject;
    if (shelfDone < static_cast<int>(kShelfItems.size())) {
        const ShelfItem& next = kShelfItems[shelfDone];  // only the next item takes a touch
        objectEnabled[next.number] = true;
        showHint(kHand, next.hint);
        return;
    }
    play(kSparkleSound);
    sparkleAt(kShelfDoneSparkle);
    toolArrives(kWiper, kWiperRest, kHandOnWiper, kArrowOnStain2);
}

// ---------------------------------------------------------------- wiper and vacuum cleaner

void Scene_Room_Cleaning::rub(int& count, int stain) {
    setShown(kArrow, false);
    toolSound("m_towel.mp3");
    count += 2;
    fadeAt(count, {stain});
}

void Scene_Room_Cleaning::wipe(Vec2 p) {
    if (!inside(objectRect[kStain2], p + kWiperProbe)) return;
    rub(wipeCount, kStain2);
    if (wipeCount != kRubDone) return;
    setShown(kStain2, false);
    toolLeaves(kWiper, kStain2Place, kToolAway, &Room::vacuumArrives);
}

void Scene_Room_Cleaning::vacuumArrives() {
    setShown(kWiper, false);
    toolArrives(kVacuum, kVacuumRest, kHandOnVacuum, kArrowOnStain1);
}

void Scene_Room_Cleaning::vacuum(Vec2 p) {
    if (!inside(objectRect[kStain1], p + kVacuumProbe)) return;
    rub(vacuumCount, kStain1);
    if (vacuumCount != kRubDone) return;
    engine().audio.stopAllEffects();
    play(kSparkleSound);
    celebrate(kStain1Place);
    objectSprite[kVacuum]->stopAllActions();  // every motor loop ends here
    objectEnabled[kVacuum] = false;
    slide(kVacuum, kToolAway, 0.5);
    setShown(kStain1, false);
    run(seq(wait(0.5), call([this] { lampEnabled(); })));
}

void Scene_Room_Cleaning::lampEnabled() {
    setShown(kVacuum, false);
    waitForTap(kDeskLamp, kHandOnLamp);
}

// ---------------------------------------------------------------- the lamp close-up

void Scene_Room_Cleaning::openLamp() {
    tapped(kDeskLamp, "m_click.mp3");
    // The broken bulb grows with the shade over it: its cracked glass shows through the frosted shade.
    for (int n : {kBackdrop, kCloseUpBg, kCloseUpLamp, kLampCap, kBrokenBulb}) objectSprite[n]->run(growTo(kDesignCentre));
    run(seq(wait(1.0), call([this] {
                waitForTap(kLampCap, kHandOnShade);
            })));
}

void Scene_Room_Cleaning::takeCapOff() {
    tapped(kLampCap, "m_click.mp3");
    slide(kLampCap, kCapAside, 0.5);
    run(seq(wait(1.0), call([this] {
                showHint(kHand, kHandOnBrokenBulb);
                showHint(kArrow, kArrowOnWasteBasket);
                objectEnabled[kBrokenBulb] = true;
                setShown(kWasteBasket, true);
                slide(kWasteBasket, kBinPlace, 0.5);
            })));
}

void Scene_Room_Cleaning::throwBulb() {
    dropped();
    objectSprite[kBrokenBulb]->run(spawn(halfTurns(4, 0.2), seq(moveTo(0.4, kOverWasteBasket), wait(0.3), playing("m_pin.mp3"),
                                                           moveTo(0.1, kBinPlace),
                                                           call([this] { bulbThrown(); }))));
}

void Scene_Room_Cleaning::bulbThrown() {
    objectEnabled[kBrokenBulb] = false;
    isBusy = false;
    for (int n : {kBrokenBulb, kWasteBasket}) objectSprite[n]->run(seq(wait(1.0), moveTo(0.5, kBasketAway)));
    run(seq(wait(0.5), call([this] { newBulbArrives(); })));
}

void Scene_Room_Cleaning::newBulbArrives() {
    setShown(kBrokenBulb, false);
    setShown(kWasteBasket, false);
    toolArrives(kNewBulb, kBinPlace, kHandOnNewBulb, kArrowOnSocket);
}

void Scene_Room_Cleaning::fitBulb() {
    dropped();
    objectSprite[kNewBulb]->run(seq(moveTo(0.4, kDesignCentre), wait(0.3), call([this] {
                                        play("m_pin.mp3");  // the light comes on
                                        setShown(kBulbLight, true);
                                    }),
                                    wait(0.3), call([this] { bulbDone(); })));
}

void Scene_Room_Cleaning::bulbDone() {
    objectEnabled[kNewBulb] = false;
    isBusy = false;
    run(seq(wait(1.0), call([this] {
                objectEnabled[kLampCap] = true;
                showHint(kHand, kHandOnShadeAside);
                bulbFitted = true;
            })));
}

void Scene_Room_Cleaning::putCapBack() {
    // One tap puts the cap back: a second one while the close-up closes would run the closing
    // again and re-enable the school bag after its own close-up may already be open.
    tapped(kLampCap, "m_click.mp3");
    objectSprite[kLampCap]->run(spawn(halfTurns(2, 0.2), moveTo(0.5, kDesignCentre)));
    run(seq(wait(0.5), call([this] { lampFixed(); }), wait(1.0), call([this] { closeLamp(); }), wait(0.5),
            call([this] { bagEnabled(); })));
}

void Scene_Room_Cleaning::lampFixed() {
    play(kSparkleSound);
    sparkleAt(kLampFixedSparkle);
}

void Scene_Room_Cleaning::closeLamp() {
    play("wooosh2.mp3");
    // The bulb and its light are not among the parts that shrink below, so they are hidden at
    // once; otherwise they would stay at the centre.
    setShown(kNewBulb, false);
    setShown(kBulbLight, false);
    setShown(kDeskLamp, false);  // the close-up shrinks into the lamp, lit now
    litLamp->setVisible(true);
    for (int n : {kBackdrop, kCloseUpBg, kCloseUpLamp, kLampCap}) objectSprite[n]->run(shrinkTo(kLampPlace));
}

void Scene_Room_Cleaning::bagEnabled() {
    waitForTap(kSchoolBag, kHandOnSchoolBag);
    bagPhase = true;
}

// ---------------------------------------------------------------- the bag close-up

void Scene_Room_Cleaning::openBagCloseUp() {
    tapped(kSchoolBag, "m_click.mp3");
    objectSprite[kBackdrop]->setPosition(kBagPlace);
    objectSprite[kCloseUpBg]->setPosition(kBagPlace);
    for (int n = kBackdrop; n <= kSidePocket2; ++n) objectSprite[n]->run(growTo(kDesignCentre));
    run(seq(wait(1.0), call([this] {
                waitForTap(kBagCap, kHandOnBagCap);
            })));
}

void Scene_Room_Cleaning::openBag() {
    tapped(kBagCap, "woosh1.mp3");
    run(seq(wait(0.1), call([this] {
                setShown(kBagCap, false);
                setShown(kBagHalfOpen, true);
            }),
            wait(0.1), call([this] { bagOpen(); })));
}

void Scene_Room_Cleaning::bagOpen() {
    setShown(kBagHalfOpen, false);
    setShown(kBagFullOpen, true);
    toolArrives(kBook1, kBookWaits, kHandOnBook, kArrowInBag);
}

void Scene_Room_Cleaning::packBook(int n) {
    dropped();
    objectEnabled[n] = false;
    ActionPtr intoTheBag = seq(moveTo(0.4, kOverBag), wait(0.3), moveTo(0.1, kInBag));
    if (n == kBook1)
        objectSprite[n]->run(seq(std::move(intoTheBag), call([this] { book1Packed(); })));
    else
        objectSprite[n]->run(seq(std::move(intoTheBag), wait(1.5), call([this] { book2Packed(); })));
}

void Scene_Room_Cleaning::book1Packed() {
    setShown(kBook1, false);
    setShown(kBook1InBag, true);
    isBusy = false;
    run(seq(wait(0.5), call([this] { toolArrives(kBook2, kBookWaits, kHandOnBook, kArrowInBag); })));
}

void Scene_Room_Cleaning::book2Packed() {
    setShown(kBook2, false);
    setShown(kBook2InBag, true);
    isBusy = false;
    // The flap closes over the books: half open, then shut.
    run(seq(wait(0.1), call([this] {
                setShown(kBagFullOpen, false);
                setShown(kBagHalfOpen, true);
            }),
            wait(0.1), call([this] {
                setShown(kBagHalfOpen, false);
                setShown(kBagCap, true);
                setShown(kBook1InBag, false);
                setShown(kBook2InBag, false);
                toolsArrive();
            })));
}

void Scene_Room_Cleaning::toolsArrive() {
    play("woosh1.mp3");
    for (int n = kPen; n <= kRuler; ++n) bringIn(n, penPos[n - kPen + 1]);
    showHint(kHand, penPos[kToolOrder[0] - kPen + 1] + kAboveTool);
    showHint(kArrow, kArrowOnSidePocket);
}

void Scene_Room_Cleaning::packTool(int n) {
    isBusy = true;
    dragLive = false;
    // The tools stay in the side pocket, one over the other, until the close-up closes.
    objectSprite[n]->run(seq(rotateTo(0.3, -30), praising(), moveTo(0.3, kInSidePocket),
                             call([this, n] { toolPacked(n); })));
}

void Scene_Room_Cleaning::toolPacked(int n) {
    objectEnabled[n] = false;
    isBusy = false;
    if (++pensDone != 3) return;
    toolArrives(kBottle, kBottleWaits, kHandOnBottle, kArrowOnBottlePocket);
}

void Scene_Room_Cleaning::packBottle() {
    dropped();
    objectSprite[kBottle]->run(seq(playing("m_btn.mp3"), moveTo(0.3, kInBottlePocket), call([this] { bottlePacked(); }),
                                   wait(1.5), call([this] { closeBag(); }), wait(1.0),
                                   call([this] { MyClass::levelComplete(completePopup, endEmitter); })));
}

void Scene_Room_Cleaning::bottlePacked() {
    objectEnabled[kBottle] = false;
    isBusy = false;
    play(kSparkleSound);
    sparkleAt(kBagDoneSparkle);
}

void Scene_Room_Cleaning::closeBag() {
    play("wooosh2.mp3");
    // The whole close-up, with the books, the tools and the bottle, shrinks back into the bag.
    for (int n = kBackdrop; n <= kRuler; ++n) objectSprite[n]->run(shrinkTo(kBagPlace));
}

} // namespace game
