#pragma once
// The links the game asks for, as a computer's browser can open them (desktop and browser hosts).
#include <string>

namespace eng {

/// The link a desktop can open for `url`: a store link becomes the store's web page.
std::string desktopUrl(const std::string& url);

} // namespace eng
