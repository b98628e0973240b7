/*
 * Builds a new scene for a screen or a room number and passes it through prepared(), so the break
 * reminder is in place before the caller runs it. Rooms come from a table indexed by the `level`
 * number.
 */
#include "game/app/scenes.h"

#include "game/corner/break_reminder.h"
#include "game/levels/balcony/scene_balcony.h"
#include "game/levels/bathroom/scene_bathroom.h"
#include "game/levels/clothes_washing/scene_clothes_washing.h"
#include "game/levels/kitchen/scene_kitchen.h"
#include "game/levels/room_cleaning/scene_room_cleaning.h"
#include "game/levels/tv_lounge/scene_tv_lounge.h"
#include "game/menus/scene_home.h"
#include "game/menus/scene_loading.h"
#include "game/menus/scene_selection.h"

namespace game::scenes {

namespace {
using Factory = std::unique_ptr<eng::Scene> (*)();

// In the order of the room list, which is the order of `level`.
constexpr Factory kRooms[kRoomCount] = {
    Scene_Kitchen::createScene, Scene_Room_Cleaning::createScene, Scene_TV_Lounch::createScene,
    Scene_Clothes_Washing::createScene, Scene_Balcony::createScene, Scene_Bathroom::createScene,
};
} // namespace

std::unique_ptr<eng::Scene> create(Screen screen) {
    switch (screen) {
    case Screen::Home: return prepared(Scene_Home::createScene());
    case Screen::Selection: return prepared(Scene_Selection::createScene());
    case Screen::Loading: return prepared(Scene_Loading::createScene());
    }
    return nullptr;
}

std::unique_ptr<eng::Scene> room(int level) {
    // saved::level() hands back the stored number unchecked; 6 or -1 gives nullptr here instead of
    // reading outside the table.
    if (level < 0 || level >= kRoomCount) return nullptr;
    return prepared(kRooms[level]());
}

// The break setting is read at this moment: a scene built while it is 0 carries no reminder. A
// null scene comes back null.
std::unique_ptr<eng::Scene> prepared(std::unique_ptr<eng::Scene> scene) { return BreakReminder::addTo(std::move(scene)); }

} // namespace game::scenes
