#include "game/app/game_application.h"

#include <cstdio>
#include <memory>
#include <utility>

#include "engine/engine.h"
#include "engine/host.h"
#include "game/app/entry.h"
#include "game/app/scenes.h"
#include "game/common/saved_state.h"

namespace game {

const std::string appPackageId = TIDYHOME_APP_PACKAGE_ID;
const std::string developerId = TIDYHOME_DEVELOPER_ID;

namespace {
int musicState = 1;
std::unique_ptr<GameApplication> theApplication;
} // namespace

int getMusicState() { return musicState; }
void setMusicState(int value) { musicState = value; }

GameApplication::GameApplication() { musicState = 1; }

bool GameApplication::start() {
    eng::Engine& e = eng::engine();
    e.ads.init();
    // The parents' corner keeps whether a run starts with music, and how loud the effects are.
    musicState = saved::musicOn() ? 1 : 0;
    if (saved::effectsVolume() != 100) e.audio.setEffectsVolume(saved::effectsVolumeFor(1.0f));
    e.assets.setSavedLanguage(saved::voiceLanguage());
    // The engine fixes the rest: 60 frames a second, the 1096 x 640 design space scaled uniformly
    // and centred in the window, no statistics on screen.
    e.director.runWithScene(scenes::create(scenes::Screen::Home));
    return true;
}

void GameApplication::enterBackground() { eng::engine().director.stopAnimation(); }

void GameApplication::enterForeground() { eng::engine().director.startAnimation(); }

} // namespace game

void nativeInit() {
    std::fprintf(stderr, "%s: native init\n", eng::kAppName);
    // The new object is in place before the previous one is destroyed, at the end of this scope.
    auto previous = std::exchange(game::theApplication, std::make_unique<game::GameApplication>());
}

eng::Application* application() { return game::theApplication.get(); }
