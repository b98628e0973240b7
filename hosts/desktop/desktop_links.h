#pragma once
// Opening links on a desktop: the system's URL opener, run with an argument vector.
#include <string>
#include <sys/types.h>
#include <vector>

#include "engine/platform.h"
#include "hosts/shell/links.h"

namespace eng {

/// Runs `program URL` (no shell; the URL is one argument) and reaps the child without waiting.
class DesktopLinkOpener : public LinkOpener {
public:
    /// `program` is looked up on PATH.
    explicit DesktopLinkOpener(std::string program = "xdg-open") : program_(std::move(program)) {}
    /// Collects the openers that have finished; never blocks.
    void reap();
    /// Openers started and not yet collected.
    size_t unreaped() const { return children_.size(); }

protected:
    /// Starts the opener on desktopUrl(url); a link starting with '-' is refused.
    void openUrl(const std::string& url) override;

private:
    std::string program_;
    std::vector<pid_t> children_;
};

} // namespace eng
