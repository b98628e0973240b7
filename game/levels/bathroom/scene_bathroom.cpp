#include "game/levels/bathroom/scene_bathroom.h"

#include "engine/sprite.h"

namespace game {

std::unique_ptr<eng::Scene> Scene_Bathroom::createScene() { return createRoomScene<Scene_Bathroom>("Scene_Bathroom"); }

bool Scene_Bathroom::setUp() {
    commonSetUp();
    setRoomVolumes();
    addChild(std::make_unique<eng::Sprite>("qvr_bth_bg.jpg"), 0)->setPosition(548, 320);
    return true;
}

bool Scene_Bathroom::touchBegan(eng::Vec2 /*p*/) { return false; }

void Scene_Bathroom::touchMoved(eng::Vec2 /*p*/) {}

void Scene_Bathroom::touchEnded(eng::Vec2 /*p*/) {}

} // namespace game
