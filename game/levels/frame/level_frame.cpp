#include "game/levels/frame/level_frame.h"

#include "engine/action.h"
#include "engine/engine.h"
#include "engine/viewport.h"
#include "game/app/private_message.h"
#include "game/app/scenes.h"
#include "game/common/saved_state.h"
#include "game/menus/scan_look.h"

namespace game {

namespace {
constexpr const char* kCompleteCard = "c_complete2.png";
// The buttons' places in the popup's own space (its lower-left corner is the origin).
constexpr eng::Vec2 kHomeAt{398, 400};
constexpr eng::Vec2 kPlayAgainAt{398, 285};
constexpr eng::Vec2 kNextAt{698, 285};
constexpr eng::Vec2 kRateUsAt{640, 105};
constexpr eng::Vec2 kMoreGamesAt{765, 105};
constexpr float kGrownUpLinkScale = 0.5f;
} // namespace

void LevelFrame::commonSetUp() {
    using namespace eng;
    // Every touch starts the idle wait anew; a finger that holds an object stops it until it lifts.
    // In one-switch play a touch anywhere is a press of the switch.
    setTouchHandlers({
        .began =
            [this](Vec2 p) {
                touchIsPress_ = switchPressed();
                if (touchIsPress_) return true;
                const bool claimed = touchBegan(p);
                if (claimed) stopIdleWait();
                else waitForIdle();
                return claimed;
            },
        .moved =
            [this](Vec2 p) {
                if (!touchIsPress_) touchMoved(p);
            },
        .ended =
            [this](Vec2 p) {
                if (touchIsPress_) return;
                touchEnded(p);
                waitForIdle();
            },
    });
    setSwitchHandler([this] { return switchPressed(); });
    setBackKeyHandler([this] { backKey(); });

    // The popup takes the card's size from the pack's manifest, so that a missing, empty or broken
    // card draws nothing while its buttons still sit (and work) where they belong.
    completePopup = addChild(std::make_unique<Node>(), 500);
    completePopup->setAnchor({0.5f, 0.5f});
    completePopup->setPosition(kDesignCentre);
    completePopup->setVisible(false);
    Sprite* card = completePopup->addChild(std::make_unique<Sprite>(engine().textures, kCompleteCard), 0);
    const Size size = engine().textures.manifestSize(kCompleteCard).value_or(card->contentSize());
    completePopup->setContentSize(size);
    card->setPosition(size.width / 2, size.height / 2);
    // Button positions are in the popup's own space; the menu sits at its origin, so the buttons
    // are centred on the popup as its panel is.
    auto menu = std::make_unique<Menu>(engine().trace);
    auto addButton = [this, &menu](const char* normal, const char* pressed, Vec2 at) {
        auto* b = menu->addButton(std::make_unique<ImageButton>(
            engine().textures, normal, pressed, [this](ImageButton& sender) { levelComplete(sender); }));
        b->setPosition(at);
        return b;
    };
    homeButton_ = addButton("c_home.png", "c_home_p.png", kHomeAt);
    playAgainButton_ = addButton("c_play_again.png", "c_play_again_p.png", kPlayAgainAt);
    nextButton_ = addButton("c_next.png", "c_next_p.png", kNextAt);
    // The grown-up links are small, side by side in the card's lower corner, away from the child's
    // three buttons (each opens the grown-up gate first).
    rateUsButton_ = addButton("c_rate_us.png", "c_rate_us_p.png", kRateUsAt);
    moreGamesButton_ = addButton("c_more_games.png", "c_more_games_p.png", kMoreGamesAt);
    for (ImageButton* link : {rateUsButton_, moreGamesButton_}) link->setScale(kGrownUpLinkScale);
    Menu* popupMenu = completePopup->addChild(std::move(menu), 500);
    // In one-switch play a glow scans the child's three buttons from the moment the popup shows,
    // Next first, so that a child who keeps pressing goes on to the room list rather than home;
    // the grown-up links are never in it. In front of the menu, it takes every touch then.
    if (saved::oneSwitch()) {
        popupScan = completePopup->addChild(makeScan(kCardGlow), 501);
        for (ImageButton* b : {nextButton_, playAgainButton_, homeButton_})
            popupScan->addChoice(*b, [popupMenu, b] { popupMenu->fire(*b); });
    }

    endEmitter = addChild(std::make_unique<ParticleEmitter>(engine().assets, engine().textures, "p_EndColorBarsUpDown.plist"), 50);
    endEmitter->setPosition(kDesignCentre);
    endEmitter->stop();
    sparkleEmitter = addChild(std::make_unique<ParticleEmitter>(engine().assets, engine().textures, "ApplyGoldenCross0.5.plist"), 50);
    sparkleEmitter->setPosition(kDesignCentre);
    sparkleEmitter->stop();
    waitForIdle();
}

void LevelFrame::waitForIdle() {
    using namespace eng;
    stopActionsByTag(kIdleTag);
    run(seq(wait(kIdleSeconds), call([this] {
                // While a step's animation runs, or when the room is done, the wait starts again.
                if (completePopup->isVisible() || !showIdleHint()) waitForIdle();
            })),
        kIdleTag);
}

bool LevelFrame::switchPressed() {
    if (!saved::oneSwitch()) return false;
    if (!completePopup->isVisible()) doHintedStep();
    return true;
}

void LevelFrame::setRoomVolumes() {
    eng::engine().audio.setMusicVolume(saved::musicVolumeFor(0.2f));
    eng::engine().audio.setEffectsVolume(saved::effectsVolumeFor(12.0f));
}

void LevelFrame::sparkleAt(eng::Vec2 p) {
    using namespace eng;
    // A new burst gets its full half second: the stop of an earlier one is cancelled.
    sparkleEmitter->stopAllActions();
    sparkleEmitter->setPosition(p);
    sparkleEmitter->restart();
    sparkleEmitter->run(seq(wait(0.5), call([e = sparkleEmitter] { e->stop(); })));
}

void LevelFrame::levelComplete(eng::ImageButton& sender) {
    eng::Engine& e = eng::engine();
    e.audio.playEffect("m_click.mp3");
    if (&sender == homeButton_) {
        saved::setSlot(0);
        cleanup();
        e.director.replaceScene(scenes::create(scenes::Screen::Home), 1.0);
    } else if (&sender == playAgainButton_) {
        saved::setSlot(1);
        cleanup();
        e.director.replaceScene(scenes::prepared(freshScene()), 1.0);
    } else if (&sender == nextButton_) {
        saved::setSlot(0);
        cleanup();
        e.director.replaceScene(scenes::create(scenes::Screen::Selection), 1.0);
    } else if (&sender == rateUsButton_) {
        privateMessage("rateUs");
    } else if (&sender == moreGamesButton_) {
        privateMessage("moreGames");
    }
}

void LevelFrame::backKey() {
    using namespace eng;
    // A second press during the one-second change of scene would ask the director for another one,
    // so the guard holds for that second.
    if (backPressed) return;
    backPressed = true;
    Engine& e = engine();
    e.audio.playEffect("m_click.mp3");
    saved::setSlot(0);
    e.audio.stopAllEffects();
    cleanup();
    e.director.replaceScene(scenes::create(scenes::Screen::Home), 1.0);
    run(seq(wait(1.0), call([this] { backPressed = false; })));
}

} // namespace game
