#pragma once
// The kitchen: spray the germs in the fridge, throw away rotten food and trash, brush the floor,
// wash, rinse and put away the dishes, store fresh food and close the fridge.
#include <array>
#include <optional>

#include "engine/math.h"
#include "engine/particles.h"
#include "game/levels/frame/room_kit.h"

namespace game {

inline constexpr int kKitchenObjects = 45;  ///< object numbers 1..44; 0, 30 and 31 hold no sprite

/// Twelve tasks in a fixed chain, each done by dragging one item onto its target or by a tap.
class Scene_Kitchen : public RoomScene<Scene_Kitchen, kKitchenObjects> {
public:
    static constexpr const char* kSceneName = "Scene_Kitchen";

    // Object numbers (index of the kit's object table). Families: germ k is kGerm + k - 1
    // (k = 1..4), floor stain k is kDirt + k - 1 (1..3), rotten food k is kRotten + k - 1 (1..4),
    // fresh food k is kFreshFood + k - 1 (1..4), trash k is kTrash + k - 1 (1..3).
    static constexpr int kGerm = 1;
    static constexpr int kDirt = 5;
    static constexpr int kOpenFridge = 8;
    static constexpr int kClosedFridge = 9;
    static constexpr int kClosedTap = 10;
    static constexpr int kOpenTap = 11;
    static constexpr int kTapWater = 12;
    static constexpr int kSinkWater = 13;
    static constexpr int kRinseSplash = 14;
    static constexpr int kSoapDrop = 15;
    static constexpr int kBowlFroth = 16;
    static constexpr int kDustbin = 17;
    static constexpr int kDustbinBack = 18;
    static constexpr int kPanFroth = 19;
    static constexpr int kRotten = 20;     ///< rotten food 1, also the spray bottle's target
    static constexpr int kFreshFood = 24;
    static constexpr int kHand = 28;       ///< hint hand (a number the tasks leave free)
    static constexpr int kArrow = 29;      ///< hint arrow
    static constexpr int kTrash = 32;
    static constexpr int kSpray = 35;
    static constexpr int kBowl = 36;
    static constexpr int kBowlDirt = 37;
    static constexpr int kDirtyPan = 38;
    static constexpr int kCleanPan = 39;   ///< hidden in the basin: the sink phase's target
    static constexpr int kBrush = 40;
    static constexpr int kSponge = 41;     ///< resting below the tap: the rinse phase's target
    static constexpr int kDishSoap = 42;
    static constexpr int kSpoon1 = 43;
    static constexpr int kSpoon2 = 44;

    eng::ParticleEmitter* sprayEmitter = nullptr;  ///< "p_spray1.plist", a puff on each germ

    // Position tables, index 1-based (germs, stains and rotten food 1..4 or 1..3).
    const std::array<eng::Vec2, 5> germPos{{{}, {178, 490}, {272, 585}, {186, 600}, {278, 490}}};
    const std::array<eng::Vec2, 4> dirtPos{{{}, {851, 123}, {625, 66}, {710, 143}}};
    const std::array<eng::Vec2, 5> rottenPos{{{}, {200, 480}, {266, 578}, {194, 572}, {282, 480}}};
    const std::array<eng::Vec2, 5> sprayPos{{{}, {230, 510}, {296, 608}, {224, 602}, {312, 510}}};
    const std::array<eng::Vec2, 5> foodPos{{{}, {126, 273}, {215, 343}, {113, 334}, {220, 273}}};
    const std::array<eng::Vec2, 4> trashPos{{{}, {600, 190}, {750, 157}, {522, 274}}};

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

private:
    /// When an item let go short of its target flies back: when no step runs, or only while the
    /// touch still carries it (an item used up on its target stays).
    enum class Back { WhileCarried, WhenIdle };
    /// How it turns on its way back.
    enum class Spin { None, HalfTurns, FullTurns };
    /// Where a carried item is dropped, and how it goes back when let go short.
    struct Route {
        int target;                          ///< the object whose box takes the drop
        eng::Vec2 probe;                     ///< the drop point, as an offset from the finger
        void (Scene_Kitchen::*step)(int n);  ///< what the drop (for the sponge: a counted move) does
        eng::Vec2 rest;                      ///< where it flies back to
        Back back = Back::WhileCarried;
        Spin spin = Spin::None;
        bool settles = false;                ///< stops the sounds on the way and pulses again at its place
    };
    Route route(int n) const;

    void createEmitters() override;
    void createObjects() override;
    void begin() override;
    std::optional<IdleHint> idleHint() const override;
    int pickFromFirstList(eng::Vec2 p) const;
    int pickFromSecondList(eng::Vec2 p) const;
    void pick(int n);
    /// Puts a carried item under the finger, with what travels with it (the bowl's dirt, froth).
    void carry(int n, eng::Vec2 p);
    /// Puts an item at `at`; a slide it still has is dropped.
    void place(int n, eng::Vec2 at);
    void sendBack(int n);
    /// A drop uses the item up: a step runs, the touch no longer carries it, it is disabled.
    void useUp(int n);

    // Task 1: spray the germs.
    void dropSpray(int n);
    void sprayGerm();
    void germsGone();
    // Tasks 2 and 3: rotten food and trash into the dustbin.
    void throwAway(int n);
    void rottenItemGone();
    void trashItemGone();
    void brushArrives();
    // Task 4: brush the floor stains.
    void brushStains(eng::Vec2 p);
    void releaseBrush();
    void brushPutAway();
    // Tasks 5 to 7: the dishes into the sink, dish soap, scrubbing.
    void dishIntoSink(int n);
    void dishInSink();
    void dropSoap(int n);
    void pour();
    void soapDone();
    void scrub(int n);
    // Tasks 8 and 9: the tap and rinsing.
    void openTap();
    void rinseBowl(int n);
    void bowlSplash();
    void bowlRinsed();
    void bowlDone();
    void rinsePan(int n);
    void panSplash();
    void panRinsed();
    void panDone();
    // Task 10: the spoons.
    void hangSpoon(int n);
    void spoonHung(bool spoonTwoLast);
    // Tasks 11 and 12: fresh food into the fridge, the door.
    void storeFood(int n);
    void foodPutAway();  ///< food stored: one more in the fridge; after the fourth the door may close
    void closeFridge();
    void doorCloses();
};

} // namespace game
