/*
 * Draws two-image buttons and turns a touch into a button press. The touch-down handler picks the
 * frontmost button under the finger and keeps a plain pointer to it plus its life token. The move
 * and lift handlers check that token first, so a button destroyed in mid-touch is dropped.
 */
#include "menu.h"

#include "sprite.h"
#include "texture.h"
#include "trace.h"

namespace eng {

ImageButton::ImageButton(TextureCache& textures, const std::string& normalFile, const std::string& pressedFile,
                         Callback callback)
    : normalFile_(normalFile), callback_(std::move(callback)) {
    setAnchor({0.5f, 0.5f});
    normal_ = textures.get(normalFile);
    pressed_image_ = textures.get(pressedFile);
    // Without the normal image the size stays 0 x 0, leaving next to nothing to touch.
    if (normal_) setContentSize({float(normal_->width()), float(normal_->height())});
}

void ImageButton::activate() {
    if (callback_) callback_(*this);
}

void ImageButton::addTextures(std::vector<const Texture*>& out) const {
    out.push_back(normal_);
    out.push_back(pressed_image_);
}

void ImageButton::draw(Renderer& renderer, const Transform& world) {
    const Texture* tex = pressed_ && pressed_image_ ? pressed_image_ : normal_;
    drawTexture(renderer, world, tex, contentSize(), color(), opacity());
}

Menu::Menu(Trace* trace) : trace_(trace) {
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
            // Sliding off shows the normal image and sliding back the pressed one; other buttons
            // never react to this touch.
            if (ImageButton* b = liveTracked()) b->setPressed(buttonAt(p) == b);
        },
        .ended = [this](Vec2 p) {
            ImageButton* b = liveTracked();
            // Cleared before firing, so no member is used after the callback, which may remove
            // this menu.
            tracked_ = nullptr;
            trackedLife_.reset();
            if (!b) return;
            b->setPressed(false);
            // A button hidden or disabled during the touch is not found here, so it does not fire.
            if (buttonAt(p) == b) fire(*b);
        },
    });
}

ImageButton* Menu::addButton(std::unique_ptr<ImageButton> button, int z) {
    return addChild(std::move(button), z);
}

void Menu::fire(ImageButton& button) {
    if (trace_) trace_->event("button " + button.normalFile());
    button.activate();
}

// An empty token counts as expired too, so this is nullptr between touches.
ImageButton* Menu::liveTracked() const { return trackedLife_.expired() ? nullptr : tracked_; }

ImageButton* Menu::buttonAt(Vec2 world) const {
    // Front to back: the last drawn button is on top.
    const auto& kids = children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto* b = dynamic_cast<ImageButton*>(it->get());
        // A hidden or disabled button is skipped, so one beneath it can take the touch.
        if (b && b->isVisible() && b->isEnabled() && b->worldBoundingBox().contains(world)) return b;
    }
    return nullptr;
}

} // namespace eng
