/*
 * Rewrites an Android store link as its web page, keeping the query; other links pass unchanged.
 */
#include "links.h"

namespace eng {

std::string desktopUrl(const std::string& url) {
    static const std::string store = "market://details?";
    if (url.starts_with(store))
        return "https://play.google.com/store/apps/details?" + url.substr(store.size());
    return url;
}

} // namespace eng
