/*
 * Parses JSON text into a RapidJSON document with bounded nesting. parse gives a Generator to
 * Document::Populate, which calls it back with the document; the reader's events then pass through
 * DepthLimit into that document. The outcome comes back in the Generator's fields, and parse turns
 * it into text.
 */
#include "kelp/base/Json.h"

#include <rapidjson/encodedstream.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

namespace kelp::json {
namespace {

// Forwards the reader's events to the document and stops the parse at the
// first array or object past the limit.
struct DepthLimit {
    rapidjson::Document& doc;
    int depth = 0;
    bool tooDeep = false;

    bool Null() { return doc.Null(); }
    bool Bool(bool b) { return doc.Bool(b); }
    bool Int(int i) { return doc.Int(i); }
    bool Uint(unsigned u) { return doc.Uint(u); }
    bool Int64(int64_t i) { return doc.Int64(i); }
    bool Uint64(uint64_t u) { return doc.Uint64(u); }
    bool Double(double d) { return doc.Double(d); }
    bool RawNumber(const char* s, rapidjson::SizeType n, bool copy) { return doc.RawNumber(s, n, copy); }
    bool String(const char* s, rapidjson::SizeType n, bool copy) { return doc.String(s, n, copy); }
    bool Key(const char* s, rapidjson::SizeType n, bool copy) { return doc.Key(s, n, copy); }
    // Level 256 passes and level 257 returns false, which stops the reader with an error; the flag
    // tells that stop from bad syntax.
    bool enter() {
        if (++depth <= kMaxDepth) return true;
        tooDeep = true;
        return false;
    }
    bool StartObject() { return enter() && doc.StartObject(); }
    bool EndObject(rapidjson::SizeType n) {
        --depth;
        return doc.EndObject(n);
    }
    bool StartArray() { return enter() && doc.StartArray(); }
    bool EndArray(rapidjson::SizeType n) {
        --depth;
        return doc.EndArray(n);
    }
};

// Runs the reader for Document::Populate, which owns the value stack.
struct Generator {
    const char* text;
    size_t size;
    rapidjson::ParseResult result;
    bool tooDeep = false;

    bool operator()(rapidjson::Document& doc) {
        rapidjson::MemoryStream ms(text, size);
        // This stream skips a leading UTF-8 byte order mark.
        rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> is(ms);
        DepthLimit handler{doc};
        rapidjson::Reader reader;
        result = reader.Parse<rapidjson::kParseIterativeFlag>(is, handler);
        tooDeep = handler.tooDeep;
        // On false, Populate does not take a value from its stack.
        return !result.IsError();
    }
};

} // namespace

std::string parse(rapidjson::Document& doc, const char* text, size_t size) {
    doc.SetNull();
    // A null text counts as empty whatever its size, and so fails as not being JSON.
    Generator g{text ? text : "", text ? size : 0, {}};
    doc.Populate(g);
    // Tested first, because a depth stop also sets an error in result and would otherwise be
    // reported as bad JSON.
    if (g.tooDeep) {
        doc.SetNull();
        return "is nested deeper than " + std::to_string(kMaxDepth) + " levels";
    }
    if (g.result.IsError()) {
        doc.SetNull();
        return "is not JSON (offset " + std::to_string(g.result.Offset()) + ")";
    }
    return std::string();
}

} // namespace kelp::json
