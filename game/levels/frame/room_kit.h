#pragma once
// The room kit: what every room builds its steps from. A room's objects are numbered; each has
// a sprite, a box (taken when a touch begins) and an enabled flag. The kit adds them, hit-tests
// them, places the bobbing hint hand and arrow on screen, throttles the rubbing sounds and slides
// tools in and out in a way a finger may cut short. It also holds the steps every room takes the
// same way: a tap awaited and taken, a tool picked up, brought in and put away, a drop on its
// target, a throw into a bin, a stain faded, a task celebrated with sparkles and praise.
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "engine/action.h"
#include "engine/engine.h"
#include "engine/math.h"
#include "engine/sprite.h"
#include "game/common/layer_scene.h"
#include "game/common/my_class.h"
#include "game/common/saved_state.h"
#include "game/levels/frame/level_frame.h"

namespace game {

inline void play(const char* file) { eng::engine().audio.playEffect(file); }

/// An action that plays a sound effect.
inline eng::ActionPtr playing(const char* file) {
    return eng::call([file] { play(file); });
}

/// The sparkle's sound, played as a task is done.
inline constexpr const char* kSparkleSound = "m_sparking.mp3";
/// Seconds from a done task's sparkle to its praise line: the burst's length.
inline constexpr double kPraiseAfter = 0.5;
/// Seconds a tool takes to slide in to its rest or out of sight.
inline constexpr double kToolSlide = 0.5;

/// Says one of the praise lines, picked at random.
inline void praise() { MyClass::DoneSound(7); }

/// An action that says one of the praise lines.
inline eng::ActionPtr praising() { return eng::call(praise); }

/// Every rubbing counter's end value; it counts in steps of 2.
inline constexpr int kRubDone = 200;
/// The opacity a stain fades through at a quarter, a half, three quarters and all of kRubDone,
/// and the one a lather or patch grows through.
inline constexpr std::array<uint8_t, 4> kFading{190, 125, 60, 0};
inline constexpr std::array<uint8_t, 4> kGrowing{60, 125, 190, 255};

/// How far the hint's bob carries it above and below its place, in points.
constexpr float kBobHeight = 10;

/// How low a calm hint's gentle fade goes (of 255), and how long each way takes, in seconds.
constexpr uint8_t kCalmHintOpacity = 110;
constexpr double kCalmHintSeconds = 1.2;

/// The hint hand's and arrow's endless bob about their place; with calm motion, a slow fade in
/// place instead.
inline eng::ActionPtr bob() {
    if (saved::calmMotion())
        return eng::forever(eng::seq(eng::fadeTo(kCalmHintSeconds, kCalmHintOpacity), eng::fadeTo(kCalmHintSeconds, 255)));
    return eng::forever(eng::seq(eng::moveBy(0.3, {0, kBobHeight}), eng::moveBy(0.3, {0, -kBobHeight})));
}

/// `count` half turns in a row, each taking `seconds`; it runs beside an object's moves.
inline eng::ActionPtr halfTurns(int count, double seconds) {
    return eng::repeat(count, eng::rotateBy(seconds, 180));
}

/// A throw into a bin, box or basket: with `sound` the thing flies over the opening, waits there
/// `hover` seconds and drops in in 0.1 s, spinning `turns` half turns of 0.2 s as it goes.
struct Throw {
    const char* sound;
    eng::Vec2 over;       ///< above the opening
    eng::Vec2 in;         ///< inside it
    double flight = 0.5;  ///< seconds to `over`
    double hover = 0;
    int turns = 2;
};

/// The throw `t`; `landed` runs as it lies in the bin.
inline eng::ActionPtr thrownInto(const Throw& t, std::function<void()> landed) {
    std::vector<eng::ActionPtr> steps;
    steps.push_back(playing(t.sound));
    steps.push_back(eng::moveTo(t.flight, t.over));
    if (t.hover > 0) steps.push_back(eng::wait(t.hover));
    steps.push_back(eng::moveTo(0.1, t.in));
    steps.push_back(eng::call(std::move(landed)));
    return eng::spawn(halfTurns(t.turns, 0.2), eng::seq(std::move(steps)));
}

/// Whether the box holds the point. An empty box (a sprite whose image is missing, or one still
/// at scale 0) holds none, although an inclusive test would match its single corner point.
inline bool inside(const eng::Rect& r, eng::Vec2 p) {
    return r.size.width > 0 && r.size.height > 0 && r.contains(p);
}

/// The file of the k-th image of a numbered family: "stem" k ".png".
std::string numberedFile(const char* stem, int k);

/// Where a hint whose box is `box` while it stands at `at` must stand instead so that the box,
/// bobbing kBobHeight up and down, stays inside `screen`; `at` itself when it already does. A box
/// larger than the screen is centred on it in that direction.
eng::Vec2 keptOnScreen(eng::Rect box, eng::Vec2 at, eng::Size screen);

/// Where the hint hand's fingertip is, from the hand's place, in points (the hand upright).
inline constexpr eng::Vec2 kFingertip{-10, 55};
/// Where the fingertip of a hint hand turned as `hand` is, from the hand's place, in points: a
/// hand turned to point down has its fingertip below it.
inline eng::Vec2 fingertipOf(const eng::Node& hand) {
    const double turn = hand.rotation() * std::numbers::pi / 180;  // clockwise on screen, y up
    const auto c = static_cast<float>(std::cos(turn)), s = static_cast<float>(std::sin(turn));
    return {kFingertip.x * c + kFingertip.y * s, kFingertip.y * c - kFingertip.x * s};
}
/// Where the hint arrow's tip is, from the arrow's place, in points.
inline constexpr eng::Vec2 kArrowTip{0, -50};

/// Where the idle hint points: the hand on the next thing to do and, where the step has one, the
/// arrow on where it goes (places in points, as for showHint). It also says how a press of the
/// one switch does the step: the finger goes down at the fingertip of the hand as it shows
/// (turned as it is, kept on screen); without an arrow it lifts there (a tap), with one it carries
/// the thing to the tip of the arrow as it shows and lifts it there (a drop) or rubs about it
/// until the step is done; where the same hand then shows another arrow (the tool's next stain),
/// it carries on there.
struct IdleHint {
    enum class Work { Drop, Rub };
    eng::Vec2 hand;
    std::optional<eng::Vec2> arrow;
    Work work = Work::Drop;           ///< what the carried thing does at the arrow
    std::optional<eng::Vec2> down{};  ///< where the finger goes down, when not at the fingertip
    std::optional<eng::Vec2> to{};    ///< where the finger is carried, when not to the arrow's tip (a tool working off the finger)
};

/// The part of a room that knows its next step: the idle hint shows it, and a press of the one
/// switch does it the way the hint shows it, through the room's own touch handlers. Not a
/// template: every room shares one copy of it.
class HintedRoom : public LevelFrame {
public:
    bool dragLive = false;  ///< the current touch still carries it (cleared when it is used up)

protected:
    /// The hint hand and arrow the room has built (neither owned; both needed from set-up on).
    void useHints(eng::Sprite* hand, eng::Sprite* arrow) {
        hand_ = hand;
        arrow_ = arrow;
    }
    /// Places hint `hint` at `at`, moved just inside the screen edge if it would stick out there.
    static void placeHint(eng::Sprite* hint, eng::Vec2 at) {
        hint->setPosition(at);
        hint->setPosition(keptOnScreen(hint->boundingBox(), at, eng::kDesignSize));
    }

private:
    static constexpr int kSwitchTag = 3;         // tag of a press's gesture on this node
    static constexpr double kPressHold = 0.3;    // seconds the finger rests where it went down
    static constexpr float kCarrySpeed = 300;    // points a second a carried thing travels
    static constexpr eng::Vec2 kStroke{35, 0};   // how far a rub strokes either side of its place
    static constexpr double kStrokeSeconds = 0.5;  // one stroke there and back
    static constexpr int kMostStrokes = 30;      // a rub that has not done its step by then lifts
    static constexpr double kRetrySeconds = 0.25;  // a thing still sliding in is tried again this much later
    static constexpr int kMostTries = 8;         // ... this many times in all (two seconds)

