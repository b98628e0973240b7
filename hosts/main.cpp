// tidyhome: the desktop game, the headless runner (--headless) and the asset check (--check-assets).
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "engine/headless/runner.h"
#include "engine/host.h"
#include "engine/manifest.h"
#include "engine/sdl/desktop_host.h"
#include "game/app/entry.h"

namespace {

// Both the headless runner and the desktop take this as their start-up hook; the order matters,
// since application() returns what nativeInit() set up.
eng::Application* boot() {
    nativeInit();
    return application();
}

// Returns the exit status as well as printing, so a caller can report and leave main() in one
// statement.
int usage(const std::string& message) {
    std::cerr << "command line:0: " << message << "\n"
              << "usage: tidyhome [--assets DIR] [--prefs FILE] [--trace FILE|-] [--seed N] [--ad-card]\n"
              << "       tidyhome --headless [--script FILE] [--trace FILE|-] [--assets DIR] [--prefs FILE]\n"
              << "                [--seed N] [--frames N] [--strict-assets]\n"
              << "       tidyhome --check-assets DIR\n";
    return eng::headless::kScriptError;
}

int checkAssets(const std::string& dir) {
    std::string manifest = eng::packBesideBinary() + "/manifest.txt";
    auto entries = eng::loadManifest(manifest, std::cerr);
    // An unreadable manifest ends with the same status as a bad command line.
    if (!entries) return usage("cannot read the manifest " + manifest);
    return eng::checkAssets(dir, *entries, std::cout);
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--check-assets") == 0) {
        if (argc != 3) return usage("--check-assets needs one directory");
        return checkAssets(argv[2]);
    }
    if (argc >= 2 && std::strcmp(argv[1], "--headless") == 0) {
        eng::headless::RunnerOptions options;
        // The parser is given the error stream and reports there, so no usage text is added here.
        if (!eng::headless::parseRunnerArgs(argc - 2, argv + 2, options, std::cerr)) return eng::headless::kScriptError;
        return eng::headless::runHeadless(options, boot, std::cerr);
    }
    // The desktop takes the host options that the runner understands, nothing headless-only,
    // and --ad-card (the stand-in interstitial card, for trying the ad flow).
    std::vector<char*> args(argv + 1, argv + argc);
    // Taken out before parsing, so the runner's parser does not meet it. erase_if returns how many
    // were removed: given twice it yields 2, which still just means true, and its place among the
    // arguments does not matter.
    bool adCard = std::erase_if(args, [](const char* a) { return std::strcmp(a, "--ad-card") == 0; }) > 0;
    eng::headless::RunnerOptions options;
    // The program name was already dropped when args was built, so unlike the headless call
    // nothing is skipped here.
    if (!eng::headless::parseRunnerArgs(int(args.size()), args.data(), options, std::cerr)) return eng::headless::kScriptError;
    // The shared parser accepts these two, so they have to be turned away after it has succeeded.
    if (!options.script.empty() || options.strictAssets) return usage("--script and --strict-assets need --headless");
    return eng::runDesktop(options.host, boot, adCard);
}
