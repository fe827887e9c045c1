#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace zorv {

// The agent's JSON value: tool parameter schemas and tool-call arguments. A closed set of six cases
// held by value; numbers are always doubles, there is no integer case.
//
// A value nests at most `maximumDepth` lists and objects: copying, comparing, converting and
// destroying one recurse through it, so no value deeper than that is ever made. Every way of making
// one (the list and object cases, `fromFoundation`, `decodeStored`) refuses a deeper one with
// json::JsonReadError, before it recurses any further.
class AnySendableValue {
public:
    enum class Kind { string, number, boolean, array, object, null };
    using Array = std::vector<AnySendableValue>;
    using Object = std::map<std::string, AnySendableValue>;

    static constexpr std::size_t maximumDepth = 128;

    AnySendableValue() = default; // null

    static AnySendableValue string(std::string text);
    static AnySendableValue number(double value);
    static AnySendableValue boolean(bool value);
    // Throw json::JsonReadError when the value would nest deeper than `maximumDepth`.
    static AnySendableValue array(Array items);
    static AnySendableValue object(Object members);
    static AnySendableValue null() { return {}; }

    Kind kind() const { return kind_; }
    // Lists and objects open at once down its deepest path: 0 for a text, 1 for [1], 2 for [[1]].
    std::size_t depth() const { return depth_; }
    // The payloads; each is empty (or zero) unless the value is of that case.
    const std::string& text() const { return text_; }
    double numberValue() const { return number_; }
    const Array& items() const { return items_; }
    const Object& members() const { return members_; }

    // The generic JSON form, recursively; never fails.
    nlohmann::json toFoundation() const;
    // Texts, booleans, numbers (integers as the nearest double), lists and objects; anything else is
    // null. Throws json::JsonReadError for a value nested deeper than `maximumDepth`.
    static AnySendableValue fromFoundation(const nlohmann::json& value);

    // Lenient read-outs for executors and call summaries.
    std::optional<std::string> stringValue() const;
    std::optional<bool> boolValue() const;
    std::optional<std::int64_t> intValue() const;

    // Same case and equal payloads: texts by canonical equivalence, numbers by IEEE comparison,
    // objects whatever their key order.
    bool operator==(const AnySendableValue& other) const;

    // The stored form: one key naming the case, holding an object with the payload under "_0".
    nlohmann::json encodeStored() const;
    // Throws json::JsonReadError on any fault, nested ones and nesting deeper than `maximumDepth`
    // included.
    static AnySendableValue decodeStored(const nlohmann::json& stored);

private:
    friend Object anySendableObject(const nlohmann::json& object);

    // `level`: the lists and objects around `value`, itself included when it is one.
    static AnySendableValue fromFoundationAt(const nlohmann::json& value, std::size_t level);
    static Object membersAt(const nlohmann::json& object, std::size_t level);
    static AnySendableValue decodeStoredAt(const nlohmann::json& stored, std::size_t level);
    static std::size_t depthAround(std::size_t deepestInside);

    Kind kind_ = Kind::null;
    std::size_t depth_ = 0;
    std::string text_;
    double number_ = 0;
    bool bool_ = false;
    Array items_;
    Object members_;
};

using AnySendableObject = AnySendableValue::Object;

// Converts every member with `fromFoundation` (an object only; anything else gives an empty map). The
// object counts as a level of its own: a member may nest `maximumDepth` - 1 levels.
AnySendableObject anySendableObject(const nlohmann::json& object);
// Members equal key by key, as the values compare.
bool equalObjects(const AnySendableObject& a, const AnySendableObject& b);

void to_json(nlohmann::json& json, const AnySendableValue& value);
void from_json(const nlohmann::json& json, AnySendableValue& value);

} // namespace zorv
