#pragma once
// Writing the generated files: PNG and JPEG with fixed settings (the same
// bytes on every run), property lists with their keys in a fixed order,
// and plain text. Every writer logs and returns false on failure.
#include "art/Draw.h"
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace contentgen::art {

/// Creates the folders above a file path.
bool makeParentDirs(const std::string& path);
bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes);
bool writeText(const std::string& path, const std::string& text);
bool copyFile(const std::string& from, const std::string& to);
bool writePng(const std::string& path, const Image& img);
std::vector<uint8_t> encodePng(const Image& img);
bool writeJpeg(const std::string& path, const Image& img, int quality = 90);

/// A property-list value, written in the XML form the engine reads.
class PValue {
public:
    enum class Kind { String, Integer, Real, Bool, Array, Dict };
    static PValue str(std::string s);
    static PValue integer(long long v);
    static PValue real(double v);
    static PValue boolean(bool v);
    static PValue array();
    static PValue dict();

    /// Dictionary entries keep insertion order unless sortKeys is called.
    PValue& set(const std::string& key, PValue v);
    PValue& push(PValue v);
    void sortKeys();
    std::string xml() const;

private:
    void write(std::string& out, int indent) const;
    Kind kind_ = Kind::String;
    std::string s_;
    long long i_ = 0;
    double d_ = 0;
    bool b_ = false;
    std::vector<std::pair<std::string, PValue>> entries_;
    std::vector<PValue> items_;
};

/// Formats a number the way our tables store them: integers without a
/// fraction, others with up to four decimals.
std::string num(double v);

} // namespace contentgen::art
