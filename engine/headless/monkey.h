#pragma once
// The monkey: seeded random touches, drags, rubs, back keys and trips to the background, aimed
// at what the running scene shows, to shake out crashes and slow frames.
#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>

namespace eng {
class Application;
class Host;
class Renderer;
}

namespace eng::headless {

/// What a monkey run saw.
struct MonkeyReport {
    int64_t events = 0;  ///< input events sent (touch began / moved / ended, back, background, foreground)
    int64_t frames = 0;  ///< frames stepped
    std::map<std::string, int> scenes;  ///< how often each scene started to run
    double longestStepMs = 0;  ///< the longest wall time of one frame step
    std::string longestScene;  ///< the scene in front after that step (the incoming one in a fade)
    std::string failure;  ///< empty unless the run went wrong (no scene left, an exception)
};

/// Sends `events` random events drawn from `seed` to the started application (one more when a
/// touch in progress must lift), stepping frames
/// between them, and returns what it saw. Taps, drags and rubs mostly start on a visible sprite
/// or enabled button of the running scene, so every screen and its buttons get reached. With a
/// `renderer`, every 1800th frame is also drawn, so pictures get decoded and drawn too (the draw
/// counts in that frame's step). The run stops early on a failure.
MonkeyReport runMonkey(Host& host, Application& app, int64_t events, uint32_t seed, Renderer* renderer);

/// Writes the report as `monkey:` lines (a fourth names a failure).
void printMonkeyReport(const MonkeyReport& report, uint32_t seed, std::ostream& out);

} // namespace eng::headless
