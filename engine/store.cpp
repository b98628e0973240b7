#include "store.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "trace.h"

namespace eng {

namespace {

// A key is one word of printable characters, so that a file line is "key value".
bool validKey(const std::string& key) {
    if (key.empty()) return false;
    for (unsigned char c : key)
        if (c <= ' ' || c == 0x7f) return false;
    return true;
}

} // namespace

std::optional<std::map<std::string, int>> parseStoreText(const std::string& text) {
    std::map<std::string, int> values;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        auto space = line.find(' ');
        if (space == std::string::npos) return std::nullopt;
        std::string key = line.substr(0, space);
        std::string num = line.substr(space + 1);
        int v = 0;
        auto [end, ec] = std::from_chars(num.data(), num.data() + num.size(), v);
        if (!validKey(key) || ec != std::errc() || end != num.data() + num.size()) return std::nullopt;
        values[key] = v;
    }
    return values;
}

std::string storeText(const std::map<std::string, int>& values) {
    std::string text;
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

FileStore::FileStore(std::string path) : path_(std::move(path)) {
    std::error_code ec;
    if (!std::filesystem::exists(path_, ec)) return;
    std::ifstream in(path_, std::ios::binary);
    if (!in) return;  // unreadable: defaults, and the file stays as it is
    std::stringstream text;
    text << in.rdbuf();
    if (auto values = parseStoreText(text.str())) {
        values_ = std::move(*values);
        return;
    }
    // Corrupt: start from defaults, but keep the old file for whoever wants to look at it.
    std::filesystem::rename(path_, path_ + ".corrupt", ec);
}

void FileStore::persist() {
    std::error_code ec;
    std::filesystem::path target(path_);
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
    std::string tmp = path_ + ".tmp";
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return;  // a store that cannot be written loses the change
    bool ok = true;
    for (const auto& [key, v] : values_)
        if (validKey(key)) ok = ok && std::fprintf(f, "%s %d\n", key.c_str(), v) > 0;
    ok = ok && std::fflush(f) == 0 && ::fsync(fileno(f)) == 0;
    ok = (std::fclose(f) == 0) && ok;
    if (ok) std::filesystem::rename(tmp, target, ec);
    else std::filesystem::remove(tmp, ec);
}

} // namespace eng