    /// The room's next thing to do while a task waits (the hint hand and arrow point at it); none
    /// while nothing does.
    virtual std::optional<IdleHint> idleHint() const = 0;

    /// One press of the switch: the hand glides to where the hint's finger goes down, and the
    /// finger goes down, is carried and rubs, at a child's pace, through the room's own touch
    /// handlers, the hand holding what it carries.
    void doHintedStep() final {
        if (isBusy || pressing_) return;
        const std::optional<IdleHint> hint = idleHint();
        if (!hint) return;
        pressing_ = true;
        stopIdleWait();
        pressed(*hint, kMostTries);
    }
    /// The hand glides to where `hint`'s finger goes down and the finger goes down there. A
    /// thing to carry that does not take the touch yet (it is still sliding in) is tried again
    /// kRetrySeconds later, where the hint then says, up to `tries` times in all while the step
    /// stays the same; a tap is never tried twice.
    void pressed(const IdleHint& hint, int tries) {
        using namespace eng;
        const Vec2 down = hint.down.value_or(shownPlace(hand_, hint.hand) + fingertip());
        run(seq(reached(down), call([this, hint, down, tries] {
                      fingerDown(down);
                      const std::optional<IdleHint> now = idleHint();
                      if (claimed_) run(seq(wait(kPressHold), worked(down, hint), call([this] { fingerUp(); })), kSwitchTag);
                      else if (hint.arrow && tries > 1 && !isBusy && now && sameStep(*now, hint))
                          run(seq(wait(kRetrySeconds), call([this, hint, tries] { pressedAgain(hint, tries - 1); })), kSwitchTag);
                      else run(seq(wait(kPressHold), call([this] { fingerUp(); })), kSwitchTag);
                  })),
                  kSwitchTag);
    }
    /// The press of step `hint` once more, where the room's hint says now, unless the step has
    /// moved on (then the finger lifts).
    void pressedAgain(const IdleHint& hint, int tries) {
        const std::optional<IdleHint> now = idleHint();
        if (isBusy || !now || !sameStep(*now, hint)) fingerUp();
        else pressed(*now, tries);
    }
    /// The hand, from where it shows (a hidden one from `down` itself), glides at kCarrySpeed to
    /// hold its fingertip on `down`.
    eng::ActionPtr reached(eng::Vec2 down) {
        const eng::Vec2 from = hand_->isVisible() ? hand_->position() + fingertip() : down;
        const eng::Vec2 way = down - from;
        return eng::tween(std::hypot(way.x, way.y) / kCarrySpeed, [this, from, way](float t) {
            finger_ = from + way * t;
            holdHand();
        });
    }
    /// The finger carried from `from` to the target of `hint` and, for a rub, stroking about it;
    /// nothing for a tap.
    eng::ActionPtr worked(eng::Vec2 from, const IdleHint& hint) {
        if (!hint.arrow) return eng::wait(0);
        const eng::Vec2 to = hint.to.value_or(shownPlace(arrow_, *hint.arrow) + kArrowTip);
        if (hint.work == IdleHint::Work::Drop) return carried(from, to, hint);
        return eng::seq(carried(from, to, hint), rubbedAbout(to, hint));
    }
    /// The finger moves from `from` to `to` at kCarrySpeed, lifting early if the step is done
    /// on the way.
    eng::ActionPtr carried(eng::Vec2 from, eng::Vec2 to, const IdleHint& hint) {
        const eng::Vec2 way = to - from;
        const double seconds = std::hypot(way.x, way.y) / kCarrySpeed;
        return eng::tween(seconds, [this, from, way, hint](float t) { fingerAt(from + way * t, hint); });
    }
    /// Strokes about `at` until the step `hint` named is done (or kMostStrokes have gone by).
    eng::ActionPtr rubbedAbout(eng::Vec2 at, const IdleHint& hint) {
        auto stroke = eng::tween(kStrokeSeconds, [this, at, hint](float t) {
            fingerAt(at + kStroke * static_cast<float>(std::sin(t * 2 * std::numbers::pi)), hint);
        });
        return eng::repeat(kMostStrokes, std::move(stroke));
    }
    /// The step `hint` named is done: the touch claimed nothing, no longer carries, or the room's
    /// hint has moved on. A room may be busy while the touch still carries (a shower held).
    bool stepDone(const IdleHint& hint) const {
        if (!claimed_ || !dragLive) return true;
        const std::optional<IdleHint> now = idleHint();
        return !now || !sameStep(*now, hint);
    }
    /// Whether two hints name the same step: the hand and the arrow in the same places.
    static bool sameStep(const IdleHint& a, const IdleHint& b) { return a.hand == b.hand && a.arrow == b.arrow; }
    void fingerDown(eng::Vec2 p) {
        finger_ = p;
        claimed_ = touchBegan(p);
        holdHand();
    }
    /// The finger moves on to `p`; once the step `hint` named is done it carries on to the
    /// next one the same hand shows (the same tool's next stain) or lifts.
    void fingerAt(eng::Vec2 p, const IdleHint& hint) {
        if (stepDone(hint)) {
            stopActionsByTag(kSwitchTag);
            const std::optional<IdleHint> next = idleHint();
            if (claimed_ && dragLive && next && next->hand == hint.hand && next->arrow)
                run(eng::seq(worked(finger_, *next), eng::call([this] { fingerUp(); })), kSwitchTag);
            else
                fingerUp();
            return;
        }
        finger_ = p;
        touchMoved(p);
        holdHand();
    }
    /// The finger lifts where it is; the hand goes back to bobbing, on the next step's hint where
    /// one waits now (as the room may have shown it while the finger held it), else hidden until a
    /// hint shows it.
    void fingerUp() {
        if (!pressing_) return;
        pressing_ = false;
        hand_->setVisible(false);
        hand_->setOpacity(255);
        hand_->run(bob());
        if (claimed_) touchEnded(finger_);  // as a real touch: an unclaimed one has no end
        showIdleHint();
        waitForIdle();
    }
    /// Where the hint hand's fingertip is from its place, the hand turned as it is.
    eng::Vec2 fingertip() const { return fingertipOf(*hand_); }
    /// The hand shows on the finger, still (its bob stops until the finger lifts).
    void holdHand() {
        hand_->stopAllActions();
        hand_->setOpacity(255);
        hand_->setPosition(finger_ - fingertip());
        hand_->setVisible(true);
    }

