#include "game/levels/room_cleaning/scene_room_cleaning.h"

#include "engine/sprite.h"

namespace game {

std::unique_ptr<eng::Scene> Scene_Room_Cleaning::createScene() { return createRoomScene<Scene_Room_Cleaning>("Scene_Room_Cleaning"); }

bool Scene_Room_Cleaning::setUp() {
    commonSetUp();
    setRoomVolumes();
    addChild(std::make_unique<eng::Sprite>("qvs_rc_bg.jpg"), 0)->setPosition(548, 320);
    return true;
}

bool Scene_Room_Cleaning::touchBegan(eng::Vec2 /*p*/) { return false; }

void Scene_Room_Cleaning::touchMoved(eng::Vec2 /*p*/) {}

void Scene_Room_Cleaning::touchEnded(eng::Vec2 /*p*/) {}

} // namespace game
