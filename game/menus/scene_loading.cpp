#include "game/menus/scene_loading.h"

#include <algorithm>

#include "engine/action.h"
#include "engine/engine.h"
#include "engine/sprite.h"
#include "game/app/private_message.h"
#include "game/app/scenes.h"
#include "game/common/saved_state.h"

namespace game {

using namespace eng;

namespace {

// The pack's bundle of each room by `level`, for a host whose pack still arrives (the browser's).
constexpr const char* kRoomFiles[scenes::kRoomCount] = {"kitchen", "room_cleaning", "tv_lounge",
                                                        "clothes_washing", "balcony", "bathroom"};

// How much of room `level`'s files has arrived, 0..1 (1 for a number that is no room).
float roomArrived(int level) {
    return level >= 0 && level < scenes::kRoomCount ? engine().assets.arrived(kRoomFiles[level]) : 1;
}

} // namespace

std::unique_ptr<Scene> Scene_Loading::createScene() {
    auto scene = std::make_unique<Scene>("Scene_Loading");
    auto layer = std::make_unique<Scene_Loading>();
    if (layer->setUp()) scene->addChild(std::move(layer));
    return scene;
}

bool Scene_Loading::setUp() {
    // No touch listener and no key handler: this screen takes no input.
    addChild(std::make_unique<Sprite>("qvr_selection_bg.jpg"), 1)->setPosition(548, 320);
    Sprite* title = addChild(std::make_unique<Sprite>("qvr_loading_1.png"), 2);
    title->setPosition(548, 170);
    title->run(forever(seq(scaleTo(0.5, 1.1f, 1.0f), wait(1), scaleTo(0.5, 1.0f), wait(1))));
    addChild(std::make_unique<Sprite>("qvr_bar_bg.png"), 2)->setPosition(548, 270);
    loadingBar = addChild(std::make_unique<ProgressBar>("qvr_bar.png"), 13);
    loadingBar->setAnchor({0, 0});
    loadingBar->setPosition(229, 225);
    loadingBar->setPercent(0);

    auto stepAction = [this] { return call([this] { step(); }); };
    run(seq(stepAction(), wait(0.5), stepAction(), wait(0.5), stepAction(), wait(0.5), stepAction(), wait(0.5),
            stepAction(), wait(0.5), wait(0.5),
            stepAction(), wait(0.5), stepAction(), wait(0.5), stepAction(), wait(0.5), stepAction(), stepAction(),
            call([] { privateMessage("showSlot2"); }),
            wait(2),
            call([this] { openRoom(); })));
    return true;
}

void Scene_Loading::step() {
    loadPercent += 10;
    loadingBar->setPercent(std::min(static_cast<float>(loadPercent), 100 * roomArrived(saved::level())));
}

void Scene_Loading::openRoom() {
    // Files still arriving: the bar shows how far they are and the room opens once they are here.
    if (float arrived = roomArrived(saved::level()); arrived < 1) {
        loadingBar->setPercent(100 * arrived);
        run(seq(wait(kFrameSeconds), call([this] { openRoom(); })));
        return;
    }
    auto room = scenes::room(saved::level());
    if (!room) room = scenes::create(scenes::Screen::Selection);  // not a room: let the player pick again
    engine().director.replaceScene(std::move(room), 0.8);
    // While this screen fades out, the room's pictures are decoded a few a frame, so none waits
    // when the room shows.
    run(forever(seq(call([] { engine().textures.decodeAhead(4); }), wait(kFrameSeconds))));
}

} // namespace game
