#pragma once
// The clothes-washing corner: load, wash, unload and hang out four garments.
#include <array>
#include <memory>
#include <string>

#include "engine/math.h"
#include "engine/sprite.h"
#include "game/levels/frame/level_frame.h"

namespace game {

/// The washing machine, the basket and four garments, then the sunny clothesline close-up.
class Scene_Clothes_Washing : public game::LevelFrame {
public:
    static std::unique_ptr<eng::Scene> createScene();
    bool setUp();

    /// Object numbers 1..38 index the three arrays below; 0 and 10 hold no sprite.
    static constexpr int kObjectCount = 39;
    std::array<eng::Sprite*, kObjectCount> objectSprite{};  ///< the numbered sprites
    std::array<eng::Rect, kObjectCount> objectRect{};       ///< their boxes, taken when a touch begins
    std::array<bool, kObjectCount> objectEnabled{};         ///< true while the object may be tapped or picked
    eng::Sprite* lineBackdrop = nullptr;                    ///< the clothesline close-up's backdrop (unnumbered)

    /// Garment places, index 1..4: in the basket, in the drum, on the line, and the pegs above them.
    const std::array<eng::Vec2, 5> basketPos{{{}, {190, 114}, {174, 104}, {109, 103}, {130, 95}}};
    const std::array<eng::Vec2, 5> drumPos{{{}, {812, 280}, {848, 274}, {800, 281}, {830, 265}}};
    const std::array<eng::Vec2, 5> linePos{{{}, {172, 293}, {448, 315}, {678, 316}, {922, 300}}};
    const std::array<eng::Vec2, 5> pegPos{{{}, {169, 386}, {444, 388}, {675, 380}, {920, 390}}};

    int selectedObject = 0;     ///< the garment picked by the current touch (13..16 or 26..29)
    int currentCloth = 0;       ///< the garment last dropped into the drum or basket, or sent back to the drum
    bool dragLive = false;      ///< the current touch still carries its garment
    int loadedCount = 0;        ///< garments dropped into the drum (0..4)
    int basketCount = 0;        ///< clean garments dropped into the basket (0..4)
    int hungCount = 0;          ///< garments hung on the line (0..4)
    bool hangingStage = false;  ///< the clothesline close-up is open: a clean garment's drag hangs it

protected:
    bool touchBegan(eng::Vec2 p) override;
    void touchMoved(eng::Vec2 p) override;
    void touchEnded(eng::Vec2 p) override;
    std::unique_ptr<eng::Scene> freshScene() const override { return createScene(); }

private:
    eng::Sprite* addObject(int number, const std::string& file, eng::Vec2 at, int z);
    void createObjects();
    bool hits(int number, eng::Vec2 p) const;
    void showHint(int number, eng::Vec2 at);
    void setShown(int number, bool shown);

    // Steps, in the order the room goes through them.
    void start();
    void tapDoor();
    void doorHalfOpen();
    void doorOpen();
    void pick(int n);
    void dropIntoDrum(int n);
    void inTheDrum(int n);
    void doorClosing();
    void doorClosed();
    void tapDrawer();
    void pourDetergent();
    void drawerClosed();
    void pressStart();
    void loadDrum();
    void wash();
    void unloadReady();
    void takeFromDrum(int k);
    void dropIntoBasket(int n);
    void inTheBasket();
    void leaveTheLaundryRoom();
    void openTheClothesline();
    void basketReturns();
    void hang(int n);
    void onTheLine();
    void sendBack(int n);
};

} // namespace game
