/*
 * Writes the renderer's frame as PNG, rows packed without padding.
 */
#include "software_canvas.h"

namespace eng {

bool SoftwareCanvas::savePng(const std::string& path) {
    return writePng(path, renderer_.pixels(), renderer_.width(), renderer_.height(), renderer_.width());
}

} // namespace eng
