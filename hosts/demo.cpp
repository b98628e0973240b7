// The engine's demo scene, shown until the game's own start-up is linked in: a few sprites in
// motion, a button that plays a click and a sparkle, and a looping tune.
#include <memory>

#include "engine/action.h"
#include "engine/engine.h"
#include "engine/menu.h"
#include "engine/particles.h"
#include "engine/sprite.h"
#include "entry.h"

namespace {

std::unique_ptr<eng::Scene> demoScene() {
    using namespace eng;
    auto scene = std::make_unique<Scene>("Scene_Demo");
    scene->addChild(std::make_unique<Sprite>("demo_bg.png"))->setPosition(548, 320);

    auto* star = scene->addChild(std::make_unique<Sprite>("demo_star.png"), 2);
    star->setPosition(300, 420);
    star->run(forever(rotateBy(2.0, 360)));

    auto* ball = scene->addChild(std::make_unique<Sprite>("demo_ball.png"), 2);
    ball->setPosition(800, 200);
    ball->run(forever(seq(moveBy(0.5, {0, 150}), moveBy(0.5, {0, -150}))));

    auto* sparkle = scene->addChild(std::make_unique<ParticleEmitter>("demo_spark.plist"), 5);
    sparkle->stop();
    auto* menu = scene->addChild(std::make_unique<Menu>(), 4);
    auto* button = menu->addButton(std::make_unique<ImageButton>(
        "demo_button.png", "demo_button_p.png", [sparkle](ImageButton& b) {
            engine().audio.playEffect("demo_click.mp3");
            sparkle->setPosition(b.position());
            sparkle->restart();
            sparkle->run(seq(wait(0.5), call([sparkle] { sparkle->stop(); })));
        }));
    button->setPosition(548, 160);
    button->run(forever(seq(scaleTo(0.5, 1.1f), scaleTo(0.5, 1.0f))));
    return scene;
}

class DemoApplication : public eng::Application {
public:
    bool start() override {
        eng::Engine& e = eng::engine();
        e.ads.init();
        e.director.setDesignResolution({1096, 640}, eng::ResolutionPolicy::ExactFit);
        e.director.setAnimationInterval(1.0 / 60);
        e.audio.playMusic("demo_tune.mp3", true);
        e.director.runWithScene(demoScene());
        return true;
    }
    void enterBackground() override { eng::engine().director.stopAnimation(); }
    void enterForeground() override { eng::engine().director.startAnimation(); }
};

std::unique_ptr<DemoApplication> holder;

} // namespace

void nativeInit() {
    auto fresh = std::make_unique<DemoApplication>();
    holder.swap(fresh);  // the old one (if any) goes after the new one is in place
}

eng::Application* application() { return holder.get(); }
