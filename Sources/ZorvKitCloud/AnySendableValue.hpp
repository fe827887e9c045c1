#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace zorv {

// The agent's JSON value: tool parameter schemas and tool-call arguments. A closed set of six cases
// held by value; numbers are always doubles, there is no integer case.
class AnySendableValue {
public:
    enum class Kind { string, number, boolean, array, object, null };
    using Array = std::vector<AnySendableValue>;
    using Object = std::map<std::string, AnySendableValue>;

    AnySendableValue() = default; // null

    static AnySendableValue string(std::string text);
    static AnySendableValue number(double value);
    static AnySendableValue boolean(bool value);
    static AnySendableValue array(Array items);
    static AnySendableValue object(Object members);
    static AnySendableValue null() { return {}; }

    Kind kind() const { return kind_; }
    // The payloads; each is empty (or zero) unless the value is of that case.
    const std::string& text() const { return text_; }
    double numberValue() const { return number_; }
    const Array& items() const { return items_; }
    const Object& members() const { return members_; }

    // The generic JSON form, recursively; never fails.
    nlohmann::json toFoundation() const;
    // Texts, booleans, numbers (integers as the nearest double), lists and objects; anything else is null.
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
    // Throws json::JsonReadError on any fault, nested ones included.
    static AnySendableValue decodeStored(const nlohmann::json& stored);

private:
    Kind kind_ = Kind::null;
    std::string text_;
    double number_ = 0;
    bool bool_ = false;
    Array items_;
    Object members_;
};

using AnySendableObject = AnySendableValue::Object;

// Converts every member with `fromFoundation` (an object only; anything else gives an empty map).
AnySendableObject anySendableObject(const nlohmann::json& object);
// Members equal key by key, as the values compare.
bool equalObjects(const AnySendableObject& a, const AnySendableObject& b);

void to_json(nlohmann::json& json, const AnySendableValue& value);
void from_json(const nlohmann::json& json, AnySendableValue& value);

} // namespace zorv
