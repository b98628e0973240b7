#pragma once
// The headless script: one command a line, parsed whole before the run starts.
#include <optional>
#include <string>
#include <vector>

#include "engine/math.h"

namespace eng::headless {

/// One script command with its arguments and the line it came from.
struct Command {
    /// The command words: wait, down, move, up, tap, moveto, rub, back, switch, background,
    /// foreground, shot.
    enum class Kind { Wait, Down, Move, Up, Tap, MoveTo, Rub, Back, Switch, Background, Foreground, Shot };
    Kind kind = Kind::Wait;  ///< which command
    int line = 0;        ///< 1-based line of the script
    double seconds = 0;  ///< wait: game time to step, in seconds
    Vec2 point;          ///< down, move, up, tap, moveto: design-space points; rub: the offset in points
    int count = 0;       ///< moveto, rub: frames, one touch move each
    std::string file;    ///< shot
};

/// A parse error: where and what.
struct ScriptError {
    int line = 0;         ///< 1-based line; 0 = the file as a whole
    std::string message;  ///< what is wrong, one line
};

/// Parses script text; on the first bad line returns nullopt and fills `error`.
std::optional<std::vector<Command>> parseScript(const std::string& text, ScriptError& error);

/// A script file is refused beyond this size, in bytes; a playthrough is a few kilobytes.
constexpr size_t kMaxScriptBytes = size_t(4) << 20;
/// Reads and parses a script file; nullopt with `error` filled (line 0 when the file itself
/// cannot be read or is larger than kMaxScriptBytes).
std::optional<std::vector<Command>> loadScript(const std::string& path, ScriptError& error);

/// Parses a decimal number (floats allowed); nullopt unless the whole text is a number that is
/// finite as a float.
std::optional<double> parseNumber(const std::string& text);

} // namespace eng::headless
