#include "game/menus/scene_home.h"

#include <string>

#include "engine/action.h"
#include "engine/engine.h"
#include "game/app/game_application.h"
#include "game/app/private_message.h"
#include "game/app/scenes.h"
#include "game/common/animations.h"
#include "game/common/my_class.h"

namespace game {

using namespace eng;

namespace {

constexpr Vec2 kTitleStart{-500, 520};      // off the widest screen, however the plate swells
constexpr Vec2 kCharacterStart{1420, 320};  // off the widest screen until it walks in
constexpr Vec2 kTitlePlace{338, 440};
constexpr Vec2 kSoundPlace{60, 290};
constexpr int kPlateDrop = 1;  // tags the name plate's drop-in moves

Sprite* addSprite(Node& parent, const std::string& file, Vec2 at, int z) {
    Sprite* s = parent.addChild(std::make_unique<Sprite>(engine().textures, file), z);
    s->setPosition(at);
    return s;
}

void startMusic() {
    engine().audio.playMusic("is_bg.mp3", true);
    engine().audio.setMusicVolume(0.2f);
}

} // namespace

std::unique_ptr<Scene> Scene_Home::createScene() {
    auto scene = std::make_unique<Scene>("Scene_Home");
    auto layer = std::make_unique<Scene_Home>();
    if (layer->setUp()) scene->addChild(std::move(layer));
    return scene;
}

bool Scene_Home::setUp() {
    // The back key does nothing on this screen, so no key handler is registered.
    if (getMusicState() == 1) startMusic();
    createTitle();
    run(seq(wait(1.5), call([this] { bringInTitlePiece(); }),
            wait(0.3), call([this] { bringInTitlePiece(); }),
            wait(0.3), call([this] { bringInTitlePiece(); }),
            wait(0.2), call([this] { startTitleLoop(); })));
    createButtons();
    createSoundButtons();
    createCharacterAndToys();
    soundOffButton->setVisible(getMusicState() == 0);
    return true;
}

void Scene_Home::createTitle() {
    background = addSprite(*this, "qvr_bg.jpg", {548, 320}, 0);
    namePlate = addSprite(*this, "qvr_name_bg.png", kTitleStart, 3);
    namePlate->run(forever(seq(scaleTo(2, 1.1f), scaleTo(2, 0.9f))));
    for (int k = 1; k <= 3; ++k)
        titlePiece[k - 1] = addSprite(*this, "qvr_name_" + std::to_string(k) + ".png", kTitleStart, 20);
}

void Scene_Home::bringInTitlePiece() {
    ++titleStep;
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
        piece->run(forever(seq(scaleTo(0.8, 1.0f), wait(1), scaleTo(0.8, 0.9f), wait(1), call([this] {
            for (Sprite* p : titlePiece) Animations::shake(p, 5, 5, 0.2f);
        }))));
}

void Scene_Home::createButtons() {
    auto handler = [this](ImageButton& sender) { eventHandler(sender); };
    auto menu = std::make_unique<Menu>(engine().trace);

    playButton = menu->addButton(std::make_unique<ImageButton>(engine().textures, "qvr_play_btn.png", "qvr_play_press.png", handler));
    playButton->setPosition(720, 235);
    playButton->setScale(1);
    playButton->run(seq(wait(2), rotateBy(1, 360)));
    playButton->run(seq(wait(2), scaleTo(1, 1.0f), forever(rotateBy(1, 360))));

    moreGamesButton = menu->addButton(
        std::make_unique<ImageButton>(engine().textures, "qvr_more_games_btn.png", "qvr_more_games_press.png", handler));
    moreGamesButton->setPosition(50, 90);
    rateUsButton = menu->addButton(
        std::make_unique<ImageButton>(engine().textures, "qvr_rate_us_btn.png", "qvr_rate_us_press.png", handler));
    rateUsButton->setPosition(50, 190);
    for (ImageButton* b : {moreGamesButton, rateUsButton}) {
        b->run(moveTo(2, {60, b->position().y}));
        b->run(forever(seq(scaleTo(0.5, 0.9f, 0.8f), wait(1), scaleTo(0.5, 0.8f), wait(1))));
    }
    addChild(std::move(menu), 25);
}

void Scene_Home::createSoundButtons() {
    auto handler = [this](ImageButton& sender) { menuSoundCallback(sender); };
    auto menu = std::make_unique<Menu>(engine().trace);
    soundOnButton = menu->addButton(
        std::make_unique<ImageButton>(engine().textures, "qvr_sound_on_btn.png", "qvr_sound_on_press.png", handler), 0);
    soundOnButton->run(forever(seq(rotateTo(1, 45), rotateTo(1, -45))));
    // Drawn above the on button, which stays visible below it.
    soundOffButton = menu->addButton(
        std::make_unique<ImageButton>(engine().textures, "qvr_sound_off_btn.png", "qvr_sound_off_press.png", handler), 1);
    for (ImageButton* b : {soundOnButton, soundOffButton}) {
        b->setPosition(kSoundPlace);
        b->setScale(0.8f);
        b->run(moveTo(2, kSoundPlace));
    }
    addChild(std::move(menu), 25);
}

void Scene_Home::createCharacterAndToys() {
    character = addSprite(*this, "qvr_chr.png", kCharacterStart, 3);
    eyes = addSprite(*this, "qvr_eyes_open.png", kCharacterStart, 3);
    MyClass::eyeOpenClose(eyes, "qvr_eyes_open.png", "qvr_eyes_close.png");

    toy1 = addSprite(*this, "qvr_toy_1.png", {338, 440}, 4);
    toy2 = addSprite(*this, "qvr_toy_2.png", {338, 440}, 4);
    for (Sprite* toy : {toy1, toy2}) {
        toy->run(forever(seq(scaleTo(2, 1.1f), scaleTo(2, 0.8f))));
        toy->run(forever(seq(rotateTo(2, 10), rotateTo(2, -10))));
    }

    for (Sprite* walker : {character, eyes}) walker->run(seq(wait(1), moveTo(1, {938, 240})));
}

void Scene_Home::eventHandler(ImageButton& sender) {
    engine().audio.playEffect("m_click.mp3");
    if (&sender == playButton) {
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
    if (soundOffButton->isVisible()) {
        setMusicState(1);
        soundOffButton->setVisible(false);
        soundOnButton->setVisible(true);
        startMusic();
    } else if (soundOnButton->isVisible()) {
        setMusicState(0);
        soundOffButton->setVisible(true);
        soundOnButton->setVisible(false);
        engine().audio.stopMusic();
    }
}

} // namespace game
