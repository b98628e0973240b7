// tidyhome: the headless runner (--headless) and the asset check (--check-assets), which load no
// SDL; anything else starts the desktop game, tidyhome-desktop beside this binary.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "engine/headless/runner.h"
#include "engine/host.h"
#include "engine/manifest.h"
#include "engine/soft/software_canvas.h"
#include "game/app/entry.h"

#ifdef __EMSCRIPTEN__
// The browser's libraries carry SDL_image and no libjpeg: the runner built for node decodes with it.
#include "engine/sdl/sdl_image_decoder.h"
using PictureDecoder = eng::SdlImageDecoder;
#else
#include "engine/decode/image_decoder.h"
using PictureDecoder = eng::PngJpegDecoder;
#endif

namespace {

// Also returned when the manifest cannot be read, not just for wrong arguments.
constexpr int kBadCommandLine = 2;
constexpr int kNoDesktop = 1;

void usage() {
    std::cerr << "usage: tidyhome [--assets DIR] [--prefs FILE] [--trace FILE|-] [--seed N] [--ad-card]\n"
              << "       tidyhome --headless [--script FILE] [--trace FILE|-] [--assets DIR] [--prefs FILE]\n"
              << "                [--seed N] [--frames N] [--strict-assets] [--monkey N] [--screen WxH]\n"
              << "       tidyhome --check-assets DIR\n";
}

int checkAssets(int argc, char** argv) {
    // The count includes the program name and the flag itself, so 3 means exactly one directory.
    if (argc != 3) {
        std::cerr << "command line:1: --check-assets needs one directory\n";
        usage();
        return kBadCommandLine;
    }
    // The list comes from the pack beside this binary, not from the directory under test, so a
    // directory cannot vouch for its own contents.
    std::string manifest = eng::packBesideBinary() + "/manifest.txt";
    auto entries = eng::loadManifest(manifest, std::cerr);
    if (!entries) {
        std::cerr << eng::kAppName << ": cannot read the manifest " << manifest << "\n";
        return kBadCommandLine;
    }
    return eng::checkAssets(argv[2], *entries, std::cout);
}

// The runner's screenshots, drawn off screen by the software renderer.
class SoftwareShots : public eng::headless::ShotCanvas {
public:
    SoftwareShots(int width, int height) : canvas_(width, height) {}
    eng::Renderer& renderer() override { return canvas_.renderer(); }
    bool savePng(const std::string& file) override { return canvas_.savePng(file); }

private:
    // Drawing and saving share this one canvas, so savePng() writes what was drawn through
    // renderer().
    eng::SoftwareCanvas canvas_;
};

int headless(int argc, char** argv) {
    namespace hl = eng::headless;
    hl::RunnerOptions options;
    // Skips the program name and --headless: for "tidyhome --headless --seed 7" argc is 4 and the
    // parser gets the two words "--seed" and "7".
    if (!hl::parseRunnerArgs(argc - 2, argv + 2, options, std::cerr)) {
        usage();
        return hl::kScriptError;
    }
    // Lives in this function's frame until runHeadless() returns, so it outlasts the platform
    // built on it.
    PictureDecoder decoder;
    hl::RunnerPlatform platform{decoder,
                                [](int width, int height) -> std::unique_ptr<hl::ShotCanvas> {
                                    return std::make_unique<SoftwareShots>(width, height);
                                }};
    auto boot = []() -> eng::Application* {
        // Must come before application(), which hands back the object that this call creates.
        nativeInit();
        return application();
    };
    return hl::runHeadless(options, platform, boot, std::cerr);
}

// Becomes the desktop game with the same arguments; returns only when it cannot.
int desktop(char** argv) {
    std::error_code ec;
    // The link resolves to the real binary, so starting through a symlink elsewhere still finds
    // the game next to the actual file: /opt/t/tidyhome gives /opt/t/tidyhome-desktop. With the
    // error code a missing /proc does not throw; the current directory is used instead.
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    std::string game = ((ec ? std::filesystem::path(".") : self.parent_path()) / "tidyhome-desktop").string();
    // On success the process image is replaced and nothing below runs. The whole argv is passed
    // on, program name included, because the desktop's main() skips its first entry too.
    execv(game.c_str(), argv);
    std::cerr << eng::kAppName << ": cannot start the desktop game " << game << ": " << std::strerror(errno) << "\n";
    return kNoDesktop;
}

} // namespace

int main(int argc, char** argv) {
    // Only the first argument picks the mode: "tidyhome --seed 7 --headless" goes to the desktop
    // game, with --headless among its options.
    if (argc >= 2 && std::strcmp(argv[1], "--check-assets") == 0) return checkAssets(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "--headless") == 0) return headless(argc, argv);
    return desktop(argv);
}
