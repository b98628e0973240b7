#pragma once
// Where the asset pack lives, and what happens when the game names a file it lacks.
#include <functional>
#include <optional>
#include <string>

namespace eng {

/// Resolves the game's file names to paths in the asset pack directory.
class Assets {
public:
    /// The pack in directory `dir` ("" = the working directory).
    explicit Assets(std::string dir = {}) : dir_(std::move(dir)) {}
    /// The full path of `file`, or nullopt when the pack lacks it (then onMissing is called).
    std::optional<std::string> resolve(const std::string& file) const;
    /// The pack's directory, as given.
    const std::string& dir() const { return dir_; }
    /// Called with the file name whenever the game asks for a file the pack lacks.
    std::function<void(const std::string& file)> onMissing;

private:
    std::string dir_;
};

} // namespace eng
