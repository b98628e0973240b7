#pragma once
// The child's room: dresses into the basket, four things onto the shelf, the floor wiped and
// vacuumed, the desk lamp repaired in a close-up and the school bag packed in another.
#include <array>
#include <memory>
#include <string>

#include "engine/math.h"
#include "engine/sprite.h"
#include "game/levels/frame/level_frame.h"

namespace game {

/// A room of the level frame; its tasks run in a fixed chain, the last one ends the level.
class Scene_Room_Cleaning : public game::LevelFrame {
public:
    static std::unique_ptr<eng::Scene> createScene();
    bool setUp();

    // Object numbers that the steps name (the dresses are 1..3, the shelf items 6..9, the
    // writing tools 29..31).
    static constexpr int kBasketBack = 4;
    static constexpr int kBasketFront = 5;
    static constexpr int kBooks = 6;
    static constexpr int kSchoolBag = 7;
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
    static constexpr int kBook1 = 24;
    static constexpr int kBook2 = 25;
    static constexpr int kBook1InBag = 26;
    static constexpr int kBook2InBag = 27;
    static constexpr int kBottle = 28;
    static constexpr int kPen = 29;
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
    static constexpr int kObjectCount = 41;  ///< numbers 1..40; entry 0 is never used

    std::array<eng::Sprite*, kObjectCount> objectSprite{};  ///< the numbered sprites
    std::array<eng::Rect, kObjectCount> objectRect{};       ///< their boxes, taken when a touch begins
    std::array<bool, kObjectCount> objectEnabled{};         ///< true while the object may be tapped or picked

    /// Where dress k (1..3) lies on the floor.
    const std::array<eng::Vec2, 4> dressPos{{{}, {300, 190}, {310, 80}, {100, 150}}};
    /// Where shelf item n (6..9) lies about the room, and its place on the shelf.
    const std::array<eng::Vec2, 10> itemPos{{{}, {}, {}, {}, {}, {}, {308, 300}, {415, 321}, {767, 79}, {1035, 141}}};
    const std::array<eng::Vec2, 10> shelfPos{{{}, {}, {}, {}, {}, {}, {53, 433}, {160, 452}, {85, 274}, {182, 281}}};
    /// Where the pen, the pencil and the ruler (index 1..3 for objects 29..31) wait beside the open bag.
    const std::array<eng::Vec2, 4> penPos{{{}, {800, 480}, {800, 325}, {800, 170}}};

    int selectedObject = 0;   ///< the item carried by the current touch (for shelf items: whose turn it is)
    int currentItem = 0;      ///< the dress, shelf item or writing tool last carried
    bool dragLive = false;    ///< the current touch still carries its item
    int dressesDone = 0;      ///< dresses in the basket (0..3)
    int shelfDone = 0;        ///< items on the shelf (0..4)
    int pensDone = 0;         ///< writing tools in the bag (0..3)
    int soundTick = 0;        ///< throttle of the wiper's and the vacuum cleaner's sound
    int wipeCount = 0;        ///< wiping of stain 2, 0..200 in steps of 2
    int vacuumCount = 0;      ///< vacuuming of stain 1, 0..200 in steps of 2
    bool bulbFitted = false;  ///< the new bulb is in: a tap on the lamp cap puts it back
    bool bagPhase = false;    ///< the lamp is repaired: a tap on the school bag opens its close-up

protected:
    bool touchBegan(eng::Vec2 p) override;
    void touchMoved(eng::Vec2 p) override;
    void touchEnded(eng::Vec2 p) override;
    std::unique_ptr<eng::Scene> freshScene() const override { return createScene(); }

private:
    eng::Sprite* addObject(int number, const std::string& file, eng::Vec2 at, int z);
    void createObjects();
    bool hits(int number, eng::Vec2 p) const;
    void setShown(int number, bool shown);
    /// Places a bobbing hint (hand or arrow) at `at` and shows it.
    void showHint(int number, eng::Vec2 at);
    /// The item under the finger follows it from now on.
    void pick(int n);
    /// Flies `n` to `to` over `seconds` (a move that a pick or a release may cut short).
    void fly(int n, eng::Vec2 to, double seconds);
    void sendBack(int n);

    // Dresses and shelf items.
    void dropDress(int k);
    void dressInBasket();
    void dropOnShelf(int n);
    void itemOnShelf();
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
    void toolPacked();
    void packBottle();
    void bottlePacked();
    void closeBag();
};

} // namespace game
