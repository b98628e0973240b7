#pragma once
// The event trace: one line an event, "T EVENT ARGS", T = frames / 60 with three decimals.
#include <cstdio>
#include <functional>
#include <string>

namespace eng {

/// Formats a number as the trace prints it (%g).
std::string traceNum(double v);

/// Writes trace lines to a file; time comes from the director's frame clock.
class Trace {
public:
    /// Writes to `out` (not owned; may be stdout). `clock` gives the time in seconds.
    Trace(std::FILE* out, std::function<double()> clock) : out_(out), clock_(std::move(clock)) {}
    /// Writes one event line, e.g. event("touch 548 320 claimed").
    void event(const std::string& text);
    /// Hands what is written to the file.
    void flush();

private:
    std::FILE* out_;
    std::function<double()> clock_;
};

} // namespace eng
