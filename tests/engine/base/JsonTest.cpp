// The bounded JSON reader every JSON read goes through.
#include "kelp/base/Json.h"

#include <gtest/gtest.h>

#include <string>

using namespace kelp;

namespace {

std::string nestedArrays(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// A depth of 2 gives {"k":{"k":0}}. The innermost key needs some value to be valid JSON, and a
// number adds no level of its own.
std::string nestedObjects(int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += R"({"k":)";
    return s + "0" + std::string(depth, '}');
}

} // namespace

TEST(Json, NestingUpToTheLimitParsesAndDeeperIsRefused) {
    struct Case {
        std::string text;
        bool parses;
    };
    // The pairs sit on both sides of the limit, for arrays and for objects. The texts a million
    // levels deep would exhaust the stack of a reader that recursed through them all.
    const Case cases[] = {
        {nestedArrays(json::kMaxDepth), true},
        {nestedObjects(json::kMaxDepth), true},
        {nestedArrays(json::kMaxDepth + 1), false},
        {nestedObjects(json::kMaxDepth + 1), false},
        {nestedArrays(1000000), false},
        {nestedObjects(1000000), false},
        // Unclosed: refused by depth before the end is reached.
        {std::string(1000000, '['), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.size());
        rapidjson::Document d;
        const std::string why = json::parse(d, c.text);
        if (c.parses) {
            EXPECT_EQ(why, "");
            EXPECT_TRUE(d.IsArray() || d.IsObject());
        } else {
            EXPECT_EQ(why, "is nested deeper than 256 levels");
            // A refused text leaves the document null, so no half-built tree can be mistaken for a
            // result.
            EXPECT_TRUE(d.IsNull());
        }
    }
}

TEST(Json, MalformedTextIsRefusedWithItsOffset) {
    const struct {
        const char* text;
        const char* why;
    } cases[] = {
        {"", "is not JSON (offset 0)"},
        {"{\"a\":", "is not JSON (offset 5)"},
        {"[1] x", "is not JSON (offset 4)"},
        {"[\"a\\u12\"]", "is not JSON (offset 3)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        rapidjson::Document d;
        EXPECT_EQ(json::parse(d, c.text), c.why);
        EXPECT_TRUE(d.IsNull());
    }
}

TEST(Json, ValuesArriveAsTheOrdinaryParserGivesThem) {
    const std::string text = R"({"s":"x\u00e9","i":-3,"u":4000000000,"d":1.5,"b":true,"n":null,"a":[1,{"k":[]}]})";
    rapidjson::Document ours, plain;
    ASSERT_EQ(json::parse(ours, text), "");
    plain.Parse(text.data(), text.size());
    ASSERT_FALSE(plain.HasParseError());
    EXPECT_TRUE(ours == plain);
    EXPECT_STREQ(ours["s"].GetString(), "x\xc3\xa9");
    // 4000000000 is above the signed 32-bit maximum of 2147483647 but still fits in an unsigned
    // one.
    EXPECT_TRUE(ours["u"].IsUint());
}
