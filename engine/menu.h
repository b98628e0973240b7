#pragma once
// Image buttons and the menu node that routes a touch to them.
#include <functional>
#include <string>

#include "node.h"

namespace eng {

struct Texture;

/// A button with a normal and a pressed image and a callback fired on release over it.
class ImageButton : public Node {
public:
    using Callback = std::function<void(ImageButton& sender)>;
    ImageButton(const std::string& normalFile, const std::string& pressedFile, Callback callback);
    /// The file of the normal image; names the button in the trace.
    const std::string& normalFile() const { return normalFile_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool e) { enabled_ = e; }
    bool isPressed() const { return pressed_; }
    void setPressed(bool p) { pressed_ = p; }
    /// Fires the callback (and traces `button FILE`).
    void activate();
    const Texture* normalTexture() const { return normal_; }
    const Texture* pressedTexture() const { return pressed_image_; }
    void draw(Renderer& renderer, const Transform& world) override;

private:
    std::string normalFile_;
    const Texture* normal_ = nullptr;
    const Texture* pressed_image_ = nullptr;
    Callback callback_;
    bool enabled_ = true;
    bool pressed_ = false;
};

/// A node that takes a touch beginning on one of its visible, enabled buttons (its children).
class Menu : public Node {
public:
    Menu();
    /// Adds a button as a child and returns it.
    ImageButton* addButton(std::unique_ptr<ImageButton> button, int z = 0);

private:
    ImageButton* buttonAt(Vec2 world) const;
    ImageButton* liveTracked() const;
    ImageButton* tracked_ = nullptr;   // the button the touch began on
    std::weak_ptr<int> trackedLife_;   // expires when that button is destroyed
};

} // namespace eng
