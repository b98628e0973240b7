#include "desktop_links.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/host.h"

extern char** environ;

namespace eng {

void DesktopLinkOpener::openUrl(const std::string& url) {
    reap();
    const std::string target = desktopUrl(url);
    // An argument starting with '-' would be read as an option of the opener.
    if (target.empty() || target[0] == '-') {
        std::fprintf(stderr, "%s: not a link: '%s'\n", kAppName, target.c_str());
        return;
    }
    std::vector<char*> argv = {program_.data(), const_cast<char*>(target.c_str()), nullptr};
    pid_t pid = 0;
    int err = posix_spawnp(&pid, program_.c_str(), nullptr, nullptr, argv.data(), environ);
    if (err != 0) {
        std::fprintf(stderr, "%s: cannot run %s: %s\n", kAppName, program_.c_str(), std::strerror(err));
        return;
    }
    children_.push_back(pid);
}

void DesktopLinkOpener::reap() {
    std::erase_if(children_, [](pid_t pid) {
        int status = 0;
        pid_t r = waitpid(pid, &status, WNOHANG);
        return r == pid || r < 0;  // finished, or no longer ours to wait for
    });
}

} // namespace eng
