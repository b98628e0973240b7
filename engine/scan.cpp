#include "scan.h"

#include "action.h"
#include "audio.h"
#include "sprite.h"

namespace eng {

namespace {
constexpr float kBreathScale = 1.08f;  // the glow's breath: this much larger ...
constexpr uint8_t kBreathOpacity = 190;  // ... and this much fainter, and back, once a choice
constexpr int kBehind = -1;              // the glow's z-order in its choice: drawn before it
} // namespace

Scan::Scan(TextureCache& textures, Audio& audio, Look look) : textures_(textures), audio_(audio), look_(std::move(look)) {
    setName("Scan");
    scheduleUpdate();
    setTouchHandlers({.began = [this](Vec2) { return press(); }, .moved = {}, .ended = {}});
    setSwitchHandler([this] { return press(); });
}

void Scan::addChoice(Node& target, std::function<void()> pick) {
    Sprite* glow = target.addChild(std::make_unique<Sprite>(textures_, look_.glowFile), kBehind);
    glow->setVisible(false);
    choices_.push_back({&target, target.lifeToken(), glow, std::move(pick)});
}

bool Scan::press() {
    if (current_ < 0 || choices_[size_t(current_)].alive.expired()) return false;
    // The pick may replace the scene or stop this scan: nothing here is touched after it.
    std::function<void()> pick = choices_[size_t(current_)].pick;
    pick();
    return true;
}

void Scan::update(float /*dt*/) {
    const bool inView = isVisibleInTree();
    if (inView == inView_) return;
    inView_ = inView;
    if (inView) start();
    else stop();
}

void Scan::start() {
    const int first = nextLive(-1);
    if (first < 0) return;
    glowOn(first);
    run(forever(seq(wait(look_.seconds), call([this] { glowOn(nextLive(current_)); }))));
}

void Scan::stop() {
    stopAllActions();
    glowOn(-1);
}

int Scan::nextLive(int after) const {
    const int n = int(choices_.size());
    for (int step = 1; step <= n; ++step) {
        const int k = (after + step) % n;  // after is -1 for the first
        if (!choices_[size_t(k)].alive.expired()) return k;
    }
    return -1;
}

void Scan::glowOn(int index) {
    if (current_ >= 0 && !choices_[size_t(current_)].alive.expired()) {
        Sprite* old = choices_[size_t(current_)].glow;
        old->stopAllActions();
        old->setVisible(false);
    }
    current_ = index;
    if (index < 0) return;
    // The glow covers its choice's content and reaches past it on every side, in the choice's
    // own space, so it turns, scales and pops in with it.
    const Choice& c = choices_[size_t(index)];
    const Size content = c.target->contentSize(), picture = c.glow->contentSize();
    if (picture.width > 0 && picture.height > 0) {
        const float sx = (content.width + 2 * look_.reach) / picture.width;
        const float sy = (content.height + 2 * look_.reach) / picture.height;
        c.glow->setScale(sx, sy);
        c.glow->setOpacity(255);
        if (!look_.still) {
            const double half = look_.seconds / 2;
            c.glow->run(forever(seq(spawn(scaleTo(half, sx * kBreathScale, sy * kBreathScale), fadeTo(half, kBreathOpacity)),
                                    spawn(scaleTo(half, sx, sy), fadeTo(half, 255)))));
        }
    }
    c.glow->setPosition(content.width / 2, content.height / 2);
    c.glow->setVisible(true);
    audio_.playEffect(look_.tickFile);
}

} // namespace eng
