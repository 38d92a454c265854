/*
 * Checks that plist XML is parsed into Value trees and written back without loss, and that bad
 * input gives an empty or partial result with a log line instead of a crash. Parser tests compare
 * single entries with values built by hand; round-trip tests write a Value, parse the text and
 * compare the two trees. The doc helper supplies the XML header and the plist element, so a body
 * holds just the root value. Malformed documents and awkward strings run as parameterised cases.
 */
#include "kelp/base/Plist.h"

#include "BaseTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>

using kelp::Data;
using kelp::Value;
using kelp::ValueMap;
using kelp::ValueVector;
namespace plist = kelp::plist;

namespace {

std::string doc(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body + "</plist>\n";
}

TEST(Plist, ParsesEveryType) {
    Value v = plist::parse(doc(R"(
<dict>
  <key>s</key><string>hello</string>
  <key>i</key><integer>-12</integer>
  <key>r</key><real>2.25</real>
  <key>t</key><true/>
  <key>f</key><false/>
  <key>d</key><data>AAEC/w==</data>
  <key>when</key><date>2024-01-02T03:04:05Z</date>
  <key>a</key><array><integer>1</integer><string>two</string><array><real>3.5</real></array></array>
  <key>nested</key><dict><key>deep</key><dict><key>x</key><integer>9</integer></dict></dict>
  <key>empty</key><string/>
  <key>emptyDict</key><dict/>
</dict>)"));
    ASSERT_EQ(v.getType(), Value::Type::MAP);
    const ValueMap& m = v.asValueMap();
    EXPECT_EQ(m.at("s"), Value("hello"));
    EXPECT_EQ(m.at("i"), Value(-12));
    EXPECT_EQ(m.at("r"), Value(2.25));
    EXPECT_EQ(m.at("t"), Value(true));
    EXPECT_EQ(m.at("f"), Value(false));
    // AAEC decodes to the bytes 0, 1 and 2, and /w== to the single byte 255.
    EXPECT_EQ(m.at("d"), Value(Data{0, 1, 2, 255}));
    // A date comes back as a plain string with its text unchanged.
    EXPECT_EQ(m.at("when"), Value("2024-01-02T03:04:05Z"));
    const ValueVector& a = m.at("a").asValueVector();
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(a[0].asInt(), 1);
    EXPECT_EQ(a[1].asString(), "two");
    EXPECT_DOUBLE_EQ(a[2].asValueVector().at(0).asDouble(), 3.5);
    EXPECT_EQ(m.at("nested").asValueMap().at("deep").asValueMap().at("x").asInt(), 9);
    // Self-closed elements are values that are present and empty, not missing keys.
    EXPECT_EQ(m.at("empty"), Value(""));
    EXPECT_EQ(m.at("emptyDict").getType(), Value::Type::MAP);
}

TEST(Plist, ArrayRootAndNumbersThatDoNotFitAnInt) {
    Value v = plist::parse(doc("<array><integer>4294967296</integer><integer> 7 </integer><real>1e3</real></array>"));
    ASSERT_EQ(v.getType(), Value::Type::VECTOR);
    const ValueVector& a = v.asValueVector();
    ASSERT_EQ(a.size(), 3u);
    // 4294967296 is 2 to the power of 32 and does not fit an int, so it is compared as a double,
    // which holds it exactly. The 7 next to it stays an int in spite of the blanks around it.
    EXPECT_DOUBLE_EQ(a[0].asDouble(), 4294967296.0);
    EXPECT_EQ(a[1], Value(7));
    EXPECT_DOUBLE_EQ(a[2].asDouble(), 1000.0);
}

struct MalformedCase {
    // Becomes part of the gtest name, so it may hold only letters, digits and underscores and must
    // differ between cases.
    const char* label;
    std::string xml;
};

// gtest finds this overload by the argument's namespace and prints the label instead of the raw
// bytes of the document.
void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.label; }

class PlistMalformed : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(PlistMalformed, ReadsAsEmptyDictionaryWithLogLine) {
    basetest::LogCapture capture;
    Value v = plist::parse(GetParam().xml, "tables/Broken.plist");
    // The fallback is an empty dictionary and not a null Value, so a caller can go on with
    // asValueMap.
    EXPECT_EQ(v.getType(), Value::Type::MAP);
    EXPECT_TRUE(v.asValueMap().empty());
    EXPECT_TRUE(capture.has({"tables/Broken.plist"})) << capture.dump();
    EXPECT_TRUE(plist::parseDictionary(GetParam().xml, "x").empty());
}

// The cases run from no text at all to sound XML with the wrong root: bare_dict_root has a good
// dictionary but no plist element around it and is still refused. The garbage text gives its
// length, 12, because its ninth byte is a NUL.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlistMalformed,
    ::testing::Values(MalformedCase{"empty", ""}, MalformedCase{"not_xml", "this is not xml"},
                      MalformedCase{"unterminated", "<?xml version=\"1.0\"?><plist><dict><key>a</key><string>x"},
                      MalformedCase{"bare_dict_root", "<dict><key>a</key><integer>1</integer></dict>"},
                      MalformedCase{"html_root", "<html><body/></html>"},
                      MalformedCase{"empty_plist", "<plist version=\"1.0\"></plist>"},
                      MalformedCase{"binary_garbage", std::string("bplist00\0\x01\xff\xfe", 12)}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(Plist, OddContentIsSkippedWithLogLines) {
    basetest::LogCapture capture;
    ValueMap m = plist::parseDictionary(doc(R"(<dict>
  <key>ok</key><integer>1</integer>
  <key>dangling</key>
  <key>unknown</key><widget/>
  <string>stray</string>
  <key>bad</key><integer>abc</integer>
  <key>last</key>
</dict>)"),
                                        "odd.plist");
    EXPECT_EQ(m.at("ok").asInt(), 1);
    // A key without a value is dropped, whether another key follows it (dangling) or the
    // dictionary ends (last). A known element with unreadable text is kept instead: bad is present
    // and reads as 0.
    EXPECT_EQ(m.count("dangling"), 0u);
    EXPECT_EQ(m.count("last"), 0u);
    EXPECT_EQ(m.at("bad").asInt(), 0);
    EXPECT_TRUE(capture.has({"odd.plist", "dangling"})) << capture.dump();
    EXPECT_TRUE(capture.has({"odd.plist", "widget"})) << capture.dump();
    EXPECT_TRUE(capture.has({"odd.plist", "abc"})) << capture.dump();
}

TEST(Plist, ParseDictionaryOfAnArrayIsEmpty) {
    basetest::LogCapture capture;
    EXPECT_TRUE(plist::parseDictionary(doc("<array><integer>1</integer></array>"), "arr.plist").empty());
    EXPECT_TRUE(capture.has({"arr.plist", "not a dictionary"})) << capture.dump();
}

TEST(Plist, DeepNestingIsCutOffNotACrash) {
    basetest::LogCapture capture;
    std::string body;
    for (int i = 0; i < 5000; ++i) body += "<array>";
    for (int i = 0; i < 5000; ++i) body += "</array>";
    Value v = plist::parse(doc(body), "deep.plist");
    // The levels above the depth limit survive, so the root is still an array.
    EXPECT_EQ(v.getType(), Value::Type::VECTOR);
    EXPECT_TRUE(capture.has({"deep.plist", "nested deeper"})) << capture.dump();
}

class PlistEscaping : public ::testing::TestWithParam<std::string> {};

TEST_P(PlistEscaping, StringsAndKeysRoundTrip) {
    const std::string& text = GetParam();
    // The text is used as a key, as a value and inside an array, since keys and values both need
    // escaping.
    Value original(ValueMap{{text, Value(text)}, {"list", Value(ValueVector{Value(text)})}});
    std::string xml = plist::write(original);
    Value back = plist::parse(xml, "roundtrip");
    EXPECT_EQ(back, original) << xml;
}

// An XML reader turns a raw CR or CR LF into LF, so the cr and crlf texts survive only if the
// writer escapes the CR. The bytes 1 and 0x1f are not legal in XML 1.0 at all, yet have to come
// back too.
INSTANTIATE_TEST_SUITE_P(Texts, PlistEscaping,
                         ::testing::Values("plain", "a & b", "<tag>", "x > y", "\"quoted\" 'single'", "]]>",
                                           "&amp; already escaped", "  leading and trailing  ", "   ", "line\nbreak",
                                           "tab\there", "cr\rhere", "crlf\r\nhere", std::string("ctl\x01\x1f", 5),
                                           "\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x90\x9f", "<!-- not a comment -->",
                                           "<![CDATA[x]]>"));

TEST(Plist, EveryTypeRoundTrips) {
    ValueMap m;
    m["bool_t"] = Value(true);
    m["bool_f"] = Value(false);
    // Written as a subtraction because 2147483648 does not fit an int, so negating that literal
    // would give a wider type.
    m["int"] = Value(-2147483647 - 1);
    m["double"] = Value(0.1);
    m["tiny"] = Value(5e-324);
    m["empty"] = Value("");
    m["array"] = Value(ValueVector{Value(1), Value(ValueMap{{"k", Value("v")}}), Value(ValueVector{})});
    m["dict"] = Value(ValueMap{});
    // Lengths 0 to 5 meet each base64 ending twice: 3 bytes need no padding, 4 need two signs, 5
    // need one.
    for (size_t n = 0; n <= 5; ++n) {
        Data d;
        for (size_t i = 0; i < n; ++i) d.push_back(static_cast<uint8_t>(250 + i));
        m["data" + std::to_string(n)] = Value(d);
    }
    Value original(m);
    std::string xml = plist::write(original);
    EXPECT_NE(xml.find("<!DOCTYPE plist"), std::string::npos);
    EXPECT_NE(xml.find("<plist version=\"1.0\">"), std::string::npos);
    EXPECT_EQ(plist::parse(xml), original) << xml;
    // Writing is deterministic: keys come out sorted.
    EXPECT_EQ(plist::write(plist::parse(xml)), xml);
}

TEST(Plist, FloatsAndSpecialRealsReadBack) {
    Value v(ValueVector{Value(0.1f), Value(1.0 / 0.0), Value(-1.0 / 0.0)});
    Value back = plist::parse(plist::write(v));
    const ValueVector& a = back.asValueVector();
    ASSERT_EQ(a.size(), 3u);
    // Compared as a float: the written text must narrow back to exactly the same float.
    EXPECT_EQ(a[0].asFloat(), 0.1f);
    EXPECT_TRUE(std::isinf(a[1].asDouble()) && a[1].asDouble() > 0);
    EXPECT_TRUE(std::isinf(a[2].asDouble()) && a[2].asDouble() < 0);
}

TEST(Plist, ScalarRootAndNullRoot) {
    EXPECT_EQ(plist::parse(plist::write(Value("solo"))), Value("solo"));
    Value fromNull = plist::parse(plist::write(Value()));
    // A null root does not survive as null; it reads back as an empty dictionary.
    EXPECT_EQ(fromNull.getType(), Value::Type::MAP);
}

TEST(Plist, Base64IgnoresLineBreaksAndLogsJunk) {
    basetest::LogCapture capture;
    Value v = plist::parse(doc("<data>\n\tAAEC\n\t/w==\n</data>"));
    EXPECT_EQ(v, Value(Data{0, 1, 2, 255}));
    EXPECT_TRUE(capture.lines().empty()) << capture.dump();
    // White space between the base64 characters was accepted silently above, while the asterisk is
    // outside the alphabet and has to be logged.
    plist::parse(doc("<data>AA*EC</data>"), "junk.plist");
    EXPECT_TRUE(capture.has({"junk.plist", "base64"})) << capture.dump();
}

} // namespace
