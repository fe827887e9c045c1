/*
 * Builds, converts, compares and stores a recursive JSON value, and reads it loosely as text, flag
 * or integer. Input comes as plain JSON or in the stored form that wraps each payload under its
 * case name; both readers walk down with a level counter and build the result back up through the
 * same list and object factories. The depth limit is thus kept twice: on the way down, before
 * recursing further, and in the factories, which derive the depth from the children.
 */
#include "ZorvKitCloud/AnySendableValue.hpp"

#include "ZorvKit/Utilities/ZorvJSON.hpp"
#include "ZorvKit/Utilities/ZorvText.hpp"
#include "ZorvKitCloud/ZorvAgentText.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace zorv {

namespace {

using Json = nlohmann::json;

// The order must match `Kind`: `encodeStored` indexes this table by the enumerator and
// `decodeStoredAt` casts the index back. The names are also the keys of the stored form, so
// renaming one makes values stored earlier unreadable.
constexpr std::array<const char*, 6> caseNames = {"string", "number", "bool", "array", "object", "null"};

// Shortest text that reads back as the same double: plain from 0.0001 up, exponent form below
// (at least two exponent digits, as in 1e-05). A whole number past the 64-bit range is written with
// all its integer digits, its exact value (1e64 is 10000000000000000213…).
std::string shortestDecimal(double value) {
    // Spelled out here because `std::to_chars` may give a NaN a sign or extra characters.
    if (std::isnan(value)) {
        return "nan";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-inf" : "inf";
    }
    // The largest double has 309 integer digits; a sign and the shortest fraction fit beside them.
    std::array<char, 400> buffer{};
    // 0.5 is written as "0.5" and 0.00001 as "1e-05". Zero would take the exponent form, but
    // `stringValue` writes whole numbers below 2^63 as integers and never passes them here.
    auto format = std::fabs(value) >= 1e-4 ? std::chars_format::fixed : std::chars_format::scientific;
    auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, format);
    if (result.ec != std::errc()) {
        result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    }
    return std::string(buffer.data(), result.ptr);
}

// The whole text must be an optional sign and ASCII digits: "+7" gives 7, while " 7", "7.0" and a
// lone "-" give none.
std::optional<std::int64_t> parseDecimalInteger(const std::string& text) {
    std::string_view digits(text);
    bool negative = false;
    // `std::from_chars` accepts a leading minus but no plus, so the sign is taken off here and
    // only a minus is put back later. A second sign then fails the digit check.
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty()) {
        return std::nullopt;
    }
    for (char c : digits) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
    }
    // Read with the sign attached so the most negative value fits.
    std::string signedDigits = (negative ? "-" : "") + std::string(digits);
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(signedDigits.data(), signedDigits.data() + signedDigits.size(), value);
    // Overflow is reported through `error`: "9223372036854775808" gives none, while the same
    // digits with a minus fit.
    if (error != std::errc() || end != signedDigits.data() + signedDigits.size()) {
        return std::nullopt;
    }
    return value;
}

[[noreturn]] void failTooDeep() {
    throw json::JsonReadError("nested deeper than " + std::to_string(AnySendableValue::maximumDepth) + " levels");
}

// The reference points into `inner`, so it is valid only as long as the JSON it came from.
const Json& payload(const Json& inner, const char* caseName) {
    if (!inner.is_object()) {
        throw json::JsonReadError(std::string("\"") + caseName + "\": expected an object");
    }
    auto found = inner.find("_0");
    if (found == inner.end()) {
        throw json::JsonReadError(std::string("\"") + caseName + "\": missing key \"_0\"");
    }
    return *found;
}

} // namespace

AnySendableValue AnySendableValue::string(std::string text) {
    AnySendableValue value;
    value.kind_ = Kind::string;
    value.text_ = std::move(text);
    return value;
}

AnySendableValue AnySendableValue::number(double number) {
    AnySendableValue value;
    value.kind_ = Kind::number;
    value.number_ = number;
    return value;
}

AnySendableValue AnySendableValue::boolean(bool flag) {
    AnySendableValue value;
    value.kind_ = Kind::boolean;
    value.bool_ = flag;
    return value;
}

// Checked before adding: children of depth 127 give 128, which is allowed, and children of depth
// 128 are refused. An empty list or object has depth 1.
std::size_t AnySendableValue::depthAround(std::size_t deepestInside) {
    if (deepestInside >= maximumDepth) {
        failTooDeep();
    }
    return deepestInside + 1;
}

AnySendableValue AnySendableValue::array(Array items) {
    std::size_t deepest = 0;
    for (const auto& item : items) {
        // Each child already carries its own depth, so one look at the direct children is enough
        // and the tree is not walked again.
        deepest = std::max(deepest, item.depth_);
    }
    AnySendableValue value;
    value.kind_ = Kind::array;
    value.depth_ = depthAround(deepest);
    value.items_ = std::move(items);
    return value;
}

