#pragma once
// Where the asset pack lives, what happens when the game names a file it lacks, and how much of
// a part of the pack has arrived where it comes in while the game runs.
#include <functional>
#include <optional>
#include <string>

namespace eng {

/// Resolves the game's file names to paths in the asset pack directory.
class Assets {
public:
    /// The pack in directory `dir` ("" = the working directory).
    explicit Assets(std::string dir = {}) : dir_(std::move(dir)) {}
    /// The full path of `file`, or nullopt when the pack lacks it (then onMissing is called); the
    /// path of a file still arriving too, which whoever opens it may not find there yet.
    std::optional<std::string> resolve(const std::string& file) const;
    /// The pack's directory, as given.
    const std::string& dir() const { return dir_; }
    /// Called with the file name whenever the game asks for a file the pack lacks.
    std::function<void(const std::string& file)> onMissing;
    /// The share of bundle `group` (and of the bundles it needs) that has arrived, 0..1; 1 where
    /// the whole pack is at hand from the start, as it is natively.
    float arrived(const std::string& group) const { return arrival ? arrival(group) : 1; }
    /// Set by a host whose pack arrives while the game runs (the browser's): answers arrived().
    std::function<float(const std::string& group)> arrival;
    /// Set by the same host: true while a file not in the pack yet may still come.
    std::function<bool(const std::string& file)> arriving;

private:
    std::string dir_;
};

} // namespace eng
