#include "core/TextFormat.h"

#include "kelp/base/Log.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Wider fields than this are never what a text meant; refusing them also keeps
// one placeholder from asking for megabytes.
constexpr int kMaxField = 512;

struct Placeholder {
    char conv = 0; // d i u x X o c f F e E g G s
    std::string flags;
    int width = -1;     // -1: none
    int precision = -1; // -1: none
};

FormatArg::Kind kindFor(char conv) {
    switch (conv) {
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G': return FormatArg::Kind::Floating;
    case 's': return FormatArg::Kind::Text;
    default: return FormatArg::Kind::Integer;
    }
}

const char* kindName(FormatArg::Kind k) {
    switch (k) {
    case FormatArg::Kind::Integer: return "integer";
    case FormatArg::Kind::Floating: return "number";
    case FormatArg::Kind::Text: return "text";
    }
    return "?";
}

// Reads a placeholder starting just after '%'. Returns false (with the reason)
// for anything this formatter does not print.
bool parsePlaceholder(const char*& p, Placeholder& out, std::string& why) {
    while (*p && std::strchr("-+ #0", *p)) {
        out.flags += *p++;
    }
    auto readNumber = [&](int& value) -> bool {
        long long v = 0;
        while (*p >= '0' && *p <= '9') {
            v = v * 10 + (*p++ - '0');
            if (v > kMaxField) {
                why = "field wider than 512";
                return false;
            }
        }
        value = static_cast<int>(v);
        return true;
    };
    if (*p == '*') {
        why = "'*' width";
        return false;
    }
    if (*p >= '1' && *p <= '9' && !readNumber(out.width)) {
        return false;
    }
    if (*p == '.') {
        ++p;
        if (*p == '*') {
            why = "'*' precision";
            return false;
        }
        if (!readNumber(out.precision)) {
            return false;
        }
    }
    while (*p && std::strchr("hlzjtL", *p)) {
        ++p;
    }
    char c = *p;
    if (c == 0) {
        why = "placeholder cut off at the end";
        return false;
    }
    if (!std::strchr("diuxXocfFeEgGs", c)) {
        why = std::string("unsupported conversion '%") + c + "'";
        return false;
    }
    out.conv = c;
    ++p;
    return true;
}

std::string specFor(const Placeholder& ph, const char* length) {
    std::string directive = "%" + ph.flags;
    if (ph.width >= 0) {
        directive += std::to_string(ph.width);
    }
    if (ph.precision >= 0) {
        directive.append(".").append(std::to_string(ph.precision));
    }
    directive += length;
    directive += ph.conv;
    return directive;
}

template <class T>
void appendPrinted(std::string& out, const std::string& directive, T value) {
    char small[128];
    // The directive was rebuilt from checked pieces and the value has its matching type.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    int n = std::snprintf(small, sizeof small, directive.c_str(), value);
    if (n < 0) {
        return;
    }
    if (static_cast<size_t>(n) < sizeof small) {
        out.append(small, static_cast<size_t>(n));
        return;
    }
    std::vector<char> big(static_cast<size_t>(n) + 1);
    std::snprintf(big.data(), big.size(), directive.c_str(), value);
#pragma GCC diagnostic pop
    out.append(big.data(), static_cast<size_t>(n));
}

void appendArg(std::string& out, const Placeholder& ph, const FormatArg& arg) {
    switch (ph.conv) {
    case 'd':
    case 'i': appendPrinted(out, specFor(ph, "ll"), arg.asInteger()); return;
    case 'u':
    case 'x':
    case 'X':
    case 'o': {
        long long v = arg.asInteger();
        unsigned long long u = static_cast<unsigned long long>(v);
        // A negative int prints as its 32-bit pattern, as it would in C.
        if (!arg.isUnsigned() && v < 0 && v >= -2147483648LL) {
            u = static_cast<unsigned int>(static_cast<int>(v));
        }
        appendPrinted(out, specFor(ph, "ll"), u);
        return;
    }
    case 'c':
        appendPrinted(out, specFor(ph, ""), static_cast<int>(static_cast<unsigned char>(arg.asInteger())));
        return;
    case 's': {
        // Through a copy: the text may hold no terminator of its own.
        std::string text(arg.asText());
        appendPrinted(out, specFor(ph, ""), text.c_str());
        return;
    }
    default: appendPrinted(out, specFor(ph, ""), arg.asFloating()); return;
    }
}

// Walks fmt once; with `out` it also prints. Returns false with the reason.
bool run(const char* fmt, std::initializer_list<FormatArg> args, std::string* out, std::string& why) {
    const FormatArg* next = args.begin();
    size_t used = 0;
    const char* p = fmt;
    while (*p) {
        if (*p != '%') {
            const char* q = std::strchr(p, '%');
            size_t len = q ? static_cast<size_t>(q - p) : std::strlen(p);
            if (out) out->append(p, len);
            p += len;
            continue;
        }
        ++p;
        if (*p == '%') {
            if (out) out->push_back('%');
            ++p;
            continue;
        }
        Placeholder ph;
        if (!parsePlaceholder(p, ph, why)) {
            return false;
        }
        ++used;
        if (next == args.end()) {
            why =
                "placeholder " + std::to_string(used) + " has no argument (" + std::to_string(args.size()) + " given)";
            return false;
        }
        FormatArg::Kind want = kindFor(ph.conv);
        if (next->kind() != want) {
            why =
                "placeholder " + std::to_string(used) + " wants " + kindName(want) + ", got " + kindName(next->kind());
            return false;
        }
        if (out) appendArg(*out, ph, *next);
        ++next;
    }
    if (used != args.size()) {
        why = std::to_string(used) + " placeholders for " + std::to_string(args.size()) + " arguments";
        return false;
    }
    return true;
}

} // namespace

std::string formatTextArgs(const char* fmt, std::initializer_list<FormatArg> args) {
    if (!fmt) {
        kelp::log("formatText: null text");
        return std::string();
    }
    // A text lost with a damaged text file: its loader has said so once.
    if (!*fmt) return std::string();
    std::string out;
    std::string why;
    if (!run(fmt, args, &out, why)) {
        kelp::log("formatText: \"%s\" not formatted: %s", fmt, why.c_str());
        return std::string(fmt);
    }
    return out;
}

bool formatTextMatches(const char* fmt, std::initializer_list<FormatArg> args) {
    if (!fmt) {
        return false;
    }
    std::string why;
    return run(fmt, args, nullptr, why);
}
