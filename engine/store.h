#pragma once
// The persistent key-value store: typed reads with a default, every write persisted at once.
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

/// Parses the text of a preferences file: "key number" lines, LF or CRLF, blank lines allowed;
/// nullopt, with the first bad line in `why`, when any line is not one.
std::optional<std::map<std::string, int>> parsePreferences(std::string_view text, std::string& why);

class Trace;

/// The stored text form of `values`, one "key value" line each (keys that cannot be stored are left out).
std::string storeText(const std::map<std::string, int>& values);

/// Integer values by key name; writes are traced as `store-set KEY VALUE`.
class Store {
public:
    virtual ~Store() = default;
    /// The stored value of `key`, or `fallback` when it was never written.
    int getInt(const std::string& key, int fallback);
    /// Stores `value` under `key` and persists it at once.
    void setInt(const std::string& key, int value);
    /// Writes `store-set` lines to `trace` (not owned; nullptr = none).
    void setTrace(Trace* trace) { trace_ = trace; }

protected:
    std::map<std::string, int> values_;  ///< the values loaded or written, by key
    /// Persists values_ after a write.
    virtual void persist() {}

private:
    Trace* trace_ = nullptr;
};

/// A store that lives only in memory.
class MemoryStore : public Store {};

/// A store kept in one text file ("key value" lines, LF or CRLF), replaced atomically on every
/// write. A corrupt, unreadable or oversized file reads as defaults and is moved aside to the
/// first free `<file>.corrupt`, `<file>.corrupt.2`, ... (never over an earlier one). When the
/// file's place cannot be written at start (it is a directory, its folder is read-only) the store
/// says so once on stderr and keeps its values in memory. A save that fails later is that save
/// lost: it is said once (until a save succeeds again) and the next write tries again. Each of
/// these prints one line.
class FileStore : public Store {
public:
    /// Files larger than this many bytes are refused as corrupt; the game writes a few dozen.
    static constexpr size_t kMaxFileBytes = 64 * 1024;
    /// Reads `path` now (a missing file is an empty store).
    explicit FileStore(std::string path);
    /// The file the values are kept in.
    const std::string& path() const { return path_; }
    /// False when writes stay in memory (the file's place cannot be written).
    bool persists() const { return writable_; }

    /// Temporary files of saves cut short (by a kill) older than this many seconds are removed
    /// at start; a save holds its own for milliseconds.
    static constexpr int kStaleTemporarySeconds = 60;

protected:
    /// Writes every value to a temporary file of its own beside the file (created exclusively,
    /// never through a link, with the file's mode), synced, renames it over the file and syncs
    /// the folder.
    void persist() override;

private:
    void load();
    void removeStaleTemporaries() const;
    std::string save();
    void setAside(const std::string& reason);
    void goMemoryOnly(const std::string& reason);
    std::string path_;
    bool writable_ = true;
    bool failing_ = false;  // the last save failed and was reported
    unsigned saves_ = 0;    // numbers this process's temporary files
};

} // namespace eng