    bool pressing_ = false;  // a press's gesture is under way
    bool claimed_ = false;   // the press's touch was claimed by the room (else it carries nothing)
    eng::Vec2 finger_;       // where the press's finger is
    eng::Sprite* hand_ = nullptr;   // the hint hand
    eng::Sprite* arrow_ = nullptr;  // the hint arrow
    /// The kit's idle hint: the hand (and the arrow where the step has one) shows at the room's
    /// idle hint; one already shown there bobs on undisturbed.
    bool showIdleHint() final {
        if (isBusy) return false;
        const std::optional<IdleHint> hint = idleHint();
        if (!hint) return false;
        showUnlessThere(hand_, hint->hand);
        if (hint->arrow) showUnlessThere(arrow_, *hint->arrow);
        return true;
    }
    /// Where hint `s` shows when placed at `at`: there, or just inside the screen edge.
    static eng::Vec2 shownPlace(const eng::Sprite* s, eng::Vec2 at) {
        const eng::Rect box = s->boundingBox();
        return keptOnScreen({box.origin + (at - s->position()), box.size}, at, eng::kDesignSize);
    }
    /// Shows hint `s` at `at` unless it is shown there already, bobbing about it.
    static void showUnlessThere(eng::Sprite* s, eng::Vec2 at) {
        const eng::Vec2 off = s->position() - shownPlace(s, at);
        if (s->isVisible() && std::abs(off.x) < 0.01f && std::abs(off.y) <= kBobHeight) return;
        placeHint(s, at);
        s->setVisible(true);
    }

};

/// A room of the level frame with `Count` numbered objects (numbers 0 .. Count - 1).
template <int Count>
class RoomKit : public HintedRoom {
public:
    static constexpr int kObjectCount = Count;
    static constexpr int kSoundEvery = 20;  ///< soundTick value at which a rubbing tool sounds again
    static constexpr int kSlideTag = 1;     ///< tag of a tool's slide, which a catching finger stops

