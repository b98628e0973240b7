#pragma once
// Reading a decimal number that must fill its whole text, the same on every host's C++ library.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

/// All of `s` as a finite decimal number ("-1.5", "2e3"); nullopt for anything else: empty text,
/// white space, a leading '+', hex, inf or nan, a value out of range, or characters after it.
/// (In place of std::from_chars for floating point, which not every standard library has.)
inline std::optional<double> parseDecimal(std::string_view s) {
    if (s.empty() || s.size() > 64 || s[0] == '+') return std::nullopt;
    for (char c : s)
        if (!(c >= '0' && c <= '9') && c != '-' && c != '+' && c != '.' && c != 'e' && c != 'E') return std::nullopt;
    const std::string text(s);  // strtod needs the terminating zero
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(v)) return std::nullopt;
    return v;
}

} // namespace eng
