/*
 * Keeps the process-wide grown-up check and calm-motion flag, and traces link, gate and ad events
 * before acting on them.
 */
#include "platform.h"

#include "engine.h"
#include "trace.h"

namespace eng {

void LinkOpener::open(const std::string& url) {
    if (trace_) trace_->event("link " + url);
    openUrl(url);
}

namespace {
GrownUpCheck headlessCheck;
GrownUpCheck* installedCheck = nullptr;
bool calmDevice = false;
} // namespace

void GrownUpCheck::ask(std::function<void()> passed) {
    if (Trace* t = engine().trace) {
        t->event("gate show");
        t->event("gate pass");
    }
    passed();
}

// Chosen afresh on each call, so a host must install nullptr before destroying its check.
GrownUpCheck& grownUpCheck() { return installedCheck ? *installedCheck : headlessCheck; }

void installGrownUpCheck(GrownUpCheck* check) { installedCheck = check; }

bool deviceAsksForCalmMotion() { return calmDevice; }

void setDeviceAsksForCalmMotion(bool calm) { calmDevice = calm; }

void AdNetwork::init() {
    if (trace_) trace_->event("ad-init");
}

void AdNetwork::cache(const std::string& location) {
    if (trace_) trace_->event("ad-cache " + location);
    ready_.insert(location);
}

void AdNetwork::show(const std::string& location) {
    if (trace_) trace_->event("ad-show " + location);
    // The location is erased before onShow runs, so the callback may cache it again; an uncached
    // location is only traced.
    if (ready_.erase(location) && onShow) onShow(location);
}

} // namespace eng
