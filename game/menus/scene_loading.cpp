#include "game/menus/scene_loading.h"

#include <algorithm>

#include "engine/action.h"
#include "engine/engine.h"
#include "engine/viewport.h"
#include "engine/sprite.h"
#include "game/app/private_message.h"
#include "game/app/scenes.h"
#include "game/common/layer_scene.h"
#include "game/common/saved_state.h"

namespace game {

using namespace eng;

namespace {

constexpr Vec2 kBarCorner{229, 225};  // the bar's lower-left corner
constexpr float kBarWidth = 638;
constexpr float kBroomHeight = 368;   // its bristles (lower left in the picture) sweep the bar's top
constexpr float kBristlesLeft = 30;   // how far left of the broom's middle its bristles are
constexpr float kBroomFollows = 0.12f;  // the share of the way to the bar's end it goes each frame
constexpr float kSweepAngle = 18;
constexpr double kSweepSeconds = 0.3;

// The bubbles: where each rises (x), how high it starts and how long a rise from below the
// screen to above it takes. Fixed, so that every run looks the same and draws no random numbers.
struct BubbleRise {
    float x, startY;
    double seconds;
};
constexpr BubbleRise kBubbleRises[Scene_Loading::kBubbles] = {
    {110, 80, 8.0}, {250, 420, 9.5}, {390, 200, 7.5}, {520, 560, 9.0},
    {660, 20, 8.5}, {800, 330, 7.0}, {930, 150, 9.5}, {1030, 480, 8.0},
};
// Where a rise starts and ends: out of sight below and above the scene, also on a 4:3 screen,
// which shows 91 points more above and below the safe area.
constexpr float kBubbleBelow = -150;
constexpr float kBubbleAbove = 790;
constexpr float kWobble = 18;
constexpr double kWobbleSeconds = 1.2;
constexpr double kPopSeconds = 0.15;
constexpr float kPopScale = 1.6f;
constexpr double kBackAfter = 1.0;  // a popped bubble starts a new rise from below

// A bubble's endless sway from side to side as it rises.
ActionPtr wobbling() { return forever(seq(moveBy(kWobbleSeconds, {kWobble, 0}), moveBy(kWobbleSeconds, {-kWobble, 0}))); }

// The pack's bundle of each room by `level`, for a host whose pack still arrives (the browser's).
constexpr const char* kRoomFiles[scenes::kRoomCount] = {"kitchen", "room_cleaning", "tv_lounge",
                                                        "clothes_washing", "balcony", "bathroom"};

// How much of room `level`'s files has arrived, 0..1 (1 for a number that is no room).
float roomArrived(int level) {
    return level >= 0 && level < scenes::kRoomCount ? engine().assets.arrived(kRoomFiles[level]) : 1;
}

} // namespace

std::unique_ptr<Scene> Scene_Loading::createScene() { return createLayerScene<Scene_Loading>("Scene_Loading"); }

bool Scene_Loading::setUp() {
    // No key handler: the back key waits for the room. Touches only pop the bubbles.
    addChild(std::make_unique<Sprite>(engine().textures, "qvr_selection_bg.jpg"), 1)->setPosition(kDesignCentre);
    addChild(std::make_unique<Sprite>(engine().textures, "qvr_bar_bg.png"), 2)->setPosition(548, 270);
    loadingBar = addChild(std::make_unique<ProgressBar>(engine().textures, "qvr_bar.png"), 13);
    loadingBar->setAnchor({0, 0});
    loadingBar->setPosition(kBarCorner);
    loadingBar->setPercent(0);
    createBroom();
    createBubbles();

    auto stepAction = [this] { return call([this] { step(); }); };
    run(seq(stepAction(), wait(0.5), stepAction(), wait(0.5), stepAction(), wait(0.5), stepAction(), wait(0.5),
            stepAction(), wait(0.5), wait(0.5),
            stepAction(), wait(0.5), stepAction(), wait(0.5), stepAction(), wait(0.5), stepAction(), stepAction(),
            call([] { privateMessage("showSlot2"); }),
            wait(2),
            call([this] { openRoom(); })));
    return true;
}

// ---------------------------------------------------------------- the broom and the bubbles

void Scene_Loading::createBroom() {
    broom = addChild(std::make_unique<Sprite>(engine().textures, "qvr_loading_broom.png"), 14);
    broom->setPosition(kBarCorner.x + kBristlesLeft, kBroomHeight);
    broom->run(forever(seq(rotateTo(kSweepSeconds, kSweepAngle), rotateTo(kSweepSeconds, -kSweepAngle))));
    // It glides after the bar's end as the bar fills, a share of the way each frame.
    broom->run(forever(seq(call([this] {
                                const float end = kBarCorner.x + kBarWidth * loadingBar->percent() / 100 + kBristlesLeft;
                                const Vec2 at = broom->position();
                                broom->setPosition(at.x + (end - at.x) * kBroomFollows, kBroomHeight);
                            }),
                            wait(kFrameSeconds))));
}

void Scene_Loading::createBubbles() {
    for (int k = 0; k < kBubbles; ++k) {
        Sprite* b = addChild(std::make_unique<Sprite>(engine().textures, "qvr_loading_bubble.png"), 20);
        bubbles[k] = b;
        const BubbleRise& r = kBubbleRises[k];
        b->setPosition(r.x, r.startY);
        // The first rise starts part-way up; later ones take the whole way at the same speed.
        const double first = r.seconds * (kBubbleAbove - r.startY) / (kBubbleAbove - kBubbleBelow);
        b->run(seq(moveBy(first, {0, kBubbleAbove - r.startY}), call([this, k] { rise(k); })));
        b->run(wobbling());
    }
    setTouchHandlers({.began = [this](Vec2 p) { return popBubbleAt(p); }, .moved = {}, .ended = {}});
}

void Scene_Loading::rise(int k) {
    Sprite* b = bubbles[k];
    const BubbleRise& r = kBubbleRises[k];
    b->setPosition(r.x, kBubbleBelow);
    b->run(seq(moveBy(r.seconds, {0, kBubbleAbove - kBubbleBelow}), call([this, k] { rise(k); })));
}

bool Scene_Loading::popBubbleAt(Vec2 p) {
    for (int k = 0; k < kBubbles; ++k) {
        Sprite* b = bubbles[k];
        const Rect box = b->boundingBox();
        if (popping[k] || box.size.width <= 0 || !box.contains(p)) continue;
        engine().audio.playEffect("m_btn.mp3");
        popping[k] = true;
        b->stopAllActions();
        b->run(seq(spawn(scaleTo(kPopSeconds, kPopScale), fadeOut(kPopSeconds)), wait(kBackAfter), call([this, b, k] {
                       b->setScale(1);
                       b->setOpacity(255);
                       popping[k] = false;
                       rise(k);
                       b->run(wobbling());
                   })));
        return true;
    }
    return false;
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
}

} // namespace game
