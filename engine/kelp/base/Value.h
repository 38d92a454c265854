#pragma once
// A variant value as read from property lists and handed around by the
// engine's data readers. Numbers convert through their text form (atoi,
// strtod), so a string "1.5" and a real 1.5 read the same.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>
#include <map>

namespace kelp {

class Value;
using ValueVector = std::vector<Value>;
using ValueMap = std::unordered_map<std::string, Value>;
using ValueMapIntKey = std::unordered_map<int, Value>;
using Data = std::vector<uint8_t>;

class Value {
public:
    enum class Type { NONE, BOOLEAN, INTEGER, FLOAT, DOUBLE, STRING, VECTOR, MAP, DATA };

    Value();
    explicit Value(bool v);
    explicit Value(int v);
    explicit Value(float v);
    explicit Value(double v);
    explicit Value(const char* v);
    explicit Value(std::string v);
    explicit Value(ValueVector v);
    explicit Value(ValueMap v);
    explicit Value(Data v);
    Value(const Value&);
    Value(Value&&) noexcept;
    Value& operator=(const Value&);
    Value& operator=(Value&&) noexcept;
    ~Value();

    Type getType() const { return type_; }
    bool isNull() const { return type_ == Type::NONE; }

    bool asBool() const;
    int asInt() const;     ///< atoi of the text form for strings
    float asFloat() const; ///< strtod of the text form for strings
    double asDouble() const;
    std::string asString() const;
    /// Empty containers when the value has another type.
    const ValueVector& asValueVector() const;
    const ValueMap& asValueMap() const;
    const Data& asData() const;
    ValueVector& asValueVector();
    ValueMap& asValueMap();

    bool operator==(const Value& o) const;
    bool operator!=(const Value& o) const { return !(*this == o); }

    static const Value Null;

private:
    void clear();
    Type type_ = Type::NONE;
    union {
        bool b;
        int i;
        float f;
        double d;
    } num_{};
    std::string str_;
    ValueVector* vec_ = nullptr;
    ValueMap* map_ = nullptr;
    Data* data_ = nullptr;
};

} // namespace kelp
