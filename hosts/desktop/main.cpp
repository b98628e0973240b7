// tidyhome-desktop: the game in a window. `tidyhome` starts it for every command line that is not
// headless or an asset check.
#include <iostream>

#include "game/app/entry.h"
#include "hosts/desktop/desktop_host.h"

int main(int argc, char** argv) {
    auto options = eng::parseDesktopArgs(argc - 1, argv + 1, std::cerr);
    if (!options) {
        std::cerr << "usage: tidyhome [--assets DIR] [--prefs FILE] [--trace FILE|-] [--seed N] [--ad-card]\n"
                  << "       (and tidyhome --headless ..., tidyhome --check-assets DIR)\n";
        return eng::kDesktopBadCommandLine;
    }
    return eng::runDesktop(*options, []() -> eng::Application* {
        nativeInit();
        return application();
    });
}
