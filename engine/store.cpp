#include "store.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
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
    fs::create_directories(dir, ec);
    if (::access(dir.c_str(), W_OK | X_OK) != 0)
        return goMemoryOnly("cannot be written in " + dir.string() + " (" + std::strerror(errno) + ")");
    removeStaleTemporaries();
    if (!fs::exists(target, ec)) return;
    if (!fs::is_regular_file(target, ec)) return setAside("is not a regular file");
    std::string why;
    std::optional<std::string> text = readBounded(path_, kMaxFileBytes, why);
    std::optional<std::map<std::string, int>> values;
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
    const std::string why = save();
    if (why.empty()) {
        failing_ = false;
        return;
    }
    // This change is lost; the values stay in memory and the next write tries again.
    if (!failing_)
        std::fprintf(stderr, "%s: preferences file %s could not be written (%s); the next change tries again\n",
                     kAppName, path_.c_str(), why.c_str());
    failing_ = true;
}

namespace {

// Closes a file descriptor when it goes out of scope.
struct Fd {
    int fd;
    ~Fd() { if (fd >= 0) ::close(fd); }
};

std::string errnoText(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

} // namespace

// A temporary file no other save uses (two copies of the game may share one file): its name is
// new, it is created exclusively and never through a planted link, and it gets the old file's
// mode so that a file a parent made private stays private.
std::string FileStore::save() {
    constexpr int kTries = 16;  // names left by an earlier process of the same id are skipped
    std::string tmp;
    Fd f{-1};
    for (int n = 0; n < kTries && f.fd < 0; ++n) {
        tmp = path_ + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(++saves_);
        f.fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (f.fd < 0 && errno != EEXIST) break;
    }
    if (f.fd < 0) return errnoText("cannot create its temporary file");
    struct stat old {};
    const bool hadFile = ::stat(path_.c_str(), &old) == 0;
    std::string why;
    const std::string text = storeText(values_);
    if (hadFile && ::fchmod(f.fd, old.st_mode & 07777) != 0) why = errnoText("cannot give it the file's mode");
    else if (::write(f.fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) why = errnoText("write");
    else if (::fsync(f.fd) != 0) why = errnoText("fsync");
    else if (::rename(tmp.c_str(), path_.c_str()) != 0) why = errnoText("rename");
    if (!why.empty()) {
        ::unlink(tmp.c_str());
        return why;
    }
    // The rename lives in the folder: sync it too, so that a power cut keeps the new file.
    const fs::path dir = fs::path(path_).parent_path();
    Fd d{::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (d.fd >= 0) ::fsync(d.fd);
    return {};
}

// Removes what saves cut short by a kill left behind (only plain files, never a link, and only
// old ones: another copy of the game may be saving right now).
void FileStore::removeStaleTemporaries() const {
    const fs::path target(path_);
    const std::string prefix = target.filename().string() + ".tmp";
    const fs::path dir = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    const auto now = fs::file_time_type::clock::now();
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code e;
        if (name.compare(0, prefix.size(), prefix) != 0 || it->is_symlink(e) || !it->is_regular_file(e)) continue;
        auto written = fs::last_write_time(it->path(), e);
        if (!e && now - written > std::chrono::seconds(kStaleTemporarySeconds)) fs::remove(it->path(), e);
    }
}

} // namespace eng
