#pragma once
// What the desktop puts over the game (the stand-in ad card, the grown-up gate), and the few
// shapes they are drawn with.
#include <initializer_list>

#include "engine/math.h"

namespace eng {

class Director;
class Renderer;
struct Texture;

/// A card over the game that takes the one touch and the back key while it is up.
class Overlay {
public:
    virtual ~Overlay() = default;
    /// True while it is up.
    virtual bool isOpen() const = 0;
    /// A touch began at design point `p`.
    virtual void touchBegan(Vec2 p) = 0;
    /// The touch moved to design point `p`.
    virtual void touchMoved(Vec2 p) = 0;
    /// The touch ended at design point `p`.
    virtual void touchEnded(Vec2 p) = 0;
    /// The back key was pressed while it is up.
    virtual void backKey() = 0;
    /// Draws it over whatever the frame holds when it is up (between beginFrame and endFrame).
    virtual void draw(Renderer& renderer) const = 0;
};

/// Draws one frame: the director's scene, then each overlay that is up over it. The director ends
/// its frame itself; here the frame ends after the overlays, so a renderer that presents only what
/// changed sees the scene and the overlays as one frame.
void drawFrame(Director& director, Renderer& renderer, std::initializer_list<const Overlay*> overlays);

namespace shapes {
/// A filled axis-aligned box, `b` in design-space points.
void box(Renderer& r, Rect b, Color color);
/// A straight stroke `width` points wide from a to b.
void stroke(Renderer& r, Vec2 a, Vec2 b, float width, Color color);
/// The ring between radii `inner` and `outer` (points) around c.
void ring(Renderer& r, Vec2 c, float inner, float outer, Color color);
/// A filled disc of `radius` points around c.
void disc(Renderer& r, Vec2 c, float radius, Color color);
/// An X of two strokes `width` points wide, each arm `arm` points from c.
void cross(Renderer& r, Vec2 c, float arm, float width, Color color);
/// `texture` at its natural size centred on c; nothing when it is null.
void image(Renderer& r, const Texture* texture, Vec2 c);
} // namespace shapes

} // namespace eng