    std::array<eng::Sprite*, Count> objectSprite{};  ///< the numbered sprites (null: the number has none)
    std::array<eng::Rect, Count> objectRect{};       ///< their boxes, taken when a touch begins
    std::array<bool, Count> objectEnabled{};         ///< true while the object may be tapped or picked
    int soundTick = 0;                               ///< throttle of the rubbing sounds, shared by all tools
    int selectedObject = 0;                          ///< the object the current touch picked

protected:
    /// A sprite of the scenery: drawn, never hit-tested.
    eng::Sprite* addSprite(const std::string& file, eng::Vec2 at, int z) {
        eng::Sprite* sprite = addChild(std::make_unique<eng::Sprite>(eng::engine().textures, file), z);
        sprite->setPosition(at);
        return sprite;
    }
    /// A close-up's backdrop: scenery that waits at scale 0 until its close-up grows it.
    eng::Sprite* addBackdrop(const std::string& file, eng::Vec2 at, int z) {
        eng::Sprite* backdrop = addSprite(file, at, z);
        backdrop->setScale(0);
        return backdrop;
    }
    /// Object `number`'s sprite.
    eng::Sprite* addObject(int number, const std::string& file, eng::Vec2 at, int z) {
        return objectSprite[number] = addSprite(file, at, z);
    }
    /// A hint hand or arrow, shown at `at` (kept on screen) and bobbing about its place from now on.
    eng::Sprite* addHint(int number, const std::string& file, eng::Vec2 at, int z) {
        eng::Sprite* hint = addObject(number, file, at, z);
        placeHint(hint, at);
        hint->run(bob());
        return hint;
    }