AnySendableValue AnySendableValue::object(Object members) {
    std::size_t deepest = 0;
    for (const auto& [key, member] : members) {
        deepest = std::max(deepest, member.depth_);
    }
    AnySendableValue value;
    value.kind_ = Kind::object;
    value.depth_ = depthAround(deepest);
    value.members_ = std::move(members);
    return value;
}

// Recursion needs no level counter here, since a value deeper than `maximumDepth` cannot have been
// built.
Json AnySendableValue::toFoundation() const {
    switch (kind_) {
    case Kind::string:
        return text_;
    case Kind::number:
        return number_;
    case Kind::boolean:
        return bool_;
    case Kind::array: {
        Json list = Json::array();
        for (const auto& item : items_) {
            list.push_back(item.toFoundation());
        }
        return list;
    }
    case Kind::object: {
        Json dictionary = Json::object();
        for (const auto& [key, member] : members_) {
            dictionary[key] = member.toFoundation();
        }
        return dictionary;
    }
    case Kind::null:
        break;
    }
    return nullptr;
}

AnySendableValue AnySendableValue::fromFoundation(const Json& value) {
    return fromFoundationAt(value, 1);
}

AnySendableValue AnySendableValue::fromFoundationAt(const Json& value, std::size_t level) {
    // Refused before descending: the check in `array` and `object` comes only after the children
    // are built, too late to keep hostile nesting from using up the stack.
    if ((value.is_array() || value.is_object()) && level > maximumDepth) {
        failTooDeep();
    }
    if (value.is_string()) {
        return string(value.get<std::string>());
    }
    if (value.is_boolean()) {
        return boolean(value.get<bool>());
    }
    if (value.is_number()) {
        // Whole numbers beyond 2^53 may lose their last digits: 9007199254740993 becomes
        // 9007199254740992.
        return number(value.get<double>());
    }
    if (value.is_array()) {
        Array items;
        items.reserve(value.size());
        for (const auto& item : value) {
            items.push_back(fromFoundationAt(item, level + 1));
        }
        return array(std::move(items));
    }
    if (value.is_object()) {
        // `level` is passed on unchanged because `membersAt` adds the one for the members itself.
        return object(membersAt(value, level));
    }
    return null();
}

// Also the entry point for `anySendableObject`, which is why it repeats the type and depth checks
// that `fromFoundationAt` has already made on the other route.
AnySendableValue::Object AnySendableValue::membersAt(const Json& object, std::size_t level) {
    Object members;
    if (!object.is_object()) {
        return members;
    }
    if (level > maximumDepth) {
        failTooDeep();
    }
    for (const auto& [key, member] : object.items()) {
        members.emplace(key, fromFoundationAt(member, level + 1));
    }
    return members;
}

std::optional<std::string> AnySendableValue::stringValue() const {
    switch (kind_) {
    case Kind::string:
        return text_;
    case Kind::boolean:
        return bool_ ? "true" : "false";
    case Kind::number:
        // The range test must come before the cast, which is undefined for a double outside the
        // 64-bit range. 3.0 gives "3", 2.5 gives "2.5", and 1e19 goes on to `shortestDecimal` with
        // all its digits.
        if (std::isfinite(number_) && std::trunc(number_) == number_ && std::fabs(number_) < 0x1p63) {
            return std::to_string(static_cast<std::int64_t>(number_));
        }
        return shortestDecimal(number_);
    default:
        return std::nullopt;
    }
}

// Any text gives an answer: "YES" is true, and whatever is not on the list, such as "no" or "on",
// is false rather than none. A number gives none, even 1.
std::optional<bool> AnySendableValue::boolValue() const {
    if (kind_ == Kind::boolean) {
        return bool_;
    }
    if (kind_ == Kind::string) {
        auto lower = text::lowercased(text_);
        return lower == "true" || lower == "1" || lower == "yes";
    }
    return std::nullopt;
}

// Numbers lose their fraction towards zero, 2.9 to 2 and -2.9 to -2, but the text "2.9" gives
// none. The bounds differ because -2^63 fits in the result and 2^63 does not.
std::optional<std::int64_t> AnySendableValue::intValue() const {
    if (kind_ == Kind::number) {
        // Not finite or outside the signed 64-bit range: no integer.
        if (!std::isfinite(number_) || number_ < -0x1p63 || number_ >= 0x1p63) {
            return std::nullopt;
        }
        return static_cast<std::int64_t>(std::trunc(number_));
    }
    if (kind_ == Kind::string) {
        return parseDecimalInteger(text_);
    }
    return std::nullopt;
}

bool AnySendableValue::operator==(const AnySendableValue& other) const {
    if (kind_ != other.kind_) {
        return false;
    }
    switch (kind_) {
    case Kind::string:
        return agentText::canonicallyEqual(text_, other.text_);
    case Kind::number:
        // A NaN differs even from itself, so a value containing one is not equal to its own copy;
        // 0.0 and -0.0 are equal.
        return number_ == other.number_;
    case Kind::boolean:
        return bool_ == other.bool_;
    case Kind::array:
        // Lists compare in order, and each pair of items comes back through this operator.
        return items_ == other.items_;
    case Kind::object:
        return equalObjects(members_, other.members_);
    case Kind::null:
        break;
    }
    return true;
}

