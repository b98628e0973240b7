#include "game/levels/balcony/scene_balcony.h"

#include "engine/action.h"
#include "engine/engine.h"
#include "engine/viewport.h"
#include "game/common/my_class.h"

namespace game {

using namespace eng;

namespace {

constexpr Vec2 kSoilCentre{543, 350};
constexpr Vec2 kDiggerRest{810, 230};      // where the digger and a new pack wait
constexpr Vec2 kToolAway{-500, 220};       // where the digger flies off to
constexpr Vec2 kPackReturn{748, 220};      // where a released pack slides to
constexpr Vec2 kPackPour{615, 450};
constexpr Vec2 kOffLeft{-420, 320};        // where a used pack and the can leave to, past the widest screen
constexpr Vec2 kSeedsOnSoil{548, 360};
constexpr Vec2 kCanRest{340, 230};
constexpr float kCanTiltBack = -25;        // the can's angle at rest: not pouring
constexpr float kPackTipped = -45;         // a pack's angle as it pours
constexpr Vec2 kHandAtDigger{848, 80};
constexpr Vec2 kArrowAtSoil{548, 420};
constexpr Vec2 kHandAtFirstVase{548, 250};  // below it, the fingertip on its foot: the later vases take the hand on their centre
constexpr Vec2 kHandAtCan{378, 80};

// Probe points: where each tool works, as an offset from the finger.
constexpr Vec2 kDigProbe{0, -80};
constexpr Vec2 kPackProbe{-50, -100};
constexpr Vec2 kWaterProbe{190, -250};
// The can hangs below the finger, and the water leaves its rose.
constexpr Vec2 kCanFromFinger{34, -102};
constexpr Vec2 kWaterFromFinger{50, -160};
// Where a press of the one switch carries the digger and the can: on until the point each works
// with is on the soil's centre.
constexpr Vec2 kDiggingOnSoil = kSoilCentre - kDigProbe;
constexpr Vec2 kWateringOnSoil = kSoilCentre - kWaterProbe;

constexpr int kWaterDone = 150;
constexpr Vec2 kFirstDigSparkle{548, 350};

// The steps' times, in seconds.
constexpr double kZoom = 0.5;               // the popup grows out of its vase, or shrinks back
constexpr double kDiggerInAfter = 1.0;      // the popup is open
constexpr double kDiggerHintAfter = 0.5;
constexpr double kBackSeconds = 0.5;        // a tool let go slides back to its rest
constexpr double kDustBurst = 0.4;
constexpr double kToPour = 0.5;             // a pack flies over the soil and tips
constexpr double kTip = 0.3;
constexpr double kPouring = 0.5;
constexpr double kPackGone = 0.5;           // it has flown off, the seeds lie on the soil
constexpr double kSeedsGrow = 0.3;
constexpr double kSeedsFall = 0.3;
constexpr double kDiggerBackAfter = 0.5;
constexpr double kCanTilts = 0.3;
constexpr double kFlowerGrows = 0.5;
constexpr double kCloseAfterWatering = 2.0;
constexpr double kNextVaseAfter = 1.0;
constexpr double kCompleteAfter = 1.0;      // the last flower is in its vase

// The close-up's pot is drawn in greys and takes the colour of the vase it opens from,
// index 1..5 (its body greys darken the tint to the vase's own body colour).
constexpr Color kPopupVaseTint[] = {{}, {255, 162, 88}, {101, 214, 255}, {255, 254, 87}, {131, 245, 125}, {232, 165, 255}};

// The popup's parts that grow out of the vase and shrink back into it (besides the soil).
constexpr int kPopupParts[] = {Scene_Balcony::kBackdrop, Scene_Balcony::kPopupBg, Scene_Balcony::kPopupVase,
                               Scene_Balcony::kPopupRim};

} // namespace

void Scene_Balcony::createEmitters() {
    dustEmitter = addChild(std::make_unique<ParticleEmitter>(engine().assets, engine().textures, "digingDust.plist"), 50);
    dustEmitter->setPosition(570, 360);
    dustEmitter->stop();
    waterEmitter = addChild(std::make_unique<ParticleEmitter>(engine().assets, engine().textures, "plant_shower2.plist"), 50);
    waterEmitter->setPosition(1300, -100);
    waterEmitter->stop();
}

void Scene_Balcony::begin() { objectEnabled[kVase] = true; }

std::optional<IdleHint> Scene_Balcony::idleHint() const {
    using enum IdleHint::Work;
    const auto& on = objectEnabled;
    // A press taps the vase's middle (the first vase's hand waits below it) and takes a tool
    // where it lies, the can by the point it hangs from, so that nothing jumps to the finger.
    for (int k = 1; k <= kVases; ++k)
        if (on[kVase + k - 1]) return IdleHint{k == 1 ? kHandAtFirstVase : vasePos[k], {}, Drop, vasePos[k]};
    const int tool = waitingTool();
    if (!tool) return {};
    // A tool still sliding in or back gives no hint yet: the finger waits for it to rest. (One
    // in the finger slides no more; the can only tilts there.)
    const Sprite* s = objectSprite[tool];
    const bool inTheFinger = dragLive && selectedObject == tool;
    if (!inTheFinger && s->runningActionCount() > 0) return {};
    if (tool == kDigger) return IdleHint{kHandAtDigger, kArrowAtSoil, Rub, s->position(), kDiggingOnSoil};
    if (tool == kCan) return IdleHint{kHandAtCan, kArrowAtSoil, Rub, s->position() - kCanFromFinger, kWateringOnSoil};
    return IdleHint{kHandAtDigger, kArrowAtSoil, Drop, s->position()};  // the seed pack
}

int Scene_Balcony::waitingTool() const {
    const auto& on = objectEnabled;
    if (on[kDigger]) return kDigger;
    if (currentVase > 0 && on[kPack + currentVase - 1]) return kPack + currentVase - 1;
    if (on[kCan]) return kCan;
    return 0;
}

void Scene_Balcony::createObjects() {
    addSprite("qvr_b_bg.jpg", kDesignCentre, 0);
    addSprite("qvr_b_bg_leaves.png", kDesignCentre, 1);
    addSprite("qvr_b_bg_vase.png", kDesignCentre, 1);
    for (int k = 1; k <= kVases; ++k) addObject(kVase + k - 1, numberedFile("qvr_b_vase_", k), vasePos[k], 1);
    for (int k = 1; k <= kVases; ++k)
        addObject(kSilhouette + k - 1, numberedFile("qvr_b_flower_black_", k), flowerPos[k], 2);
    for (int k = 1; k <= kVases; ++k)
        addObject(kFlower + k - 1, numberedFile("qvr_b_flower_", k), flowerPos[k], 2)->setVisible(false);
    addObject(kVaseLayer1, "qvr_b_vase_layer_1.png", {535, 350}, 3);
    addObject(kVaseLayer4, "qvr_b_vase_layer_4.png", {100, 155}, 3);

    addObject(kBackdrop, "qvs_transparent_bg.png", kDesignCentre, 4)->setScale(0);
    addObject(kPopupBg, "qvr_b_popup_bg.png", kDesignCentre, 5)->setScale(0);
    addObject(kPopupVase, "qvr_b_popup_vase.png", kDesignCentre, 6)->setScale(0);
    addObject(kPopupRim, "qvr_b_popup_vase_layer.png", kDesignCentre, 11)->setScale(0);
    addObject(kSoil1, "qvr_b_soil_1.png", kSoilCentre, 7)->setScale(0);
    addObject(kSoil2, "qvr_b_soil_2.png", kSoilCentre, 8)->setOpacity(0);
    addObject(kSoil3, "qvr_b_soil_3.png", {543, 345}, 10)->setOpacity(0);
    for (int k = 1; k <= kVases; ++k)
        addObject(kPack + k - 1, numberedFile("qvr_b_flower_pack_", k), {1300, 320}, 11)->setVisible(false);
    for (int k = 1; k <= kVases; ++k) addObject(kSeeds + k - 1, numberedFile("qvr_b_seed_apply_", k), {548, 450}, 9)->setScale(0);
    for (int k = 1; k <= kVases; ++k) addObject(kGrown + k - 1, numberedFile("qvr_b_flower_popup_", k), kDesignCentre, 10)->setScale(0);
    addObject(kDigger, "qvr_b_digger.png", {636, 527}, 11)->setVisible(false);
    Sprite* can = addObject(kCan, "qvr_b_shower.png", {190, 528}, 11);
    can->setVisible(false);
    can->setRotation(kCanTiltBack);
    addHint(kHand, "qvs_hand.png", kHandAtFirstVase, 11);
    addHint(kArrow, "qvs_arrow.png", kArrowAtSoil, 11)->setVisible(false);
}

// ---------------------------------------------------------------- touches

bool Scene_Balcony::touchBegan(Vec2 p) {
    refreshBoxes();
    // The touch carries nothing until it takes a tool. (The one switch's finger is handed its
    // moves and lift even when this returns false.)
    selectedObject = 0;
    dragLive = false;
    for (int k = 1; k <= kVases; ++k)
        if (hits(kVase + k - 1, p)) openVase(k);
    // Where tools overlap, the digger wins, then the packs in order, then the can.
    if (hits(kDigger, p)) return pick(kDigger);
    for (int n = kPack; n < kPack + kVases; ++n)
        if (hits(n, p)) return pick(n);
    if (hits(kCan, p)) {
        showerPicked = true;
        return pick(kCan);
    }
    return false;  // a vase tap on its own does not claim the touch
}

bool Scene_Balcony::pick(int n) {
    play("m_click.mp3");
    pickUp(n);  // a tool caught while it is still arriving follows the finger from now on
    return true;
}

void Scene_Balcony::touchMoved(Vec2 p) {
    if (selectedObject == kDigger && objectEnabled[kDigger]) {
        dig(p, coveringSeeds ? kSoil3 : kSoil2);
    } else if (selectedObject >= kPack && selectedObject < kPack + kVases) {
        if (dragLive) dragPack(selectedObject, p);
    } else if (selectedObject == kCan && objectEnabled[kCan]) {
        water(p);
    }
}

void Scene_Balcony::touchEnded(Vec2 /*p*/) {
    Audio& audio = engine().audio;
    auto notBusy = [this] { isBusy = false; };
    if (selectedObject == kDigger) {
        // A digger whose dig is finished is already on its way out: the release leaves it be.
        if (dragLive && !isBusy && objectEnabled[kDigger]) {
            isBusy = true;
            audio.stopAllEffects();
            slide(kDigger, kDiggerRest, kBackSeconds, notBusy);
        }
    } else if (selectedObject >= kPack && selectedObject < kPack + kVases) {
        if (dragLive) {
            audio.stopAllEffects();
            slide(selectedObject, kPackReturn, kBackSeconds, notBusy);
        }
    } else if (selectedObject == kCan) {
        Sprite* can = objectSprite[kCan];
        // After the watering the sparkle sound and the praise line play on: only a can that
        // still carries water is silenced and sent back.
        if (dragLive) {
            audio.stopAllEffects();
            can->stopAllActions();  // a tilt still under way would undo the rest angle
        }
        can->setRotation(kCanTiltBack);
        waterEmitter->stop();
        if (dragLive) {
            isBusy = true;  // until it is back, as the digger
            slide(kCan, kCanRest, kBackSeconds, notBusy);
        }
    }
}

// ---------------------------------------------------------------- the vase cycle

void Scene_Balcony::openVase(int k) {
    tapped(kVase + k - 1, "wooosh2.mp3");
    ++currentVase;
    run(seq(call([this] { resetPopup(); }), call([this] { growPopup(); }), wait(kDiggerInAfter),
            call([this] { diggerArrives(); }), wait(kDiggerHintAfter), call([this] { showDiggerHint(); })));
}

void Scene_Balcony::resetPopup() {
    for (int n : {kBackdrop, kPopupBg, kPopupVase, kPopupRim, kSoil1}) {
        Sprite* s = objectSprite[n];
        s->stopAllActions();  // the last vase's popup may still be shrinking
        s->setVisible(true);
        s->setPosition(vasePos[currentVase]);
        s->setScale(0);
    }
    objectSprite[kPopupVase]->setColor(kPopupVaseTint[currentVase]);
    objectSprite[kPopupRim]->setColor(kPopupVaseTint[currentVase]);
    setShown(kSoil2, true);
    setShown(kSoil3, true);
    objectSprite[kSoil1]->setOpacity(255);
    objectSprite[kSoil2]->setOpacity(0);
    objectSprite[kSoil3]->setOpacity(0);
    soundTick = 0;
    waterCount = 0;
    digCount = 0;
    coveringSeeds = false;
}

void Scene_Balcony::growPopup() {
    for (int n : kPopupParts) objectSprite[n]->run(spawn(scaleTo(kZoom, 1.0f), moveTo(kZoom, kDesignCentre)));
    objectSprite[kSoil1]->run(spawn(scaleTo(kZoom, 1.0f), moveTo(kZoom, kSoilCentre)));
}

void Scene_Balcony::diggerArrives() {
    bringIn(kDigger, kDiggerRest);
}

void Scene_Balcony::showDiggerHint() {
    showHint(kHand, kHandAtDigger);
    showHint(kArrow, kArrowAtSoil);
}

void Scene_Balcony::closePopup() {
    const int c = currentVase;
    play("wooosh2.mp3");
    setShown(kCan, false);
    setShown(kSoil3, false);
    setShown(kSilhouette + c - 1, false);
    setShown(kFlower + c - 1, true);
    for (int n : {kGrown + c - 1, kBackdrop, kPopupBg, kPopupVase, kPopupRim, kSoil1})
        objectSprite[n]->run(spawn(scaleTo(kZoom, 0.0f), moveTo(kZoom, vasePos[c])));
    objectEnabled[kVase + c] = true;  // the next vase; after vase 5 this is the all-done marker
}

void Scene_Balcony::nextVase() {
    const int c = currentVase;
    // A quick child may have opened the next vase during the wait: currentVase has moved on and
    // that vase's popup is up, so no hand is shown (it would point at the vase after it).
    if (!objectEnabled[kVase + c]) return;
    showHint(kHand, vasePos[c + 1]);
    if (!objectEnabled[kAllDone]) return;
    objectEnabled[kAllDone] = false;
    setShown(kHand, false);
    setShown(kArrow, false);
    run(seq(wait(kCompleteAfter), call([this] {
                play("all done.mp3");
                MyClass::levelComplete(completePopup, endEmitter);
            })));
}

// ---------------------------------------------------------------- digging

void Scene_Balcony::dig(Vec2 p, int layer) {
    objectSprite[kDigger]->setPosition(p);
    if (!inside(objectRect[kSoil1], p + kDigProbe)) return;
    setShown(kArrow, false);
    if (toolSound("is_skating.mp3")) dustBurst();  // the dust flies with each digging sound
    digCount += 2;
    fadeAt(digCount, {layer}, kGrowing);  // the dug earth comes up
    if (digCount != kRubDone) return;
    if (coveringSeeds) finishSecondDig();
    else finishFirstDig();
}

void Scene_Balcony::dustBurst() {
    // A new burst gets its full time: the stop of an earlier one is cancelled.
    dustEmitter->stopAllActions();
    dustEmitter->restart();
    dustEmitter->run(seq(wait(kDustBurst), call([e = dustEmitter] { e->stop(); })));
}

void Scene_Balcony::finishFirstDig() {
    setShown(kSoil1, false);
    toolLeaves(kDigger, kFirstDigSparkle, kToolAway, &Scene_Balcony::packArrives);
}

void Scene_Balcony::packArrives() {
    const int pack = kPack + currentVase - 1;
    setShown(kDigger, false);
    bringIn(pack, kDiggerRest);
}

void Scene_Balcony::finishSecondDig() {
    setShown(kSeeds + currentVase - 1, false);
    setShown(kSoil2, false);
    toolLeaves(kDigger, kSeedsOnSoil, kToolAway, &Scene_Balcony::canArrives);
}

void Scene_Balcony::canArrives() {
    setShown(kDigger, false);
    objectSprite[kCan]->setRotation(kCanTiltBack);
    bringIn(kCan, kCanRest);
    waterCount = 0;
    soundTick = kSoundEvery;  // the can sounds on its first move, and then on every tenth
}

// ---------------------------------------------------------------- sowing

void Scene_Balcony::dragPack(int n, Vec2 p) {
    objectSprite[n]->setPosition(p);
    if (inside(objectRect[kSoil1], p + kPackProbe) && objectEnabled[n] && dragLive) dropPack(n);
}

void Scene_Balcony::dropPack(int n) {
    droppedPack = n;
    dropped();
    setShown(kGrown + 3, false);  // grown flower 4 stays hidden until its own watering
    objectEnabled[n] = false;
    objectSprite[n]->run(seq(moveTo(kToPour, kPackPour), rotateTo(kTip, kPackTipped), call([this] { sow(); }),
                             wait(kPouring), rotateTo(kTip, 0), moveTo(kToolSlide, kOffLeft), wait(kPackGone),
                             call([this] { seedsSown(); })));
}

void Scene_Balcony::sow() {
    objectSprite[kSeeds + currentVase - 1]->run(
        seq(scaleTo(kSeedsGrow, 1.0f), playing("seeds droping.mp3"), moveTo(kSeedsFall, kSeedsOnSoil)));
}

void Scene_Balcony::seedsSown() {
    setShown(droppedPack, false);
    isBusy = false;
    play(kSparkleSound);
    sparkleAt(kSeedsOnSoil);
    run(seq(wait(kDiggerBackAfter), call([this] { diggerReturns(); })));
}

void Scene_Balcony::diggerReturns() {
    bringIn(kDigger, kDiggerRest);
    coveringSeeds = true;
    digCount = 0;
    showDiggerHint();
}

// ---------------------------------------------------------------- watering

void Scene_Balcony::water(Vec2 p) {
    Sprite* can = objectSprite[kCan];
    if (showerPicked) {
        showerPicked = false;
        can->run(rotateTo(kCanTilts, 0));
        waterEmitter->restart();
    }
    can->setPosition(p + kCanFromFinger);
    waterEmitter->setPosition(p + kWaterFromFinger);
    toolSound("m_shower.mp3");  // whether or not the water reaches the soil
    if (inside(objectRect[kSoil1], p + kWaterProbe) && waterCount < kWaterDone) {
        setShown(kArrow, false);  // the water is on the soil, as the idle hint's arrow showed
        waterCount += 2;
        if (waterCount == kWaterDone) finishWatering();
    }
}

void Scene_Balcony::finishWatering() {
    const int c = currentVase;
    Audio& audio = engine().audio;
    objectEnabled[kCan] = false;
    dragLive = false;
    slide(kCan, kOffLeft, kToolSlide);
    Sprite* grown = objectSprite[kGrown + c - 1];
    if (c == 4) {
        grown->setVisible(true);
        grown->setPosition(kDesignCentre);
    }
    grown->run(scaleTo(kFlowerGrows, 1.0f));
    audio.stopAllEffects();
    play(kSparkleSound);
    waterEmitter->stop();
    celebrate(kDesignCentre);
    run(seq(wait(kCloseAfterWatering), call([this] { closePopup(); }), wait(kNextVaseAfter), call([this] { nextVase(); })));
}

} // namespace game
