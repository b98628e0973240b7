#pragma once
// The headless script: one command a line, parsed whole before the run starts.
#include <optional>
#include <string>
#include <vector>

#include "engine/math.h"

namespace eng::headless {

/// One script command with its arguments and the line it came from.
struct Command {
    enum class Kind { Wait, Down, Move, Up, Tap, MoveTo, Rub, Back, Background, Foreground, Shot };
    Kind kind = Kind::Wait;
    int line = 0;
    double seconds = 0;  ///< wait
    Vec2 point;          ///< down, move, up, tap, moveto; the offset of rub
    int count = 0;       ///< moveto, rub
    std::string file;    ///< shot
};

/// A parse error: where and what.
struct ScriptError {
    int line = 0;
    std::string message;
};

/// Parses script text; on the first bad line returns nullopt and fills `error`.
std::optional<std::vector<Command>> parseScript(const std::string& text, ScriptError& error);

/// Parses a decimal number (floats allowed); nullopt unless the whole text is a number that is
/// finite as a float.
std::optional<double> parseNumber(const std::string& text);

} // namespace eng::headless
