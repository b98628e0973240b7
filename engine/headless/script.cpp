/*
 * Turns script text into a list of commands, all or nothing: the first bad line ends the parse
 * with its number and a message, and the commands read so far are dropped. loadScript reads a file
 * under a size cap and hands its text to parseScript, which looks each command word up in
 * kCommands, checks the arguments against that table and fills a Command. Numeric arguments pass
 * through parseNumber on the way.
 */
#include "script.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace eng::headless {

std::optional<double> parseNumber(const std::string& text) {
    // Without this check an empty text would count as 0: strtod uses none of it, and the end test
    // below would still hold.
    if (text.empty()) return std::nullopt;
    // Plain decimals only: no hex, no inf/nan, no leading spaces.
    for (char c : text)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return std::nullopt;
    // strtod stops at the first character it cannot use, so end must reach the end of the text:
    // "1-2" passes the character filter but stops after "1" and is refused. 1e39 is finite as a
    // double yet above FLT_MAX, so it is refused too.
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    // Script values end up as floats: one that overflows a float is refused, not traced as inf.
    if (end != text.c_str() + text.size() || !std::isfinite(v) || std::fabs(v) > FLT_MAX) return std::nullopt;
    return v;
}

namespace {

struct CommandSyntax {
    const char* name;
    Command::Kind kind;
    int numbers;  // numeric arguments; -1 = the rest of the line is a file name
};

// parseScript takes the argument count from here. A new command with numeric arguments also needs
// a case in its switch, or its values are checked but not stored.
constexpr CommandSyntax kCommands[] = {
    {"wait", Command::Kind::Wait, 1},       {"down", Command::Kind::Down, 2},
    {"move", Command::Kind::Move, 2},       {"up", Command::Kind::Up, 2},
    {"tap", Command::Kind::Tap, 2},         {"moveto", Command::Kind::MoveTo, 3},
    {"rub", Command::Kind::Rub, 3},         {"back", Command::Kind::Back, 0},
    {"switch", Command::Kind::Switch, 0},
    {"background", Command::Kind::Background, 0}, {"foreground", Command::Kind::Foreground, 0},
    {"shot", Command::Kind::Shot, -1},
};

std::string trim(const std::string& s) {
    // The \r is trimmed so that lines ending in CRLF parse; getline cuts only at \n.
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// A token as an error message quotes it: at most a short prefix, so a huge bad token stays one
// short line.
std::string quotedToken(const std::string& token) {
    constexpr size_t kMaxQuoted = 24;
    if (token.size() <= kMaxQuoted) return "'" + token + "'";
    return "'" + token.substr(0, kMaxQuoted) + "...' (" + std::to_string(token.size()) + " characters)";
}

// A count of events: a whole number from 1 to a million.
bool validCount(double v) { return v >= 1 && v <= 1e6 && std::floor(v) == v; }

} // namespace

std::optional<std::vector<Command>> parseScript(const std::string& text, ScriptError& error) {
    std::vector<Command> out;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    auto fail = [&](std::string message) {
        error = {lineNo, std::move(message)};
        return std::nullopt;
    };
    while (std::getline(in, raw)) {
        ++lineNo;
        // A # starts a comment anywhere in the line, even inside a shot file name; with no #, find
        // gives npos and the whole line is kept.
        std::string line = raw.substr(0, raw.find('#'));
        line = trim(line);
        if (line.empty()) continue;
        std::istringstream words(line);
        std::string name;
        words >> name;
        const CommandSyntax* syntax = nullptr;
        for (const CommandSyntax& s : kCommands)
            if (name == s.name) syntax = &s;
        if (!syntax) return fail("unknown command " + quotedToken(name));
        Command cmd;
        cmd.kind = syntax->kind;
        cmd.line = lineNo;
        if (syntax->numbers < 0) {
            cmd.file = trim(line.substr(name.size()));
            if (cmd.file.empty()) return fail(name + ": missing file name");
            out.push_back(cmd);
            continue;
        }
        std::vector<double> args;
        std::string word;
        while (words >> word) {
            auto v = parseNumber(word);
            // Words are converted before they are counted, so "tap 1 2 x" is reported for 'x' and
            // not for too many arguments.
            if (!v) return fail(name + ": " + quotedToken(word) + " is not a number");
            args.push_back(*v);
        }
        if (static_cast<int>(args.size()) < syntax->numbers) return fail(name + ": missing argument");
        if (static_cast<int>(args.size()) > syntax->numbers) return fail(name + ": too many arguments");
        switch (syntax->kind) {
        case Command::Kind::Wait:
            if (args[0] < 0 || args[0] > 1e6) return fail("wait: seconds must be from 0 to 1000000");
            cmd.seconds = args[0];
            break;
        case Command::Kind::MoveTo:
        case Command::Kind::Rub:
            // Checked before the cast, so the int holds at most a million.
            if (!validCount(args[2])) return fail(name + ": the count must be a whole number from 1");
            cmd.count = static_cast<int>(args[2]);
            [[fallthrough]];
        case Command::Kind::Down:
        case Command::Kind::Move:
        case Command::Kind::Up:
        case Command::Kind::Tap:
            cmd.point = {static_cast<float>(args[0]), static_cast<float>(args[1])};
            break;
        default:
            break;
        }
        out.push_back(cmd);
    }
    return out;
}

std::optional<std::vector<Command>> loadScript(const std::string& path, ScriptError& error) {
    std::ifstream in(path, std::ios::binary);
    // One byte more than the limit is asked for: a file of exactly 4 MiB passes, and a larger one
    // is noticed without reading it whole.
    std::string text(kMaxScriptBytes + 1, '\0');
    if (in) in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file shorter than the buffer sets both fail and eof, which is the normal case; one that
    // did not open has fail without eof.
    if (!in && (in.bad() || !in.eof())) {
        error = {0, "cannot read the script"};
        return std::nullopt;
    }
    text.resize(static_cast<size_t>(in.gcount()));
    if (text.size() > kMaxScriptBytes) {
        error = {0, "the script is larger than " + std::to_string(kMaxScriptBytes >> 20) + " MiB"};
        return std::nullopt;
    }
    return parseScript(text, error);
}

} // namespace eng::headless
