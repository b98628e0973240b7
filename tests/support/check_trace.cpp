// Plays a script through the headless runner and checks its trace against NAME.expect.
//
//   check_trace TIDYHOME PACK_DIR SCRIPT EXPECT
//
// A NAME.prefs beside the script holds the saved values the run starts from (a fresh copy each
// run, as the run may write to it).
// The expect file lists trace lines that must appear in this order (other lines may come
// between): `T EVENT ARGS` matches exactly, `~ EVENT ARGS` matches the event at any time, and
// `! EVENT ARGS` must not appear between the expected lines before and after it. `#` starts a
// comment line.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

extern char** environ;

namespace {

std::vector<std::string> readLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// The event part of a trace line (after the time).
std::string eventOf(const std::string& line) {
    auto space = line.find(' ');
    return space == std::string::npos ? "" : line.substr(space + 1);
}

struct Expect {
    enum Kind { Exact, AnyTime, Never } kind;
    std::string text;
    int line;
};

bool matches(const Expect& e, const std::string& traceLine) {
    return e.kind == Expect::Exact ? traceLine == e.text : eventOf(traceLine) == e.text;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "usage: check_trace TIDYHOME PACK_DIR SCRIPT EXPECT\n";
        return 2;
    }
    std::string bin = argv[1], pack = argv[2], script = argv[3], expectFile = argv[4];
    if (!std::ifstream(expectFile)) {  // no expectations must not pass as all of them met
        std::cerr << "cannot read " << expectFile << "\n";
        return 1;
    }
    std::string trace = script.substr(script.find_last_of('/') + 1) + ".trace";

    std::vector<std::string> args = {bin, "--headless", "--strict-assets", "--assets", pack,
                                      "--script", script, "--trace", trace};
    const std::string prefsFile = script.substr(0, script.rfind(".script")) + ".prefs";
    if (std::ifstream prefs{prefsFile}) {
        const std::string copy = trace + ".prefs";
        std::ofstream(copy, std::ios::trunc) << prefs.rdbuf();
        args.insert(args.end(), {"--prefs", copy});
    }
    std::vector<char*> argvChild;
    for (auto& a : args) argvChild.push_back(a.data());
    argvChild.push_back(nullptr);
    pid_t pid;
    if (posix_spawn(&pid, bin.c_str(), nullptr, nullptr, argvChild.data(), environ) != 0) {
        std::cerr << "cannot run " << bin << "\n";
        return 1;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::cerr << script << ": the runner failed (status " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1)
                  << "); trace in " << trace << "\n";
        return 1;
    }

    std::vector<Expect> expects;
    int n = 0;
    for (const std::string& l : readLines(expectFile)) {
        ++n;
        if (l.empty() || l[0] == '#') continue;
        if (l.rfind("~ ", 0) == 0) expects.push_back({Expect::AnyTime, l.substr(2), n});
        else if (l.rfind("! ", 0) == 0) expects.push_back({Expect::Never, l.substr(2), n});
        else expects.push_back({Expect::Exact, l, n});
    }
    std::vector<std::string> lines = readLines(trace);
    size_t at = 0;
    std::vector<const Expect*> forbidden;
    for (const Expect& e : expects) {
        if (e.kind == Expect::Never) {
            forbidden.push_back(&e);
            continue;
        }
        size_t found = at;
        while (found < lines.size() && !matches(e, lines[found])) ++found;
        for (const Expect* f : forbidden)
            for (size_t i = at; i < std::min(found, lines.size()); ++i)
                if (matches(*f, lines[i])) {
                    std::cerr << expectFile << ":" << f->line << ": '" << f->text << "' appeared: "
                              << trace << ":" << i + 1 << ": " << lines[i] << "\n";
                    return 1;
                }
        forbidden.clear();
        if (found == lines.size()) {
            std::cerr << expectFile << ":" << e.line << ": not found after " << trace << ":" << at << ": "
                      << e.text << "\n";
            for (size_t i = at; i < std::min(lines.size(), at + 8); ++i) std::cerr << "  " << lines[i] << "\n";
            return 1;
        }
        at = found + 1;
    }
    for (const Expect* f : forbidden)
        for (size_t i = at; i < lines.size(); ++i)
            if (matches(*f, lines[i])) {
                std::cerr << expectFile << ":" << f->line << ": '" << f->text << "' appeared: " << trace << ":"
                          << i + 1 << ": " << lines[i] << "\n";
                return 1;
            }
    std::cout << script << ": " << expects.size() << " expectations met\n";
    return 0;
}
