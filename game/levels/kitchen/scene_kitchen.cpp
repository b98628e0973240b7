#include "game/levels/kitchen/scene_kitchen.h"

#include "engine/sprite.h"

namespace game {

std::unique_ptr<eng::Scene> Scene_Kitchen::createScene() { return createRoomScene<Scene_Kitchen>("Scene_Kitchen"); }

bool Scene_Kitchen::setUp() {
    commonSetUp();
    setRoomVolumes();
    addChild(std::make_unique<eng::Sprite>("qvs_k_bg.jpg"), 0)->setPosition(548, 320);
    return true;
}

bool Scene_Kitchen::touchBegan(eng::Vec2 /*p*/) { return false; }

void Scene_Kitchen::touchMoved(eng::Vec2 /*p*/) {}

void Scene_Kitchen::touchEnded(eng::Vec2 /*p*/) {}

} // namespace game
