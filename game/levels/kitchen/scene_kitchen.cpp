#include "game/levels/kitchen/scene_kitchen.h"

#include <algorithm>

#include "engine/action.h"
#include "engine/engine.h"
#include "game/common/my_class.h"
#include "game/levels/frame/room_kit.h"

namespace game {

using namespace eng;

namespace {

using K = Scene_Kitchen;
bool isRotten(int n) { return n >= K::kRotten && n < K::kRotten + 4; }
bool isFreshFood(int n) { return n >= K::kFreshFood && n < K::kFreshFood + 4; }
bool isTrash(int n) { return n >= K::kTrash && n < K::kTrash + 3; }
bool isSpoon(int n) { return n == K::kSpoon1 || n == K::kSpoon2; }

// Resting places.
constexpr Vec2 kSprayRest{1000, 130};
constexpr Vec2 kBrushRest{1000, 130};
constexpr Vec2 kBrushAway{1300, 130};
constexpr Vec2 kBowlRest{320, 280};
constexpr Vec2 kPanRest{358, 318};
constexpr Vec2 kSoapRest{604, 462};
constexpr Vec2 kSpongeRest{660, 417};  // below the tap: the rinse phase's target
constexpr Vec2 kSpongeStart{690, 400};  // beside the dish soap, not in front of it
// The spoons stand 80 apart, so each is picked where it is drawn.
constexpr Vec2 kSpoon1Rest{1040, 482};
constexpr Vec2 kSpoon2Rest{960, 488};
// The sink, the dustbin and the rack.
constexpr Vec2 kBowlInSink{800, 438};
constexpr Vec2 kPanInSink{818, 460};
constexpr Vec2 kOverTheBin{990, 350};
constexpr Vec2 kInTheBin{1000, 120};
constexpr Vec2 kBinAway{1500, 120};

// Probe points: where an item works, as an offset from the finger.
constexpr Vec2 kBinProbe{0, -50};
constexpr Vec2 kBrushProbe{0, -50};
constexpr Vec2 kBrushFromFinger{25, 0};
constexpr Vec2 kSoapProbe{0, -50};
constexpr Vec2 kRinseProbe{-80, -40};
constexpr Vec2 kSpoonProbe{-150, -100};

constexpr int kDirtDone = 200;
constexpr int kScrubDone = 150;
constexpr int kSoundEvery = 20;  // throttle value at which a rubbing sound plays again
constexpr int kMoveTag = 1;      // homing moves, cancelled when the finger takes the item

void click() { play("m_click.mp3"); }

ActionPtr pulse() { return forever(seq(scaleTo(0.3, 0.8f), scaleTo(0.3, 0.9f))); }

// Plays `file` on every tenth counted move, from the eleventh on.
void throttledSound(int& tick, const char* file) {
    if (tick == kSoundEvery) {
        play(file);
        tick = 0;
    }
    tick += 2;
}

std::string numbered(const char* stem, int k) { return stem + std::to_string(k) + ".png"; }

} // namespace

std::unique_ptr<Scene> Scene_Kitchen::createScene() { return createRoomScene<Scene_Kitchen>("Scene_Kitchen"); }

bool Scene_Kitchen::setUp() {
    commonSetUp();
    sprayEmitter = addChild(std::make_unique<ParticleEmitter>("p_spray1.plist"), 50);
    sprayEmitter->setPosition(548, 320);
    sprayEmitter->stop();
    setRoomVolumes();
    createObjects();
    objectEnabled[kSpray] = true;
    return true;
}

Sprite* Scene_Kitchen::addObject(int number, const std::string& file, Vec2 at, int z) {
    Sprite* s = addChild(std::make_unique<Sprite>(file), z);
    s->setPosition(at);
    if (number > 0) objectSprite[number] = s;
    return s;
}

void Scene_Kitchen::createObjects() {
    addObject(0, "qvs_k_bg.jpg", {548, 320}, 0);
    addObject(0, "qvs_knife.png", {757, 577}, 1);
    addObject(0, "qvs_table.png", {548, 320}, 2);
    addObject(0, "qvs_sink.png", {548, 320}, 1);
    addObject(0, "qvs_tap.png", {697, 492}, 3);
    hintHand = addObject(0, "qvs_hand.png", {1000, 40}, 9);
    hintHand->run(bob());
    hintArrow = addObject(0, "qvs_arrow.png", {180, 520}, 9);
    hintArrow->run(bob());

    for (int k = 1; k <= 4; ++k) addObject(k, numbered("qvs_germ_", k), germPos[k], 3);
    for (int k = 1; k <= 3; ++k) addObject(4 + k, numbered("qvs_dirt_", k), dirtPos[k], 2);
    addObject(kOpenFridge, "qvs_fridge open.png", {183, 424}, 1);
    addObject(kClosedFridge, "qvs_fridge close.png", {176, 426}, 1)->setVisible(false);
    addObject(kClosedTap, "qvs_tap_close.png", {700, 488}, 3);
    addObject(kOpenTap, "qvs_tap_open.png", {700, 488}, 3)->setVisible(false);
    addObject(kTapWater, "qvs_tap_water.png", {548, 320}, 7)->setVisible(false);
    addObject(kSinkWater, "qvs_sink_water_1.png", {548, 320}, 2)->setVisible(false);
    addObject(kRinseSplash, "qvs_sink_water_2.png", {548, 320}, 7)->setOpacity(0);
    addObject(kSoapDrop, "qvs_drop.png", {800, 500}, 6)->setVisible(false);
    addObject(kBowlFroth, "qvs_froth.png", {798, 445}, 6)->setOpacity(0);
    addObject(kDustbin, "qvs_dustbin.png", kBinAway, 6)->setVisible(false);
    addObject(kDustbinBack, "qvs_dustbin_layer.png", kBinAway, 5)->setVisible(false);
    addObject(kPanFroth, "qvs_froth.png", {771, 464}, 6)->setOpacity(0);
    for (int k = 1; k <= 4; ++k) addObject(19 + k, numbered("qvs_roten_food_", k), rottenPos[k], 2);
    for (int k = 1; k <= 4; ++k) addObject(23 + k, numbered("qvs_food_table_", k), foodPos[k], 2);
    for (int k = 1; k <= 3; ++k) addObject(31 + k, numbered("qvs_trash_", k), trashPos[k], 2);

    Sprite* spray = addObject(kSpray, "qvs_spray.png", {848, 100}, 7);
    spray->run(moveTo(0.5, kSprayRest), kMoveTag);
    spray->run(pulse());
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

void Scene_Kitchen::showHint(Sprite* hint, Vec2 at) {
    hint->setPosition(at);  // the bob carries on about the new place
    hint->setVisible(true);
}

void Scene_Kitchen::place(int n, Vec2 at) {
    objectSprite[n]->stopActionsByTag(kMoveTag);
    objectSprite[n]->setPosition(at);
}

void Scene_Kitchen::sendTo(int n, Vec2 to, std::function<void()> done) {
    Sprite* s = objectSprite[n];
    s->stopActionsByTag(kMoveTag);  // two moves at once would add up and overshoot
    if (done) s->run(seq(moveTo(0.5, to), call(std::move(done))), kMoveTag);
    else s->run(moveTo(0.5, to), kMoveTag);
}

// ---------------------------------------------------------------- touches

bool Scene_Kitchen::available(int n, Vec2 p) const {
    return objectRect[n].contains(p) && objectEnabled[n] && !isBusy;
}

int Scene_Kitchen::pickFromFirstList(Vec2 p) const {
    if (available(kSpray, p)) return kSpray;
    for (int n = 20; n <= 23; ++n)
        if (available(n, p)) return n;
    for (int n = 32; n <= 34; ++n)
        if (available(n, p)) return n;
    if (available(kBrush, p)) return kBrush;
    if (!rinsePhase && available(kBowl, p)) return kBowl;
    if (!rinsePhase && available(kDirtyPan, p)) return kDirtyPan;
    if (available(kDishSoap, p)) return kDishSoap;
    if (available(kSponge, p)) return kSponge;
    return 0;
}

int Scene_Kitchen::pickFromSecondList(Vec2 p) const {
    if (rinsePhase && available(kBowl, p)) return kBowl;
    if (rinsePhase && available(kDirtyPan, p)) return kDirtyPan;
    for (int n : {kSpoon1, kSpoon2})
        if (available(n, p)) return n;
    for (int n = 24; n <= 27; ++n)
        if (available(n, p)) return n;
    return 0;
}

bool Scene_Kitchen::touchBegan(Vec2 p) {
    for (int n = 1; n < kObjectCount; ++n) objectRect[n] = objectSprite[n] ? objectSprite[n]->boundingBox() : Rect{};

    int n = pickFromFirstList(p);
    // The tap opens on a touch that picked nothing; the same touch may then take the bowl.
    if (!n && objectEnabled[kClosedTap] && objectRect[kClosedTap].contains(p)) openTap();
    if (!n) n = pickFromSecondList(p);
    if (!n) {
        if (objectEnabled[kOpenFridge] && objectRect[kOpenFridge].contains(p)) closeFridge();
        return false;  // a tap on the door never claims the touch
    }
    pick(n);
    return true;
}

void Scene_Kitchen::pick(int n) {
    click();
    const bool rinsing = rinsePhase && (n == kBowl || n == kDirtyPan);
    if (n != kSponge && !rinsing) hintHand->setVisible(false);
    // These keep the scale they had; the trash and the sponge go on pulsing in the hand.
    if (n == kSpray || n == kBrush || isSpoon(n)) objectSprite[n]->stopAllActions();
    if (n == kSponge)
        for (int dish : {kBowl, kDirtyPan, kCleanPan}) objectSprite[dish]->setScale(1.3f);
    selectedObject = n;
    dragLive = true;
}

void Scene_Kitchen::touchMoved(Vec2 p) {
    const int n = selectedObject;
    if (n == kBrush) {
        if (!objectEnabled[kBrush]) return;
        place(kBrush, p + kBrushFromFinger);
        brushStains(p);
        return;
    }
    if (!dragLive) return;
    if (n == kSpray) {
        place(n, p);
        if (objectRect[20].contains(p) && objectEnabled[n]) dropSpray();
    } else if (isRotten(n)) {
        currentRotten = n - 19;
        place(n, p);
        if (objectRect[kDustbin].contains(p + kBinProbe) && objectEnabled[n]) dropRotten(n);
    } else if (isTrash(n)) {
        currentTrash = n - 31;
        place(n, p);
        if (objectRect[kDustbin].contains(p + kBinProbe) && objectEnabled[n]) dropTrash(n);
    } else if ((n == kBowl || n == kDirtyPan) && !rinsePhase) {
        place(n, p);
        if (n == kBowl) place(kBowlDirt, p);
        if (objectRect[kCleanPan].contains(p) && objectEnabled[n]) dishIntoSink(n);
    } else if (n == kBowl) {
        place(kBowlFroth, p + Vec2{0, 10});
        place(kBowl, p);
        place(kBowlDirt, p);
        if (objectRect[kSponge].contains(p + kRinseProbe) && objectEnabled[n]) rinseBowl();
    } else if (n == kDirtyPan) {
        place(kPanFroth, p + Vec2{-40, 0});
        place(kDirtyPan, p);
        if (objectRect[kSponge].contains(p + kRinseProbe) && objectEnabled[n]) rinsePan();
    } else if (n == kDishSoap) {
        place(n, p);
        if (objectRect[kCleanPan].contains(p + kSoapProbe) && objectEnabled[n]) dropSoap();
    } else if (n == kSponge) {
        place(n, p);  // also after the scrubbing is done, until the finger lifts
        if (objectRect[kCleanPan].contains(p) && objectEnabled[n]) scrub();
    } else if (isSpoon(n)) {
        place(n, p);
        if (objectRect[kClosedTap].contains(p + kSpoonProbe) && objectEnabled[n]) hangSpoon(n);
    } else if (isFreshFood(n)) {
        place(n, p);
        if (objectRect[n - 4].contains(p) && objectEnabled[n] && !isBusy) storeFood(n);
    }
}

void Scene_Kitchen::touchEnded(Vec2 /*p*/) {
    if (selectedObject == kBrush) {
        releaseBrush();
        return;
    }
    const int n = selectedObject;
    // The spray bottle, the rotten food and the trash fly back unless a step is running; the
    // other items only while the touch still carries them (a dropped item is used up).
    const bool returns = n == kSpray || isRotten(n) || isTrash(n) ? !isBusy : dragLive;
    if (returns) sendBack(n);
}

void Scene_Kitchen::sendBack(int n) {
    Sprite* s = objectSprite[n];
    auto notBusy = [this] { isBusy = false; };
    isBusy = true;
    if (n == kSpray || isSpoon(n)) {
        engine().audio.stopAllEffects();
        const Vec2 rest = n == kSpray ? kSprayRest : n == kSpoon1 ? kSpoon1Rest : kSpoon2Rest;
        s->run(halfTurns(2, 0.25));
        sendTo(n, rest, [this, s] {
            s->run(pulse());
            isBusy = false;
        });
    } else if (isRotten(n)) {
        s->run(halfTurns(2, 0.25));
        sendTo(n, rottenPos[n - 19], notBusy);
    } else if (isTrash(n)) {
        s->run(repeat(3, rotateTo(0.5, 360)));
        sendTo(n, trashPos[n - 31], notBusy);
    } else if (n == kBowl && !rinsePhase) {
        sendTo(kBowl, kBowlRest, notBusy);
        sendTo(kBowlDirt, kBowlRest, notBusy);
    } else if (n == kBowl) {
        sendTo(kBowl, kBowlInSink, notBusy);
        sendTo(kBowlDirt, kBowlInSink);
        sendTo(kBowlFroth, {798, 445});
    } else if (n == kDirtyPan && !rinsePhase) {
        sendTo(n, kPanRest, notBusy);
    } else if (n == kDirtyPan) {
        sendTo(n, kPanInSink, notBusy);
        sendTo(kPanFroth, {771, 464});
    } else if (n == kDishSoap) {
        sendTo(n, kSoapRest, notBusy);
    } else if (n == kSponge) {
        sendTo(n, kSpongeRest, notBusy);
    } else if (isFreshFood(n)) {
        sendTo(n, foodPos[n - 23], notBusy);
    }
}

// ---------------------------------------------------------------- task 1: the germs

void Scene_Kitchen::dropSpray() {
    hintArrow->setVisible(false);
    isBusy = true;
    dragLive = false;
    objectEnabled[kSpray] = false;
    auto spray = [this] { return call([this] { sprayGerm(); }); };
    objectSprite[kSpray]->run(seq(moveTo(0.5, {278, 480}), spray(), wait(0.5), moveTo(0.5, {348, 573}), spray(),
                                  wait(0.5), moveTo(0.5, {264, 556}), spray(), wait(0.5), moveTo(0.5, {354, 470}),
                                  spray(), wait(0.5), moveTo(0.5, {-100, 558}), call([this] { germsGone(); })));
}

void Scene_Kitchen::sprayGerm() {
    const int germ = germIndex + 1;
    play("m_spray.mp3");
    sprayEmitter->setPosition(sprayPos[germ]);
    sprayEmitter->restart();
    sprayEmitter->run(seq(wait(0.5), call([this, germ] {
                              sprayEmitter->stop();
                              objectSprite[germ]->run(scaleTo(0.3, 0));
                              ++germIndex;
                          })));
}

void Scene_Kitchen::germsGone() {
    play("m_sparking.mp3");
    for (int k = 1; k <= 4; ++k) objectSprite[k]->setVisible(false);
    objectSprite[kSpray]->stopAllActions();
    objectSprite[kSpray]->setVisible(false);
    objectEnabled[kSpray] = false;
    for (int n = 20; n <= 23; ++n) objectEnabled[n] = true;
    showHint(hintHand, {290, 394});
    showHint(hintArrow, {990, 300});
    for (int n : {kDustbin, kDustbinBack}) {
        objectSprite[n]->setVisible(true);
        sendTo(n, kInTheBin);
    }
    isBusy = false;
}

// ---------------------------------------------------------------- tasks 2 and 3: the dustbin

void Scene_Kitchen::dropRotten(int n) {
    hintHand->setVisible(false);
    hintArrow->setVisible(false);
    isBusy = true;
    dragLive = false;
    objectEnabled[n] = false;
    Sprite* s = objectSprite[n];
    s->run(scaleTo(0.5, 0.8f));
    s->run(forever(rotateBy(0.2, 180)));
    s->run(seq(moveTo(0.5, kOverTheBin), wait(0.3), playing("trash.mp3"), moveTo(0.1, kInTheBin),
               call([this] { rottenGone(); })));
}

void Scene_Kitchen::rottenGone() {
    objectSprite[19 + currentRotten]->setVisible(false);
    isBusy = false;
    if (++rottenDone < 4) return;
    play("m_sparking.mp3");
    for (int n = 32; n <= 34; ++n) objectEnabled[n] = true;
    showHint(hintHand, {595, 90});
    hintArrow->setVisible(true);
    sparkleAt({230, 500});
    for (int n = 32; n <= 34; ++n) objectSprite[n]->run(pulse());
}

void Scene_Kitchen::dropTrash(int n) {
    hintHand->setVisible(false);
    hintArrow->setVisible(false);
    isBusy = true;
    dragLive = false;
    objectEnabled[n] = false;
    Sprite* s = objectSprite[n];
    s->run(scaleTo(0.5, 0.5f));
    s->run(forever(rotateBy(0.2, 180)));
    s->run(seq(moveTo(0.3, kOverTheBin), wait(0.3), playing("trash.mp3"), moveTo(0.1, kInTheBin),
               call([this] { trashGone(); })));
}

void Scene_Kitchen::trashGone() {
    objectSprite[31 + currentTrash]->setVisible(false);
    isBusy = false;
    if (++trashDone < 3) return;
    play("m_sparking.mp3");
    run(seq(wait(0.6), call([this] { brushArrives(); })));
}

void Scene_Kitchen::brushArrives() {
    for (int n : {kDustbin, kDustbinBack}) sendTo(n, kBinAway);
    objectSprite[kBrush]->setVisible(true);
    sendTo(kBrush, {1000, 120});
    objectEnabled[kBrush] = true;
    showHint(hintHand, {1000, 250});
    hintHand->setRotation(180);  // pointing down at the brush
    showHint(hintArrow, {697, 231});
}

// ---------------------------------------------------------------- task 4: the floor stains

void Scene_Kitchen::brushStains(Vec2 p) {
    for (int k = 1; k <= 3; ++k) {
        if (!objectRect[4 + k].contains(p + kBrushProbe) || dirtCount[k] >= kDirtDone) continue;
        hintArrow->setVisible(false);
        throttledSound(dirtTick[k], "m_brush.mp3");
        const int c = dirtCount[k] += 2;
        Sprite* stain = objectSprite[4 + k];
        if (c == 50) stain->setOpacity(190);
        if (c == 100) stain->setOpacity(125);
        if (c == 150) stain->setOpacity(60);
        if (c == kDirtDone) {
            stain->setOpacity(0);
            play("m_sparking.mp3");
            sparkleAt(dirtPos[k]);
            if (std::all_of(dirtCount.begin() + 1, dirtCount.end(), [](int d) { return d >= kDirtDone; })) {
                objectEnabled[kBrush] = false;
                sendTo(kBrush, kBrushAway);
            }
        }
    }
}

void Scene_Kitchen::releaseBrush() {
    Sprite* brush = objectSprite[kBrush];
    if (std::any_of(dirtCount.begin() + 1, dirtCount.end(), [](int d) { return d < kDirtDone; })) {
        engine().audio.stopAllEffects();
        sendTo(kBrush, kBrushRest);
        brush->run(pulse());
        return;
    }
    sendTo(kBrush, kBrushAway);
    brush->run(seq(wait(0.5), call([this] { brushPutAway(); })));
}

void Scene_Kitchen::brushPutAway() {
    objectSprite[kBrush]->setVisible(false);
    objectEnabled[kBowl] = true;
    objectEnabled[kDirtyPan] = true;
    showHint(hintHand, {300, 400});
    showHint(hintArrow, {790, 490});
}

// ---------------------------------------------------------------- tasks 5 to 7: the sink

void Scene_Kitchen::dishIntoSink(int n) {
    hintArrow->setVisible(false);
    isBusy = true;
    dragLive = false;
    objectEnabled[n] = false;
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
    objectSprite[kSponge]->run(moveTo(0.3, {818, 460}), kMoveTag);
    showHint(hintHand, {622, 550});
    showHint(hintArrow, {818, 510});
}

void Scene_Kitchen::dropSoap() {
    hintArrow->setVisible(false);
    isBusy = true;
    dragLive = false;
    objectEnabled[kDishSoap] = false;
    objectSprite[kDishSoap]->run(seq(moveTo(0.5, {730, 570}), rotateTo(0.3, 80), call([this] { pour(); }), wait(0.6),
                                     call([this] { soapDone(); })));
}

void Scene_Kitchen::pour() {
    Sprite* drop = objectSprite[kSoapDrop];
    drop->setVisible(true);
    drop->run(repeat(2, seq(call([drop] { drop->setPosition(818, 550); }), playing("m_soap.mp3"),
                            moveTo(0.2, {818, 460}))));
}

void Scene_Kitchen::soapDone() {
    isBusy = false;
    objectSprite[kSoapDrop]->setVisible(false);
    objectSprite[kDishSoap]->run(seq(rotateTo(0.1, 0), moveTo(0.5, kSoapRest)));
    objectSprite[kSponge]->run(pulse());
    objectEnabled[kSponge] = true;
}

void Scene_Kitchen::scrub() {
    throttledSound(spongeTick, "m_soap.mp3");
    const int c = scrubCount += 2;
    if (c == 50 || c == 100) {
        for (int n : {kBowlFroth, kPanFroth}) objectSprite[n]->setOpacity(c == 50 ? 85 : 170);
    } else if (c == kScrubDone) {
        engine().audio.stopAllEffects();
        for (int n : {kBowlFroth, kPanFroth}) objectSprite[n]->setOpacity(255);
        objectSprite[kSponge]->stopAllActions();
        // It goes on following the finger while it is held; the release sends it home.
        sendTo(kSponge, kSpongeRest);
        objectEnabled[kSponge] = false;
        showHint(hintHand, {700, 600});
        objectEnabled[kClosedTap] = true;
    }
}

// ---------------------------------------------------------------- tasks 8 and 9: rinsing

void Scene_Kitchen::openTap() {
    click();
    hintHand->setVisible(false);
    objectSprite[kClosedTap]->setVisible(false);
    objectEnabled[kClosedTap] = false;
    for (int n : {kOpenTap, kTapWater, kSinkWater}) objectSprite[n]->setVisible(true);
    objectEnabled[kBowl] = true;
    rinsePhase = true;
    objectSprite[kClosedTap]->run(forever(seq(playing("m_shower.mp3"), wait(2))));
    showHint(hintHand, {870, 545});  // beside the arrow, not on it
    showHint(hintArrow, {735, 480});
}

void Scene_Kitchen::rinseBowl() {
    isBusy = true;
    dragLive = false;
    objectEnabled[kBowl] = false;
    Sprite* splash = objectSprite[kRinseSplash];
    Sprite* froth = objectSprite[kBowlFroth];
    Sprite* dirt = objectSprite[kBowlDirt];
    objectSprite[kBowl]->run(seq(moveTo(0.2, {762, 405}), call([splash, froth, dirt] {
                                     splash->run(fadeIn(0.3));
                                     froth->run(fadeOut(0.3));
                                     dirt->run(fadeOut(0.3));
                                 }),
                                 wait(0.4), call([splash, froth, dirt] {
                                     splash->run(fadeOut(0.3));
                                     froth->setVisible(false);
                                     dirt->setVisible(false);
                                     engine().audio.stopAllEffects();
                                 }),
                                 moveTo(0.1, kBowlRest), call([this] {
                                     isBusy = false;
                                     objectEnabled[kDirtyPan] = true;
                                     ++rinsedItems;
                                 })));
    dirt->run(moveTo(0.2, {762, 405}));
    froth->run(moveBy(0.1, {-10, -10}));
}

void Scene_Kitchen::rinsePan() {
    isBusy = true;
    dragLive = false;
    objectEnabled[kDirtyPan] = false;
    Sprite* splash = objectSprite[kRinseSplash];
    Sprite* froth = objectSprite[kPanFroth];
    Sprite* dirty = objectSprite[kDirtyPan];
    Sprite* clean = objectSprite[kCleanPan];
    dirty->run(seq(moveTo(0.2, {807, 418}), call([splash, froth, dirty, clean] {
                       splash->run(fadeIn(0.3));
                       froth->run(fadeOut(0.3));
                       dirty->run(fadeOut(0.3));
                       clean->setVisible(true);
                   }),
                   wait(0.4), call([splash, froth, dirty, clean] {
                       splash->run(fadeOut(0.3));
                       froth->setVisible(false);
                       dirty->setVisible(false);
                       clean->setVisible(true);
                   })));
    clean->run(seq(wait(1.5), moveTo(0.1, kPanRest), call([this] { panDone(); })));
    froth->run(moveBy(0.1, {-5, -10}));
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
    showHint(hintHand, {1000, 550});
    showHint(hintArrow, {795, 630});
    play("m_sparking.mp3");
    sparkleAt({970, 450});
}

// ---------------------------------------------------------------- task 10: the spoons

void Scene_Kitchen::hangSpoon(int n) {
    hintArrow->setVisible(false);
    isBusy = true;
    dragLive = false;
    objectEnabled[n] = false;
    const bool spoonTwo = n == kSpoon2;
    objectSprite[n]->run(seq(playing("done2.mp3"), moveTo(0.1, spoonTwo ? Vec2{840, 577} : Vec2{800, 577}),
                             call([this, spoonTwo] { spoonHung(spoonTwo); })));
}

void Scene_Kitchen::spoonHung(bool spoonTwoLast) {
    isBusy = false;
    if (++spoonsHung < 2) return;
    // The rotten food comes back as faint outlines where the fresh food goes.
    for (int k = 1; k <= 4; ++k) {
        Sprite* outline = objectSprite[19 + k];
        if (spoonTwoLast) outline->stopAllActions();
        outline->setPosition(rottenPos[k]);
        outline->setVisible(true);
        outline->setRotation(0);
        outline->setOpacity(spoonTwoLast ? 40 : 55);
    }
    for (int n = 24; n <= 27; ++n) objectEnabled[n] = true;
    showHint(hintHand, {126, 200});
    hintHand->setRotation(0);
    showHint(hintArrow, {180, 520});
    sparkleAt({815, 570});
}

// ---------------------------------------------------------------- tasks 11 and 12: the fridge

void Scene_Kitchen::storeFood(int n) {
    const int k = n - 23;
    hintArrow->setVisible(false);
    objectSprite[19 + k]->setVisible(false);
    objectEnabled[n] = false;
    isBusy = true;
    dragLive = false;
    objectSprite[n]->run(seq(playing("woosh1.mp3"), moveTo(0.5, rottenPos[k]), call([this] { foodIn(); })));
}

void Scene_Kitchen::foodIn() {
    isBusy = false;
    if (++foodStored < 4) return;
    showHint(hintHand, {30, 390});
    objectEnabled[kOpenFridge] = true;
}

void Scene_Kitchen::closeFridge() {
    play("f-door.mp3");
    objectEnabled[kOpenFridge] = false;
    run(seq(wait(0.5), call([this] { doorCloses(); }), wait(2),
            call([this] { MyClass::levelComplete(completePopup, endEmitter); })));
}

void Scene_Kitchen::doorCloses() {
    hintHand->setVisible(false);
    objectSprite[kOpenFridge]->setVisible(false);
    objectSprite[kClosedFridge]->setVisible(true);
    for (int n = 24; n <= 27; ++n) objectSprite[n]->setVisible(false);
}

} // namespace game
