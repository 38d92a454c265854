#pragma once
// JSON documents read with RapidJSON, nesting bounded. RapidJSON's ordinary
// parser recurses once per level, so a record or file nested a million
// levels deep overflows the stack; every JSON read of the engine and the
// game goes through here instead: the parse is iterative and a document
// nested deeper than kMaxDepth is refused like one that does not parse.
#include <rapidjson/document.h>

#include <cstddef>
#include <string>

namespace kelp::json {

/// Deepest nesting of arrays and objects accepted; the files and records
/// the game reads need fewer than ten.
constexpr int kMaxDepth = 256;

/// Parses `text` into `doc`. Returns an empty string when it parsed, else
/// why not, ready for a log line: "is not JSON (offset N)" or "is nested
/// deeper than 256 levels". `doc` is left null on failure.
std::string parse(rapidjson::Document& doc, const char* text, size_t size);
inline std::string parse(rapidjson::Document& doc, const std::string& text) {
    return parse(doc, text.data(), text.size());
}

} // namespace kelp::json
