/*
 * Turns a whole key-value store into one JSON text and back. Export copies the cells, writes them
 * in key order and adds a checksum, which import computes again from the parsed cells. Import goes
 * from file to text to cells, and touches the store only after the text has passed its checks and
 * any earlier save has been copied to disk. The replacement runs in one transaction, and the
 * cached progress singletons are deleted last so that they reload from the new values.
 */
#include "progress/SaveTransfer.h"

#include "progress/ProgressStore.h"

#include "kelp/base/Clock.h"
#include "kelp/base/FileUtils.h"
#include "kelp/base/Log.h"

#include <nettle/base64.h>
#include <nettle/sha2.h>
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sys/stat.h>

#ifndef DEEPSHOT_VERSION
// Used when the build defines no version. It only labels the export: parseExport does not read the
// "game" member.
#define DEEPSHOT_VERSION "0"
#endif

namespace savetransfer {
namespace {

using Cell = kelp::UserDefault::Cell;
using kelp::UserDefault;

// These four words belong to the file format. readCell matches them back and the checksum covers
// them, so renaming one would make earlier exports unreadable.
const char* typeName(int type) {
    switch (type) {
    case UserDefault::kInteger: return "int";
    case UserDefault::kReal: return "real";
    case UserDefault::kText: return "text";
    default: return "data";
    }
}

// Well-formed UTF-8 without zero bytes (what a JSON string can carry back).
bool validUtf8(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the sequence length: 0xC3 >> 5 is 6, so two bytes; 0xE2 >> 4 is 14,
        // so three; 0xF0 >> 3 is 30, so four. A zero byte or a continuation byte in lead position
        // gives 0 and fails.
        size_t len = c == 0 ? 0 : c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > s.size()) return false;
        uint32_t cp = len == 1 ? c : len == 2 ? c & 0x1f : len == 3 ? c & 0x0f : c & 0x07;
        for (size_t k = 1; k < len; ++k) {
            const unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d >> 6) != 2) return false;
            cp = (cp << 6) | (d & 0x3f);
        }
        // Smallest code point allowed for each length, indexed by len, which refuses overlong
        // forms: 0xC0 0xAF decodes to 0x2F, below the 0x80 that two bytes must reach. The test
        // below also refuses surrogates and values above 0x10ffff.
        static const uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kMin[len] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
        i += len;
    }
    return true;
}

std::string toBase64(const std::string& bytes) {
    // The length includes the padding, so 4 bytes need 8 characters.
    std::string out(BASE64_ENCODE_RAW_LENGTH(bytes.size()), '\0');
    base64_encode_raw(reinterpret_cast<char*>(out.data()), bytes.size(),
                      reinterpret_cast<const uint8_t*>(bytes.data()));
    return out;
}

bool fromBase64(const std::string& text, std::string& out) {
    base64_decode_ctx ctx;
    base64_decode_init(&ctx);
    // This size is an upper bound; the decoder sets n to the real count and the string is cut to
    // it. For "QQ==" the buffer has 3 bytes and n ends as 1.
    out.assign(BASE64_DECODE_LENGTH(text.size()), '\0');
    size_t n = out.size();
    if (!base64_decode_update(&ctx, &n, reinterpret_cast<uint8_t*>(out.data()), text.size(), text.data()) ||
        !base64_decode_final(&ctx))
        return false;
    out.resize(n);
    return true;
}

// The keys member as the checksum sees it: compact, keys in byte order,
// each value {"type":..,"value":..}, numbers in shortest round-trip form.
template <class Writer>
void writeKeys(Writer& w, const Cells& cells) {
    w.StartObject();
    // The order comes from the map, so a file whose keys were rearranged still gives the same
    // checksum.
    for (const auto& [key, cell] : cells) {
        w.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()));
        w.StartObject();
        w.Key("type");
        w.String(typeName(cell.type));
        w.Key("value");
        switch (cell.type) {
        case UserDefault::kInteger: w.Int64(cell.integer); break;
        case UserDefault::kReal: w.Double(cell.real); break;
        case UserDefault::kText:
            w.String(cell.bytes.data(), static_cast<rapidjson::SizeType>(cell.bytes.size()));
            break;
        default: w.String(toBase64(cell.bytes).c_str()); break;
        }
        w.EndObject();
    }
    w.EndObject();
}

