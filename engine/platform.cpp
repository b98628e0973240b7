/*
 * Writes a trace line before acting when a trace is set, so an ad request is logged even if its
 * location was never cached and onShow stays silent.
 */
#include "platform.h"

#include "trace.h"

namespace eng {

void LinkOpener::open(const std::string& url) {
    if (trace_) trace_->event("link " + url);
    openUrl(url);
}

void AdNetwork::init() {
    if (trace_) trace_->event("ad-init");
}

void AdNetwork::cache(const std::string& location) {
    if (trace_) trace_->event("ad-cache " + location);
    ready_.insert(location);
}

void AdNetwork::show(const std::string& location) {
    if (trace_) trace_->event("ad-show " + location);
    if (ready_.erase(location) && onShow) onShow(location);
}

} // namespace eng
