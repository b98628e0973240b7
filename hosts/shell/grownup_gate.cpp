// Why random taps do not pass: the gate decides after exactly two digit taps, and the answer
// has two different digits, so a child who taps one key over and over always types a wrong
// answer. Tapping at random, each tap on a key is the one right next digit with probability
// 1/10 at most (1/11 when the X, which closes the card, is among the keys tapped), and both
// taps must be right: at most 1 in 100 random tap sequences passes. Taps off the keys change
// nothing, so they cannot help. A wrong answer closes the card, and a new card asks a new product.
#include "grownup_gate.h"

#include "engine/engine.h"
#include "engine/renderer.h"

namespace eng {

namespace {

constexpr Color kDim{0, 0, 0, 150};
constexpr Color kCardEdge{70, 110, 170, 255};
constexpr Color kCardFill{255, 250, 236, 255};
constexpr Color kKey{225, 238, 255, 255};
constexpr Color kKeyPressed{150, 185, 230, 255};
constexpr Color kSlot{255, 255, 255, 255};
constexpr Color kCross{200, 30, 40, 255};

// Keys: 1 2 3 4 5 on the upper row, 6 7 8 9 0 below, 88 points square, 16 apart.
constexpr float kKeySize = 88, kKeyGap = 16, kRowLeft = 296, kUpperRowBottom = 244, kLowerRowBottom = 128;

// The question row: a, x, b, =, and the two answer slots, 64 points apart.
constexpr float kGlyphStep = 64, kRowY = 420, kRowLeftCentre = 548 - 2.5f * kGlyphStep;

std::string digitImage(int d) { return "gate_" + std::to_string(d) + ".png"; }

void trace(const std::string& line) {
    if (engine().trace) engine().trace->event(line);
}

void boxWithEdge(Renderer& r, Rect b, float edge, Color edgeColor, Color fill) {
    shapes::box(r, b, edgeColor);
    shapes::box(r, {{b.minX() + edge, b.minY() + edge}, {b.size.width - 2 * edge, b.size.height - 2 * edge}}, fill);
}

} // namespace

const std::vector<GateQuestion>& gateQuestions() {
    static const std::vector<GateQuestion> all = [] {
        std::vector<GateQuestion> q;
        for (int a = 2; a <= 9; ++a)
            for (int b = 2; b <= 9; ++b) {
                int answer = a * b;
                if (answer >= 10 && answer <= 98 && answer / 10 != answer % 10) q.push_back({a, b});
            }
        return q;
    }();
    return all;
}

GateQuestion pickGateQuestion(Random& random) {
    const auto& all = gateQuestions();
    return all[size_t(random.next()) % all.size()];
}

Rect GrownUpGate::keyBox(int digit) {
    int slot = digit == 0 ? 9 : digit - 1;
    float x = kRowLeft + float(slot % 5) * (kKeySize + kKeyGap);
    float y = slot < 5 ? kUpperRowBottom : kLowerRowBottom;
    return {{x, y}, {kKeySize, kKeySize}};
}

std::optional<int> GrownUpGate::keyAt(Vec2 p) {
    if (kCloseKey.contains(p)) return kClose;
    for (int d = 0; d <= 9; ++d)
        if (keyBox(d).contains(p)) return d;
    return std::nullopt;
}

void GrownUpGate::openUrl(const std::string& url) {
    ask([this, url] { inner_.open(url); });
}

void GrownUpGate::ask(std::function<void()> passed) {
    if (engine().store.getInt(kGrownUpGateKey, 1) == 0) {
        passed();
        return;
    }
    if (isOpen()) return;
    passed_ = std::move(passed);
    question_ = pickGateQuestion(random_);
    typedCount_ = 0;
    armed_.reset();
    pressed_ = false;
    trace("gate show");
}

void GrownUpGate::touchBegan(Vec2 p) {
    armed_ = isOpen() ? keyAt(p) : std::nullopt;
    pressed_ = armed_.has_value();
}

void GrownUpGate::touchMoved(Vec2 p) {
    pressed_ = armed_ && keyAt(p) == armed_;
}

void GrownUpGate::touchEnded(Vec2 p) {
    std::optional<int> key = armed_ && keyAt(p) == armed_ ? armed_ : std::nullopt;
    armed_.reset();
    pressed_ = false;
    if (!key || !isOpen()) return;
    if (*key == kClose)
        cancel();
    else
        type(*key);
}

void GrownUpGate::type(int digit) {
    typed_[typedCount_++] = digit;
    if (typedCount_ < 2) return;
    std::function<void()> passed = std::move(passed_);
    passed_ = nullptr;
    if (typed_[0] * 10 + typed_[1] == question_.answer()) {
        trace("gate pass");
        passed();
    } else {
        trace("gate cancel");
    }
}

void GrownUpGate::cancel() {
    if (!isOpen()) return;
    passed_ = nullptr;
    armed_.reset();
    pressed_ = false;
    trace("gate cancel");
}

void GrownUpGate::draw(Renderer& r) const {
    using namespace shapes;
    if (!isOpen()) return;
    TextureCache& textures = engine().textures;
    box(r, {{0, 0}, kDesignSize}, kDim);
    boxWithEdge(r, kCard, 8, kCardEdge, kCardFill);

    // The question, with what was typed so far in the two slots.
    auto glyph = [&](int slot, const std::string& file) {
        image(r, textures.get(file), {kRowLeftCentre + float(slot) * kGlyphStep, kRowY});
    };
    glyph(0, digitImage(question_.a));
    glyph(1, "gate_times.png");
    glyph(2, digitImage(question_.b));
    glyph(3, "gate_equals.png");
    for (int i = 0; i < 2; ++i) {
        Vec2 c{kRowLeftCentre + float(4 + i) * kGlyphStep, kRowY};
        boxWithEdge(r, {{c.x - 28, c.y - 38}, {56, 76}}, 3, kCardEdge, kSlot);
        if (i < typedCount_) glyph(4 + i, digitImage(typed_[i]));
    }

    for (int d = 0; d <= 9; ++d) {
        Rect k = keyBox(d);
        boxWithEdge(r, k, 4, kCardEdge, pressed_ && armed_ == d ? kKeyPressed : kKey);
        image(r, textures.get(digitImage(d)), k.center());
    }
    Vec2 c = kCloseKey.center();
    float radius = kCloseKey.size.width / 2;
    disc(r, c, radius, kCardEdge);
    disc(r, c, radius - 4, pressed_ && armed_ == kClose ? kKeyPressed : kKey);
    cross(r, c, radius * 0.45f, 9, kCross);
}

} // namespace eng
