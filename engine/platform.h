#pragma once
// Platform services behind interfaces: links, the grown-up check, the ad network, the random
// source and what the device asks of every app.
#include <cstdint>
#include <functional>
#include <random>
#include <set>
#include <string>

namespace eng {

class Trace;

/// Opens a store or web link; traced as `link URL`.
class LinkOpener {
public:
    virtual ~LinkOpener() = default;
    /// Traces `link URL`, then hands `url` to the platform.
    void open(const std::string& url);
    /// Writes `link` lines to `trace` (not owned; nullptr = none).
    void setTrace(Trace* trace) { trace_ = trace; }

protected:
    /// Hands the link to the platform; the default does nothing (headless).
    virtual void openUrl(const std::string& /*url*/) {}

private:
    Trace* trace_ = nullptr;
};

/// Asks a grown-up before something for grown-ups opens (the parents' corner). A host shows its
/// gate; this default, the headless one, passes at once and traces `gate show` and `gate pass`.
class GrownUpCheck {
public:
    virtual ~GrownUpCheck() = default;
    /// Asks, then calls `passed` once a grown-up has answered (never when the gate is cancelled).
    virtual void ask(std::function<void()> passed);
};

/// The installed grown-up check (the headless default until a host installs its own).
GrownUpCheck& grownUpCheck();
/// Installs `check` for the process (not owned; nullptr puts the headless default back).
void installGrownUpCheck(GrownUpCheck* check);

/// True when the device asks apps for less motion (a browser's prefers-reduced-motion); false
/// until a host that can tell says so.
bool deviceAsksForCalmMotion();
/// What the host read of the device's wish for less motion.
void setDeviceAsksForCalmMotion(bool calm);

/// The interstitial ad network; a stand-in: cache(loc) makes loc available, show(loc) consumes it.
class AdNetwork {
public:
    virtual ~AdNetwork() = default;
    /// Starts the network (traced as `ad-init`).
    void init();
    /// Loads an interstitial for `location`, which is then available (traced as `ad-cache LOC`).
    void cache(const std::string& location);
    /// True when an interstitial for `location` is loaded and not yet shown.
    bool isAvailable(const std::string& location) const { return ready_.count(location) > 0; }
    /// Shows the interstitial of `location` when available, consuming it (traced as `ad-show LOC`).
    void show(const std::string& location);
    /// Writes `ad-` lines to `trace` (not owned; nullptr = none).
    void setTrace(Trace* trace) { trace_ = trace; }
    /// Called when an available interstitial is shown (the desktop shows a card).
    std::function<void(const std::string& location)> onShow;

private:
    std::set<std::string> ready_;
    Trace* trace_ = nullptr;
};

/// A seedable source of random non-negative integers.
class Random {
public:
    /// A source that starts from `seed`; the same seed gives the same numbers.
    explicit Random(uint32_t seed = 1) : gen_(seed) {}
    /// Starts again from `s`.
    void seed(uint32_t s) { gen_.seed(s); }
    /// A uniform integer in 0..2^31-1.
    int next() { return static_cast<int>(gen_() & 0x7fffffff); }

private:
    std::mt19937 gen_;
};

} // namespace eng
