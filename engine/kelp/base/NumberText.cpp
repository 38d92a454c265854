/*
 * Writes a float or double as short text that reads back as the same value, and reads a float
 * strictly. The public functions use the standard library's conversions where it has them for
 * floating point, and the portable ones elsewhere. The portable writer raises the precision until
 * the text reads back equal, splits it into digits and exponent, and lays these out as fixed or
 * scientific.
 */
#include "kelp/base/NumberText.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <version>
#if defined(__cpp_lib_to_chars)
#include <charconv>
#endif

namespace kelp {

namespace portable {
namespace {

// Digits and decimal exponent of "d.ddde+XX" (any decimal-point character).
void splitScientific(const char* text, std::string& digits, int& exponent) {
    // "1.50e+02" gives the digits "15" and the exponent 2. One digit is kept even for zero.
    digits.clear();
    const char* p = text;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') digits.push_back(*p);
    exponent = *p == 'e' ? std::atoi(p + 1) : 0;
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
}

// to_chars's plain form: fixed or scientific, whichever is shorter, fixed on a
// tie. A fixed integer longer than its shortest digits is written exactly
// (every text of that length reads back; the exact one is nearest).
std::string layout(double value, bool negative, const std::string& digits, int exponent) {
    // Digits "15" with exponent 2 give "1.5e+02" and "150", so fixed wins; digit "1" with exponent
    // -4 gives "1e-04" and "0.0001", so scientific wins.
    std::string sci(1, digits[0]);
    if (digits.size() > 1) sci.append(".").append(digits, 1);
    char exp[16];
    std::snprintf(exp, sizeof exp, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    sci += exp;

    std::string fixed;
    const int n = static_cast<int>(digits.size());
    if (exponent < 0) {
        fixed = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    } else if (n <= exponent + 1) {
        // The largest double has 309 digits before the point, so the buffer holds any finite
        // value.
        char exact[400];
        std::snprintf(exact, sizeof exact, "%.0f", std::fabs(value));
        fixed = exact;
    } else {
        fixed = digits.substr(0, static_cast<size_t>(exponent + 1)) + "." +
                digits.substr(static_cast<size_t>(exponent + 1));
    }
    return (negative ? "-" : "") + (fixed.size() <= sci.size() ? fixed : sci);
}

template <class T>
std::string shortest(T v, int maxDigits) {
    if (std::isnan(v)) return std::signbit(v) ? "-nan" : "nan";
    if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
    char buf[48];
    // 0.1 stops at the first try as "1e-01"; most values need more digits.
    for (int precision = 1;; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*e", precision - 1, static_cast<double>(v));
        // A float is read with strtof directly, since going through double would round twice.
        T back = sizeof(T) == sizeof(float) ? static_cast<T>(std::strtof(buf, nullptr))
                                            : static_cast<T>(std::strtod(buf, nullptr));
        if (back == v || precision >= maxDigits) break;
    }
    std::string digits;
    int exponent = 0;
    splitScientific(buf, digits, exponent);
    // signbit, unlike v < 0, also sees the sign of negative zero, which gives "-0".
    return layout(static_cast<double>(v), std::signbit(v), digits, exponent);
}

} // namespace

// 17 significant digits identify any double and 9 any float, so the search ends there at the
// latest.
std::string shortestText(double v) { return shortest(v, 17); }
std::string shortestText(float v) { return shortest(v, 9); }

std::optional<float> parseFloat(std::string_view text) {
    // The first character is checked by hand because strtof would also accept leading spaces and a
    // '+'.
    size_t i = text.empty() || text[0] != '-' ? 0 : 1;
    if (i >= text.size()) return std::nullopt;
    const char first = text[i];
    const bool numeric = (first >= '0' && first <= '9') || first == '.';
    const bool word = first == 'i' || first == 'I' || first == 'n' || first == 'N';
    if (!numeric && !word) return std::nullopt;
    // strtof would also take hexadecimal, which from_chars reads as "0" and stops.
    if (numeric && text.find_first_of("xXpP") != std::string_view::npos) return std::nullopt;
    // strtof needs a closing NUL, which a view does not promise.
    const std::string copy(text);
    char* end = nullptr;
    errno = 0;
    const float v = std::strtof(copy.c_str(), &end);
    // Trailing text as in "1.5x" leaves end short of the copy's end, and "1e99" sets ERANGE; both
    // are refused.
    if (end != copy.c_str() + copy.size() || errno == ERANGE) return std::nullopt;
    return v;
}

} // namespace portable

#if defined(__cpp_lib_to_chars)
namespace {
template <class T>
std::string standardText(T v) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    // to_chars writes no NUL, so res.ptr marks the end of the text.
    return std::string(buf, res.ptr);
}
} // namespace

std::string shortestText(double v) { return standardText(v); }
std::string shortestText(float v) { return standardText(v); }

std::optional<float> parseFloat(std::string_view text) {
    float v = 0.0f;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return v;
}
#else
std::string shortestText(double v) { return portable::shortestText(v); }
std::string shortestText(float v) { return portable::shortestText(v); }
std::optional<float> parseFloat(std::string_view text) { return portable::parseFloat(text); }
#endif

} // namespace kelp
