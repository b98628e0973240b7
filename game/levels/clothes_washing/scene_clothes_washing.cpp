#include "game/levels/clothes_washing/scene_clothes_washing.h"

#include "engine/action.h"
#include "engine/engine.h"
#include "game/common/my_class.h"
#include "game/levels/frame/room_kit.h"

namespace game {

using namespace eng;

namespace {

constexpr Vec2 kMachine{806, 307};      // centre of the machine and of its full-size part overlays
constexpr Vec2 kDrumMouth{835, 330};    // where a dirty garment enters the drum
constexpr Vec2 kDrumCentre{818, 305};   // the spinning laundry and a clean garment taken out
constexpr Vec2 kAboveBasket{135, 235};  // where a clean garment falls into the basket from
constexpr Vec2 kOffLeft{-155, 145};     // the basket's place before it slides in
constexpr Vec2 kOffRight{1300, 145};    // the basket's way out, and the pegs' place until it returns
constexpr Vec2 kLineBasket{960, 155};   // the basket on the clothesline close-up
constexpr Vec2 kLinePile{960, 135};     // the garments and pegs in that basket

bool isDirtyGarment(int n) { return n >= 13 && n <= 16; }
bool isCarriedGarment(int n) { return n >= 26 && n <= 29; }

} // namespace

std::unique_ptr<Scene> Scene_Clothes_Washing::createScene() {
    return createRoomScene<Scene_Clothes_Washing>("Scene_Clothes_Washing");
}

bool Scene_Clothes_Washing::setUp() {
    commonSetUp();
    setRoomVolumes();  // the room has no emitters of its own to create first
    createObjects();
    run(seq(wait(0.5), call([this] { start(); })));
    return true;
}

Sprite* Scene_Clothes_Washing::addObject(int number, const std::string& file, Vec2 at, int z) {
    Sprite* sprite = addChild(std::make_unique<Sprite>(file), z);
    sprite->setPosition(at);
    if (number > 0) objectSprite[number] = sprite;
    return sprite;
}

void Scene_Clothes_Washing::createObjects() {
    addObject(0, "qvr_cw_bg.jpg", {548, 320}, 0);
    lineBackdrop = addObject(0, "qvr_cw_pop_bg.jpg", {548, 320}, 0);
    lineBackdrop->setScale(0);

    addObject(1, "qvr_cw_washing machine.png", kMachine, 0);
    addObject(2, "qvr_cw_door close.png", kMachine, 4);
    addObject(3, "qvr_cw_door open 1.png", kMachine, 1)->setVisible(false);
    addObject(4, "qvr_cw_door open.png", kMachine, 1)->setVisible(false);
    addObject(5, "qvr_cw_on btn.png", kMachine, 4);
    addObject(6, "qvr_cw_close btn.png", kMachine, 4);
    addObject(7, "qvr_cw_open btn.png", kMachine, 4)->setVisible(false);
    Sprite* box = addObject(8, "qvr_cw_surf.png", {1300, 482}, 4);
    box->setVisible(false);
    box->setRotation(30);
    addObject(9, "qvr_cw_powder fall.png", {827, 482}, 4)->setVisible(false);

    addObject(11, "qvr_cw_basket back.png", kOffLeft, 0)->run(moveTo(0.5, {155, 145}));
    addObject(12, "qvr_cw_basket front.png", kOffLeft, 4)->run(moveTo(0.5, {155, 145}));
    // The heaps of garments are made from the last to the first, so that the garment a touch
    // picks first (the lowest number) lies on top of the heap where the finger lands.
    for (int n = 4; n >= 1; --n)
        addObject(12 + n, "qvr_cw_dirty cloth_" + std::to_string(n) + ".png", kOffLeft, 1)
            ->run(moveTo(0.5, basketPos[n]));
    for (int n = 1; n <= 4; ++n)
        addObject(16 + n, "qvr_cw_machine_dirty_cloth_" + std::to_string(n) + ".png", drumPos[n], 1)
            ->setVisible(false);
    for (int n = 1; n <= 4; ++n) {
        Sprite* clean = addObject(20 + n, "qvr_cw_machine_clean_cloth_" + std::to_string(n) + ".png", drumPos[n], 1);
        clean->setVisible(false);
        clean->setScale(0.7f);
    }
    addObject(25, "qvr_cw_machine_clothes.png", kDrumCentre, 1)->setVisible(false);
    for (int n = 4; n >= 1; --n)
        addObject(25 + n, "qvr_cw_pop_cloth_" + std::to_string(n) + ".png", kDrumCentre, 1)->setVisible(false);
    for (int n = 1; n <= 4; ++n) addObject(29 + n, "qvr_cw_pop_clip.png", kOffRight, 2)->setVisible(false);

    addObject(34, "qvr_cw_pop_string.png", {548, 360}, 1)->setScale(0);
    addObject(35, "qvr_cw_pop__sun.png", {153, 490}, 2)->setScale(0);
    addObject(36, "qvr_cw_pop_sunshine.png", {153, 490}, 1)->setScale(0);

    Sprite* hand = addObject(37, "qvs_hand.png", {907, 235}, 8);
    hand->setVisible(false);
    hand->run(bob());
    Sprite* arrow = addObject(38, "qvs_arrow.png", {548, 320}, 8);
    arrow->setVisible(false);
    arrow->run(bob());
}

bool Scene_Clothes_Washing::hits(int number, Vec2 p) const {
    return objectEnabled[number] && inside(objectRect[number], p);
}

void Scene_Clothes_Washing::setShown(int number, bool shown) { objectSprite[number]->setVisible(shown); }

void Scene_Clothes_Washing::showHint(int number, Vec2 at) {
    objectSprite[number]->setPosition(at);  // it keeps bobbing there
    setShown(number, true);
}

// --- touches ---

bool Scene_Clothes_Washing::touchBegan(Vec2 p) {
    // Number 10 has no sprite: its box stays empty and never holds the touch.
    for (int n = 1; n < kObjectCount; ++n) objectRect[n] = objectSprite[n] ? objectSprite[n]->boundingBox() : Rect{};

    // Taps on the machine act and leave the touch unclaimed; only a picked garment claims it.
    if (hits(2, p)) tapDoor();
    for (int n = 13; n <= 16; ++n)
        if (hits(n, p) && !isBusy) {
            pick(n);
            return true;
        }
    if (hits(6, p) && !isBusy) tapDrawer();
    if (hits(5, p) && !isBusy) pressStart();
    for (int k = 1; k <= 4; ++k)
        if (hits(20 + k, p) && !isBusy) {
            takeFromDrum(k);
            return true;
        }
    for (int n = 26; n <= 29; ++n)
        if (hits(n, p) && !isBusy) {
            pick(n);
            return true;
        }
    return false;
}

void Scene_Clothes_Washing::touchMoved(Vec2 p) {
    const int n = selectedObject;
    if (!dragLive) return;
    if (isDirtyGarment(n)) {
        objectSprite[n]->setPosition(p);
        if (inside(objectRect[2], p) && objectEnabled[n]) dropIntoDrum(n);
    } else if (isCarriedGarment(n) && !hangingStage) {
        objectSprite[n]->setPosition(p);
        if (inside(objectRect[11], p - Vec2{0, 50}) && objectEnabled[n - 5]) dropIntoBasket(n);
    } else if (isCarriedGarment(n)) {
        objectSprite[n]->setPosition(p);
        if (inside(objectRect[34], p - Vec2{0, 260}) && objectEnabled[n]) hang(n);
    }
}

void Scene_Clothes_Washing::touchEnded(Vec2 /*p*/) {
    if (!dragLive) return;  // the garment was dropped on its target
    const int n = selectedObject;
    if (isDirtyGarment(n) || isCarriedGarment(n)) sendBack(n);
}

// A garment released off its target spins back to where it came from.
void Scene_Clothes_Washing::sendBack(int n) {
    engine().audio.stopAllEffects();
    isBusy = true;
    if (isDirtyGarment(n)) {
        objectSprite[n]->run(spawn(halfTurns(2, 0.25), seq(moveTo(0.5, basketPos[n - 12]), call([this] { isBusy = false; }))));
    } else if (!hangingStage) {
        currentCloth = n;
        objectSprite[n]->run(spawn(halfTurns(2, 0.25), seq(moveTo(0.5, kDrumCentre), call([this, n] {
                                                       setShown(n, false);
                                                       setShown(n - 5, true);  // back in the drum, to be taken again
                                                       isBusy = false;
                                                   }))));
    } else {
        objectSprite[n]->run(spawn(halfTurns(2, 0.25), seq(moveTo(0.5, kLinePile), call([this] { isBusy = false; }))));
    }
}

// --- the door and the dirty laundry ---

void Scene_Clothes_Washing::start() {
    objectEnabled[2] = true;
    showHint(37, {907, 235});
}

void Scene_Clothes_Washing::tapDoor() {
    play("machine dor-open.mp3");
    setShown(37, false);
    objectEnabled[2] = false;
    run(seq(call([this] { doorHalfOpen(); }), wait(0.1), call([this] { doorOpen(); })));
}

void Scene_Clothes_Washing::doorHalfOpen() {
    setShown(2, false);
    setShown(3, true);
}

void Scene_Clothes_Washing::doorOpen() {
    setShown(3, false);
    setShown(4, true);
    for (int n = 13; n <= 16; ++n) objectEnabled[n] = true;
    showHint(37, {120, 90});
    showHint(38, kDrumMouth);
}

void Scene_Clothes_Washing::pick(int n) {
    play("m_click.mp3");
    setShown(37, false);
    // Only the finger moves it now: a garment caught while the basket still flies in stops there.
    objectSprite[n]->stopAllActions();
    selectedObject = n;
    dragLive = true;
}

void Scene_Clothes_Washing::dropIntoDrum(int n) {
    currentCloth = n;
    setShown(38, false);
    objectEnabled[n] = false;
    isBusy = true;
    dragLive = false;
    objectSprite[n]->run(spawn(halfTurns(2, 0.2), seq(playing("woosh1.mp3"), moveTo(0.5, kDrumMouth), scaleTo(0.1, 0.7f),
                                              moveTo(0.1, drumPos[n - 12]), wait(0.1),
                                              call([this, n] { inTheDrum(n); }))));
}

void Scene_Clothes_Washing::inTheDrum(int n) {
    setShown(n, false);
    setShown(n + 4, true);
    isBusy = false;
    if (++loadedCount < 4) return;
    MyClass::DoneSound(7);
    run(seq(wait(0.5), call([this] { doorClosing(); }), wait(0.1), call([this] { doorClosed(); }), wait(0.5),
            call([this] {
                objectEnabled[6] = true;
                showHint(37, {840, 385});
            })));
}

void Scene_Clothes_Washing::doorClosing() {
    play("machine dor-open.mp3");
    setShown(4, false);
    setShown(3, true);
}

void Scene_Clothes_Washing::doorClosed() {
    setShown(3, false);
    setShown(2, true);
}

// --- detergent ---

void Scene_Clothes_Washing::tapDrawer() {
    play("m_click.mp3");
    setShown(37, false);
    setShown(6, false);
    setShown(7, true);
    setShown(8, true);
    objectEnabled[6] = false;
    run(seq(wait(0.5), call([this] { pourDetergent(); }), wait(4), call([this] {
                drawerClosed();
                objectEnabled[5] = true;
                showHint(37, {940, 370});
            })));
}

void Scene_Clothes_Washing::pourDetergent() {
    Sprite* powder = objectSprite[9];
    objectSprite[8]->run(seq(moveTo(0.5, {917, 482}), wait(0.5), rotateTo(0.3, 0), playing("m_spray.mp3"),
                             call([powder] {
                                 powder->setVisible(true);
                                 powder->run(seq(wait(1), fadeOut(1)));
                             }),
                             wait(1.5), rotateTo(0.3, 30), moveTo(0.5, {1300, 482})));
}

void Scene_Clothes_Washing::drawerClosed() {
    setShown(8, false);
    setShown(9, false);
    setShown(7, false);
    setShown(6, true);
}

// --- washing ---

void Scene_Clothes_Washing::pressStart() {
    play("machine-button.mp3");
    objectEnabled[5] = false;
    run(spawn(seq(wait(0.5), call([this] { loadDrum(); }), wait(0.5), call([this] { wash(); })),
              seq(wait(8.5), playing("done_machine_cloth.mp3"), wait(1), call([this] {
                      unloadReady();
                      showHint(37, {840, 220});
                      showHint(38, kAboveBasket);
                  }))));
}

void Scene_Clothes_Washing::loadDrum() {
    setShown(37, false);
    for (int n = 17; n <= 20; ++n) setShown(n, false);
    setShown(25, true);
}

void Scene_Clothes_Washing::wash() {
    run(repeat(8, seq(call([] {
                          engine().audio.setMusicVolume(0.1f);
                          engine().audio.setEffectsVolume(12.0f);
                          play("Washing_Machine.mp3");
                      }),
                      wait(1))));
    objectSprite[25]->run(repeat(16, rotateBy(0.5, 360)));
}

void Scene_Clothes_Washing::unloadReady() {
    setShown(25, false);
    for (int n = 21; n <= 24; ++n) {
        setShown(n, true);
        objectEnabled[n] = true;
    }
    run(seq(call([this] {
                play("machine dor-open.mp3");
                doorHalfOpen();
            }),
            wait(0.1), call([this] {
                setShown(3, false);
                setShown(4, true);
            })));
    engine().audio.setMusicVolume(0.2f);
    sparkleAt({813, 305});
}

// --- the clean laundry into the basket ---

void Scene_Clothes_Washing::takeFromDrum(int k) {
    play("m_click.mp3");
    setShown(37, false);
    setShown(20 + k, false);
    objectSprite[25 + k]->setPosition(kDrumCentre);
    setShown(25 + k, true);
    selectedObject = 25 + k;
    dragLive = true;
}

void Scene_Clothes_Washing::dropIntoBasket(int n) {
    currentCloth = n;
    setShown(38, false);
    objectEnabled[n - 5] = false;
    isBusy = true;
    dragLive = false;
    objectSprite[n]->run(spawn(halfTurns(2, 0.2), seq(playing("wooosh3.mp3"), moveTo(0.5, kAboveBasket),
                                              moveTo(0.1, basketPos[n - 25]), wait(0.1),
                                              call([this] { inTheBasket(); }))));
}

void Scene_Clothes_Washing::inTheBasket() {
    isBusy = false;
    if (++basketCount < 4) return;
    MyClass::DoneSound(7);
    for (int n : {11, 12, 26, 27, 28, 29}) objectSprite[n]->run(moveTo(0.5, kOffRight));
    run(seq(wait(0.5), call([this] { doorClosing(); }), wait(0.1), call([this] { doorClosed(); }), wait(0.5),
            call([this] {
                leaveTheLaundryRoom();
                openTheClothesline();
            }),
            wait(2), call([this] {
                showHint(37, {1010, 55});
                showHint(38, {172, 390});
            })));
}

// --- the clothesline ---

void Scene_Clothes_Washing::leaveTheLaundryRoom() {
    for (int n = 1; n <= 25; ++n)
        if (objectSprite[n]) setShown(n, false);
}

void Scene_Clothes_Washing::openTheClothesline() {
    play("wooosh3.mp3");
    hangingStage = true;
    for (int n = 26; n <= 29; ++n) objectEnabled[n] = true;
    for (Sprite* s : {lineBackdrop, objectSprite[34], objectSprite[35], objectSprite[36]}) s->run(scaleTo(0.5, 1.0f));
    run(seq(wait(1), call([this] { basketReturns(); })));
}

void Scene_Clothes_Washing::basketReturns() {
    for (int n : {11, 12}) {
        setShown(n, true);
        objectSprite[n]->run(moveTo(0.5, kLineBasket));
    }
    for (int n = 26; n <= 33; ++n) {
        setShown(n, true);
        objectSprite[n]->run(moveTo(0.5, kLinePile));
    }
}

void Scene_Clothes_Washing::hang(int n) {
    setShown(38, false);
    objectEnabled[n] = false;
    isBusy = true;
    dragLive = false;
    objectSprite[n]->run(seq(playing("wooosh2.mp3"), moveTo(0.5, linePos[n - 25]), call([this] { onTheLine(); })));
    Sprite* peg = objectSprite[n + 4];
    peg->stopAllActions();  // it may still be flying into the basket
    peg->run(moveTo(0.5, pegPos[n - 25]));
}

void Scene_Clothes_Washing::onTheLine() {
    isBusy = false;
    if (++hungCount < 4) return;
    run(seq(wait(0.5), playing("all done.mp3"), wait(0.5),
            call([this] { MyClass::levelComplete(completePopup, endEmitter); })));
    for (int n : {11, 12}) objectSprite[n]->run(moveTo(0.5, {1360, 155}));
}

} // namespace game
