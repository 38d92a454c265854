#pragma once
// Locale-free number text for the files the engine writes and reads (property
// lists, the save, shape tables): the shortest text that reads back as the
// same value, and a strict whole-text reader. Where the standard library has
// floating-point std::to_chars / std::from_chars these are those; elsewhere
// (the browser build's library lacks them) the portable versions below, which
// accept the same texts and write them too (now and then one digit longer
// where a rarer shorter text exists; it still reads back exactly).
#include <optional>
#include <string>
#include <string_view>

namespace kelp {

/// "0.1", "100", "1e+20", "-0", "inf", "nan": std::to_chars's shortest form.
std::string shortestText(double v);
std::string shortestText(float v);

/// The whole text as a float, read like std::from_chars: an optional '-',
/// decimal digits with an optional point and exponent (no '+', spaces or hex).
/// Empty when the text is not one number or is out of the float's range.
std::optional<float> parseFloat(std::string_view text);

namespace portable {
// Built on printf/strtod; always compiled so desktop tests hold them to the
// standard library's results.
std::string shortestText(double v);
std::string shortestText(float v);
std::optional<float> parseFloat(std::string_view text);
} // namespace portable

} // namespace kelp
