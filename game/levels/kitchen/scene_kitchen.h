#pragma once
// The kitchen: spray the germs in the fridge, throw away rotten food and trash, brush the floor,
// wash, rinse and put away the dishes, store fresh food and close the fridge.
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "engine/math.h"
#include "engine/particles.h"
#include "engine/sprite.h"
#include "game/levels/frame/level_frame.h"

namespace game {

/// Twelve tasks in a fixed chain, each done by dragging one item onto its target or by a tap.
class Scene_Kitchen : public game::LevelFrame {
public:
    static std::unique_ptr<eng::Scene> createScene();
    bool setUp();

    // Object numbers. Families: germ k is k (1..4), floor stain k is 4 + k (1..3), rotten food k
    // is 19 + k (1..4), fresh food k is 23 + k (1..4), trash k is 31 + k (1..3).
    static constexpr int kGerm = 1, kDirt = 5, kRotten = 20, kFreshFood = 24, kTrash = 32;
    static constexpr int kOpenFridge = 8, kClosedFridge = 9;
    static constexpr int kClosedTap = 10, kOpenTap = 11, kTapWater = 12, kSinkWater = 13, kRinseSplash = 14;
    static constexpr int kSoapDrop = 15, kBowlFroth = 16, kDustbin = 17, kDustbinBack = 18, kPanFroth = 19;
    static constexpr int kSpray = 35, kBowl = 36, kBowlDirt = 37, kDirtyPan = 38, kCleanPan = 39;
    static constexpr int kBrush = 40, kSponge = 41, kDishSoap = 42, kSpoon1 = 43, kSpoon2 = 44;
    /// Object numbers 1..44 index the three arrays below; 0 and 28..31 hold no sprite.
    static constexpr int kObjectCount = 45;
    std::array<eng::Sprite*, kObjectCount> objectSprite{};  ///< the numbered sprites
    std::array<eng::Rect, kObjectCount> objectRect{};       ///< their boxes, taken when a touch begins
    std::array<bool, kObjectCount> objectEnabled{};         ///< true while the object may be picked or tapped
    eng::Sprite* hintHand = nullptr;                        ///< "qvs_hand.png", bobbing
    eng::Sprite* hintArrow = nullptr;                       ///< "qvs_arrow.png", bobbing
    eng::ParticleEmitter* sprayEmitter = nullptr;           ///< "p_spray1.plist", a puff on each germ

    // Position tables, index 1-based (germs, stains and rotten food 1..4 or 1..3).
    const std::array<eng::Vec2, 5> germPos{{{}, {178, 490}, {272, 585}, {186, 600}, {278, 490}}};
    const std::array<eng::Vec2, 4> dirtPos{{{}, {851, 123}, {625, 66}, {710, 143}}};
    const std::array<eng::Vec2, 5> rottenPos{{{}, {200, 480}, {266, 578}, {194, 572}, {282, 480}}};
    const std::array<eng::Vec2, 5> sprayPos{{{}, {230, 510}, {296, 608}, {224, 602}, {312, 510}}};
    const std::array<eng::Vec2, 5> foodPos{{{}, {126, 273}, {215, 343}, {113, 334}, {220, 273}}};
    const std::array<eng::Vec2, 4> trashPos{{{}, {600, 190}, {750, 157}, {510, 300}}};

    int selectedObject = 0;   ///< the item picked by the current touch
    bool dragLive = false;    ///< the current touch still carries its item (cleared by a drop, not a release)
    bool rinsePhase = false;  ///< the tap is open: the bowl and the pan go under the water
    int germIndex = 0;        ///< germs sprayed so far (0..4); the next germ is germIndex + 1
    int currentRotten = 0;    ///< rotten food item being carried (1..4)
    int rottenDone = 0;       ///< rotten items in the dustbin (0..4)
    int currentTrash = 0;     ///< trash item being carried (1..3)
    int trashDone = 0;        ///< trash items in the dustbin (0..3)
    int foodStored = 0;       ///< fresh food items in the fridge (0..4)
    std::array<int, 4> dirtCount{};  ///< brushing progress of stain k = 1..3, 0..200 in steps of 2
    std::array<int, 4> dirtTick{};   ///< brushing sound throttle of stain k = 1..3
    int sinkItems = 0;        ///< dishes put into the sink (0..2)
    int spongeTick = 0;       ///< sponge sound throttle
    int scrubCount = 0;       ///< scrubbing progress, 0..150 in steps of 2
    int rinsedItems = 0;      ///< dishes rinsed (0..2)
    int spoonsHung = 0;       ///< spoons hung on the rack (0..2)

protected:
    bool touchBegan(eng::Vec2 p) override;
    void touchMoved(eng::Vec2 p) override;
    void touchEnded(eng::Vec2 p) override;
    std::unique_ptr<eng::Scene> freshScene() const override { return createScene(); }

private:
    eng::Sprite* addObject(int number, const std::string& file, eng::Vec2 at, int z);
    void createObjects();
    bool available(int n, eng::Vec2 p) const;
    int pickFromFirstList(eng::Vec2 p) const;
    int pickFromSecondList(eng::Vec2 p) const;
    void pick(int n);
    /// Puts a carried item under the finger; a homing move it still has is dropped.
    void place(int n, eng::Vec2 at);
    /// Sends an item to `to` over 0.5 s, then runs `done`; place() cancels the move.
    void sendTo(int n, eng::Vec2 to, std::function<void()> done = {});
    void showHint(eng::Sprite* hint, eng::Vec2 at);
    void sendBack(int n);

    // Task 1: spray the germs.
    void dropSpray();
    void sprayGerm();
    void germsGone();
    // Tasks 2 and 3: rotten food and trash into the dustbin.
    void dropRotten(int n);
    void rottenGone();
    void dropTrash(int n);
    void trashGone();
    void brushArrives();
    // Task 4: brush the floor stains.
    void brushStains(eng::Vec2 p);
    void releaseBrush();
    void brushPutAway();
    // Tasks 5 to 7: the dishes into the sink, dish soap, scrubbing.
    void dishIntoSink(int n);
    void dishInSink();
    void dropSoap();
    void pour();
    void soapDone();
    void scrub();
    // Tasks 8 and 9: the tap and rinsing.
    void openTap();
    void rinseBowl();
    void rinsePan();
    void panDone();
    // Task 10: the spoons.
    void hangSpoon(int n);
    void spoonHung(bool spoonTwoLast);
    // Tasks 11 and 12: fresh food into the fridge, the door.
    void storeFood(int n);
    void foodIn();
    void closeFridge();
    void doorCloses();
};

} // namespace game
