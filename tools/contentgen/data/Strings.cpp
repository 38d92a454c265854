/*
 * Checks the editable game texts and packs them into the binary string file. parseStringSource
 * fills a vector indexed by id, which checkPlaceholders compares with the table read by
 * parsePlaceholderTable, using printfConversions to find the conversions in a text.
 * buildStringFile takes the same vector, and its order becomes the order of the offsets. Failures
 * are reported by a false result, in most cases with a log line.
 */
#include "data/Strings.h"
#include "data/DataUtil.h"
#include <cctype>
#include <cstring>
#include <sstream>

namespace contentgen::data {

// Carries on after a bad line, so one run reports the problems of the whole source. On false,
// texts still has kStringCount entries, some possibly empty.
bool parseStringSource(const std::string& text, std::vector<std::string>& texts) {
    texts.assign(kStringCount, std::string());
    std::vector<bool> seen(kStringCount, false);
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    bool ok = true;
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        auto tab = line.find('\t');
        char* end = nullptr;
        long id = std::strtol(line.c_str(), &end, 10);
        // The number must end exactly at the first tab: in "12<TAB>Hi" both are at position 2. The
        // test for tab 0 is needed because strtol leaves end at the line start when it finds no
        // number, which would look like a match.
        if (tab == std::string::npos || end != line.c_str() + tab || tab == 0) {
            logLine("en.txt line %d: expected id<TAB>text", lineNo);
            ok = false;
            continue;
        }
        if (id < 0 || id >= kStringCount) {
            logLine("en.txt line %d: id %ld out of 0..312", lineNo, id);
            ok = false;
            continue;
        }
        // The first text given for an id wins; the repeat is dropped.
        if (seen[id]) {
            logLine("en.txt line %d: id %ld repeated", lineNo, id);
            ok = false;
            continue;
        }
        std::string t;
        // Only the first tab separates, so later raw tabs belong to the text.
        for (size_t i = tab + 1; i < line.size(); ++i) {
            char c = line[i];
            if (c != '\\') {
                t += c;
                continue;
            }
            // A backslash at the end of the line yields a zero here and ends up as an unknown
            // escape.
            char n = i + 1 < line.size() ? line[++i] : '\0';
            if (n == 'n')
                t += '\n';
            else if (n == 't')
                t += '\t';
            else if (n == '\\')
                t += '\\';
            else {
                logLine("en.txt line %d: unknown escape \\%c", lineNo, n);
                ok = false;
            }
        }
        // Texts are zero-terminated in the built file, so an embedded zero would cut this one
        // short for a reader.
        if (t.find('\0') != std::string::npos) {
            logLine("en.txt line %d: zero byte in text", lineNo);
            ok = false;
        }
        seen[id] = true;
        texts[id] = t;
    }
    for (int i = 0; i < kStringCount; ++i)
        if (!seen[i]) {
            logLine("en.txt: id %d missing", i);
            ok = false;
        }
    return ok;
}

// Walks each '%' through flags, width, precision and length modifiers to its letter: "%-5.2f of
// %d%%" gives "fd". A space counts as a flag, so "100% sure" holds the conversion 's'. On false,
// letters keeps what was found before the bad spot.
bool printfConversions(const std::string& s, std::string& letters) {
    letters.clear();
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') continue;
        size_t j = i + 1;
        if (j < s.size() && s[j] == '%') {
            i = j;
            continue;
        }
        while (j < s.size() && std::strchr("-+ #0'", s[j])) ++j;
        while (j < s.size() && (std::isdigit(static_cast<unsigned char>(s[j])) || s[j] == '*')) ++j;
        if (j < s.size() && s[j] == '.') {
            ++j;
            while (j < s.size() && (std::isdigit(static_cast<unsigned char>(s[j])) || s[j] == '*')) ++j;
        }
        while (j < s.size() && std::strchr("hlLqjzt", s[j])) ++j;
        if (j >= s.size() || !std::strchr("diouxXeEfFgGaAcspn", s[j])) return false;
        for (size_t k = i; k < j; ++k)
            if (s[k] == '*') return false; // widths taken from arguments are not ours to fill
        letters += s[j];
        i = j;
    }
    return true;
}

namespace {
/// 'd' covers the int conversions, 'f' the double ones, 's' strings.
char classOf(char c) {
    // 'c' belongs here because a char passed through variable arguments is promoted to int.
    if (std::strchr("diouxXc", c)) return 'd';
    if (std::strchr("eEfFgGaA", c)) return 'f';
    if (c == 's') return 's';
    // 'p' and 'n' land here and can't match a table entry, which holds only d, s and f.
    return '?';
}
} // namespace

// Stops at the first bad line, leaving earlier entries in out. The map is not cleared first, so an
// id already in it counts as a repeat.
bool parsePlaceholderTable(const std::string& text, std::map<int, std::string>& out) {
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (line.empty() || line[0] == '#') continue;
        std::istringstream ls(line);
        int id = -1;
        std::string letters;
        if (!(ls >> id >> letters) || id < 0 || id >= kStringCount ||
            letters.find_first_not_of("dsf") != std::string::npos || out.count(id)) {
            logLine("placeholders.txt line %d: expected id<TAB>letters (d, s, f)", lineNo);
            return false;
        }
        out[id] = letters;
    }
    return true;
}

bool checkPlaceholders(const std::vector<std::string>& texts, const std::map<int, std::string>& table) {
    bool ok = true;
    for (int id = 0; id < static_cast<int>(texts.size()); ++id) {
        auto it = table.find(id);
        std::string letters;
        bool valid = printfConversions(texts[id], letters);
        if (it == table.end()) {
            // A plain text is shown as it is; a stray '%' is fine, a conversion is not.
            if (valid && !letters.empty()) {
                logLine("text %d holds a placeholder but none is expected", id);
                ok = false;
            }
            continue;
        }
        std::string classes;
        // Reducing letters to classes lets "%s: %i" satisfy the entry "sd"; the order still has to
        // agree.
        for (char c : letters) classes += classOf(c);
        if (!valid || classes != it->second) {
            logLine("text %d: placeholders '%s', expected '%s'", id, valid ? classes.c_str() : "(malformed)",
                    it->second.c_str());
            ok = false;
        }
    }
    return ok;
}

// Texts "a", "bc", "a" give the offsets 0, 2, 0 and a body of 5 bytes. On false, bytes is left
// untouched.
bool buildStringFile(const std::vector<std::string>& texts, std::string& bytes) {
    const size_t header = 2 * texts.size();
    std::string body;
    std::vector<size_t> offsets;
    for (const auto& t : texts) {
        size_t off = std::string::npos;
        // offsets has one entry per text already handled, so k reaches only earlier texts.
        for (size_t k = 0; k < offsets.size(); ++k)
            if (texts[k] == t) {
                off = offsets[k];
                break;
            }
        if (off == std::string::npos) {
            off = body.size();
            body += t;
            body += '\0';
        }
        offsets.push_back(off);
    }
    // Only the start of a text must fit in 16 bits; the last one may run past 65535.
    for (size_t off : offsets)
        if (off > 0xFFFF) {
            logLine("string file: %zu bytes of text do not fit 16-bit offsets", body.size());
            return false;
        }
    bytes.clear();
    bytes.reserve(header + body.size());
    // Low byte first, whatever the byte order of the machine running the tool.
    for (size_t off : offsets) {
        bytes += static_cast<char>(off & 0xFF);
        bytes += static_cast<char>((off >> 8) & 0xFF);
    }
    bytes += body;
    return true;
}

} // namespace contentgen::data
