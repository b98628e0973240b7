#pragma once
// The persistent key-value store: typed reads with a default, every write persisted at once.
#include <map>
#include <optional>
#include <string>

namespace eng {

class Trace;

/// Parses the stored text form ("key value" lines); nullopt when any line is not one.
std::optional<std::map<std::string, int>> parseStoreText(const std::string& text);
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
    void setTrace(Trace* trace) { trace_ = trace; }

protected:
    std::map<std::string, int> values_;
    /// Persists values_ after a write.
    virtual void persist() {}

private:
    Trace* trace_ = nullptr;
};

/// A store that lives only in memory.
class MemoryStore : public Store {};

/// A store kept in one text file ("key value" lines), replaced atomically on every write.
/// A corrupt file reads as defaults and is moved aside to `<file>.corrupt`.
class FileStore : public Store {
public:
    explicit FileStore(std::string path);
    const std::string& path() const { return path_; }

protected:
    void persist() override;

private:
    std::string path_;
};

} // namespace eng
