#pragma once
// The clothes-washing corner: load, wash, unload and hang out four garments.
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "engine/action.h"
#include "engine/math.h"
#include "engine/sprite.h"
#include "game/levels/frame/room_kit.h"

namespace game {

inline constexpr int kClothesWashingObjects = 39;  ///< object numbers 0..38 (0 and 10 have no sprite)

/// The washing machine, the basket and four garments, then the sunny clothesline close-up.
class Scene_Clothes_Washing : public RoomScene<Scene_Clothes_Washing, kClothesWashingObjects> {
public:
    static constexpr const char* kSceneName = "Scene_Clothes_Washing";

    // Object numbers (index of the kit's object table). The machine's parts are full-size
    // overlays sharing its centre. Garment k = 1..4 of a family is the family's number + k - 1.
    static constexpr int kGarments = 4;  ///< garments in each family, and in the washing
    static constexpr int kMachine = 1;
    static constexpr int kDoorClosed = 2;
    static constexpr int kDoorHalfOpen = 3;
    static constexpr int kDoorOpen = 4;
    static constexpr int kStartButton = 5;
    static constexpr int kDrawerClosed = 6;
    static constexpr int kDrawerOpen = 7;
    static constexpr int kDetergent = 8;        ///< the detergent box
    static constexpr int kPowder = 9;           ///< the powder falling from it
    static constexpr int kBasketBack = 11;      ///< its box is where clean garments are dropped
    static constexpr int kBasketFront = 12;
    static constexpr int kDirtyCloth = 13;      ///< dirty garments in the basket, 13..16
    static constexpr int kDrumDirtyCloth = 17;  ///< the same lying dirty in the drum, 17..20
    static constexpr int kDrumCleanCloth = 21;  ///< clean garments in the drum, 21..24
    static constexpr int kLaundry = 25;         ///< the laundry spinning in the drum
    static constexpr int kCleanCloth = 26;      ///< clean garments carried to the basket and the line, 26..29
    static constexpr int kPeg = 30;             ///< pegs, 30..33
    static constexpr int kLine = 34;            ///< the clothesline; its box is where garments are hung
    static constexpr int kSun = 35;
    static constexpr int kSunshine = 36;
    static constexpr int kHand = 37;
    static constexpr int kArrow = 38;

    eng::Sprite* lineBackdrop = nullptr;  ///< the clothesline close-up's backdrop (unnumbered)

    /// Garment places, index 1..4: in the basket, in the drum, on the line, and the pegs above them.
    /// In the basket they lie side by side, each showing, and each has a place of its own that
    /// no other covers.
    const std::array<eng::Vec2, 5> basketPos{{{}, {185, 140}, {235, 108}, {80, 118}, {130, 95}}};
    const std::array<eng::Vec2, 5> drumPos{{{}, {812, 280}, {848, 274}, {800, 281}, {830, 265}}};
    const std::array<eng::Vec2, 5> linePos{{{}, {172, 293}, {448, 315}, {678, 316}, {922, 300}}};
    const std::array<eng::Vec2, 5> pegPos{{{}, {169, 386}, {444, 388}, {675, 380}, {920, 390}}};

    // The kit's selectedObject is the garment picked by the current touch (13..16 or 26..29).
    int currentCloth = 0;       ///< the garment last dropped into the drum or basket, or sent back to the drum
    int loadedCount = 0;        ///< garments dropped into the drum (0..kGarments)
    int basketCount = 0;        ///< clean garments dropped into the basket (0..kGarments)
    int hungCount = 0;          ///< garments hung on the line (0..kGarments)
    bool hangingStage = false;  ///< the clothesline close-up is open: a clean garment's drag hangs it

protected:
    bool touchBegan(eng::Vec2 p) override;
    void touchMoved(eng::Vec2 p) override;
    void touchEnded(eng::Vec2 p) override;

private:
    void createObjects() override;
    void begin() override;
    std::optional<IdleHint> idleHint() const override;
    void pick(int n);
    /// A garment released off its target spins back to where it came from.
    void sendBack(int n);
    /// The door closes (0.5 s after the last garment came in or out), then `next` runs.
    eng::ActionPtr closeDoorThen(std::function<void()> next);

    // The door and the dirty laundry.
    void start();
    void tapDoor();
    void doorHalfOpen();
    void doorWideOpen();
    void doorOpen();
    void dragIntoDrum(int n, eng::Vec2 p);
    void dropIntoDrum(int n);
    void inTheDrum();
    void doorClosing();
    void doorClosed();
    void drawerReady();

    // Detergent and the wash.
    void tapDrawer();
    void pourDetergent();
    void drawerClosed();
    void startReady();
    void pressStart();
    void loadDrum();
    void wash();
    void unloadReady();
    void unloadHint();

    // The clean laundry into the basket.
    void takeFromDrum(int k);
    void dragIntoBasket(int n, eng::Vec2 p);
    void dropIntoBasket(int n);
    void inTheBasket();

    // The clothesline.
    void leaveTheLaundryRoom();
    void openTheClothesline();
    void basketReturns();
    void hangingHint();
    void dragOntoLine(int n, eng::Vec2 p);
    void hang(int n);
    void onTheLine();
};

} // namespace game
