#pragma once
// The string file "lang/res_lang0.txt": 313 little-endian 16-bit offsets
// counted from byte 626, then the zero-terminated UTF-8 texts.
#include <map>
#include <string>
#include <vector>

namespace contentgen::data {

constexpr int kStringCount = 313;

/// Parses the editable source (id<TAB>text lines, \n \t \\ escapes).
/// Every id 0 to 312 must appear exactly once; false with log lines otherwise.
bool parseStringSource(const std::string& text, std::vector<std::string>& texts);

/// Conversion letters of a printf format ('d', 's', 'f', ...), in order;
/// false when the text holds a '%' that is neither "%%" nor a valid conversion.
bool printfConversions(const std::string& text, std::string& letters);

/// Parses placeholders.txt (id<TAB>letters) into id -> expected letters.
bool parsePlaceholderTable(const std::string& text, std::map<int, std::string>& out);

/// Checks every text against the table: listed ids must hold exactly their
/// conversions (d = int, s = string, f = double), others none.
bool checkPlaceholders(const std::vector<std::string>& texts, const std::map<int, std::string>& table);

/// Builds the binary file; identical texts share their bytes. False when the
/// texts do not fit the 16-bit offsets.
bool buildStringFile(const std::vector<std::string>& texts, std::string& bytes);

} // namespace contentgen::data
