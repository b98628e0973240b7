/*
 * Keeps named integers in memory and mirrors them to a text file with one key and number a line.
 * FileStore loads the file at construction, and each setInt rewrites it whole through persist(). A
 * file that cannot be read or parsed is set aside under another name and the store starts empty.
 * When the file cannot be written or set aside, writable_ goes false and persist() does nothing
 * from then on, so values last only for the run.
 */
#include "store.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "host.h"
#include "trace.h"

namespace eng {

namespace {

namespace fs = std::filesystem;

// A key is one word of printable characters, so that a file line is "key value".
bool validKey(const std::string& key) {
    if (key.empty()) return false;
    // The unsigned type matters: bytes from 0x80 up, as in UTF-8, would be negative as signed
    // chars and fail the test.
    for (unsigned char c : key)
        if (c <= ' ' || c == 0x7f) return false;
    return true;
}

} // namespace

// One bad line refuses the whole text, so a damaged file is never half loaded. Empty text is valid
// and gives an empty map.
std::optional<std::map<std::string, int>> parsePreferences(std::string_view text, std::string& why) {
    std::map<std::string, int> values;
    int lineNo = 0;
    while (!text.empty()) {
        ++lineNo;
        size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
        // Accepts files with CRLF line ends.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        size_t space = line.find(' ');
        std::string key(line.substr(0, space));
        std::string_view num = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
        int v = 0;
        // from_chars skips no spaces and reports overflow. For 12x it stops at the x, so comparing
        // end with the end of the text catches trailing characters.
        auto [end, ec] = std::from_chars(num.data(), num.data() + num.size(), v);
        if (space == std::string_view::npos || !validKey(key) || num.empty() || ec != std::errc() ||
            end != num.data() + num.size()) {
            why = "line " + std::to_string(lineNo) + " is not 'key number'";
            return std::nullopt;
        }
        // A repeated key keeps its last value.
        values[key] = v;
    }
    return values;
}

namespace {

// The whole file when it is at most `limit` bytes; `why` says what went wrong otherwise.
std::optional<std::string> readBounded(const std::string& path, size_t limit, std::string& why) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = std::string("cannot be read (") + std::strerror(errno) + ")";
        return std::nullopt;
    }
    // The extra byte tells a file of exactly the limit from a larger one without asking for its
    // size.
    std::string text(limit + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file shorter than the buffer sets the eof and fail bits, which is normal here; only bad
    // means a read error.
    if (in.bad()) {
        why = "cannot be read";
        return std::nullopt;
    }
    text.resize(static_cast<size_t>(in.gcount()));
    if (text.size() > limit) {
        why = "is larger than " + std::to_string(limit) + " bytes";
        return std::nullopt;
    }
    return text;
}

} // namespace

std::string storeText(const std::map<std::string, int>& values) {
    std::string text;
    // Keys that would break the line format are left out, so parsePreferences accepts what is
    // written. They still live in memory.
    for (const auto& [key, v] : values)
        if (validKey(key)) text += key + " " + std::to_string(v) + "\n";
    return text;
}

int Store::getInt(const std::string& key, int fallback) {
    auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second;
}

void Store::setInt(const std::string& key, int value) {
    if (trace_) trace_->event("store-set " + key + " " + std::to_string(value));
    values_[key] = value;
    persist();
}

FileStore::FileStore(std::string path) : path_(std::move(path)) { load(); }

void FileStore::load() {
    std::error_code ec;
    fs::path target(path_);
    if (fs::is_directory(target, ec)) return goMemoryOnly("is a directory");
    fs::path dir = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    // Its error is ignored because the access check below decides.
    fs::create_directories(dir, ec);
    // The directory needs these rights because persist() creates a temporary file in it and
    // renames it.
    if (::access(dir.c_str(), W_OK | X_OK) != 0)
        return goMemoryOnly("cannot be written in " + dir.string() + " (" + std::strerror(errno) + ")");
    // A missing file is an ordinary first run: no values, still writable.
    if (!fs::exists(target, ec)) return;
    if (!fs::is_regular_file(target, ec)) return setAside("is not a regular file");
    std::string why;
    std::optional<std::string> text = readBounded(path_, kMaxFileBytes, why);
    std::optional<std::map<std::string, int>> values;
    // Either step leaves its reason in why for setAside.
    if (text) values = parsePreferences(*text, why);
    if (values) values_ = std::move(*values);
    else setAside(why);
}

// Starts from defaults but keeps the refused file under a name no earlier copy holds: link()
// never replaces an existing name, so a crash between link and unlink leaves two copies, not none.
void FileStore::setAside(const std::string& reason) {
    constexpr int kMaxCopies = 100;
    for (int n = 1; n <= kMaxCopies; ++n) {
        // The names tried are .corrupt, then .corrupt.2 up to .corrupt.100.
        std::string aside = path_ + ".corrupt";
        if (n > 1) aside += '.' + std::to_string(n);
        if (::link(path_.c_str(), aside.c_str()) == 0) {
            ::unlink(path_.c_str());
            std::fprintf(stderr, "%s: %s %s; kept as %s, starting from defaults\n", kAppName, path_.c_str(),
                         reason.c_str(), aside.c_str());
            return;
        }
        // A taken name moves on to the next number; another error would recur, so the loop ends.
        if (errno != EEXIST) break;
    }
    // Without a copy, staying in memory keeps persist() from overwriting the refused file.
    goMemoryOnly(reason + " and cannot be set aside");
}

void FileStore::goMemoryOnly(const std::string& reason) {
    writable_ = false;
    std::fprintf(stderr, "%s: preferences file %s %s; this run keeps them in memory\n", kAppName, path_.c_str(),
                 reason.c_str());
}

void FileStore::persist() {
    if (!writable_) return;
    // The new text goes to a neighbouring file that is then renamed over the old one, so a crash
    // midway leaves the old preferences intact.
    std::string tmp = path_ + ".tmp";
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    bool ok = f != nullptr;
    if (f) {
        const std::string text = storeText(values_);
        ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
        // The data must be on disk before the rename, or a power cut could leave the new name on
        // an incomplete file.
        ok = ok && std::fflush(f) == 0 && ::fsync(fileno(f)) == 0;
        // fclose comes first in the expression so that the file is closed even after a failed
        // write.
        ok = (std::fclose(f) == 0) && ok;
    }
    std::error_code ec;
    if (ok) fs::rename(tmp, path_, ec);
    if (ok && !ec) return;
    fs::remove(tmp, ec);
    // A store that cannot be written loses the change: say so once, then stay in memory.
    goMemoryOnly("could not be written");
}

} // namespace eng