// Hashes the compact form of the keys alone, so indentation, game version and export time do not
// affect it. exportText and parseExport both rely on it: a change to what writeKeys emits makes
// existing files fail their check.
std::string checksumOf(const Cells& cells) {
    rapidjson::StringBuffer sb;
    rapidjson::Writer<rapidjson::StringBuffer> w(sb);
    writeKeys(w, cells);
    sha256_ctx ctx;
    sha256_init(&ctx);
    sha256_update(&ctx, sb.GetSize(), reinterpret_cast<const uint8_t*>(sb.GetString()));
    uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_digest(&ctx, sizeof digest, digest);
    static const char kHex[] = "0123456789abcdef";
    std::string out = "sha256:";
    // Each byte becomes two digits, high half first, so 0x3f is written as "3f".
    for (uint8_t b : digest) {
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
    return out;
}

// The ranges are spelled out, so the locale plays no part. "God7" passes; an empty name or "a-b"
// does not.
bool validKeyName(const std::string& key) {
    if (key.empty() || key.size() > kMaxKeyBytes) return false;
    for (char c : key) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    }
    return true;
}

// One member of "keys" -> a cell; false with the reason.
bool readCell(const std::string& key, const rapidjson::Value& v, Cell& cell, std::string& error) {
    // Fills the error and returns false, so each check below can return its result directly.
    auto fail = [&](const std::string& why) {
        error = "key \"" + key + "\": " + why;
        return false;
    };
    // Exactly two members are required, which also refuses a repeated "type" or "value". The
    // presence tests come before v["type"] because RapidJSON asserts on a missing member.
    if (!v.IsObject() || v.MemberCount() != 2 || !v.HasMember("type") || !v.HasMember("value") || !v["type"].IsString())
        return fail("expected {\"type\": ..., \"value\": ...}");
    const std::string type = v["type"].GetString();
    const rapidjson::Value& value = v["value"];
    if (type == "int") {
        // RapidJSON stores 5.0 as a double, so it is refused here although its value is whole.
        if (!value.IsInt64()) return fail("an int value that is no whole number");
        cell.type = UserDefault::kInteger;
        cell.integer = value.GetInt64();
    } else if (type == "real") {
        // Whole numbers are accepted too: a real written as 5 is held as 5.0 and gives the same
        // checksum.
        if (!value.IsNumber()) return fail("a real value that is no number");
        cell.type = UserDefault::kReal;
        cell.real = value.GetDouble();
    } else if (type == "text" || type == "data") {
        if (!value.IsString()) return fail("a " + type + " value that is no string");
        // The explicit length keeps embedded zero bytes, so the text check below can see them.
        std::string s(value.GetString(), value.GetStringLength());
        if (type == "data" && !fromBase64(s, cell.bytes)) return fail("a data value that is no base64");
        if (type == "text") {
            if (s.find('\0') != std::string::npos) return fail("a text value holding a zero byte");
            cell.bytes = std::move(s);
        }
        // For data this limits the decoded bytes, not the longer base64 text.
        if (cell.bytes.size() > kMaxValueBytes) return fail("a value larger than any save holds");
        cell.type = type == "text" ? UserDefault::kText : UserDefault::kBlob;
    } else {
        return fail("unknown type \"" + type + "\"");
    }
    return true;
}

bool readFile(const std::string& path, std::string& out, std::string& error) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    // Tested before fopen, because opening a pipe could block until something writes to it.
    if (!S_ISREG(st.st_mode)) {
        error = path + " is not a file";
        return false;
    }
    if (static_cast<unsigned long long>(st.st_size) > kMaxFileBytes) {
        error = path + " is " + std::to_string(static_cast<long long>(st.st_size)) +
                " bytes, far larger than any save export (at most " + std::to_string(kMaxFileBytes) + ")";
        return false;
    }
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    out.clear();
    // The file may grow after the stat, so the read loop checks the size again and stops at most
    // one buffer past the limit.
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && out.size() <= kMaxFileBytes) out.append(buf, n);
    // fread returns 0 both at the end and on an error, so the stream must be asked before it is
    // closed.
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        error = "cannot read " + path;
        return false;
    }
    if (out.size() > kMaxFileBytes) {
        error = path + " is far larger than any save export";
        return false;
    }
    return true;
}

