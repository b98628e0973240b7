#include "game/menus/scene_selection.h"

#include <string>

#include "engine/action.h"
#include "engine/engine.h"
#include "engine/viewport.h"
#include "game/app/private_message.h"
#include "game/app/scenes.h"
#include "game/common/layer_scene.h"
#include "game/common/saved_state.h"
#include "game/menus/scan_look.h"

namespace game {

using namespace eng;

namespace {

// Each room's card stands in a room of the house drawn on the backdrop (three rooms on each
// floor): the kitchen, the TV lounge and the washing corner downstairs; the child's room, the
// bathroom and the balcony upstairs. Each keeps clear of the house's walls and of what hangs or
// sits in its room (the picture upstairs on the left, the cat and the plant downstairs).
constexpr Vec2 kRoomPos[6] = {{237, 120}, {252, 432}, {535, 143}, {828, 143}, {828, 432}, {535, 432}};

constexpr int kScanZ = 60;  // in front of everything: in one-switch play a touch anywhere is a press

// The cards' pop as they come in, and then their slow, small breathing.
constexpr float kPopScale = 1.08f;  // still inside its room, clear of what is drawn there
constexpr float kBreathScale = 1.03f;
constexpr double kBreathSeconds = 0.8;

// With calm motion a card stands still once it has popped in.
ActionPtr breathing() {
    if (saved::calmMotion()) return wait(0);
    return forever(seq(scaleTo(kBreathSeconds, kBreathScale), scaleTo(kBreathSeconds, 1.0f)));
}

void playPopSounds() {
    engine().audio.playEffect("m_btn.mp3");
    engine().audio.playEffect("m_popUp.mp3");
}

// An empty rectangle holds no point, not even its own origin.
bool hits(const Rect& r, Vec2 p) { return r.size.width > 0 && r.size.height > 0 && r.contains(p); }

} // namespace

std::unique_ptr<Scene> Scene_Selection::createScene() { return createLayerScene<Scene_Selection>("Scene_Selection"); }

bool Scene_Selection::setUp() {
    setTouchHandlers({.began = [this](Vec2 p) { return touchBegan(p); }, .moved = {}, .ended = {}});
    setBackKeyHandler([this] { backKey(); });
    privateMessage("cacheSlot2");
    createRooms();
    auto popStep = [this] { return call([this] { pop(); }); };
    run(seq(wait(1), popStep(), wait(0.3), popStep(), wait(0.3), popStep(), wait(0.3), popStep(),
            wait(0.3), popStep(), wait(0.5), popStep(), call([this] { arm(); })));
    tapEmitter = addChild(std::make_unique<ParticleEmitter>(engine().assets, engine().textures, "p_done.plist"), 50);
    tapEmitter->stop();
    return true;
}

void Scene_Selection::createRooms() {
    addChild(std::make_unique<Sprite>(engine().textures, "qvr_selection_bg.jpg"), 1)->setPosition(kDesignCentre);
    for (int k = 0; k < 6; ++k) {
        Sprite* room = addChild(std::make_unique<Sprite>(engine().textures, "qvr_selection_" + std::to_string(k + 1) + ".png"), 5);
        room->setPosition(kRoomPos[k]);
        room->setScale(0);
        roomSprite[k] = room;
    }
}

void Scene_Selection::pop() {
    ++introStep;
    roomSprite[introStep]->run(seq(call(playPopSounds), wait(0.3), scaleTo(0.4, kPopScale), scaleTo(0.1, 0.9f),
                                   scaleTo(0.1, 1.0f), breathing()));
}

void Scene_Selection::arm() {
    playPopSounds();
    // Each card's place at its own size, from the pack's manifest: the cards breathe (and the
    // last one still pops) while the rectangles stay, and a card whose picture is missing still
    // takes its taps.
    for (int k = 0; k < 6; ++k) {
        const Size size = engine().textures.manifestSize(roomSprite[k]->imageFile()).value_or(roomSprite[k]->contentSize());
        roomRect[k] = {kRoomPos[k] - Vec2{size.width / 2, size.height / 2}, size};
    }
    if (saved::oneSwitch()) createScan();
}

void Scene_Selection::createScan() {
    scan = addChild(makeScan(kCardGlow), kScanZ);
    for (int k : kReadingOrder)
        scan->addChoice(*roomSprite[size_t(k)], [this, k] {
            if (roomChosen) return;
            engine().audio.stopAllEffects();  // as a tap's touch does
            scan->stopAllActions();           // the glow stays on the chosen card
            chooseRoom(k, kRoomPos[k]);
        });
}

bool Scene_Selection::touchBegan(Vec2 p) {
    if (roomChosen) return true;  // exactly one change to the loading screen is scheduled
    engine().audio.stopAllEffects();
    for (int k = 0; k < 6; ++k)
        if (hits(roomRect[k], p)) {
            chooseRoom(k, p);
            break;
        }
    return true;
}

// A tap on a room's card, or a press while the glow is on it: the sparkle where it was chosen, and
// the loading screen after 0.7 s.
void Scene_Selection::chooseRoom(int room, Vec2 at) {
    roomChosen = true;
    engine().audio.playEffect("m_click.mp3");
    saved::setLevel(room);
    tapEmitter->setPosition(at);
    tapEmitter->restart();
    run(seq(wait(0.7), call([] { engine().director.replaceScene(scenes::create(scenes::Screen::Loading), 0.8); })));
}

void Scene_Selection::backKey() {
    if (backPressed) return;
    backPressed = true;
    engine().audio.playEffect("m_click.mp3");
    // Going home cancels a room change that a tap has scheduled.
    cleanup();
    engine().director.replaceScene(scenes::create(scenes::Screen::Home), 1.0);
    // Must come after cleanup(), which would remove this action too. The key stays blocked for 1
    // s, as long as the change to the title screen takes.
    run(seq(wait(1), call([this] { backPressed = false; })));
}

} // namespace game
