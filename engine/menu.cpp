/*
 * Turns a touch into a button press. The menu's `began` handler picks the frontmost visible,
 * enabled button under the finger, `moved` switches its pressed image as the finger leaves and
 * returns, and `ended` fires its callback. Between those calls the menu keeps a plain pointer
 * together with the button's life token, so a button destroyed during the touch is dropped.
 */
#include "menu.h"

#include "engine.h"
#include "sprite.h"
#include "texture.h"

namespace eng {

ImageButton::ImageButton(const std::string& normalFile, const std::string& pressedFile, Callback callback)
    : normalFile_(normalFile), callback_(std::move(callback)) {
    setAnchor({0.5f, 0.5f});
    normal_ = engine().textures.get(normalFile);
    pressed_image_ = engine().textures.get(pressedFile);
    // Without a normal image the size stays 0 by 0, and the touch box shrinks to a single point.
    if (normal_) setContentSize({float(normal_->width()), float(normal_->height())});
}

void ImageButton::activate() {
    if (Trace* t = engine().trace) t->event("button " + normalFile_);
    if (callback_) callback_(*this);
}

void ImageButton::draw(Renderer& renderer, const Transform& world) {
    const Texture* tex = pressed_ && pressed_image_ ? pressed_image_ : normal_;
    drawTexture(renderer, world, tex, contentSize(), color(), opacity());
}

Menu::Menu() {
    // A touch is taken only when it begins on a button; the button under the finger shows
    // pressed, and fires when the finger lifts over it.
    setTouchHandlers({
        .began = [this](Vec2 p) {
            tracked_ = buttonAt(p);
            if (!tracked_) return false;
            trackedLife_ = tracked_->lifeToken();
            tracked_->setPressed(true);
            return true;
        },
        .moved = [this](Vec2 p) {
            if (ImageButton* b = liveTracked()) b->setPressed(buttonAt(p) == b);
        },
        .ended = [this](Vec2 p) {
            ImageButton* b = liveTracked();
            // Forget the touch before the callback runs; `b` carries the button through the rest
            // of the handler.
            tracked_ = nullptr;
            trackedLife_.reset();
            if (!b) return;
            b->setPressed(false);
            // A button removed during the touch may still be alive, but buttonAt searches only
            // current children, so it does not fire.
            if (buttonAt(p) == b) b->activate();
        },
    });
}

ImageButton* Menu::addButton(std::unique_ptr<ImageButton> button, int z) {
    return addChild(std::move(button), z);
}

ImageButton* Menu::liveTracked() const { return trackedLife_.expired() ? nullptr : tracked_; }

ImageButton* Menu::buttonAt(Vec2 world) const {
    // Front to back: the last drawn button is on top.
    const auto& kids = children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto* b = dynamic_cast<ImageButton*>(it->get());
        if (b && b->isVisible() && b->isEnabled() && b->worldBoundingBox().contains(world)) return b;
    }
    return nullptr;
}

} // namespace eng