// Gives a sortable stamp without colons, fit for a file name: 0 becomes "19700101-000000".
std::string utcStamp(int64_t seconds) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

} // namespace

Cells readAll(UserDefault& store) {
    Cells cells;
    for (const std::string& key : store.keys()) {
        Cell cell;
        // A key whose cell cannot be read is left out of the result.
        if (store.getCell(key, cell)) cells[key] = std::move(cell);
    }
    return cells;
}

std::string exportText(const Cells& given, int64_t exportedAt) {
    // Text that is not UTF-8 cannot stand in a JSON string; it travels as
    // bytes, which every reader of the key takes alike.
    Cells cells = given;
    // Only the type changes, not the bytes. This must come before writeKeys and checksumOf, since
    // both write the type. Text with a zero byte is moved as well, which readCell would otherwise
    // refuse.
    for (auto& [key, cell] : cells) {
        if (cell.type == UserDefault::kText && !validUtf8(cell.bytes)) cell.type = UserDefault::kBlob;
    }
    rapidjson::StringBuffer sb;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> w(sb);
    w.SetIndent(' ', 2);
    w.StartObject();
    w.Key("format");
    w.String(kFormat);
    w.Key("version");
    w.Int(kFormatVersion);
    w.Key("game");
    w.String(DEEPSHOT_VERSION);
    w.Key("exported");
    w.Int64(exportedAt);
    w.Key("keys");
    writeKeys(w, cells);
    w.Key("checksum");
    w.String(checksumOf(cells).c_str());
    w.EndObject();
    return std::string(sb.GetString(), sb.GetSize()) + "\n";
}

bool parseExport(const std::string& text, Cells& out, std::string& error) {
    // Filled again only at the very end, so a failed parse leaves it empty.
    out.clear();
    if (text.size() > kMaxFileBytes) {
        error = "far larger than any save export";
        return false;
    }
    rapidjson::Document d;
    // Iterative parsing keeps deep nesting off the call stack. Full precision brings each real
    // back exactly, without which the recomputed checksum could differ.
    d.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseFullPrecisionFlag |
            rapidjson::kParseValidateEncodingFlag>(text.data(), text.size());
    if (d.HasParseError()) {
        error = "not a save export: not JSON, or cut short (" +
                std::string(rapidjson::GetParseError_En(d.GetParseError())) + " at byte " +
                std::to_string(d.GetErrorOffset()) + ")";
        return false;
    }
    if (!d.IsObject() || !d.HasMember("format") || !d["format"].IsString() ||
        std::string(d["format"].GetString()) != kFormat) {
        error = "not a save export of this game (no \"format\": \"" + std::string(kFormat) + "\")";
        return false;
    }
    if (!d.HasMember("version") || !d["version"].IsInt() || d["version"].GetInt() < 1) {
        error = "the format version is missing or no whole number from 1";
        return false;
    }
    if (d["version"].GetInt() > kFormatVersion) {
        error = "written by a newer version of the game (format version " + std::to_string(d["version"].GetInt()) +
                "; this one reads up to " + std::to_string(kFormatVersion) + ")";
        return false;
    }
    if (!d.HasMember("keys") || !d["keys"].IsObject()) {
        error = "no \"keys\" object";
        return false;
    }
    if (!d.HasMember("checksum") || !d["checksum"].IsString()) {
        error = "no \"checksum\"";
        return false;
    }
    const rapidjson::Value& keys = d["keys"];
    if (keys.MemberCount() > kMaxKeys) {
        error = "more keys (" + std::to_string(keys.MemberCount()) + ") than any save holds";
        return false;
    }
    Cells cells;
    for (auto it = keys.MemberBegin(); it != keys.MemberEnd(); ++it) {
        std::string key(it->name.GetString(), it->name.GetStringLength());
        if (!validKeyName(key)) {
            error = "a key name no save uses (\"" + key.substr(0, kMaxKeyBytes) + "\")";
            return false;
        }
        // RapidJSON keeps repeated members, and emplace would silently keep the first one.
        if (cells.count(key)) {
            error = "key \"" + key + "\" appears twice";
            return false;
        }
        Cell cell;
        if (!readCell(key, it->value, cell, error)) return false;
        cells.emplace(std::move(key), std::move(cell));
    }
    // Computed from the parsed cells, so changed whitespace passes but a 5 edited into a 6 does
    // not.
    if (checksumOf(cells) != d["checksum"].GetString()) {
        error = "the checksum does not match the keys (the file was changed or damaged)";
        return false;
    }
    out = std::move(cells);
    return true;
}

