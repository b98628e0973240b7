#pragma once
// Image buttons and the menu node that routes a touch to them.
#include <functional>
#include <string>

#include "node.h"

namespace eng {

class TextureCache;
class Trace;
struct Texture;

/// A button with a normal and a pressed image and a callback fired on release over it.
class ImageButton : public Node {
public:
    /// What a button does when it fires; `sender` is the button.
    using Callback = std::function<void(ImageButton& sender)>;
    /// A button showing `normalFile`, and `pressedFile` while pressed, from `textures` (not
    /// owned), at the normal image's size.
    ImageButton(TextureCache& textures, const std::string& normalFile, const std::string& pressedFile,
                Callback callback);
    /// The file of the normal image; names the button in the trace.
    const std::string& normalFile() const { return normalFile_; }
    /// False while the button takes no touch.
    bool isEnabled() const { return enabled_; }
    /// Lets the button take touches (true) or not (false).
    void setEnabled(bool e) { enabled_ = e; }
    /// True while it shows its pressed image.
    bool isPressed() const { return pressed_; }
    /// Shows the pressed image (true) or the normal one (false).
    void setPressed(bool p) { pressed_ = p; }
    /// Fires the callback.
    void activate();
    /// The normal image (nullptr when its file is missing).
    const Texture* normalTexture() const { return normal_; }
    /// The pressed image (nullptr when its file is missing).
    const Texture* pressedTexture() const { return pressed_image_; }
    /// Draws the pressed or the normal image over the content rectangle.
    void draw(Renderer& renderer, const Transform& world) override;
    /// Adds the normal and the pressed image.
    void addTextures(std::vector<const Texture*>& out) const override;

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
    /// An empty menu at (0, 0) that listens for touches and writes `button FILE` to `trace` (not
    /// owned; nullptr = none) when a button fires.
    explicit Menu(Trace* trace);
    /// Adds a button as a child and returns it.
    ImageButton* addButton(std::unique_ptr<ImageButton> button, int z = 0);
    /// Fires `button` as a finger lifted over it does: writes `button FILE` and calls it back.
    void fire(ImageButton& button);

private:
    ImageButton* buttonAt(Vec2 world) const;
    ImageButton* liveTracked() const;
    Trace* trace_;                     // where `button FILE` is written (nullptr = nowhere)
    ImageButton* tracked_ = nullptr;   // the button the touch began on
    std::weak_ptr<int> trackedLife_;   // expires when that button is destroyed
};

} // namespace eng
