/*
 * Implements a tagged variant that holds a number or string inline and a vector, map or byte block
 * on the heap. The type tag and the three pointers move in step: a container type has its own
 * pointer set and the other two null, and the remaining types have all three null. Construction,
 * copy, move and clearing keep that rule, and comparison relies on it when it dereferences without
 * a check. The readers switch on the tag and convert where they can, falling back to false, zero
 * or something empty instead of failing.
 */
#include "kelp/base/Value.h"

#include "kelp/base/NumberText.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace kelp {
namespace {

// atoi with the overflow clamped instead of undefined.
int textToInt(const std::string& s) {
    errno = 0;
    // Parsing stops at the first character that is not part of a whole number, so "12abc" gives
    // 12, "1.5" gives 1 and "abc" gives 0. Text too long even for long long saturates there and is
    // then clamped below.
    long long v = std::strtoll(s.c_str(), nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

double textToDouble(const std::string& s) { return std::strtod(s.c_str(), nullptr); }

int clampToInt(double v) {
    // NaN fails both range tests, and casting it or an out-of-range double to int is undefined, so
    // these checks must come before the cast. In-range values truncate toward zero: -2.9 becomes
    // -2.
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return INT_MAX;
    if (v <= -2147483648.0) return INT_MIN;
    return static_cast<int>(v);
}

template <class T>
std::string numberText(T v) {
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    return shortestText(v);
}

} // namespace

const Value Value::Null;

Value::Value() = default;
Value::Value(bool v) : type_(Type::BOOLEAN) { num_.b = v; }
Value::Value(int v) : type_(Type::INTEGER) { num_.i = v; }
Value::Value(float v) : type_(Type::FLOAT) { num_.f = v; }
Value::Value(double v) : type_(Type::DOUBLE) { num_.d = v; }
// A null pointer becomes an empty string, still of type STRING, so isNull() is false for it.
Value::Value(const char* v) : type_(Type::STRING), str_(v ? v : "") {}
Value::Value(std::string v) : type_(Type::STRING), str_(std::move(v)) {}
Value::Value(ValueVector v) : type_(Type::VECTOR), vec_(new ValueVector(std::move(v))) {}
Value::Value(ValueMap v) : type_(Type::MAP), map_(new ValueMap(std::move(v))) {}
Value::Value(Data v) : type_(Type::DATA), data_(new Data(std::move(v))) {}

// A deep copy: each container is duplicated, and its elements copy themselves through this same
// constructor, so the cost grows with the whole tree.
Value::Value(const Value& o) : type_(o.type_), num_(o.num_), str_(o.str_) {
    if (o.vec_) vec_ = new ValueVector(*o.vec_);
    if (o.map_) map_ = new ValueMap(*o.map_);
    if (o.data_) data_ = new Data(*o.data_);
}

Value::Value(Value&& o) noexcept
    : type_(o.type_), num_(o.num_), str_(std::move(o.str_)), vec_(o.vec_), map_(o.map_), data_(o.data_) {
    o.vec_ = nullptr;
    o.map_ = nullptr;
    o.data_ = nullptr;
    o.str_.clear();
    o.type_ = Type::NONE;
    o.num_ = {};
}

Value& Value::operator=(const Value& o) {
    if (this != &o) {
        Value copy(o); // o may live inside this value's own container
        *this = std::move(copy);
    }
    return *this;
}

Value& Value::operator=(Value&& o) noexcept {
    if (this != &o) {
        // Detach our old contents first: o may be an element of them.
        ValueVector* oldVec = vec_;
        ValueMap* oldMap = map_;
        Data* oldData = data_;
        type_ = o.type_;
        num_ = o.num_;
        str_ = std::move(o.str_);
        vec_ = o.vec_;
        map_ = o.map_;
        data_ = o.data_;
        // These must be null before the deletes below. If o sits inside the old container,
        // deleting that container destroys o, whose destructor would otherwise free the contents
        // just taken over.
        o.vec_ = nullptr;
        o.map_ = nullptr;
        o.data_ = nullptr;
        o.str_.clear();
        o.type_ = Type::NONE;
        o.num_ = {};
        delete oldVec;
        delete oldMap;
        delete oldData;
    }
    return *this;
}

Value::~Value() { clear(); }

void Value::clear() {
    delete vec_;
    delete map_;
    delete data_;
    vec_ = nullptr;
    map_ = nullptr;
    data_ = nullptr;
    str_.clear();
    num_ = {};
    type_ = Type::NONE;
}

bool Value::asBool() const {
    switch (type_) {
    case Type::BOOLEAN: return num_.b;
    case Type::INTEGER: return num_.i != 0;
    case Type::FLOAT: return num_.f != 0.0f;
    case Type::DOUBLE: return num_.d != 0.0;
    // Only these three texts are false; "0.0", "no" and "False" all read as true.
    case Type::STRING: return !(str_.empty() || str_ == "0" || str_ == "false");
    default: return false;
    }
}

int Value::asInt() const {
    switch (type_) {
    case Type::BOOLEAN: return num_.b ? 1 : 0;
    case Type::INTEGER: return num_.i;
    case Type::FLOAT: return clampToInt(num_.f);
    case Type::DOUBLE: return clampToInt(num_.d);
    case Type::STRING: return textToInt(str_);
    default: return 0;
    }
}

float Value::asFloat() const {
    switch (type_) {
    case Type::FLOAT: return num_.f;
    case Type::STRING: return static_cast<float>(textToDouble(str_));
    // Booleans, integers and doubles share asDouble's conversion; the types without a number give
    // 0.
    default: return static_cast<float>(asDouble());
    }
}

double Value::asDouble() const {
    switch (type_) {
    case Type::BOOLEAN: return num_.b ? 1.0 : 0.0;
    case Type::INTEGER: return num_.i;
    case Type::FLOAT: return num_.f;
    case Type::DOUBLE: return num_.d;
    case Type::STRING: return textToDouble(str_);
    default: return 0.0;
    }
}

std::string Value::asString() const {
    switch (type_) {
    case Type::BOOLEAN: return num_.b ? "true" : "false";
    case Type::INTEGER: return std::to_string(num_.i);
    case Type::FLOAT: return numberText(num_.f);
    case Type::DOUBLE: return numberText(num_.d);
    case Type::STRING: return str_;
    default: return std::string();
    }
}

namespace {
const ValueVector kEmptyVector;
const ValueMap kEmptyMap;
const Data kEmptyData;
} // namespace

const ValueVector& Value::asValueVector() const { return vec_ ? *vec_ : kEmptyVector; }
const ValueMap& Value::asValueMap() const { return map_ ? *map_ : kEmptyMap; }
const Data& Value::asData() const { return data_ ? *data_ : kEmptyData; }

// On a value of another type the mutable accessors hand out a scratch
// container that is emptied on every call, so a caller's writes never leak
// into other values.
ValueVector& Value::asValueVector() {
    if (vec_) return *vec_;
    // There is one scratch per thread, so a reference kept from an earlier call is emptied by the
    // next such call on that thread.
    static thread_local ValueVector scratch;
    scratch.clear();
    return scratch;
}

ValueMap& Value::asValueMap() {
    if (map_) return *map_;
    static thread_local ValueMap scratch;
    scratch.clear();
    return scratch;
}

bool Value::operator==(const Value& o) const {
    // No conversion takes place here: integer 1 and double 1.0 differ, although asInt() gives 1
    // for both.
    if (type_ != o.type_) return false;
    switch (type_) {
    case Type::NONE: return true;
    case Type::BOOLEAN: return num_.b == o.num_.b;
    case Type::INTEGER: return num_.i == o.num_.i;
    case Type::FLOAT: return num_.f == o.num_.f;
    case Type::DOUBLE: return num_.d == o.num_.d;
    case Type::STRING: return str_ == o.str_;
    case Type::VECTOR: return *vec_ == *o.vec_;
    case Type::MAP: return *map_ == *o.map_;
    case Type::DATA: return *data_ == *o.data_;
    }
    return false;
}

} // namespace kelp
