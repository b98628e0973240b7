#include "game/corner/break_reminder.h"

#include <vector>

#include "engine/action.h"
#include "engine/engine.h"
#include "engine/viewport.h"
#include "game/common/saved_state.h"

namespace game {

using namespace eng;

namespace {

// Play is counted a whole second at a time by the running scene's reminder, so time in the
// background (nothing steps) is not play; a scene change may drop or add a second.
int played = 0;
constexpr int kFadeSteps = 20;

} // namespace

std::unique_ptr<Scene> BreakReminder::addTo(std::unique_ptr<Scene> scene) {
    if (scene && saved::breakMinutes() > 0) scene->addChild(std::make_unique<BreakReminder>(), kZ);
    return scene;
}

void BreakReminder::restart(Scene& scene) {
    played = 0;
    std::vector<Node*> old;
    for (const auto& child : scene.children())
        if (child->name() == kName) old.push_back(child.get());
    for (Node* n : old) n->removeFromParent();
    if (saved::breakMinutes() > 0) scene.addChild(std::make_unique<BreakReminder>(), kZ);
}

int BreakReminder::playedSeconds() { return played; }

BreakReminder::BreakReminder() {
    setName(kName);
    dim = addChild(std::make_unique<Sprite>(engine().textures, "corner_dim.png"), 0);
    dim->setPosition(kDesignCentre);
    picture = addChild(std::make_unique<Sprite>(engine().textures, "corner_break.png"), 1);
    picture->setPosition(kDesignCentre);
    dim->setVisible(false);
    picture->setVisible(false);
    // While the boy is up every touch is his: a tap goes on, nothing under it is touched.
    setTouchHandlers({.began = [this](Vec2) { return isShowing(); }, .moved = {}, .ended = [this](Vec2) { goOn(); }});
    // In one-switch play a press of the switch goes on too, and nothing under the boy is pressed.
    setSwitchHandler([this] {
        if (!isShowing() || !saved::oneSwitch()) return false;
        goOn();
        return true;
    });
    run(forever(seq(wait(1), call([this] { countASecond(); }))));
}

void BreakReminder::countASecond() {
    if (isShowing()) return;
    if (++played >= saved::breakMinutes() * 60) showBreak();
}

void BreakReminder::showBreak() {
    dim->setVisible(true);
    picture->setVisible(true);
    picture->setOpacity(0);
    picture->run(fadeIn(0.5));
    Audio& audio = engine().audio;
    musicBefore_ = audio.musicVolume();
    const double step = kMusicFadeSeconds / kFadeSteps;
    for (int k = 1; k <= kFadeSteps; ++k)
        run(seq(wait(step * k), call([this, k] {
                    engine().audio.setMusicVolume(musicBefore_ * float(kFadeSteps - k) / kFadeSteps);
                })));
}

void BreakReminder::goOn() {
    if (!isShowing()) return;
    engine().audio.playEffect("m_click.mp3");
    stopAllActions();
    dim->setVisible(false);
    picture->setVisible(false);
    engine().audio.setMusicVolume(musicBefore_);
    played = 0;
    run(forever(seq(wait(1), call([this] { countASecond(); }))));
}

} // namespace game
