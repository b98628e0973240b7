#pragma once
// What the engine asks of a renderer: textured quads in design space.
#include "math.h"

namespace eng {

struct Texture;
struct Bitmap;

/// How a quad mixes with what is below it.
enum class Blend {
    Alpha,     ///< over what is below, by the quad's alpha
    Additive,  ///< its colour, weighted by its alpha, added to what is below (glows)
};

/// One corner of a quad: design-space position, texture coordinate 0..1 (v = 0 at the image top), tint.
struct Vertex {
    Vec2 pos;     ///< design-space points
    Vec2 uv;      ///< 0..1 across the full image, v = 0 at its top
    Color color;  ///< the tint: multiplies the image (is the fill without one); its alpha fades the quad
};

/// Draws one frame; positions are design-space points (origin lower left, y up). The design space
/// is the safe area, scaled uniformly and centred on the output (see viewport.h).
class Renderer {
public:
    virtual ~Renderer() = default;
    /// Starts a frame cleared to `clear`.
    virtual void beginFrame(Color clear) = 0;
    /// Draws a quad with corners in order lower-left, lower-right, upper-right, upper-left;
    /// a null texture fills with the vertex colours.
    virtual void drawQuad(const Texture* texture, const Vertex (&corners)[4], Blend blend) = 0;
    /// Finishes the frame (flushes any batch).
    virtual void endFrame() = 0;
};

/// Narrows a quad whose texture coordinates span the full image to the part `bitmap` keeps:
/// the corners move in and the coordinates become 0..1 of the bitmap. False when nothing is left.
bool cropToBitmap(const Texture& texture, const Bitmap& bitmap, const Vertex (&corners)[4], Vertex (&out)[4]);

/// True when the quad's sides lie along the axes (unturned, mirrored or a quarter turn).
bool isUpright(const Vertex (&corners)[4]);

/// True when an upright quad covers the whole safe area (to within half a point): a backdrop, a
/// full-screen dim or the fade. Renderers carry such a quad's edges on to the output's edges, so
/// a screen wider or taller than the picture shows its edge continued, never black.
bool coversSafeArea(const Vertex (&corners)[4]);

} // namespace eng
