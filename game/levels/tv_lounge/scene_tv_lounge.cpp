#include "game/levels/tv_lounge/scene_tv_lounge.h"

#include "engine/sprite.h"

namespace game {

std::unique_ptr<eng::Scene> Scene_TV_Lounch::createScene() { return createRoomScene<Scene_TV_Lounch>("Scene_TV_Lounch"); }

bool Scene_TV_Lounch::setUp() {
    commonSetUp();
    setRoomVolumes();
    addChild(std::make_unique<eng::Sprite>("qvs_tv_louch_bg.jpg"), 0)->setPosition(548, 320);
    return true;
}

bool Scene_TV_Lounch::touchBegan(eng::Vec2 /*p*/) { return false; }

void Scene_TV_Lounch::touchMoved(eng::Vec2 /*p*/) {}

void Scene_TV_Lounch::touchEnded(eng::Vec2 /*p*/) {}

} // namespace game
