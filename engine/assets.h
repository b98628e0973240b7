#pragma once
// Where the asset pack lives, what happens when the game names a file it lacks, how much of a
// part of the pack has arrived where it comes in while the game runs, and which language its
// spoken lines are heard in.
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

/// The two-letter language code a language tag names, lower case: "de" for "de_DE.UTF-8",
/// "de-AT" or "DE"; nullopt for anything else ("C", "POSIX", "", "deu", "d3").
std::optional<std::string> languageCode(std::string_view tag);
/// The languages a desktop's locale variables ask for, most wanted first: each of LANGUAGE's
/// colon-separated tags, then LC_ALL, LC_MESSAGES and LANG (null = unset); codes only, no repeats.
std::vector<std::string> localeLanguages(const char* language, const char* lcAll, const char* lcMessages,
                                         const char* lang);
/// The pack's name of `file` in language `code`: "all done.mp3" in "de" is "all done.de.mp3".
std::string inLanguage(const std::string& file, const std::string& code);
/// The language a pack file's name is in: "de" for "all done.de.mp3", "en" for "all done.mp3".
std::string languageOfFile(const std::string& file);

/// Resolves the game's file names to paths in the asset pack directory.
class Assets {
public:
    /// The pack in directory `dir` ("" = the working directory).
    explicit Assets(std::string dir = {}) : dir_(std::move(dir)) {}
    /// The full path of `file`, or nullopt when the pack lacks it (then onMissing is called); the
    /// path of a file still arriving too, which whoever opens it may not find there yet. In a
    /// language other than English, the file's version in that language where the pack has one.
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

    /// The languages the device asks for (tags such as "de-AT"), most wanted first.
    void setDeviceLanguages(const std::vector<std::string>& tags);
    /// The language saved in the game's settings (a tag; "" follows the device), wanted first.
    void setSavedLanguage(const std::string& tag);
    /// The language the lines are heard in: the first of the saved one and the device's that the
    /// pack's manifest has lines in, else "en" (the files under their plain names).
    const std::string& language() const { return language_; }

private:
    void choose();
    std::string dir_;
    std::string saved_;                 // a code or ""
    std::vector<std::string> device_;   // codes
    std::string language_ = "en";
    std::optional<std::set<std::string>> spoken_;  // read from the manifest once, when first needed
};

} // namespace eng
