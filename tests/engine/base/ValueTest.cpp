/*
 * Checks how one stored value reads back as every other scalar type, and how values holding
 * containers copy, move and compare. A parameterised table feeds one test body that calls each
 * scalar accessor, so a conversion rule is one row of expected results. The plain tests after it
 * cover what a row cannot express: deep copies, assignment from a value's own element, the state
 * left by a move, and accessors used on the wrong type. They share no state, so they can run in
 * any order.
 */
#include "kelp/base/Value.h"

#include <climits>
#include <gtest/gtest.h>

using kelp::Value;
using kelp::ValueMap;
using kelp::ValueVector;

namespace {

struct TextFormCase {
    const char* label;
    Value value;
    int asInt;
    double asDouble;
    const char* asString;
    bool asBool;
};

// The test framework finds this by argument-dependent lookup, so it must stay in the namespace of
// TextFormCase. A failure then names the row instead of dumping its bytes.
void PrintTo(const TextFormCase& c, std::ostream* os) { *os << c.label; }

class ValueTextForm : public ::testing::TestWithParam<TextFormCase> {};

TEST_P(ValueTextForm, ConvertsThroughTextForm) {
    const TextFormCase& c = GetParam();
    EXPECT_EQ(c.value.asInt(), c.asInt);
    EXPECT_DOUBLE_EQ(c.value.asDouble(), c.asDouble);
    // Float has no column of its own. Narrowing the expected double is enough: the row for 0.1f
    // stores that float widened, and narrowing gives the same float back.
    EXPECT_FLOAT_EQ(c.value.asFloat(), static_cast<float>(c.asDouble));
    EXPECT_EQ(c.value.asString(), c.asString);
    EXPECT_EQ(c.value.asBool(), c.asBool);
}

// The integer and real readings of one text may differ: "1e3" is 1 as an int, because reading
// stops at the 'e', but 1000 as a double. Among the texts here only "", "0" and "false" read as
// false, so "true" is 0 as an int and still true as a bool.
INSTANTIATE_TEST_SUITE_P(
    Cases, ValueTextForm,
    ::testing::Values(TextFormCase{"string_1_5", Value("1.5"), 1, 1.5, "1.5", true},
                      TextFormCase{"real_1_5", Value(1.5), 1, 1.5, "1.5", true},
                      TextFormCase{"float_1_5", Value(1.5f), 1, 1.5, "1.5", true},
                      TextFormCase{"integer_1", Value(1), 1, 1.0, "1", true},
                      TextFormCase{"string_1", Value("1"), 1, 1.0, "1", true},
                      TextFormCase{"integer_negative", Value(-42), -42, -42.0, "-42", true},
                      TextFormCase{"real_negative_truncates", Value(-1.7), -1, -1.7, "-1.7", true},
                      TextFormCase{"string_abc", Value("abc"), 0, 0.0, "abc", true},
                      TextFormCase{"string_empty", Value(""), 0, 0.0, "", false},
                      TextFormCase{"string_zero", Value("0"), 0, 0.0, "0", false},
                      TextFormCase{"string_false", Value("false"), 0, 0.0, "false", false},
                      TextFormCase{"string_true_is_atoi_zero", Value("true"), 0, 0.0, "true", true},
                      TextFormCase{"string_leading_space", Value("  42"), 42, 42.0, "  42", true},
                      TextFormCase{"string_number_then_text", Value("12abc"), 12, 12.0, "12abc", true},
                      TextFormCase{"string_exponent", Value("1e3"), 1, 1000.0, "1e3", true},
                      TextFormCase{"string_too_big_clamps", Value("99999999999"), INT_MAX, 99999999999.0, "99999999999",
                                   true},
                      TextFormCase{"real_too_big_clamps", Value(3e9), INT_MAX, 3e9, "3e+09", true},
                      TextFormCase{"real_small", Value(0.1), 0, 0.1, "0.1", true},
                      TextFormCase{"float_small_shortest", Value(0.1f), 0, static_cast<double>(0.1f), "0.1", true},
                      TextFormCase{"real_huge", Value(1e20), INT_MAX, 1e20, "1e+20", true},
                      TextFormCase{"bool_true", Value(true), 1, 1.0, "true", true},
                      TextFormCase{"bool_false", Value(false), 0, 0.0, "false", false},
                      TextFormCase{"null", Value(), 0, 0.0, "", false},
                      TextFormCase{"null_cstring", Value(static_cast<const char*>(nullptr)), 0, 0.0, "", false}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(Value, StringAndRealReadTheSame) {
    // Exact comparison works because 1.5 has an exact form in both float and double; 0.1 would not
    // allow it on the next line.
    EXPECT_EQ(Value("1.5").asFloat(), Value(1.5).asFloat());
    EXPECT_EQ(Value("1.5").asDouble(), Value(1.5f).asDouble());
    EXPECT_EQ(Value("1.5").asInt(), Value(1).asInt());
}

TEST(Value, ContainersCopyDeeply) {
    ValueMap inner{{"n", Value(1)}};
    Value original(ValueMap{{"inner", Value(inner)}, {"list", Value(ValueVector{Value(1), Value("x")})}});
    Value copy = original;
    // The accessors return references into the copy, so these writes would reach the original if
    // the two shared a container at either level.
    copy.asValueMap()["inner"].asValueMap()["n"] = Value(2);
    copy.asValueMap()["list"].asValueVector().push_back(Value(3));
    EXPECT_EQ(original.asValueMap().at("inner").asValueMap().at("n").asInt(), 1);
    EXPECT_EQ(original.asValueMap().at("list").asValueVector().size(), 2u);
    EXPECT_NE(copy, original);

    Value assigned;
    assigned = original;
    EXPECT_EQ(assigned, original);
}

TEST(Value, AssignFromOwnElementIsSafe) {
    Value v(ValueVector{Value(ValueVector{Value(7)}), Value(8)});
    // The right-hand side lives inside the vector being replaced. Its content has to be secured
    // before the old vector is released; the result goes from [[7], 8] to [7].
    v = v.asValueVector()[0];
    ASSERT_EQ(v.getType(), Value::Type::VECTOR);
    ASSERT_EQ(v.asValueVector().size(), 1u);
    EXPECT_EQ(v.asValueVector()[0].asInt(), 7);

    Value m(ValueMap{{"k", Value("inner")}});
    m = std::move(m.asValueMap()["k"]);
    EXPECT_EQ(m.asString(), "inner");

    Value self(ValueMap{{"a", Value(1)}});
    const Value& alias = self;
    self = alias;
    EXPECT_EQ(self.asValueMap().size(), 1u);
}

TEST(Value, MoveLeavesSourceNull) {
    Value a(ValueVector{Value(1)});
    Value b(std::move(a));
    EXPECT_TRUE(a.isNull()); // NOLINT(bugprone-use-after-move): the moved-from state is documented
    EXPECT_EQ(b.asValueVector().size(), 1u);
}

TEST(Value, WrongTypeAccessorsGiveEmptyContainers) {
    Value number(5);
    EXPECT_TRUE(number.asValueMap().empty());
    EXPECT_TRUE(number.asValueVector().empty());
    EXPECT_TRUE(number.asData().empty());
    // Writes into the scratch container must not show up anywhere else.
    number.asValueMap()["leak"] = Value(1);
    // A second value would expose the entry if the scratch container kept it between calls.
    Value other("text");
    EXPECT_TRUE(other.asValueMap().empty());
    EXPECT_EQ(number.getType(), Value::Type::INTEGER);
    EXPECT_TRUE(Value(ValueMap{}).asString().empty());
}

TEST(Value, EqualityComparesTypeAndContent) {
    EXPECT_EQ(Value(1), Value(1));
    // Both read as 1 through every numeric accessor, yet the stored type alone makes them unequal.
    EXPECT_NE(Value(1), Value(1.0));
    EXPECT_NE(Value(1), Value("1"));
    EXPECT_EQ(Value(kelp::Data{1, 2}), Value(kelp::Data{1, 2}));
    EXPECT_NE(Value(kelp::Data{1, 2}), Value(kelp::Data{1}));
    EXPECT_EQ(Value(), Value::Null);
}

} // namespace
