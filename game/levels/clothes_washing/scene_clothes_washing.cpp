#include "game/levels/clothes_washing/scene_clothes_washing.h"

#include "engine/engine.h"
#include "engine/viewport.h"
#include "game/common/my_class.h"

namespace game {

using namespace eng;

namespace {

using CW = Scene_Clothes_Washing;

constexpr Vec2 kMachinePos{806, 307};     // centre of the machine and of its full-size part overlays
constexpr Vec2 kDrumMouth{835, 330};      // where a dirty garment enters the drum
constexpr Vec2 kDrumCentre{818, 305};     // the spinning laundry and a clean garment taken out
constexpr Vec2 kWashedSparkle{813, 305};
constexpr Vec2 kAboveBasket{135, 235};    // where a clean garment falls into the basket from
constexpr Vec2 kBasketPos{155, 145};
constexpr Vec2 kOffLeft{-320, 145};       // the basket's place before it slides in, off the widest screen
constexpr Vec2 kOffRight{1420, 145};      // the basket's way out, and the pegs' place until it returns
constexpr Vec2 kLineBasket{960, 155};     // the basket on the clothesline close-up
constexpr Vec2 kLinePile{960, 135};       // the garments in that basket
constexpr Vec2 kPegsInBasket{848, 140};   // the first peg of a row beside them, where it hides none
constexpr float kPegSpacing = 14;
constexpr Vec2 kBasketLeaves{1420, 155};  // where the basket goes once the line is full
constexpr Vec2 kDetergentRest{1370, 482};  // off the widest screen while it is not pouring
constexpr Vec2 kDetergentPour{917, 482};
constexpr float kDetergentTilt = 30;      // the box's angle while it is not pouring

// Probe points: the point of a carried garment that must reach its target, from the finger.
constexpr Vec2 kBasketProbe{0, -50};
// The tested point is 260 above the finger: a finger at (548, 100) tests (548, 360), the centre of
// the line's sprite.
constexpr Vec2 kLineProbe{0, -260};

// The hints' places: the hand on what is to be tapped or picked, the arrow where it goes.
constexpr Vec2 kHandOnDoor{907, 235};
constexpr Vec2 kHandUnderLaundry{120, 90};  // below the dirty laundry as the door opens
constexpr Vec2 kBelowGarment{0, -50};
constexpr Vec2 kHandOnDrawer{840, 385};
constexpr Vec2 kHandOnStart{940, 370};
constexpr Vec2 kHandOnDrum{840, 220};
constexpr Vec2 kHandOnLinePile{1010, 55};
constexpr Vec2 kAboveLine{0, 97};

// The wash starts 1 s after the button press and so ends at 9 s. pressStart() shows the clean
// laundry at 9.5 s by waits of its own, which must be adjusted if this number changes.
constexpr int kWashBeats = 8;  // one motor hum and a second of washing each

// Garments are told apart purely by number range, so each kind needs kGarments consecutive
// numbers. The clean pictures lying in the drum have a separate range, and neither test accepts
// them.
bool isDirtyCloth(int n) { return n >= CW::kDirtyCloth && n < CW::kDirtyCloth + CW::kGarments; }
bool isCleanCloth(int n) { return n >= CW::kCleanCloth && n < CW::kCleanCloth + CW::kGarments; }

// A garment spins as it flies: two half turns beside its moves.
ActionPtr spinning(double halfTurn, ActionPtr moves) { return spawn(halfTurns(2, halfTurn), std::move(moves)); }

} // namespace

void Scene_Clothes_Washing::begin() {
    // The wait equals the basket's 0.5 s slide set up in createObjects().
    run(seq(wait(0.5), call([this] { start(); })));
}

std::optional<IdleHint> Scene_Clothes_Washing::idleHint() const {
    using enum IdleHint::Work;
    const auto& on = objectEnabled;
    // A press takes a garment by its middle, where it lies, so that it does not jump to the finger.
    if (on[kDoorClosed]) return IdleHint{kHandOnDoor, {}};
    for (int k = 1; k <= kGarments; ++k)
        if (on[kDirtyCloth + k - 1]) return IdleHint{basketPos[k] + kBelowGarment, kDrumMouth, Drop, basketPos[k]};
    if (on[kDrawerClosed]) return IdleHint{kHandOnDrawer, {}};
    if (on[kStartButton]) return IdleHint{kHandOnStart, {}};
    for (int k = 1; k <= kGarments; ++k)
        if (!hangingStage && on[kDrumCleanCloth + k - 1]) return IdleHint{kHandOnDrum, kAboveBasket, Drop, kDrumCentre};
    // The garments to hang are there to take once the basket has come to the line with them.
    if (!hangingStage || objectSprite[kBasketBack]->position() != kLineBasket) return {};
    for (int k = 1; k <= kGarments; ++k)
        if (on[kCleanCloth + k - 1]) return IdleHint{kHandOnLinePile, linePos[k] + kAboveLine, Drop, kLinePile};
    return {};
}

void Scene_Clothes_Washing::createObjects() {
    addSprite("qvr_cw_bg.jpg", kDesignCentre, 0);
    lineBackdrop = addBackdrop("qvr_cw_pop_bg.jpg", kDesignCentre, 0);

    addObject(kMachine, "qvr_cw_washing machine.png", kMachinePos, 0);
    addObject(kDoorClosed, "qvr_cw_door close.png", kMachinePos, 4);
    addObject(kDoorHalfOpen, "qvr_cw_door open 1.png", kMachinePos, 1)->setVisible(false);
    addObject(kDoorOpen, "qvr_cw_door open.png", kMachinePos, 1)->setVisible(false);
    addObject(kStartButton, "qvr_cw_on btn.png", kMachinePos, 4);
    addObject(kDrawerClosed, "qvr_cw_close btn.png", kMachinePos, 4);
    addObject(kDrawerOpen, "qvr_cw_open btn.png", kMachinePos, 4)->setVisible(false);
    Sprite* box = addObject(kDetergent, "qvr_cw_surf.png", kDetergentRest, 4);
    box->setVisible(false);
    box->setRotation(kDetergentTilt);
    addObject(kPowder, "qvr_cw_powder fall.png", {827, 482}, 4)->setVisible(false);

    addObject(kBasketBack, "qvr_cw_basket back.png", kOffLeft, 0);
    addObject(kBasketFront, "qvr_cw_basket front.png", kOffLeft, 4);
    slide(kBasketBack, kBasketPos, 0.5);
    slide(kBasketFront, kBasketPos, 0.5);
    // The heaps of garments that a finger picks from are made from the last garment to the
    // first, so that the one a touch takes first (the lowest number) lies on top.
    for (int k = kGarments; k >= 1; --k) {
        addObject(kDirtyCloth + k - 1, numberedFile("qvr_cw_dirty cloth_", k), kOffLeft, 1);
        slide(kDirtyCloth + k - 1, basketPos[k], 0.5);
    }
    for (int k = 1; k <= kGarments; ++k)
        addObject(kDrumDirtyCloth + k - 1, numberedFile("qvr_cw_machine_dirty_cloth_", k), drumPos[k], 1)
            ->setVisible(false);
    for (int k = kGarments; k >= 1; --k) {  // a heap too, the first on top
        Sprite* clean = addObject(kDrumCleanCloth + k - 1, numberedFile("qvr_cw_machine_clean_cloth_", k), drumPos[k], 1);
        clean->setVisible(false);
        clean->setScale(0.7f);
    }
    addObject(kLaundry, "qvr_cw_machine_clothes.png", kDrumCentre, 1)->setVisible(false);
    for (int k = kGarments; k >= 1; --k)
        addObject(kCleanCloth + k - 1, numberedFile("qvr_cw_pop_cloth_", k), kDrumCentre, 1)->setVisible(false);
    for (int k = 1; k <= kGarments; ++k) addObject(kPeg + k - 1, "qvr_cw_pop_clip.png", kOffRight, 2)->setVisible(false);

    addObject(kLine, "qvr_cw_pop_string.png", {548, 360}, 1)->setScale(0);
    addObject(kSun, "qvr_cw_pop__sun.png", {153, 490}, 2)->setScale(0);
    addObject(kSunshine, "qvr_cw_pop_sunshine.png", {153, 490}, 1)->setScale(0);

    addHint(kHand, "qvs_hand.png", kHandOnDoor, 8)->setVisible(false);
    addHint(kArrow, "qvs_arrow.png", kDesignCentre, 8)->setVisible(false);
}

// --- touches ---

bool Scene_Clothes_Washing::touchBegan(Vec2 p) {
    refreshBoxes();
    // Taps on the machine act and leave the touch unclaimed; only a picked garment claims it.
    if (hitsEvenIfBusy(kDoorClosed, p)) tapDoor();
    for (int n = kDirtyCloth; n < kDirtyCloth + kGarments; ++n)
        if (hits(n, p)) {
            pick(n);
            return true;
        }
    if (hits(kDrawerClosed, p)) tapDrawer();
    if (hits(kStartButton, p)) pressStart();
    for (int k = 1; k <= kGarments; ++k)
        if (hits(kDrumCleanCloth + k - 1, p)) {
            takeFromDrum(k);
            return true;
        }
    // These can be picked directly in the clothesline stage, once openTheClothesline() has enabled
    // them. Before that, a touch reaches them through their drum pictures above.
    for (int n = kCleanCloth; n < kCleanCloth + kGarments; ++n)
        if (hits(n, p)) {
            pick(n);
            return true;
        }
    return false;
}

void Scene_Clothes_Washing::touchMoved(Vec2 p) {
    const int n = selectedObject;
    // After a drop the same finger may still be moving; without this test it would pull the
    // garment away from its flight to the target.
    if (!dragLive) return;
    if (isDirtyCloth(n)) dragIntoDrum(n, p);
    else if (isCleanCloth(n) && !hangingStage) dragIntoBasket(n, p);
    else if (isCleanCloth(n)) dragOntoLine(n, p);
}

void Scene_Clothes_Washing::touchEnded(Vec2 /*p*/) {
    if (!dragLive) return;  // the garment was dropped on its target
    const int n = selectedObject;
    if (isDirtyCloth(n) || isCleanCloth(n)) sendBack(n);
}

void Scene_Clothes_Washing::pick(int n) {
    play("m_click.mp3");
    pickUp(n);  // a garment caught while the basket still flies in stops there
}

// Returns a garment let go off its target to where this stage picks it up: its own place in the
// laundry basket, the drum, or the shared pile by the line. The room stays busy until it arrives,
// so it can't be caught halfway.
void Scene_Clothes_Washing::sendBack(int n) {
    engine().audio.stopAllEffects();
    isBusy = true;
    auto notBusy = [this] { isBusy = false; };
    if (isDirtyCloth(n)) {
        // Places are indexed from 1 and objects from kDirtyCloth, hence the + 1: garment
        // kDirtyCloth + 2 returns to basketPos[3]. Two half turns of 0.25 s end together with the
        // 0.5 s move.
        objectSprite[n]->run(spinning(0.25, seq(moveTo(0.5, basketPos[n - kDirtyCloth + 1]), call(notBusy))));
    } else if (!hangingStage) {
        currentCloth = n;
        objectSprite[n]->run(spinning(0.25, seq(moveTo(0.5, kDrumCentre), call([this, n] {
                                                    // The carried sprite is hidden and its drum picture
                                                    // shown again. That picture's enabled flag was left
                                                    // set by takeFromDrum(), so it needs no enabling
                                                    // here.
                                                    setShown(n, false);
                                                    // back in the drum, to be taken again
                                                    setShown(kDrumCleanCloth + n - kCleanCloth, true);
                                                    isBusy = false;
                                                }))));
    } else {
        objectSprite[n]->run(spinning(0.25, seq(moveTo(0.5, kLinePile), call(notBusy))));
    }
}

// Builds the action without running it; the caller must pass it to run() or put it in a sequence.
// The door is half closed at 0.5 s and shut at 0.6 s, and `next` runs at 1.1 s.
ActionPtr Scene_Clothes_Washing::closeDoorThen(std::function<void()> next) {
    return seq(wait(0.5), call([this] { doorClosing(); }), wait(0.1), call([this] { doorClosed(); }), wait(0.5),
               call(std::move(next)));
}

// --- the door and the dirty laundry ---

void Scene_Clothes_Washing::start() {
    waitForTap(kDoorClosed, kHandOnDoor);
}

void Scene_Clothes_Washing::tapDoor() {
    tapped(kDoorClosed, "machine dor-open.mp3");
    run(seq(call([this] { doorHalfOpen(); }), wait(0.1), call([this] { doorOpen(); })));
}

void Scene_Clothes_Washing::doorHalfOpen() {
    setShown(kDoorClosed, false);
    setShown(kDoorHalfOpen, true);
}

// Kept apart from doorOpen() because unloadReady() opens the door too, and must not enable the
// dirty garments or show their hints again.
void Scene_Clothes_Washing::doorWideOpen() {
    setShown(kDoorHalfOpen, false);
    setShown(kDoorOpen, true);
}

void Scene_Clothes_Washing::doorOpen() {
    doorWideOpen();
    for (int n = kDirtyCloth; n < kDirtyCloth + kGarments; ++n) objectEnabled[n] = true;
    showHint(kHand, kHandUnderLaundry);
    showHint(kArrow, kDrumMouth);
}

void Scene_Clothes_Washing::dragIntoDrum(int n, Vec2 p) {
    objectSprite[n]->setPosition(p);
    // The closed door's rectangle marks the drum's opening, although that sprite is hidden while
    // the door is open. The finger itself is tested here, with no probe offset.
    if (inside(objectRect[kDoorClosed], p) && objectEnabled[n]) dropIntoDrum(n);
}

void Scene_Clothes_Washing::dropIntoDrum(int n) {
    currentCloth = n;
    dropped();
    objectEnabled[n] = false;
    objectSprite[n]->run(spinning(0.2, seq(playing("woosh1.mp3"), moveTo(0.5, kDrumMouth), scaleTo(0.1, 0.7f),
                                           moveTo(0.1, drumPos[n - kDirtyCloth + 1]), wait(0.1),
                                           call([this] { inTheDrum(); }))));
}

void Scene_Clothes_Washing::inTheDrum() {
    const int c = currentCloth;
    setShown(c, false);
    setShown(kDrumDirtyCloth + c - kDirtyCloth, true);  // the same garment, lying in the drum
    isBusy = false;
    if (++loadedCount < kGarments) return;
    praise();
    run(closeDoorThen([this] { drawerReady(); }));
}

void Scene_Clothes_Washing::doorClosing() {
    play("machine dor-open.mp3");
    setShown(kDoorOpen, false);
    setShown(kDoorHalfOpen, true);
}

void Scene_Clothes_Washing::doorClosed() {
    setShown(kDoorHalfOpen, false);
    setShown(kDoorClosed, true);
}

// Drawer enabled, and its hint.
void Scene_Clothes_Washing::drawerReady() {
    waitForTap(kDrawerClosed, kHandOnDrawer);
}

// --- detergent and the wash ---

void Scene_Clothes_Washing::tapDrawer() {
    play("m_click.mp3");
    setShown(kHand, false);
    setShown(kDrawerClosed, false);
    setShown(kDrawerOpen, true);
    setShown(kDetergent, true);
    objectEnabled[kDrawerClosed] = false;
    // pourDetergent() needs 0.5 + 0.5 + 0.3 + 1.5 + 0.3 + 0.5 = 3.6 s, so the 4 s wait lets the
    // box return before drawerClosed() hides it. Lengthening the pouring means lengthening this
    // wait.
    run(seq(wait(0.5), call([this] { pourDetergent(); }), wait(4), call([this] {
                drawerClosed();
                startReady();
            })));
}

void Scene_Clothes_Washing::pourDetergent() {
    Sprite* powder = objectSprite[kPowder];
    objectSprite[kDetergent]->run(seq(moveTo(0.5, kDetergentPour), wait(0.5), rotateTo(0.3, 0), playing("m_spray.mp3"),
                                      call([powder] {
                                          powder->setVisible(true);
                                          // The powder runs its own action beside the box's
                                          // sequence: it appears 1.3 s into the pouring and has
                                          // faded out at 3.3 s, while the box is moving away.
                                          powder->run(seq(wait(1), fadeOut(1)));
                                      }),
                                      wait(1.5), rotateTo(0.3, kDetergentTilt), moveTo(0.5, kDetergentRest)));
}

void Scene_Clothes_Washing::drawerClosed() {
    setShown(kDetergent, false);
    setShown(kPowder, false);
    setShown(kDrawerOpen, false);
    setShown(kDrawerClosed, true);
}

// Start enabled, and its hint.
void Scene_Clothes_Washing::startReady() {
    waitForTap(kStartButton, kHandOnStart);
}

void Scene_Clothes_Washing::pressStart() {
    play("machine-button.mp3");
    objectEnabled[kStartButton] = false;
    // Two timelines run side by side from the press. The first loads the drum at 0.5 s and washes
    // from 1 s to 9 s; the second plays the finishing sound at 8.5 s and opens the machine at 9.5
    // s.
    run(spawn(seq(wait(0.5), call([this] { loadDrum(); }), wait(0.5), call([this] { wash(); })),
              seq(wait(8.5), playing("done_machine_cloth.mp3"), wait(1), call([this] {
                      unloadReady();
                      unloadHint();
                  }))));
}

// Exchanges the separate garments for one picture of the whole load, which wash() can spin as a
// single sprite.
void Scene_Clothes_Washing::loadDrum() {
    setShown(kHand, false);
    for (int k = 1; k <= kGarments; ++k) setShown(kDrumDirtyCloth + k - 1, false);
    setShown(kLaundry, true);
}

void Scene_Clothes_Washing::wash() {
    run(repeat(kWashBeats, seq(call([] {
                                   // The music is turned down so that the motor is heard over it;
                                   // unloadReady() raises it again to 0.2.
                                   engine().audio.setMusicVolume(0.1f);
                                   engine().audio.setEffectsVolume(12.0f);
                                   play("Washing_Machine.mp3");
                               }),
                               wait(1))));
    // Twice as many turns as beats, at half a second each: 16 turns take the same 8 s as the motor
    // sound. Whole turns also leave the picture at the angle it started from.
    objectSprite[kLaundry]->run(repeat(2 * kWashBeats, rotateBy(0.5, 360)));
}

void Scene_Clothes_Washing::unloadReady() {
    setShown(kLaundry, false);
    for (int n = kDrumCleanCloth; n < kDrumCleanCloth + kGarments; ++n) {
        setShown(n, true);
        objectEnabled[n] = true;
    }
    run(seq(call([this] {
                play("machine dor-open.mp3");
                doorHalfOpen();
            }),
            wait(0.1), call([this] { doorWideOpen(); })));
    engine().audio.setMusicVolume(0.2f);
    sparkleAt(kWashedSparkle);
}

void Scene_Clothes_Washing::unloadHint() {
    showHint(kHand, kHandOnDrum);
    showHint(kArrow, kAboveBasket);
}

// --- the clean laundry into the basket ---

void Scene_Clothes_Washing::takeFromDrum(int k) {
    const int carried = kCleanCloth + k - 1;
    play("m_click.mp3");
    setShown(kHand, false);
    setShown(kDrumCleanCloth + k - 1, false);
    objectSprite[carried]->setPosition(kDrumCentre);
    setShown(carried, true);
    selectedObject = carried;
    dragLive = true;
}

void Scene_Clothes_Washing::dragIntoBasket(int n, Vec2 p) {
    objectSprite[n]->setPosition(p);
    // The enabled flag of the drum picture stands for the garment in this stage, since the carried
    // sprite's own flag is set later for the clothesline. The probe is 50 below the finger: a
    // finger at (155, 195) tests (155, 145), the basket's centre.
    if (inside(objectRect[kBasketBack], p + kBasketProbe) && objectEnabled[kDrumCleanCloth + n - kCleanCloth])
        dropIntoBasket(n);
}

void Scene_Clothes_Washing::dropIntoBasket(int n) {
    currentCloth = n;
    dropped();
    objectEnabled[kDrumCleanCloth + n - kCleanCloth] = false;
    objectSprite[n]->run(spinning(0.2, seq(playing("wooosh3.mp3"), moveTo(0.5, kAboveBasket),
                                           moveTo(0.1, basketPos[n - kCleanCloth + 1]), wait(0.1),
                                           call([this] { inTheBasket(); }))));
}

void Scene_Clothes_Washing::inTheBasket() {
    isBusy = false;
    if (++basketCount < kGarments) return;
    praise();
    slide(kBasketBack, kOffRight, 0.5);
    slide(kBasketFront, kOffRight, 0.5);
    for (int n = kCleanCloth; n < kCleanCloth + kGarments; ++n) slide(n, kOffRight, 0.5);
    run(seq(closeDoorThen([this] {
                leaveTheLaundryRoom();
                openTheClothesline();
            }),
            wait(2), call([this] { hangingHint(); })));
}

// --- the clothesline ---

void Scene_Clothes_Washing::leaveTheLaundryRoom() {
    // Hides a whole range of object numbers, so renumbering objects changes what disappears here.
    // Numbers without a sprite are skipped. The basket's halves are shown again by
    // basketReturns().
    for (int n = kMachine; n <= kLaundry; ++n)
        if (objectSprite[n]) setShown(n, false);
}

void Scene_Clothes_Washing::openTheClothesline() {
    play("wooosh3.mp3");
    // From now on touchMoved() drags clean garments to the line, and sendBack() returns them to
    // the pile by it and not to the drum.
    hangingStage = true;
    for (int n = kCleanCloth; n < kCleanCloth + kGarments; ++n) objectEnabled[n] = true;
    for (Sprite* s : {lineBackdrop, objectSprite[kLine], objectSprite[kSun], objectSprite[kSunshine]})
        s->run(scaleTo(0.5, 1.0f));
    run(seq(wait(1), call([this] { basketReturns(); })));
}

// Brings the basket, garments and pegs in from the right, where they were left out of view. The
// garments gather at one point, while the pegs are spread out in a row.
void Scene_Clothes_Washing::basketReturns() {
    for (int n : {kBasketBack, kBasketFront}) {
        setShown(n, true);
        slide(n, kLineBasket, 0.5);
    }
    for (int k = 1; k <= kGarments; ++k) {
        setShown(kCleanCloth + k - 1, true);
        slide(kCleanCloth + k - 1, kLinePile, 0.5);
        setShown(kPeg + k - 1, true);
        slide(kPeg + k - 1, kPegsInBasket + Vec2{kPegSpacing * (k - 1), 0}, 0.5);
    }
}

void Scene_Clothes_Washing::hangingHint() {
    showHint(kHand, kHandOnLinePile);
    showHint(kArrow, linePos[1] + kAboveLine);
}

void Scene_Clothes_Washing::dragOntoLine(int n, Vec2 p) {
    objectSprite[n]->setPosition(p);
    // The enabled flag is the garment's own here, unlike in dragIntoBasket(), and hang() clears it
    // so that a hung garment stays on the line.
    if (inside(objectRect[kLine], p + kLineProbe) && objectEnabled[n]) hang(n);
}

void Scene_Clothes_Washing::hang(int n) {
    const int k = n - kCleanCloth + 1;
    dropped();
    objectEnabled[n] = false;
    objectSprite[n]->run(seq(playing("wooosh2.mp3"), moveTo(0.5, linePos[k]), call([this] { onTheLine(); })));
    slide(kPeg + k - 1, pegPos[k], 0.5);  // it may still be flying into the basket: that slide stops
}

void Scene_Clothes_Washing::onTheLine() {
    isBusy = false;
    if (++hungCount < kGarments) return;
    // After the last garment the closing sound plays at 0.5 s and the level is completed at 1 s.
    // The basket's slide below starts at once, so it has left before the popup comes.
    run(seq(wait(0.5), playing("all done.mp3"), wait(0.5),
            call([this] { MyClass::levelComplete(completePopup, endEmitter); })));
    for (int n : {kBasketBack, kBasketFront}) slide(n, kBasketLeaves, 0.5);
}

} // namespace game
