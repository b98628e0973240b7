#pragma once
// The grown-up gate: before a link leaves the game, a small card asks a product that a grown-up
// answers in a few seconds and a small child does not pass by tapping at random.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform.h"
#include "overlay.h"

namespace eng {

/// The store key that turns the gate off when it is 0 (default 1, on).
inline constexpr const char* kGrownUpGateKey = "grownUpGate";

/// "a x b = ?": the answer a * b is 10..98 with two different digits.
struct GateQuestion {
    int a = 0, b = 0;  ///< the factors, 2..9
    /// The two-digit number to type.
    int answer() const { return a * b; }
};

/// Every question the gate may ask.
const std::vector<GateQuestion>& gateQuestions();
/// One of gateQuestions(), picked by `random`.
GateQuestion pickGateQuestion(Random& random);

/// A link opener that asks the card first and hands a passed link to `inner`, and the grown-up
/// check of the parents' corner through the same card. Traces `gate show`, `gate pass` and
/// `gate cancel` through the installed engine's trace.
class GrownUpGate : public LinkOpener, public GrownUpCheck, public Overlay {
public:
    /// The box of digit key `digit` (0..9) in design space.
    static Rect keyBox(int digit);
    /// The close key (an X) at the card's top right.
    static constexpr Rect kCloseKey{{764, 456}, {72, 72}};
    /// The card; taps on it off the keys, or beside it, do nothing.
    static constexpr Rect kCard{{248, 100}, {600, 440}};

    /// `inner` opens the links that pass (not owned); `seed` picks the questions.
    GrownUpGate(LinkOpener& inner, uint32_t seed) : inner_(inner), random_(seed) {}

    /// The question on the card while it is up.
    const GateQuestion& question() const { return question_; }

    /// True while the card is up (a link or the corner waits behind it).
    bool isOpen() const override { return static_cast<bool>(passed_); }
    /// Puts the card up and calls `passed` once it is answered right; at once when the store
    /// turns the gate off. Asked while the card is up, it is dropped.
    void ask(std::function<void()> passed) override;
    /// A press on a key arms it.
    void touchBegan(Vec2 p) override;
    /// The armed key shows pressed only while the finger is on it.
    void touchMoved(Vec2 p) override;
    /// Releasing on the armed key types its digit, or closes the card for the X.
    void touchEnded(Vec2 p) override;
    /// The back key closes the card, as the X does.
    void backKey() override { cancel(); }
    /// Dims the game and draws the card: the question with what was typed, and the keys.
    void draw(Renderer& renderer) const override;

protected:
    /// Asks the card for `url`, which opens once it passes.
    void openUrl(const std::string& url) override;

private:
    static constexpr int kClose = 10;  // key index of the X; 0..9 are the digits
    static std::optional<int> keyAt(Vec2 p);
    void type(int digit);
    void cancel();

    LinkOpener& inner_;
    Random random_;
    std::function<void()> passed_;  // what waits behind the card, while it is up
    GateQuestion question_;
    int typed_[2] = {};
    int typedCount_ = 0;
    std::optional<int> armed_;  // the key the touch began on
    bool pressed_ = false;      // ... and the finger is on it now
};

} // namespace eng
