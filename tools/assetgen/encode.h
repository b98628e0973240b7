#pragma once
// Encoding a drawn picture for the pack.
#include <cairo.h>
#include <vector>

#include "assetgen.h"

namespace assetgen {

/// The bytes of a drawn ARGB32 canvas: a JPEG when `jpeg`, else the smallest of a palette PNG
/// (when a palette keeps it looking the same), a true-colour PNG and, for an opaque canvas, a
/// JPEG. `scale` is the picture's pixels per point (1 or 2); `line` is blamed on failure.
std::vector<unsigned char> encodePicture(cairo_surface_t* surface, bool jpeg, int scale, int line);

} // namespace assetgen
