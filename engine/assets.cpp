#include "assets.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>

#include "manifest.h"

namespace eng {

namespace {

constexpr char kEnglish[] = "en";  // the pack's plain names

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Only plain names of files inside the pack: no absolute paths, no climbing out of it.
bool plainName(const std::string& file) {
    std::filesystem::path rel(file);
    if (file.empty() || !rel.is_relative()) return false;
    for (const auto& part : rel)
        if (part == "..") return false;
    return true;
}

// The languages the pack in `dir` speaks, from the sounds its manifest lists ("NAME.xx.mp3"): the
// list is there from the start wherever the pack's files arrive later (a page's bundles).
std::set<std::string> spokenLanguages(const std::string& dir) {
    std::set<std::string> codes;
    std::ostringstream ignored;  // the texture cache reports the manifest's bad lines
    const std::filesystem::path list = std::filesystem::path(dir.empty() ? "." : dir) / "manifest.txt";
    for (const ManifestEntry& e : loadPackManifest(list.string(), ignored))
        if (e.kind == ManifestEntry::Kind::Sound) codes.insert(languageOfFile(e.file));
    codes.erase(kEnglish);
    return codes;
}

} // namespace

std::optional<std::string> languageCode(std::string_view tag) {
    // The language is the tag's first part, before a region ("_DE", "-AT"), a charset (".UTF-8")
    // or a modifier ("@euro").
    size_t end = tag.find_first_of("_-.@");
    std::string_view first = tag.substr(0, end);
    if (first.size() != 2 || !isLetter(first[0]) || !isLetter(first[1])) return std::nullopt;
    std::string code(first);
    for (char& c : code) c = static_cast<char>(c | 0x20);
    return code;
}

std::vector<std::string> localeLanguages(const char* language, const char* lcAll, const char* lcMessages,
                                         const char* lang) {
    std::vector<std::string> tags;
    for (std::string_view rest = language ? language : ""; !rest.empty();) {
        size_t colon = rest.find(':');
        tags.emplace_back(rest.substr(0, colon));
        rest.remove_prefix(colon == std::string_view::npos ? rest.size() : colon + 1);
    }
    for (const char* v : {lcAll, lcMessages, lang})
        if (v) tags.emplace_back(v);
    std::vector<std::string> codes;
    for (const std::string& t : tags)
        if (auto code = languageCode(t); code && std::find(codes.begin(), codes.end(), *code) == codes.end())
            codes.push_back(*code);
    return codes;
}

std::string inLanguage(const std::string& file, const std::string& code) {
    auto dot = file.rfind('.');
    if (dot == std::string::npos) return file + "." + code;
    return file.substr(0, dot) + "." + code + file.substr(dot);
}

std::string languageOfFile(const std::string& file) {
    const size_t ext = file.rfind('.');
    const size_t dot = ext == std::string::npos || ext == 0 ? std::string::npos : file.rfind('.', ext - 1);
    if (dot == std::string::npos || dot == 0) return kEnglish;
    const std::string part = file.substr(dot + 1, ext - dot - 1);
    return languageCode(part) == part ? part : kEnglish;
}

std::optional<std::string> Assets::resolve(const std::string& file) const {
    if (plainName(file)) {
        const std::filesystem::path dir(dir_.empty() ? "." : dir_);
        std::error_code ec;
        if (language_ != kEnglish) {
            std::filesystem::path spoken = dir / inLanguage(file, language_);
            if (std::filesystem::is_regular_file(spoken, ec)) return spoken.string();
        }
        std::filesystem::path p = dir / file;
        if (std::filesystem::is_regular_file(p, ec) || (arriving && arriving(file))) return p.string();
    }
    if (onMissing) onMissing(file);
    return std::nullopt;
}

void Assets::setDeviceLanguages(const std::vector<std::string>& tags) {
    device_.clear();
    for (const std::string& t : tags)
        if (auto code = languageCode(t)) device_.push_back(*code);
    choose();
}

void Assets::setSavedLanguage(const std::string& tag) {
    saved_ = languageCode(tag).value_or("");
    choose();
}

void Assets::choose() {
    std::vector<std::string> wishes = device_;
    if (!saved_.empty()) wishes.insert(wishes.begin(), saved_);
    language_ = kEnglish;
    if (wishes.empty() || wishes.front() == kEnglish) return;  // no need to look through the pack
    if (!spoken_) spoken_ = spokenLanguages(dir_);
    for (const std::string& code : wishes)
        if (code == kEnglish || spoken_->count(code)) {
            language_ = code;
            return;
        }
}

} // namespace eng
