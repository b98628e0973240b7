#include "game/app/game_application.h"

#include <cstdio>
#include <memory>
#include <utility>

#include "engine/engine.h"
#include "game/menus/scene_home.h"
#include "game/app/entry.h"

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
    e.director.setDisplayStats(false);
    // The host's view draws the design space stretched to the whole window.
    e.director.setDesignResolution({1096, 640}, eng::ResolutionPolicy::ExactFit);
    e.director.setAnimationInterval(1.0 / 60);
    e.director.runWithScene(Scene_Home::createScene());
    return true;
}

void GameApplication::enterBackground() { eng::engine().director.stopAnimation(); }

void GameApplication::enterForeground() { eng::engine().director.startAnimation(); }

} // namespace game

void nativeInit() {
    std::fputs("tidyhome: native init\n", stderr);
    // The new object is in place before the previous one is destroyed, at the end of this scope.
    auto previous = std::exchange(game::theApplication, std::make_unique<game::GameApplication>());
}

eng::Application* application() { return game::theApplication.get(); }
