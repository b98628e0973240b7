#pragma once
// The bridge from scenes to platform services: store links and interstitial ads.
#include <string>

namespace game {

/// Performs a known command ("rateUs", "moreGames", "cacheSlot2", "showSlot2", "showSlot3";
/// case-sensitive, whole text); any other text does nothing. Traced as `bridge CMD`.
void privateMessage(const std::string& command);

} // namespace game
