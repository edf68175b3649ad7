#pragma once

// Locale-free number text with the <charconv> rules, also where the standard library lacks its
// floating-point forms (the browser build's libc++ 14 has only the integer ones).
#include <charconv>
#include <system_error>

#if !defined(__cpp_lib_to_chars)
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#endif

namespace loopline {

/// std::to_chars(first, last, value, std::chars_format::fixed, decimals).
inline std::to_chars_result ToCharsFixed(char* first, char* last, double value, int decimals) {
#if defined(__cpp_lib_to_chars)
    return std::to_chars(first, last, value, std::chars_format::fixed, decimals);
#else
    // The C locale is never changed in the game, so printf's fixed form is the same text.
    const int size =
        std::snprintf(first, static_cast<std::size_t>(last - first), "%.*f", decimals, value);
    if (size < 0 || size >= last - first) return {last, std::errc::value_too_large};
    return {first + size, std::errc()};
#endif
}

/// std::from_chars(first, last, value) for a double in the general format.
inline std::from_chars_result FromChars(const char* first, const char* last, double& value) {
#if defined(__cpp_lib_to_chars)
    return std::from_chars(first, last, value);
#else
    // from_chars takes no leading space, no '+' and no hexadecimal; strtod would.
    if (first == last || std::isspace(static_cast<unsigned char>(*first)) || *first == '+')
        return {first, std::errc::invalid_argument};
    const std::string text(first, last);
    if (text.find_first_of("xX") != std::string::npos) return {first, std::errc::invalid_argument};
    char* end = nullptr;
    const double parsed = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) return {first, std::errc::invalid_argument};
    value = parsed;
    return {first + (end - text.c_str()), std::errc()};
#endif
}

}  // namespace loopline