    /// Takes every object's box from its sprite; a number without a sprite gets an empty box.
    void refreshBoxes() {
        for (int n = 0; n < Count; ++n) objectRect[n] = objectSprite[n] ? objectSprite[n]->boundingBox() : eng::Rect{};
    }
    /// Object `n` is enabled, its box holds p, and no step's animation runs.
    bool hits(int n, eng::Vec2 p) const { return !isBusy && hitsEvenIfBusy(n, p); }
    /// Object `n` is enabled and its box holds p, whatever runs (taps that act during animations).
    bool hitsEvenIfBusy(int n, eng::Vec2 p) const { return objectEnabled[n] && inside(objectRect[n], p); }

    void setShown(int number, bool shown) { objectSprite[number]->setVisible(shown); }
    /// Places hint `number` at `at` (moved just inside the screen edge if it would stick out
    /// there) and shows it; it keeps bobbing about the new place.
    void showHint(int number, eng::Vec2 at) {
        placeHint(objectSprite[number], at);
        setShown(number, true);
    }

    /// The rubbing sound, throttled: it plays when soundTick has reached `every`, which every
    /// call brings 2 closer. Returns whether it played this time.
    bool toolSound(const char* file, int every = kSoundEvery) {
        const bool due = soundTick >= every;
        if (due) {
            play(file);
            soundTick = 0;
        }
        soundTick += 2;
        return due;
    }

    /// Slides object `n` to `to` over `seconds`, then runs `done`. A slide already under way
    /// stops first: two moves at once would add up and overshoot.
    void slide(int n, eng::Vec2 to, double seconds, std::function<void()> done = {}) {
        eng::Sprite* s = objectSprite[n];
        s->stopActionsByTag(kSlideTag);
        if (done) s->run(eng::seq(eng::moveTo(seconds, to), eng::call(std::move(done))), kSlideTag);
        else s->run(eng::moveTo(seconds, to), kSlideTag);
    }
    /// At each quarter of kRubDone gives the sprites that quarter's opacity (kFading unless told).
    void fadeAt(int counter, std::initializer_list<int> sprites, const std::array<uint8_t, 4>& opacity = kFading) {
        constexpr int quarter = kRubDone / 4;
        if (counter % quarter != 0 || counter == 0 || counter > kRubDone) return;
        for (int n : sprites) objectSprite[n]->setOpacity(opacity[counter / quarter - 1]);
    }
    /// Sparkles at p and a praise line kPraiseAfter later.
    void celebrate(eng::Vec2 p) {
        this->sparkleAt(p);
        this->run(eng::seq(eng::wait(kPraiseAfter), praising()));
    }
    /// Tool `n` comes in: enabled, shown and sliding to `rest` (a finger may catch it on the way).
    void bringIn(int n, eng::Vec2 rest) {
        objectEnabled[n] = true;
        setShown(n, true);
        slide(n, rest, kToolSlide);
    }
    /// Tool `n` is used up: disabled, it slides out to `away`.
    void putAway(int n, eng::Vec2 away) {
        objectEnabled[n] = false;
        objectSprite[n]->run(eng::moveTo(kToolSlide, away));
    }

