#pragma once
// The child's room: dresses into the basket, four things onto the shelf, the floor wiped and
// vacuumed, the desk lamp repaired in a close-up and the school bag packed in another.
#include <array>
#include <memory>
#include <optional>

#include "engine/math.h"
#include "game/levels/frame/room_kit.h"

namespace game {

inline constexpr int kRoomCleaningObjects = 41;  ///< object numbers 1..40; 0 is never used

/// A room of the level frame; its tasks run in a fixed chain, the last one ends the level.
class Scene_Room_Cleaning : public RoomScene<Scene_Room_Cleaning, kRoomCleaningObjects> {
public:
    static constexpr const char* kSceneName = "Scene_Room_Cleaning";

    // Object numbers (index of the kit's object table).
    static constexpr int kDresses = 3;
    static constexpr int kDress = 1;  ///< dress k = 1..kDresses is kDress + k - 1
    static constexpr int kBasketBack = 4;
    static constexpr int kBasketFront = 5;
    static constexpr int kBooks = 6;
    static constexpr int kSchoolBag = 7;
    static constexpr int kFootball = 8;
    static constexpr int kShoes = 9;
    static constexpr int kStain1 = 10;
    static constexpr int kStain2 = 11;
    static constexpr int kWiper = 12;
    static constexpr int kVacuum = 13;
    static constexpr int kDeskLamp = 14;
    static constexpr int kBackdrop = 15;
    static constexpr int kCloseUpBg = 16;
    static constexpr int kBagInside = 17;
    static constexpr int kBagFront = 18;
    static constexpr int kBagCap = 19;
    static constexpr int kBagHalfOpen = 20;
    static constexpr int kBagFullOpen = 21;
    static constexpr int kSidePocket1 = 22;
    static constexpr int kSidePocket2 = 23;
    static constexpr int kBook1 = 24;
    static constexpr int kBook2 = 25;
    static constexpr int kBook1InBag = 26;
    static constexpr int kBook2InBag = 27;
    static constexpr int kBottle = 28;
    static constexpr int kPen = 29;
    static constexpr int kPencil = 30;
    static constexpr int kRuler = 31;
    static constexpr int kCloseUpLamp = 32;
    static constexpr int kLampCap = 33;
    static constexpr int kBrokenBulb = 34;
    static constexpr int kWasteBasket = 35;
    static constexpr int kNewBulb = 36;
    static constexpr int kBulbLight = 37;
    static constexpr int kHand = 38;
    static constexpr int kArrow = 39;
    static constexpr int kShelf = 40;  ///< hidden; only its box is used, as the shelf

    /// A thing that goes onto the shelf when its turn comes, in the table's order.
    struct ShelfItem {
        int number;
        const char* image;
        eng::Vec2 lies;     ///< where it lies about the room, and flies back to when let go
        eng::Vec2 onShelf;  ///< its place on the shelf
        eng::Vec2 hint;     ///< where the hand points at it when its turn comes
    };
    static constexpr std::array<ShelfItem, 4> kShelfItems{{
        {kBooks, "qvr_rc_books.png", {308, 300}, {53, 433}, {308, 430}},
        {kSchoolBag, "qvr_rc_bag.png", {415, 321}, {160, 452}, {415, 430}},
        {kFootball, "qvr_rc_football.png", {767, 79}, {85, 274}, {767, 170}},
        {kShoes, "qvr_rc_shoes.png", {1035, 141}, {182, 281}, {1035, 241}},
    }};
    /// The row of shelf item `n` (kBooks..kShoes).
    static constexpr const ShelfItem& shelfItem(int n) { return kShelfItems[n - kBooks]; }

    /// Where dress k (1..3) lies on the floor.
    const std::array<eng::Vec2, 4> dressPos{{{}, {300, 190}, {310, 80}, {100, 150}}};
    /// Where the pen, the pencil and the ruler (index 1..3 for objects 29..31) wait beside the open bag.
    const std::array<eng::Vec2, 4> penPos{{{}, {800, 480}, {800, 325}, {800, 170}}};

    eng::Sprite* litLamp = nullptr;  ///< the mended desk lamp (unnumbered), shown as its close-up closes

    // The kit's selectedObject is the item carried by the current touch (for shelf items: whose turn it is).
    int dressesDone = 0;      ///< dresses in the basket (0..3)
    int shelfDone = 0;        ///< items on the shelf (0..4)
    int pensDone = 0;         ///< writing tools in the bag (0..3)
    int wipeCount = 0;        ///< wiping of stain 2, 0..200 in steps of 2
    int vacuumCount = 0;      ///< vacuuming of stain 1, 0..200 in steps of 2
    bool bulbFitted = false;  ///< the new bulb is in: a tap on the lamp cap puts it back
    bool bagPhase = false;    ///< the lamp is repaired: a tap on the school bag opens its close-up

protected:
    bool touchBegan(eng::Vec2 p) override;
    void touchMoved(eng::Vec2 p) override;
    void touchEnded(eng::Vec2 p) override;

private:
    void createObjects() override;
    void begin() override;
    std::optional<IdleHint> idleHint() const override;
    /// Where a press of the one switch puts its finger down on object `n`: where `n` is now (a
    /// tool still sliding in is caught on its way), less how far it hangs from the finger, so
    /// that it does not jump as it is carried.
    eng::Vec2 fingerOn(int n) const;
    /// Where a press taps object `n` with the hand at `hand`: where the fingertip points, brought
    /// just inside `n` where the hand points from just above it.
    eng::Vec2 tapOn(int n, eng::Vec2 hand) const;
    /// The item under the finger follows it from now on (the vacuum cleaner starts its motor,
    /// everything else clicks); the touch is claimed.
    bool carry(int n);
    /// Where item `n` waits for the finger, and flies back to when let go off its target.
    eng::Vec2 waitingPlace(int n) const;
    void sendBack(int n);

    // Dresses and shelf items.
    void dropDress(int k);
    void dressInBasket(int k);
    void dropOnShelf(int n);
    void itemOnShelf(int n);
    // Wiper and vacuum cleaner.
    void wipe(eng::Vec2 p);
    void vacuumArrives();
    void vacuum(eng::Vec2 p);
    void lampEnabled();
    /// One counted rubbing move: the throttled sound, then the stain fades at fixed counts.
    void rub(int& count, int stain);
    // The lamp close-up.
    void openLamp();
    void takeCapOff();
    void throwBulb();
    void bulbThrown();
    void newBulbArrives();
    void fitBulb();
    void bulbDone();
    void putCapBack();
    void lampFixed();
    void closeLamp();
    void bagEnabled();
    // The bag close-up.
    void openBagCloseUp();
    void openBag();
    void bagOpen();
    void packBook(int n);
    void book1Packed();
    void book2Packed();
    void toolsArrive();
    void packTool(int n);
    void toolPacked(int n);
    void packBottle();
    void bottlePacked();
    void closeBag();
};

} // namespace game