Outcome exportSave(UserDefault& store, const std::string& path) {
    Outcome o;
    const Cells cells = readAll(store);
    if (!kelp::FileUtils::getInstance().writeStringToFile(exportText(cells, kelp::Clock::nowSeconds()), path)) {
        o.error = "cannot write " + path + " (see the log above)";
        return o;
    }
    o.ok = true;
    o.keys = cells.size();
    return o;
}

// Runs the same reading and parsing steps as importSave, but takes no store.
Outcome checkSave(const std::string& path) {
    Outcome o;
    std::string text;
    Cells cells;
    if (!readFile(path, text, o.error)) return o;
    if (!parseExport(text, cells, o.error)) {
        o.error = path + ": " + o.error;
        return o;
    }
    o.ok = true;
    o.keys = cells.size();
    return o;
}

Outcome importSave(UserDefault& store, const std::string& path, const std::string& backupDir, bool hadSave) {
    Outcome o;
    std::string text;
    Cells cells;
    if (!readFile(path, text, o.error)) return o;
    if (!parseExport(text, cells, o.error)) {
        // Parse errors do not name the file, while those from readFile already do.
        o.error = path + ": " + o.error;
        return o;
    }

    // The save that was there is kept first; without its copy nothing moves.
    if (hadSave) {
        const Cells current = readAll(store);
        const int64_t now = kelp::Clock::nowSeconds();
        std::string dir = backupDir.empty() ? "." : backupDir;
        if (dir.back() != '/') dir += '/';
        const std::string base = dir + "save-backup-" + utcStamp(now);
        std::string backup = base + ".json";
        struct stat st;
        // A second import within the same second finds the name taken and tries "-2", then "-3".
        for (int n = 2; ::stat(backup.c_str(), &st) == 0 && n < 1000; ++n)
            backup = base + "-" + std::to_string(n) + ".json";
        if (!kelp::FileUtils::getInstance().writeStringToFile(exportText(current, now), backup)) {
            o.error = "cannot keep the current save in " + backup + " (see the log above)";
            return o;
        }
        // Set as soon as the copy exists, so the caller learns of it even if the import fails
        // later.
        o.backup = backup;
    }

    {
        UserDefault::Transaction tx(store);
        // Keys missing from the file are removed, so the result is the imported save and not a
        // mixture of both.
        for (const std::string& key : store.keys()) {
            if (!cells.count(key)) store.deleteValueForKey(key.c_str());
        }
        for (const auto& [key, cell] : cells) store.setCell(key, cell);
    }
    // Checked after the block has closed the transaction. Writes that cannot be flushed are
    // dropped, so they do not land after the caller was told that nothing was imported.
    if (store.heldWrites() > 0 && !store.flush()) {
        store.dropHeld();
        o.error = "the save store is busy (another copy of the game?); nothing was imported";
        return o;
    }
    // Done only on success, as after a failure the cached values still match the store. Pointers
    // to the singletons taken earlier are invalid from here on.
    ProgressStore::releaseAll();
    o.ok = true;
    o.keys = cells.size();
    return o;
}

} // namespace savetransfer