    /// A tool caught while it slides in or back follows the finger from now on: its slide stops
    /// (and with it whatever was to run at the slide's end).
    void catchTool(int n) { objectSprite[n]->stopActionsByTag(kSlideTag); }
};

/// A room of `Count` numbered objects that the kit also builds and names. `Room` derives from
/// RoomScene<Room, Count>, names its scene in `kSceneName` and fills the set-up steps below; the
/// kit gives it createScene() (for the scene registry) and Play again's freshScene().
template <class Room, int Count>
class RoomScene : public RoomKit<Count> {
public:
    /// A new scene holding a new, set-up Room.
    static std::unique_ptr<eng::Scene> createScene() { return createLayerScene<Room>(Room::kSceneName); }

    /// The frame's set-up, the room's emitters, the room volumes, the room's objects, its first step.
    bool setUp() {
        this->commonSetUp();
        createEmitters();
        this->setRoomVolumes();
        createObjects();
        this->useHints(this->objectSprite[Room::kHand], this->objectSprite[Room::kArrow]);
        begin();
        return true;
    }

protected:
    std::unique_ptr<eng::Scene> freshScene() const final { return createScene(); }

    /// A carried thing has reached its target: the arrow hides, picks wait for what follows,
    /// and the touch carries nothing more.
    void dropped() {
        this->setShown(Room::kArrow, false);
        this->isBusy = true;
        this->dragLive = false;
    }
    /// Object `n` waits for a tap, the hand on it at `hand`.
    void waitForTap(int n, eng::Vec2 hand) {
        this->objectEnabled[n] = true;
        this->showHint(Room::kHand, hand);
    }
    /// Object `n` was tapped: `sound`, the hand hides, and it takes no second tap.
    void tapped(int n, const char* sound) {
        play(sound);
        this->setShown(Room::kHand, false);
        this->objectEnabled[n] = false;
    }
    /// The touch takes object `n` up: the hand hides and `n` follows the finger from now on (a
    /// slide it was on stops).
    void pickUp(int n) {
        this->setShown(Room::kHand, false);
        this->selectedObject = n;
        this->dragLive = true;
        this->catchTool(n);
    }
    /// The next tool arrives: enabled, shown and sliding to `rest`; the hand shows at `hand`, the
    /// arrow at the tool's target `arrow`.
    void toolArrives(int tool, eng::Vec2 rest, eng::Vec2 hand, eng::Vec2 arrow) {
        this->bringIn(tool, rest);
        this->showHint(Room::kHand, hand);
        this->showHint(Room::kArrow, arrow);
    }
    /// A tool's work is done: `sound`, sparkles and praise at `sparkle`, the tool put away to
    /// `away`; the room's step `next` runs kPraiseAfter later.
    void toolDone(int tool, eng::Vec2 sparkle, eng::Vec2 away, void (Room::*next)(), const char* sound = kSparkleSound) {
        play(sound);
        this->celebrate(sparkle);
        this->putAway(tool, away);
        this->run(eng::seq(eng::wait(kPraiseAfter), step(next)));
    }
    /// A tool's work is done and no praise comes yet: the sparkle sounds and bursts at `sparkle`,
    /// the tool, disabled, slides out to `away` (as a slide: a release may still send it back),
    /// and the room's step `next` runs once it is gone.
    void toolLeaves(int tool, eng::Vec2 sparkle, eng::Vec2 away, void (Room::*next)()) {
        play(kSparkleSound);
        this->sparkleAt(sparkle);
        this->objectEnabled[tool] = false;
        this->slide(tool, away, kToolSlide);
        this->run(eng::seq(eng::wait(kToolSlide), step(next)));
    }
    /// An action that runs the room's step `next`.
    eng::ActionPtr step(void (Room::*next)()) {
        return eng::call([this, next] { (static_cast<Room*>(this)->*next)(); });
    }

private:
    /// The room's own emitters, created before the room volumes are set; most rooms have none.
    virtual void createEmitters() {}
    /// The room's sprites and numbered objects.
    virtual void createObjects() = 0;
    /// What the room enables or starts once it is built.
    virtual void begin() = 0;
};

} // namespace game
