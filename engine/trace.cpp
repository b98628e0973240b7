/*
 * Formats trace lines and writes them to the stream, stamping 0.000 when there is no clock.
 */
#include "trace.h"

namespace eng {

std::string traceNum(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

void Trace::event(const std::string& text) {
    std::fprintf(out_, "%.3f %s\n", clock_ ? clock_() : 0.0, text.c_str());
}

void Trace::flush() { std::fflush(out_); }

} // namespace eng
