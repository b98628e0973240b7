#include "game/app/private_message.h"

#include "engine/engine.h"
#include "game/app/game_application.h"

namespace game {

namespace {

// Shows the interstitial at `wanted`; with none ready there, loads one for next time and shows
// `other` at once (which may have nothing to show either).
void showWithFallback(eng::AdNetwork& ads, const std::string& wanted, const std::string& other) {
    if (ads.isAvailable(wanted)) {
        ads.show(wanted);
        return;
    }
    ads.cache(wanted);
    ads.show(other);
}

} // namespace

void privateMessage(const std::string& command) {
    eng::Engine& e = eng::engine();
    if (e.trace) e.trace->event("bridge " + command);
    if (command == "rateUs") {
        e.links.open("market://details?id=" + appPackageId);
    } else if (command == "moreGames") {
        e.links.open("https://play.google.com/store/apps/developer?id=" + developerId);
    } else if (command == "cacheSlot2") {
        e.ads.cache("home");
    } else if (command == "showSlot2") {
        showWithFallback(e.ads, "home", "gameover");
    } else if (command == "showSlot3") {
        showWithFallback(e.ads, "gameover", "home");
    }
}

} // namespace game
