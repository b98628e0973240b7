#include "game/levels/room_cleaning/scene_room_cleaning.h"

#include "engine/action.h"
#include "engine/engine.h"
#include "game/common/my_class.h"
#include "game/levels/frame/room_kit.h"

namespace game {

using namespace eng;

namespace {

using Room = Scene_Room_Cleaning;

constexpr Vec2 kCentre{548, 320};      // where a close-up opens
constexpr Vec2 kLampPlace{986, 450};   // the desk lamp: the lamp close-up grows out of it
constexpr Vec2 kBagPlace{160, 452};    // the bag on the shelf: the bag close-up grows out of it
constexpr Vec2 kBasketPlace{577, 137};
constexpr Vec2 kBasketAway{1500, 137};
constexpr Vec2 kWiperRest{906, 187};
constexpr Vec2 kVacuumRest{620, 178};
constexpr Vec2 kToolAway{1500, 187};
constexpr Vec2 kCapAside{340, 140};
constexpr Vec2 kBinPlace{750, 200};    // the waste basket, and the new bulb before it is fitted
constexpr Vec2 kBookWaits{800, 250};
constexpr Vec2 kBottleWaits{300, 300};

// Probe points: where each item meets its target, as an offset from the finger.
constexpr Vec2 kDressProbe{100, -50};
constexpr Vec2 kShelfProbe{100, 0};
constexpr Vec2 kWiperProbe{0, -100};
constexpr Vec2 kVacuumProbe{0, -140};
constexpr Vec2 kBrokenBulbProbe{50, -50};
constexpr Vec2 kNewBulbProbe{50, 0};
constexpr Vec2 kBookProbe{50, 0};
// Where a carried item hangs from the finger.
constexpr Vec2 kVacuumFromFinger{55, 0};
constexpr Vec2 kBrokenBulbFromFinger{5, -30};
constexpr Vec2 kNewBulbFromFinger{5, -20};

constexpr int kRubDone = 200;
constexpr int kSoundEvery = 20;  // soundTick value at which a rubbing sound plays again

// Action tags: an item's own flights (stopped when it is picked or sent back) and the vacuum
// cleaner's motor loops (which only the clean floor stops).
constexpr int kFlyTag = 1;
constexpr int kMotorTag = 2;

ActionPtr growTo(Vec2 at) { return spawn(scaleTo(0.5, 1.0f), moveTo(0.5, at)); }
ActionPtr shrinkTo(Vec2 at) { return spawn(scaleTo(0.5, 0.0f), moveTo(0.5, at)); }

bool isDress(int n) { return n >= 1 && n <= 3; }
bool isShelfItem(int n) { return n >= Room::kBooks && n <= Room::kShoes; }
bool isBook(int n) { return n == Room::kBook1 || n == Room::kBook2; }
bool isWritingTool(int n) { return n >= Room::kPen && n <= Room::kRuler; }

std::string numbered(const char* stem, int k) { return stem + std::to_string(k) + ".png"; }

} // namespace

std::unique_ptr<Scene> Scene_Room_Cleaning::createScene() {
    return createRoomScene<Scene_Room_Cleaning>("Scene_Room_Cleaning");
}

bool Scene_Room_Cleaning::setUp() {
    commonSetUp();
    setRoomVolumes();  // the room has no emitters of its own
    createObjects();
    for (int k = 1; k <= 3; ++k) objectEnabled[k] = true;
    return true;
}

Sprite* Scene_Room_Cleaning::addObject(int number, const std::string& file, Vec2 at, int z) {
    Sprite* s = addChild(std::make_unique<Sprite>(file), z);
    s->setPosition(at);
    if (number > 0) objectSprite[number] = s;
    return s;
}

void Scene_Room_Cleaning::createObjects() {
    addObject(0, "qvs_rc_bg.jpg", kCentre, 0);
    addObject(0, "qvs_draw.png", kCentre, 1);
    for (int k = 1; k <= 3; ++k) addObject(k, numbered("qvr_dress_", k), dressPos[k], 1);
    addObject(kBasketBack, "qvs_basket_back.png", {1500, 137}, 0)->run(moveTo(0.5, kBasketPlace));
    addObject(kBasketFront, "qvs_basket_front.png", {1500, 137}, 2)->run(moveTo(0.5, kBasketPlace));
    play("wooosh2.mp3");
    addObject(kBooks, "qvr_rc_books.png", itemPos[6], 1);
    addObject(kSchoolBag, "qvr_rc_bag.png", itemPos[7], 1);
    addObject(8, "qvr_rc_football.png", itemPos[8], 1);
    addObject(kShoes, "qvr_rc_shoes.png", itemPos[9], 1);
    addObject(kStain1, "qvr_rc_dirt_1.png", {929, 70}, 1);
    addObject(kStain2, "qvr_rc_dirt_2.png", {517, 68}, 1);
    addObject(kWiper, "qvs_wiper.png", {1500, 187}, 1)->setVisible(false);
    addObject(kVacuum, "qvs_vaccum_cleaner.png", {1500, 178}, 1)->setVisible(false);
    addObject(kDeskLamp, "qvr_rc_lamp.png", kLampPlace, 1);
    addObject(kBackdrop, "qvs_transparent_bg.png", kLampPlace, 1)->setScale(0);
    addObject(kCloseUpBg, "qvs_rc_pop-up-bg.png", kLampPlace, 2)->setScale(0);
    addObject(kBagInside, "qvs_rc_bag_layer.png", kBagPlace, 3)->setScale(0);
    addObject(kBagFront, "qvs_rc_bag_front.png", kBagPlace, 5)->setScale(0);
    addObject(kBagCap, "qvs_rc_bag_cap.png", kBagPlace, 6)->setScale(0);
    addObject(kBagHalfOpen, "qvs_rc_bag_half_open.png", kBagPlace, 3)->setVisible(false);
    addObject(kBagFullOpen, "qvs_rc_bag_full_open.png", kBagPlace, 3)->setVisible(false);
    addObject(22, "qvs_rc_side_pocket_1.png", kBagPlace, 7)->setScale(0);
    addObject(23, "qvs_rc_side_pocket_2.png", kBagPlace, 7)->setScale(0);
    addObject(kBook1, "qvr_rc_book_btn_1.png", {1500, 320}, 3)->setVisible(false);
    addObject(kBook2, "qvr_rc_book_btn_2.png", {1500, 320}, 3)->setVisible(false);
    addObject(kBook1InBag, "qvr_rc_book_apply_1.png", kCentre, 3)->setVisible(false);
    addObject(kBook2InBag, "qvr_rc_book_apply_2.png", kCentre, 3)->setVisible(false);
    addObject(kBottle, "qvs_rc_bottle.png", {-30, 250}, 6)->setVisible(false);
    addObject(kPen, "qvs_rc_pen.png", {1500, 250}, 6)->setVisible(false);
    addObject(30, "qvs_rc_pencil.png", {1500, 250}, 6)->setVisible(false);
    addObject(kRuler, "qvs_rc_ruler.png", {1500, 250}, 6)->setVisible(false);
    addObject(kCloseUpLamp, "qvr_rc_pop_up_lamp.png", kLampPlace, 3)->setScale(0);
    addObject(kLampCap, "qvr_rc_lamp_cap.png", kLampPlace, 5)->setScale(0);
    addObject(kBrokenBulb, "qvr_rc_broken_lamp.png", kCentre, 3)->setVisible(false);
    addObject(kWasteBasket, "qvr_rc_basket_apply.png", {1500, 280}, 4)->setVisible(false);
    addObject(kNewBulb, "qvr_rc_bulb.png", {1500, 320}, 3)->setVisible(false);
    addObject(kBulbLight, "qvr_rc_bulb_shine.png", kCentre, 3)->setVisible(false);
    Sprite* hand = addObject(kHand, "qvs_hand.png", {123, 242}, 7);
    hand->setRotation(180);  // the hand points down all through the level
    hand->run(bob());
    addObject(kArrow, "qvs_arrow.png", {577, 200}, 7)->run(bob());
    addObject(kShelf, "qvs_fridge open.png", {183, 424}, 0)->setVisible(false);
}

bool Scene_Room_Cleaning::hits(int number, Vec2 p) const {
    return objectEnabled[number] && inside(objectRect[number], p);
}

void Scene_Room_Cleaning::setShown(int number, bool shown) { objectSprite[number]->setVisible(shown); }

void Scene_Room_Cleaning::showHint(int number, Vec2 at) {
    objectSprite[number]->setPosition(at);  // the bob carries on about the new place
    setShown(number, true);
}

void Scene_Room_Cleaning::fly(int n, Vec2 to, double seconds) {
    objectSprite[n]->run(moveTo(seconds, to), kFlyTag);
}

// ---------------------------------------------------------------- touches

bool Scene_Room_Cleaning::touchBegan(Vec2 p) {
    for (int n = 1; n < kObjectCount; ++n) objectRect[n] = objectSprite[n]->boundingBox();
    auto available = [&](int n) { return hits(n, p) && !isBusy; };

    // The floor: dresses, the shelf item whose turn it is, the wiper, the vacuum cleaner.
    for (int k = 1; k <= 3; ++k)
        if (available(k)) {
            play("m_click.mp3");
            selectedObject = k;
            pick(k);
            return true;
        }
    if (!bagPhase)
        for (int n = kBooks; n <= kShoes; ++n)
            if (available(n)) {
                play("m_click.mp3");
                pick(n);  // selectedObject already names the item whose turn it is
                return true;
            }
    if (available(kWiper)) {
        play("m_click.mp3");
        selectedObject = kWiper;
        pick(kWiper);
        return true;
    }
    if (available(kVacuum)) {
        // Its motor instead of a click; every pick starts one more loop.
        objectSprite[kVacuum]->run(forever(seq(playing("m_machine.mp3"), wait(1.5))), kMotorTag);
        selectedObject = kVacuum;
        pick(kVacuum);
        return true;
    }

    // The close-ups: taps act even while an animation runs; only carrying waits for it.
    if (hits(kDeskLamp, p)) openLamp();
    if (hits(kLampCap, p) && !bulbFitted) takeCapOff();
    for (int n : {kBrokenBulb, kNewBulb})
        if (available(n)) {
            play("m_click.mp3");
            selectedObject = n;
            pick(n);
            return true;
        }
    if (hits(kLampCap, p) && bulbFitted) {
        putCapBack();
        return true;  // claimed, but nothing is carried
    }
    if (hits(kSchoolBag, p) && bagPhase) openBagCloseUp();
    if (hits(kBagCap, p)) openBag();
    for (int n : {kBook1, kBook2, kPen, 30, kRuler, kBottle})
        if (available(n)) {
            play("m_click.mp3");
            selectedObject = n;
            pick(n);
            return true;
        }
    return false;
}

void Scene_Room_Cleaning::pick(int n) {
    setShown(kHand, false);
    dragLive = true;
    // An item caught while it is still arriving follows the finger from now on.
    objectSprite[n]->stopActionsByTag(kFlyTag);
}

void Scene_Room_Cleaning::touchMoved(Vec2 p) {
    const int n = selectedObject;
    Sprite* item = objectSprite[n];
    auto reaches = [&](int target, Vec2 probe) { return inside(objectRect[target], p + probe); };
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
    if (!dragLive || n == 0) return;
    if (isDress(n)) {
        currentItem = n;
        item->setPosition(p);
        if (reaches(kBasketBack, kDressProbe) && objectEnabled[n]) dropDress(n);
    } else if (isShelfItem(n)) {
        currentItem = n;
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
        currentItem = n;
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

// An item let go off its target flies back to where it waits, most of them spinning.
void Scene_Room_Cleaning::sendBack(int n) {
    Vec2 to;
    if (isDress(n)) to = dressPos[n];
    else if (isShelfItem(n)) to = itemPos[n];
    else if (n == kWiper) to = kWiperRest;
    else if (n == kVacuum) to = kVacuumRest;
    else if (n == kBrokenBulb) to = kCentre;
    else if (n == kNewBulb) to = kBinPlace;
    else if (isBook(n)) to = kBookWaits;
    else if (isWritingTool(n)) to = penPos[n - kPen + 1];
    else if (n == kBottle) to = kBottleWaits;
    else return;
    // The vacuum cleaner's motor runs on; everything else falls silent.
    if (isDress(n) || isShelfItem(n) || n == kWiper) engine().audio.stopAllEffects();
    isBusy = true;
    Sprite* item = objectSprite[n];
    item->stopActionsByTag(kFlyTag);  // a tool released as it leaves comes back from where it is
    item->run(seq(moveTo(0.5, to), call([this] { isBusy = false; })), kFlyTag);
    if (n != kWiper && n != kVacuum) item->run(halfTurns(2, 0.25));
}

// ---------------------------------------------------------------- dresses

void Scene_Room_Cleaning::dropDress(int k) {
    setShown(kArrow, false);
    isBusy = true;
    dragLive = false;
    // The dress stays enabled until it lies in the basket; isBusy refuses picks meanwhile.
    objectSprite[k]->run(spawn(halfTurns(4, 0.2), seq(playing("wooosh2.mp3"), moveTo(0.4, {550, 250}), wait(0.4),
                                                  moveTo(0.1, {550, 87}), call([this] { dressInBasket(); }))));
}

void Scene_Room_Cleaning::dressInBasket() {
    objectEnabled[currentItem] = false;
    isBusy = false;
    if (++dressesDone != 3) return;
    play("m_sparking.mp3");
    sparkleAt({200, 125});
    objectEnabled[kBooks] = true;
    for (int n : {kBasketBack, kBasketFront, 1, 2, 3})
        objectSprite[n]->run(seq(wait(0.3), moveTo(0.5, kBasketAway)));  // the basket leaves with the dresses
    showHint(kHand, {308, 430});
    showHint(kArrow, {110, 600});
    selectedObject = kBooks;  // the books are the first thing for the shelf
}

// ---------------------------------------------------------------- the shelf

void Scene_Room_Cleaning::dropOnShelf(int n) {
    isBusy = true;
    dragLive = false;
    objectSprite[n]->run(seq(playing("woosh1.mp3"), moveTo(0.3, shelfPos[n]), call([] { MyClass::DoneSound(7); }),
                             call([this] { itemOnShelf(); })));
}

void Scene_Room_Cleaning::itemOnShelf() {
    objectEnabled[currentItem] = false;
    if (currentItem < kShoes) objectEnabled[currentItem + 1] = true;  // only the next shelf item
    isBusy = false;
    ++shelfDone;
    ++selectedObject;
    switch (shelfDone) {
    case 1: showHint(kHand, {415, 430}); break;
    case 2: showHint(kHand, {767, 170}); break;
    case 3: showHint(kHand, {1035, 241}); break;
    case 4:
        play("m_sparking.mp3");
        sparkleAt({110, 440});
        objectEnabled[kWiper] = true;
        setShown(kWiper, true);
        fly(kWiper, kWiperRest, 0.5);
        showHint(kHand, {806, 220});
        showHint(kArrow, {490, 100});
        break;
    default: break;
    }
}

// ---------------------------------------------------------------- wiper and vacuum cleaner

void Scene_Room_Cleaning::rub(int& count, int stain) {
    setShown(kArrow, false);
    if (soundTick == kSoundEvery) {
        play("m_towel.mp3");
        soundTick = 0;
    }
    soundTick += 2;
    count += 2;
    switch (count) {
    case 50: objectSprite[stain]->setOpacity(190); break;
    case 100: objectSprite[stain]->setOpacity(125); break;
    case 150: objectSprite[stain]->setOpacity(60); break;
    case kRubDone: objectSprite[stain]->setOpacity(0); break;
    default: break;
    }
}

void Scene_Room_Cleaning::wipe(Vec2 p) {
    if (!inside(objectRect[kStain2], p + kWiperProbe)) return;
    rub(wipeCount, kStain2);
    if (wipeCount != kRubDone) return;
    play("m_sparking.mp3");
    sparkleAt({517, 68});
    objectEnabled[kWiper] = false;
    fly(kWiper, kToolAway, 0.5);
    setShown(kStain2, false);
    run(seq(wait(0.5), call([this] { vacuumArrives(); })));
}

void Scene_Room_Cleaning::vacuumArrives() {
    setShown(kWiper, false);
    objectEnabled[kVacuum] = true;
    setShown(kVacuum, true);
    fly(kVacuum, kVacuumRest, 0.5);
    showHint(kHand, {650, 270});
    showHint(kArrow, {930, 180});
}

void Scene_Room_Cleaning::vacuum(Vec2 p) {
    if (!inside(objectRect[kStain1], p + kVacuumProbe)) return;
    rub(vacuumCount, kStain1);
    if (vacuumCount != kRubDone) return;
    engine().audio.stopAllEffects();
    play("m_sparking.mp3");
    sparkleAt({929, 70});
    run(seq(wait(0.5), call([] { MyClass::DoneSound(7); })));  // as the sparkle stops
    objectSprite[kVacuum]->stopAllActions();  // every motor loop ends here
    objectEnabled[kVacuum] = false;
    fly(kVacuum, kToolAway, 0.5);
    setShown(kStain1, false);
    run(seq(wait(0.5), call([this] { lampEnabled(); })));
}

void Scene_Room_Cleaning::lampEnabled() {
    setShown(kVacuum, false);
    objectEnabled[kDeskLamp] = true;
    showHint(kHand, {975, 600});
}

// ---------------------------------------------------------------- the lamp close-up

void Scene_Room_Cleaning::openLamp() {
    play("m_click.mp3");
    setShown(kHand, false);
    objectEnabled[kDeskLamp] = false;
    for (int n : {kBackdrop, kCloseUpBg, kCloseUpLamp, kLampCap}) objectSprite[n]->run(growTo(kCentre));
    run(seq(wait(1.0), call([this] {
                showHint(kHand, {535, 570});
                objectEnabled[kLampCap] = true;
            })));
}

void Scene_Room_Cleaning::takeCapOff() {
    play("m_click.mp3");
    objectEnabled[kLampCap] = false;
    setShown(kHand, false);
    setShown(kBrokenBulb, true);
    fly(kLampCap, kCapAside, 0.5);
    run(seq(wait(1.0), call([this] {
                showHint(kHand, {530, 480});
                showHint(kArrow, {750, 350});
                objectEnabled[kBrokenBulb] = true;
                setShown(kWasteBasket, true);
                fly(kWasteBasket, kBinPlace, 0.5);
            })));
}

void Scene_Room_Cleaning::throwBulb() {
    setShown(kArrow, false);
    isBusy = true;
    dragLive = false;
    objectSprite[kBrokenBulb]->run(spawn(halfTurns(4, 0.2), seq(moveTo(0.4, {750, 420}), wait(0.3), playing("m_pin.mp3"),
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
    setShown(kNewBulb, true);
    fly(kNewBulb, kBinPlace, 0.5);
    objectEnabled[kNewBulb] = true;
    showHint(kHand, {730, 390});
    showHint(kArrow, {548, 350});
}

void Scene_Room_Cleaning::fitBulb() {
    setShown(kArrow, false);
    isBusy = true;
    dragLive = false;
    objectSprite[kNewBulb]->run(seq(moveTo(0.4, kCentre), wait(0.3), call([this] {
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
                showHint(kHand, {340, 380});
                bulbFitted = true;
            })));
}

void Scene_Room_Cleaning::putCapBack() {
    play("m_click.mp3");
    setShown(kHand, false);
    // One tap puts the cap back: a second one while the close-up closes would run the closing
    // again and re-enable the school bag after its own close-up may already be open.
    objectEnabled[kLampCap] = false;
    objectSprite[kLampCap]->run(spawn(halfTurns(2, 0.2), moveTo(0.5, kCentre)));
    run(seq(wait(0.5), call([this] { lampFixed(); }), wait(1.0), call([this] { closeLamp(); }), wait(0.5),
            call([this] { bagEnabled(); })));
}

void Scene_Room_Cleaning::lampFixed() {
    play("m_sparking.mp3");
    sparkleAt({548, 340});
}

void Scene_Room_Cleaning::closeLamp() {
    play("wooosh2.mp3");
    setShown(kNewBulb, false);
    setShown(kBulbLight, false);
    for (int n : {kBackdrop, kCloseUpBg, kCloseUpLamp, kLampCap}) objectSprite[n]->run(shrinkTo(kLampPlace));
}

void Scene_Room_Cleaning::bagEnabled() {
    showHint(kHand, {140, 570});
    objectEnabled[kSchoolBag] = true;
    bagPhase = true;
}

// ---------------------------------------------------------------- the bag close-up

void Scene_Room_Cleaning::openBagCloseUp() {
    play("m_click.mp3");
    setShown(kHand, false);
    objectEnabled[kSchoolBag] = false;
    objectSprite[kBackdrop]->setPosition(kBagPlace);
    objectSprite[kCloseUpBg]->setPosition(kBagPlace);
    for (int n = kBackdrop; n <= 23; ++n) objectSprite[n]->run(growTo(kCentre));
    run(seq(wait(1.0), call([this] {
                showHint(kHand, {528, 370});
                objectEnabled[kBagCap] = true;
            })));
}

void Scene_Room_Cleaning::openBag() {
    play("woosh1.mp3");
    objectEnabled[kBagCap] = false;
    setShown(kHand, false);
    run(seq(wait(0.1), call([this] {
                setShown(kBagCap, false);
                setShown(kBagHalfOpen, true);
            }),
            wait(0.1), call([this] { bagOpen(); })));
}

void Scene_Room_Cleaning::bagOpen() {
    setShown(kBagHalfOpen, false);
    setShown(kBagFullOpen, true);
    setShown(kBook1, true);
    fly(kBook1, kBookWaits, 0.5);
    objectEnabled[kBook1] = true;
    showHint(kHand, {800, 380});
    showHint(kArrow, {548, 380});
}

void Scene_Room_Cleaning::packBook(int n) {
    setShown(kArrow, false);
    isBusy = true;
    dragLive = false;
    objectEnabled[n] = false;
    ActionPtr intoTheBag = seq(moveTo(0.4, {548, 535}), wait(0.3), moveTo(0.1, {548, 525}));
    if (n == kBook1)
        objectSprite[n]->run(seq(std::move(intoTheBag), call([this] { book1Packed(); })));
    else
        objectSprite[n]->run(seq(std::move(intoTheBag), wait(1.5), call([this] { book2Packed(); })));
}

void Scene_Room_Cleaning::book1Packed() {
    setShown(kBook1, false);
    setShown(kBook1InBag, true);
    isBusy = false;
    run(seq(wait(0.5), call([this] {
                setShown(kBook2, true);
                fly(kBook2, kBookWaits, 0.5);
                objectEnabled[kBook2] = true;
                showHint(kHand, {800, 380});
                showHint(kArrow, {548, 380});
            })));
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
    for (int n = kPen; n <= kRuler; ++n) {
        fly(n, penPos[n - kPen + 1], 0.5);
        setShown(n, true);
        objectEnabled[n] = true;
    }
    showHint(kHand, {800, 430});
    showHint(kArrow, {680, 320});
}

void Scene_Room_Cleaning::packTool(int n) {
    isBusy = true;
    dragLive = false;
    // The tools stay in the side pocket, one over the other, until the close-up closes.
    objectSprite[n]->run(seq(rotateTo(0.3, -30), call([] { MyClass::DoneSound(7); }), moveTo(0.3, {670, 250}),
                             call([this] { toolPacked(); })));
}

void Scene_Room_Cleaning::toolPacked() {
    objectEnabled[currentItem] = false;
    isBusy = false;
    if (++pensDone != 3) return;
    objectEnabled[kBottle] = true;
    setShown(kBottle, true);
    fly(kBottle, kBottleWaits, 0.5);
    showHint(kHand, {290, 440});
    showHint(kArrow, {420, 300});
}

void Scene_Room_Cleaning::packBottle() {
    setShown(kArrow, false);
    isBusy = true;
    dragLive = false;
    objectSprite[kBottle]->run(seq(playing("m_btn.mp3"), moveTo(0.3, {420, 250}), call([this] { bottlePacked(); }),
                                   wait(1.5), call([this] { closeBag(); }), wait(1.0),
                                   call([this] { MyClass::levelComplete(completePopup, endEmitter); })));
}

void Scene_Room_Cleaning::bottlePacked() {
    objectEnabled[kBottle] = false;
    isBusy = false;
    play("m_sparking.mp3");
    sparkleAt({548, 370});
}

void Scene_Room_Cleaning::closeBag() {
    play("wooosh2.mp3");
    // The whole close-up, with the books, the tools and the bottle, shrinks back into the bag.
    for (int n = kBackdrop; n <= kRuler; ++n) objectSprite[n]->run(shrinkTo(kBagPlace));
}

} // namespace game
