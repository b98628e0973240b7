/*
 * Turns XML text into a tree of Value objects, or into nullopt as soon as one node is malformed.
 * parse() lets pugixml build its document, steps through the plist root to its single value and
 * hands that to read(), which picks a branch by element name; readDict() and readArray() call
 * read() again for their children, one level deeper. A failure travels up through every caller, so
 * no partial tree gets out. Text is copied into the result, which can therefore outlive the
 * document.
 */
#include "plist.h"

#include <charconv>
#include <cmath>
#include <pugixml.hpp>

#include "number.h"

namespace eng::plist {

namespace {

// Deeper documents are refused so that a hostile file cannot exhaust the stack.
constexpr int kMaxDepth = 64;

bool named(const pugi::xml_node& n, std::string_view name) {
    return n.type() == pugi::node_element && name == n.name();
}

// The character data of an element that holds only text (key, string, real, integer).
std::optional<std::string> textOf(const pugi::xml_node& n) {
    std::string out;
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_pcdata && c.type() != pugi::node_cdata) return std::nullopt;
        out += c.value();
    }
    return out;
}

// The number text without surrounding white space and without a leading '+', which
// std::from_chars does not take.
std::string_view numberText(std::string_view s) {
    constexpr std::string_view ws = " \t\r\n";
    size_t b = s.find_first_not_of(ws);
    if (b == std::string_view::npos) return {};
    s = s.substr(b, s.find_last_not_of(ws) - b + 1);
    // A '+' before a '-' stays, so "+-5" fails to parse instead of passing as -5, while " +12 "
    // becomes "12".
    if (s.size() > 1 && s[0] == '+' && s[1] != '-') s.remove_prefix(1);
    return s;
}

template <class T>
std::optional<T> parseNumber(const pugi::xml_node& n) {
    std::optional<std::string> text = textOf(n);
    if (!text) return std::nullopt;
    std::string_view s = numberText(*text);
    if constexpr (std::is_floating_point_v<T>) {
        std::optional<double> v = parseDecimal(s);
        if (!v) return std::nullopt;
        return static_cast<T>(*v);
    } else {
        T v{};
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        // from_chars stops at the first character it cannot use, so the end check is what refuses
        // "12abc"; a value beyond the range of T is refused through ec.
        if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
        return v;
    }
}

std::optional<Value> read(const pugi::xml_node& n, int depth);

std::optional<Value> readDict(const pugi::xml_node& n, int depth) {
    Dict d;
    // Children alternate: <key>, then the value of that key.
    for (pugi::xml_node k = n.first_child(); k; k = k.next_sibling()) {
        std::optional<std::string> key = named(k, "key") ? textOf(k) : std::nullopt;
        if (!key || d.find(*key)) return std::nullopt;
        // Steps from the key to its value; the loop's own step then moves on to the next key. A
        // trailing key leaves k empty here.
        k = k.next_sibling();
        if (!k) return std::nullopt;
        std::optional<Value> v = read(k, depth + 1);
        if (!v) return std::nullopt;
        d.keys.push_back(std::move(*key));
        d.values.push_back(std::move(*v));
    }
    return Value{std::move(d)};
}

std::optional<Value> readArray(const pugi::xml_node& n, int depth) {
    Array a;
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
        std::optional<Value> v = read(c, depth + 1);
        if (!v) return std::nullopt;
        a.push_back(std::move(*v));
    }
    return Value{std::move(a)};
}

std::optional<Value> read(const pugi::xml_node& n, int depth) {
    // The top value has depth 1, so 64 nested levels are read and the 65th is refused. Text
    // standing where an array element or a dict value belongs fails here too.
    if (depth > kMaxDepth || n.type() != pugi::node_element) return std::nullopt;
    std::string_view name = n.name();
    if (name == "dict") return readDict(n, depth);
    if (name == "array") return readArray(n, depth);
    if (name == "string") {
        if (auto s = textOf(n)) return Value{std::move(*s)};
    } else if (name == "real") {
        if (auto v = parseNumber<double>(n)) return Value{*v};
    } else if (name == "integer") {
        if (auto v = parseNumber<int64_t>(n)) return Value{*v};
    } else if (name == "true" || name == "false") {
        if (!n.first_child()) return Value{name == "true"};
    }
    return std::nullopt;
}

// The only element child of `n`, or an empty node when there are none, several, or text.
pugi::xml_node onlyChild(const pugi::xml_node& n) {
    pugi::xml_node found;
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element || found) return {};
        found = c;
    }
    return found;
}

} // namespace

const Value* Dict::find(std::string_view key) const {
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i] == key) return &values[i];
    return nullptr;
}

std::optional<double> Value::number() const {
    if (const double* d = std::get_if<double>(&data)) return *d;
    // Integers beyond 2^53 in magnitude may be rounded.
    if (const int64_t* i = std::get_if<int64_t>(&data)) return static_cast<double>(*i);
    return std::nullopt;
}

std::optional<Value> parse(std::string_view xml) {
    pugi::xml_document doc;
    // The default parse options drop comments, the declaration, the doctype and white-space-only
    // text, so indentation never appears as a child that the strict checks would refuse.
    if (!doc.load_buffer(xml.data(), xml.size())) return std::nullopt;
    pugi::xml_node root = onlyChild(doc);
    if (!named(root, "plist")) return std::nullopt;
    pugi::xml_node value = onlyChild(root);
    if (!value) return std::nullopt;
    return read(value, 1);
}

} // namespace eng::plist
