#pragma once
// A small reader for XML property lists: dict, array, string, real, integer, true and false.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace eng::plist {

struct Value;

/// A dict's entries in document order; keys are unique.
struct Dict {
    std::vector<std::string> keys;  ///< in document order, unique
    std::vector<Value> values;  ///< values[i] belongs to keys[i]
    /// The value of `key`, or nullptr when the dict lacks it.
    const Value* find(std::string_view key) const;
};

/// An array's elements in document order.
using Array = std::vector<Value>;

/// One value of a property list.
struct Value {
    std::variant<bool, int64_t, double, std::string, Array, Dict> data;  ///< true/false, integer, real, string, array, dict
    /// A real or an integer as a double; nullopt for any other kind.
    std::optional<double> number() const;
    /// The string, or nullptr for any other kind.
    const std::string* str() const { return std::get_if<std::string>(&data); }
    /// The dict, or nullptr for any other kind.
    const Dict* dict() const { return std::get_if<Dict>(&data); }
    /// The array, or nullptr for any other kind.
    const Array* array() const { return std::get_if<Array>(&data); }
    /// The true or false, or nullptr for any other kind.
    const bool* boolean() const { return std::get_if<bool>(&data); }
};

/// Parses the text of a property list. nullopt when the XML is not well formed, the root is not
/// a <plist> holding exactly one value, or a value is malformed: a dict key without a value or a
/// repeated key, a number that does not parse or is not finite, an unknown element, stray text,
/// or nesting deeper than 64 levels.
std::optional<Value> parse(std::string_view xml);

} // namespace eng::plist
