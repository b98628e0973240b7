#include "game/menus/scene_home.h"

#include <string>

#include "engine/action.h"
#include "engine/engine.h"
#include "engine/viewport.h"
#include "game/app/game_application.h"
#include "game/app/private_message.h"
#include "game/app/scenes.h"
#include "game/common/layer_scene.h"
#include "game/common/animations.h"
#include "game/common/my_class.h"
#include "game/common/saved_state.h"
#include "game/corner/parents_corner.h"
#include "game/menus/scan_look.h"

namespace game {

using namespace eng;

namespace {

constexpr Vec2 kTitleStart{-500, 520};      // off the widest screen, however the plate swells
constexpr Vec2 kCharacterStart{1420, 320};  // off the widest screen until it walks in
constexpr Vec2 kTitlePlace{338, 440};
constexpr Vec2 kSoundPlace{60, 290};
constexpr Vec2 kCornerPlace{1036, 584};  // small, in the top right corner, far from Play
constexpr int kCornerZ = 100;            // the open corner covers the whole screen
constexpr double kCornerHoldSeconds = 1.5;  // how long the cog is held before the gate asks
constexpr int kCornerHoldTag = 2;           // tags the hold's turn and wait
constexpr int kPlateDrop = 1;  // tags the name plate's drop-in moves

// An empty box (a missing picture) holds no point.
bool inside(const Rect& r, Vec2 p) { return r.size.width > 0 && r.size.height > 0 && r.contains(p); }

Sprite* addSprite(Node& parent, const std::string& file, Vec2 at, int z) {
    Sprite* s = parent.addChild(std::make_unique<Sprite>(engine().textures, file), z);
    s->setPosition(at);
    return s;
}

void startMusic() {
    engine().audio.playMusic("is_bg.mp3", true);
    engine().audio.setMusicVolume(saved::musicVolumeFor(0.2f));
}

// With calm motion the home screen's endless loops for show are left out: each `loop` runs only
// when motion is not calm.
void runForShow(Node* node, ActionPtr loop, bool calm) {
    if (!calm) node->run(std::move(loop));
}

} // namespace

std::unique_ptr<Scene> Scene_Home::createScene() { return createLayerScene<Scene_Home>("Scene_Home"); }

bool Scene_Home::setUp() {
    // The back key does nothing on this screen, so no key handler is registered.
    calm = saved::calmMotion();
    if (getMusicState() == 1) startMusic();
    createTitle();
    run(seq(wait(1.5), call([this] { bringInTitlePiece(); }),
            wait(0.3), call([this] { bringInTitlePiece(); }),
            wait(0.3), call([this] { bringInTitlePiece(); }),
            wait(0.2), call([this] { startTitleLoop(); })));
    createButtons();
    createSoundButtons();
    createCharacterAndToys();
    if (saved::oneSwitch()) createScan();
    createCorner();
    soundOffButton->setVisible(getMusicState() == 0);
    return true;
}

void Scene_Home::createTitle() {
    background = addSprite(*this, "qvr_bg.jpg", kDesignCentre, 0);
    namePlate = addSprite(*this, "qvr_name_bg.png", kTitleStart, 3);
    runForShow(namePlate, forever(seq(scaleTo(2, 1.1f), scaleTo(2, 0.9f))), calm);
    for (int k = 1; k <= 3; ++k)
        titlePiece[k - 1] = addSprite(*this, "qvr_name_" + std::to_string(k) + ".png", kTitleStart, 20);
}

// May run three times only: titleStep starts at -1, so the calls reach index 0, 1 and 2, and a
// fourth would index past titlePiece.
void Scene_Home::bringInTitlePiece() {
    ++titleStep;
    // The wait equals the 0.4 s of the first move, so the effect sounds on arrival, just before
    // the bounce from y 440 to 410 and back. Both lambdas build a new action per call, so piece
    // and plate never share one.
    auto sound = [] { return seq(wait(0.4), call([] { engine().audio.playEffect("m_btn.mp3"); })); };
    auto drop = [] { return seq(moveTo(0.4, kTitlePlace), moveBy(0.1, {0, -30}), moveBy(0.1, {0, 30})); };
    titlePiece[titleStep]->run(spawn(sound(), drop()));
    // The plate drops with every piece. Moves add up, so each new drop of the plate takes over
    // from the one before (which would otherwise carry it past its place); its sound still plays.
    namePlate->stopActionsByTag(kPlateDrop);
    namePlate->run(drop(), kPlateDrop);
    namePlate->run(sound());
}

void Scene_Home::startTitleLoop() {
    // Every piece's loop ends by shaking all three, so each cycle the three shakes of a piece
    // add up to one bigger jiggle that still ends on its place.
    for (Sprite* piece : titlePiece)
        runForShow(piece, forever(seq(scaleTo(0.8, 1.0f), wait(1), scaleTo(0.8, 0.9f), wait(1), call([this] {
            for (Sprite* p : titlePiece) Animations::shake(p, 5, 5, 0.2f);
        }))), calm);
}

void Scene_Home::createButtons() {
    auto handler = [this](ImageButton& sender) { eventHandler(sender); };
    auto menu = std::make_unique<Menu>(engine().trace);

    playButton = menu->addButton(std::make_unique<ImageButton>(engine().textures, "qvr_play_btn.png", "qvr_play_press.png", handler));
    playButton->setPosition(720, 235);
    playButton->setScale(1);
    if (!calm) {
        playButton->run(seq(wait(2), rotateBy(1, 360)));
        playButton->run(seq(wait(2), scaleTo(1, 1.0f), forever(rotateBy(1, 360))));
    }

    moreGamesButton = menu->addButton(
        std::make_unique<ImageButton>(engine().textures, "qvr_more_games_btn.png", "qvr_more_games_press.png", handler));
    moreGamesButton->setPosition(50, 90);
    rateUsButton = menu->addButton(
        std::make_unique<ImageButton>(engine().textures, "qvr_rate_us_btn.png", "qvr_rate_us_press.png", handler));
    rateUsButton->setPosition(50, 190);
    for (ImageButton* b : {moreGamesButton, rateUsButton}) {
        b->run(moveTo(2, {60, b->position().y}));
        runForShow(b, forever(seq(scaleTo(0.5, 0.9f, 0.8f), wait(1), scaleTo(0.5, 0.8f), wait(1))), calm);
    }
    buttonMenu_ = addChild(std::move(menu), 25);
}

void Scene_Home::createSoundButtons() {
    auto handler = [this](ImageButton& sender) { menuSoundCallback(sender); };
    auto menu = std::make_unique<Menu>(engine().trace);
    soundOnButton = menu->addButton(
        std::make_unique<ImageButton>(engine().textures, "qvr_sound_on_btn.png", "qvr_sound_on_press.png", handler), 0);
    runForShow(soundOnButton, forever(seq(rotateTo(1, 45), rotateTo(1, -45))), calm);
    // Drawn above the on button, which stays visible below it.
    soundOffButton = menu->addButton(
        std::make_unique<ImageButton>(engine().textures, "qvr_sound_off_btn.png", "qvr_sound_off_press.png", handler), 1);
    for (ImageButton* b : {soundOnButton, soundOffButton}) {
        b->setPosition(kSoundPlace);
        b->setScale(0.8f);
        b->run(moveTo(2, kSoundPlace));
    }
    soundMenu_ = addChild(std::move(menu), 25);
}

void Scene_Home::createCharacterAndToys() {
    character = addSprite(*this, "qvr_chr.png", kCharacterStart, 3);
    eyes = addSprite(*this, "qvr_eyes_open.png", kCharacterStart, 3);
    if (!calm) MyClass::eyeOpenClose(eyes, "qvr_eyes_open.png", "qvr_eyes_close.png");

    toy1 = addSprite(*this, "qvr_toy_1.png", {338, 440}, 4);
    toy2 = addSprite(*this, "qvr_toy_2.png", {338, 440}, 4);
    for (Sprite* toy : {toy1, toy2}) {
        runForShow(toy, forever(seq(scaleTo(2, 1.1f), scaleTo(2, 0.8f))), calm);
        runForShow(toy, forever(seq(rotateTo(2, 10), rotateTo(2, -10))), calm);
    }

    for (Sprite* walker : {character, eyes}) walker->run(seq(wait(1), moveTo(1, {938, 240})));
}

void Scene_Home::createScan() {
    // In front of the menus, so that a touch anywhere is a press; the cog stays in front of it.
    scan = addChild(makeScan(kRoundGlow), 25);
    scan->addChoice(*playButton, [this] { buttonMenu_->fire(*playButton); });
    // The toggle's glow stays where it is, whichever of its buttons shows, and a press fires the
    // button a finger would: the off button drawn over the on one, when shown.
    soundSpot_ = soundMenu_->addChild(std::make_unique<Node>(), -1);
    soundSpot_->setAnchor({0.5f, 0.5f});
    soundSpot_->setContentSize(soundOnButton->contentSize());
    soundSpot_->setPosition(kSoundPlace);
    soundSpot_->setScale(soundOnButton->scale());
    scan->addChoice(*soundSpot_, [this] { soundMenu_->fire(soundOffButton->isVisible() ? *soundOffButton : *soundOnButton); });
}

void Scene_Home::createCorner() {
    // While the corner is open the scan rests, and it starts again at Play once it closes.
    corner = addChild(std::make_unique<ParentsCorner>([this](bool on) { switchMusic(on); },
                                                      [this] {
                                                          if (scan) scan->setVisible(true);
                                                      }),
                      kCornerZ);
    cornerButton = addSprite(*this, "corner_btn.png", kCornerPlace, 25);
    cornerButton->setTouchHandlers({.began = [this](Vec2 p) { return pressCorner(p); },
                                    .moved = [this](Vec2 p) {
                                        if (!inside(cornerButton->boundingBox(), p)) releaseCorner();
                                    },
                                    .ended = [this](Vec2) { releaseCorner(); }});
}

bool Scene_Home::pressCorner(Vec2 p) {
    if (!inside(cornerButton->boundingBox(), p)) return false;
    // A grown-up holds the cog while it turns once; a tap, however often, lets go too soon.
    Animations::changetexture(cornerButton, "corner_btn_p.png");
    cornerButton->run(spawn(rotateBy(kCornerHoldSeconds, 360), seq(wait(kCornerHoldSeconds), call([this] {
                                releaseCorner();
                                engine().audio.playEffect("m_click.mp3");
                                askForCorner();
                            }))),
                      kCornerHoldTag);
    return true;
}

void Scene_Home::releaseCorner() {
    cornerButton->stopActionsByTag(kCornerHoldTag);
    cornerButton->setRotation(0);
    Animations::changetexture(cornerButton, "corner_btn.png");
}

void Scene_Home::askForCorner() {
    // The corner opens only once a grown-up has answered the gate; this screen may be gone by then.
    std::weak_ptr<int> alive = lifeToken();
    grownUpCheck().ask([this, alive] {
        if (alive.expired()) return;
        if (scan) scan->setVisible(false);
        corner->open();
    });
}

void Scene_Home::switchMusic(bool on) {
    if (on == (getMusicState() == 1)) return;
    setMusicState(on ? 1 : 0);
    soundOffButton->setVisible(!on);
    soundOnButton->setVisible(on);
    if (on) startMusic();
    else engine().audio.stopMusic();
}

void Scene_Home::eventHandler(ImageButton& sender) {
    engine().audio.playEffect("m_click.mp3");
    if (&sender == playButton) {
        // Drops what is still scheduled on this layer, so a tap on Play during the intro lets no
        // further title piece start while the scenes change.
        cleanup();
        engine().director.replaceScene(scenes::create(scenes::Screen::Selection), 1.0);
    } else if (&sender == rateUsButton) {
        privateMessage("rateUs");
    } else if (&sender == moreGamesButton) {
        privateMessage("moreGames");
    }
}

void Scene_Home::menuSoundCallback(ImageButton& /*sender*/) {
    engine().audio.playEffect("m_click.mp3");
    if (soundOffButton->isVisible()) switchMusic(true);
    else if (soundOnButton->isVisible()) switchMusic(false);
}

} // namespace game
