#pragma once
// XML property lists (Apple's DTD) read with pugixml and written back.
// A malformed document reads as an empty dictionary with a log line.
#include "kelp/base/Value.h"
#include <string>

namespace kelp::plist {

/// Parses a whole document; `source` names it in log lines.
Value parse(const std::string& xml, const std::string& source = "<memory>");
ValueMap parseDictionary(const std::string& xml, const std::string& source = "<memory>");
/// Serialises a value as a complete property-list document.
std::string write(const Value& root);

} // namespace kelp::plist
