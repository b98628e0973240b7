#include "assets.h"

#include <filesystem>

namespace eng {

std::optional<std::string> Assets::resolve(const std::string& file) const {
    // Only plain names of files inside the pack: no absolute paths, no climbing out of it.
    std::filesystem::path rel(file);
    bool plain = !file.empty() && rel.is_relative();
    for (const auto& part : rel)
        if (part == "..") plain = false;
    if (plain) {
        std::filesystem::path p = std::filesystem::path(dir_.empty() ? "." : dir_) / rel;
        std::error_code ec;
        if (std::filesystem::is_regular_file(p, ec) || (arriving && arriving(file))) return p.string();
    }
    if (onMissing) onMissing(file);
    return std::nullopt;
}

} // namespace eng
