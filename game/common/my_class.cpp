/*
 * Builds the scenes' feedback from engine actions and sounds; the timed parts run later, on the
 * node they were started on.
 */
#include "game/common/my_class.h"

#include <array>

#include "engine/action.h"
#include "engine/engine.h"
#include "engine/particles.h"
#include "engine/sprite.h"
#include "game/app/private_message.h"
#include "game/common/animations.h"

namespace game {

namespace {
const std::array<const char*, 7> kPraiseLines = {
    "m_random_3.mp3", "m_random_4.mp3",  "m_random_6.mp3",  "m_random_9.mp3",
    "m_random_11.mp3", "m_random_12.mp3", "m_random_13.mp3",
};
} // namespace

void MyClass::levelComplete(eng::Node* popup, eng::ParticleEmitter* emitter) {
    using namespace eng;
    // The steps hold plain pointers, so popup must still exist when the last one runs, 0.7 + 3.0 =
    // 3.7 seconds from now.
    emitter->run(seq(
        call([emitter] {
            engine().audio.playEffect("m_scene_done.mp3");
            emitter->restart();
        }),
        wait(0.7),
        call([emitter] {
            emitter->stop();
            privateMessage("showSlot3");
        }),
        wait(3.0),
        call([popup, emitter] {
            emitter->stop();
            // Scale goes to 0 before the popup is made visible, so it never flashes at full size.
            popup->setScale(0);
            popup->setVisible(true);
            popup->run(seq(scaleTo(0.4, 1.0f), scaleTo(0.1, 0.9f), scaleTo(0.1, 1.0f), scaleTo(0.1, 1.0f)));
        })));
}

void MyClass::DoneSound(int n) {
    if (n <= 0) return;  // no pick to make (and no division by zero)
    // With n = 10, a random 23 gives r = 3 and plays m_random_9.mp3, while 7 to 9 play nothing.
    int r = eng::engine().random.next() % n;
    if (r < static_cast<int>(kPraiseLines.size())) eng::engine().audio.playEffect(kPraiseLines[r]);
}

void MyClass::eyeOpenClose(eng::Sprite* eyes, const std::string& openImage, const std::string& closedImage) {
    using namespace eng;
    // The name is captured by value because the action outlives this call.
    auto showImage = [eyes](std::string image) {
        return call([eyes, image] { Animations::changetexture(eyes, image); });
    };
    eyes->run(forever(seq(showImage(openImage), wait(0.2), showImage(closedImage), wait(0.2),
                          showImage(openImage), wait(1.0), showImage(closedImage), wait(0.2))));
}

} // namespace game
