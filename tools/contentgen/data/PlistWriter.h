#pragma once
// A small XML property-list builder for the generated tables. Dictionaries
// keep the order their keys were added in, so the same program writes the
// same bytes every run.
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace contentgen::plist {

class Node {
public:
    enum class Kind { Dict, Array, String, Integer, Real, Bool };

    static Node dict() { return Node(Kind::Dict); }
    static Node array() { return Node(Kind::Array); }
    static Node string(std::string s);
    static Node integer(long long v);
    /// Reals are written with at most `decimals` places, trailing zeros cut.
    static Node real(double v, int decimals = 3);
    static Node boolean(bool b);

    /// Dictionary: appends (or replaces) a key. Returns the stored child.
    Node& set(const std::string& key, Node value);
    /// Array: appends an element. Returns the stored child.
    Node& push(Node value);

    Kind kind() const { return kind_; }
    /// The whole document, with the usual header and DTD.
    std::string document() const;

private:
    explicit Node(Kind k) : kind_(k) {}
    void writeTo(std::string& out, int depth) const;

    Kind kind_;
    std::string scalar_;
    std::vector<std::pair<std::string, Node>> entries_; // dict keys or "" for arrays
};

/// Shortest fixed-point text of v with at most `decimals` places ("12.5", "-3", "0").
std::string formatReal(double v, int decimals = 3);

} // namespace contentgen::plist
