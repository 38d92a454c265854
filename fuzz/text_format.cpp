// The placeholder filler for localized texts (formatTextArgs): the text is
// the input, the arguments are fixed sets of each kind. Whatever the text,
// the result is either the formatted text or, when formatTextMatches says
// the text does not fit the arguments, the text unchanged.
#include "FuzzSupport.h"

#include "core/TextFormat.h"

#include <cmath>
#include <limits>

namespace {

void check(const char* fmt, std::initializer_list<FormatArg> args) {
    const std::string out = formatTextArgs(fmt, args);
    if (!formatTextMatches(fmt, args)) FUZZ_CHECK(out == fmt);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    const std::string text(reinterpret_cast<const char*>(data), size);
    const char* fmt = text.c_str(); // a zero byte ends the text, as it would in the string file
    const std::string name = "Tiger shark";
    check(fmt, {});
    check(fmt, {42});
    check(fmt, {-2147483647 - 1});
    check(fmt, {4000000000u});
    check(fmt, {3.25f});
    check(fmt, {std::numeric_limits<double>::infinity()});
    check(fmt, {std::nan("")});
    check(fmt, {1e300});
    check(fmt, {"coins"});
    check(fmt, {name});
    check(fmt, {12, "K"});
    check(fmt, {1.5, 7, name});
    check(fmt, {"a", "b", 3, 4.0, -5LL, 'x'});
    return 0;
}
