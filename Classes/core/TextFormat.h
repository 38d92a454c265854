#pragma once
// Fills the placeholders of a localized text with typed arguments.
//
// The texts come from a data file, so they must never reach printf as a
// format: a damaged or mistranslated text with a stray %s would read an
// argument that is not there. formatText parses the text itself, checks every
// placeholder against the argument given for it and only then prints that one
// value with a conversion it has rebuilt. When the placeholders and the
// arguments disagree in count or kind it logs one line and returns the text
// unformatted, so the player still sees the words (with the raw placeholders)
// instead of an empty label.
//
// Supported: %d %i %u %x %X %o (integers), %f %F %e %E %g %G (floating point),
// %s (text), %c (integer as a character), %% ; flags "-+ #0", a width and a
// precision written as digits (not '*'), and the length modifiers h hh l ll z
// j t, which are accepted and ignored because the argument carries its type.
#include <concepts>
#include <initializer_list>
#include <string>
#include <string_view>

/// One argument of formatText; built implicitly from the value passed.
class FormatArg {
public:
    enum class Kind { Integer, Floating, Text };

    template <std::integral T>
    requires(!std::same_as<T, bool>) FormatArg(T v) : kind_(Kind::Integer) {
        if constexpr (std::is_signed_v<T>) {
            int_ = static_cast<long long>(v);
        } else {
            int_ = static_cast<long long>(v);
            unsigned_ = true;
        }
    }
    template <std::floating_point T>
    FormatArg(T v) : kind_(Kind::Floating), float_(static_cast<double>(v)) {}
    FormatArg(const char* v) : kind_(Kind::Text), text_(v ? v : "") {}
    FormatArg(const std::string& v) : kind_(Kind::Text), text_(v) {}
    FormatArg(std::string_view v) : kind_(Kind::Text), text_(v) {}
    // A bool is almost always a mistake at a call site; make it one.
    FormatArg(bool) = delete;

    Kind kind() const { return kind_; }
    long long asInteger() const { return int_; }
    bool isUnsigned() const { return unsigned_; }
    double asFloating() const { return float_; }
    std::string_view asText() const { return text_; }

private:
    Kind kind_;
    long long int_ = 0;
    bool unsigned_ = false;
    double float_ = 0.0;
    std::string_view text_;
};

/// Formats `fmt` with `args` (see the top of this file). A null fmt gives "".
/// On a mismatch: one log line, then `fmt` itself is returned unchanged.
std::string formatTextArgs(const char* fmt, std::initializer_list<FormatArg> args);

/// True when `fmt` accepts exactly `args` (count and kinds); nothing is logged.
bool formatTextMatches(const char* fmt, std::initializer_list<FormatArg> args);

template <class... Args>
std::string formatText(const char* fmt, const Args&... args) {
    return formatTextArgs(fmt, {FormatArg(args)...});
}

template <class... Args>
std::string formatText(const std::string& fmt, const Args&... args) {
    return formatTextArgs(fmt.c_str(), {FormatArg(args)...});
}