// The list [1] becomes {"array": {"_0": [{"number": {"_0": 1.0}}]}}: children are wrapped in the
// same way as their parent. Null has no payload and becomes {"null": {}}.
Json AnySendableValue::encodeStored() const {
    Json inner = Json::object();
    switch (kind_) {
    case Kind::string:
        inner["_0"] = text_;
        break;
    case Kind::number:
        inner["_0"] = number_;
        break;
    case Kind::boolean:
        inner["_0"] = bool_;
        break;
    case Kind::array: {
        Json list = Json::array();
        for (const auto& item : items_) {
            list.push_back(item.encodeStored());
        }
        inner["_0"] = std::move(list);
        break;
    }
    case Kind::object: {
        Json dictionary = Json::object();
        for (const auto& [key, member] : members_) {
            dictionary[key] = member.encodeStored();
        }
        inner["_0"] = std::move(dictionary);
        break;
    }
    case Kind::null:
        break;
    }
    // The inner braces form a pair starting with a string, which the JSON library takes as one
    // object member rather than as a list.
    return Json{{caseNames[static_cast<std::size_t>(kind_)], std::move(inner)}};
}

AnySendableValue AnySendableValue::decodeStored(const Json& stored) {
    return decodeStoredAt(stored, 1);
}

AnySendableValue AnySendableValue::decodeStoredAt(const Json& stored, std::size_t level) {
    if (!stored.is_object()) {
        throw json::JsonReadError("expected an object");
    }
    std::size_t found = 0;
    std::size_t which = 0;
    // The loop runs through all names instead of stopping at the first, so that two case keys side
    // by side are refused. Keys that name no case are ignored.
    for (std::size_t index = 0; index < caseNames.size(); ++index) {
        if (stored.contains(caseNames[index])) {
            ++found;
            which = index;
        }
    }
    if (found != 1) {
        throw json::JsonReadError("Invalid number of keys found, expected one.");
    }
    const char* name = caseNames[which];
    const Json& inner = stored.at(name);
    auto kind = static_cast<Kind>(which);
    // Handled before `payload`, which insists on "_0"; whatever the object under "null" contains
    // is not looked at.
    if (kind == Kind::null) {
        if (!inner.is_object()) {
            throw json::JsonReadError("\"null\": expected an object");
        }
        return null();
    }
    const Json& value = payload(inner, name);
    try {
        switch (kind) {
        case Kind::string:
            return string(json::read<std::string>(value));
        case Kind::number:
            return number(json::read<double>(value));
        case Kind::boolean:
            return boolean(json::read<bool>(value));
        case Kind::array: {
            if (!value.is_array()) {
                throw json::JsonReadError("expected an array");
            }
            // Tested before the loop so that no child beyond the limit is entered; a list at level
            // 128 may still hold texts or numbers.
            if (level > maximumDepth) {
                failTooDeep();
            }
            Array items;
            for (const auto& item : value) {
                items.push_back(decodeStoredAt(item, level + 1));
            }
            return array(std::move(items));
        }
        case Kind::object: {
            if (!value.is_object()) {
                throw json::JsonReadError("expected an object");
            }
            if (level > maximumDepth) {
                failTooDeep();
            }
            Object members;
            for (const auto& [key, member] : value.items()) {
                members.emplace(key, decodeStoredAt(member, level + 1));
            }
            return object(std::move(members));
        }
        case Kind::null:
            break;
        }
    } catch (const json::JsonReadError& error) {
        // Each enclosing level puts its case name in front, so a bad number in a list reads
        // "array"._0: "number"._0: and then the cause. The errors of `payload` already name their
        // case and are thrown outside this `try`, so they gain only the outer names.
        throw json::JsonReadError(std::string("\"") + name + "\"._0: " + error.what());
    }
    return null();
}

AnySendableObject anySendableObject(const Json& object) {
    return AnySendableValue::membersAt(object, 1);
}

bool equalObjects(const AnySendableObject& a, const AnySendableObject& b) {
    // With equal sizes and unique keys, finding every key of `a` in `b` is enough; no second pass
    // is needed. Keys must match byte for byte, whereas text values compare by canonical
    // equivalence.
    if (a.size() != b.size()) {
        return false;
    }
    for (const auto& [key, value] : a) {
        auto found = b.find(key);
        if (found == b.end() || !(found->second == value)) {
            return false;
        }
    }
    return true;
}

// The JSON library finds this function and the next by their names and argument types, so they
// must stay in the namespace of `AnySendableValue`.
void to_json(Json& json, const AnySendableValue& value) {
    json = value.encodeStored();
}

void from_json(const Json& json, AnySendableValue& value) {
    // Decoding finishes before the assignment, so `value` keeps its old content when the JSON is
    // refused.
    value = AnySendableValue::decodeStored(json);
}

} // namespace zorv
