#pragma once

#include "ZorvKit/Utilities/ZorvDate.hpp"
#include "ZorvKit/Utilities/ZorvUUID.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace zorv::json {

using Json = nlohmann::json;

// ---------------------------------------------------------------------------------------------
// Writing. Keys are sorted, "/" is written as "\/", integral doubles carry no ".0", other doubles
// use the shortest digits that read back the same, and nothing depends on the process locale.
// A NaN or infinity anywhere makes the whole encoding fail: no output rather than a wrong file.

enum class JsonStyle { compact, pretty };

std::optional<std::string> encode(const Json& value, JsonStyle style = JsonStyle::compact);

// Appends `raw` as `encode` writes a string: quoted and escaped, ill-formed UTF-8 repaired.
void appendString(std::string& out, std::string_view raw);

// Appends a floating-point number as `encode` writes one; appends nothing and returns false for a NaN
// or an infinity, which `encode` refuses.
bool appendNumber(std::string& out, double number);

// ---------------------------------------------------------------------------------------------
// Reading. `parse` never throws. The typed readers are strict: no number where a flag is expected,
// no 2.5 read as an integer, integers checked against the target's range, enumerations only by
// their exact raw value. They throw `JsonReadError`; `decode` turns that into "no value".

std::optional<Json> parse(std::string_view text);

// The most arrays and objects open at once in `text`, counting brackets outside strings; counting stops
// once it passes `stopAbove`. Readers of outside text refuse what nests deeper than they can handle.
std::size_t nestingDepth(std::string_view text, std::size_t stopAbove);

// Where a value lies in a document: the keys and array positions (as decimal text) from the outside in.
using JsonPath = std::vector<std::string>;

// "guardedRules[0].executableName": a path as a reader would name it.
std::string describe(const JsonPath& path);

// The same as `parse`, and tells where an object holds one key more than once with different values
// (the last one stands, as with `parse`), once per place, in the order met. Such a text says two
// things at once, and a reader that must not guess can refuse what lies there.
std::optional<Json> parse(std::string_view text, std::vector<JsonPath>& repeatedKeys);

class JsonReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Enumerations take part by declaring, beside the enumeration, the pair
//   std::string_view rawValue(E);  bool fromRawValue(std::string_view, E&);
template <class E> std::optional<E> enumFromRawValue(std::string_view text) {
    E value{};
    if (fromRawValue(text, value)) {
        return value;
    }
    return std::nullopt;
}

template <class T> struct IsVector : std::false_type {};
template <class T> struct IsVector<std::vector<T>> : std::true_type {};

template <class T> T read(const Json& value);

namespace detail {

[[noreturn]] void fail(std::string_view what);

template <class T> T readInteger(const Json& value) {
    if (value.is_number_unsigned()) {
        auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {
            fail("integer out of range");
        }
        return static_cast<T>(number);
    }
    if (value.is_number_integer()) {
        auto number = value.get<std::int64_t>();
        if constexpr (std::is_unsigned_v<T>) {
            if (number < 0 || static_cast<std::uint64_t>(number) > std::numeric_limits<T>::max()) {
                fail("integer out of range");
            }
        } else {
            if (number < std::numeric_limits<T>::min() || number > std::numeric_limits<T>::max()) {
                fail("integer out of range");
            }
        }
        return static_cast<T>(number);
    }
    if (value.is_number_float()) {
        // 3.0 is an integer written with a point; 2.5 is not one.
        double number = value.get<double>();
        if (!std::isfinite(number) || std::floor(number) != number ||
            number < static_cast<double>(std::numeric_limits<T>::min()) ||
            number >= std::ldexp(1.0, std::numeric_limits<T>::digits)) {
            fail("not an integer in range");
        }
        return static_cast<T>(number);
    }
    fail("expected an integer");
}

} // namespace detail

template <class T> T read(const Json& value) {
    if constexpr (std::is_same_v<T, bool>) {
        if (!value.is_boolean()) {
            detail::fail("expected true or false");
        }
        return value.get<bool>();
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!value.is_string()) {
            detail::fail("expected a string");
        }
        return value.get<std::string>();
    } else if constexpr (std::is_same_v<T, double>) {
        if (!value.is_number()) {
            detail::fail("expected a number");
        }
        return value.get<double>();
    } else if constexpr (std::is_integral_v<T>) {
        return detail::readInteger<T>(value);
    } else if constexpr (std::is_same_v<T, ZorvUUID>) {
        auto id = ZorvUUID::parse(read<std::string>(value));
        if (!id) {
            detail::fail("expected an identifier");
        }
        return *id;
    } else if constexpr (std::is_same_v<T, Date>) {
        auto date = iso8601::parse(read<std::string>(value));
        if (!date) {
            detail::fail("expected an ISO 8601 date");
        }
        return *date;
    } else if constexpr (std::is_enum_v<T>) {
        auto parsed = enumFromRawValue<T>(read<std::string>(value));
        if (!parsed) {
            detail::fail("unknown raw value");
        }
        return *parsed;
    } else if constexpr (IsVector<T>::value) {
        if (!value.is_array()) {
            detail::fail("expected an array");
        }
        T items;
        items.reserve(value.size());
        for (const auto& item : value) {
            items.push_back(read<typename T::value_type>(item));
        }
        return items;
    } else {
        if (!value.is_object()) {
            detail::fail("expected an object");
        }
        T record{};
        from_json(value, record);
        return record;
    }
}

// A key that must be present with a value of the right type.
template <class T> T required(const Json& object, std::string_view key) {
    if (!object.is_object()) {
        detail::fail("expected an object");
    }
    auto found = object.find(key);
    if (found == object.end() || found->is_null()) {
        throw JsonReadError("missing key \"" + std::string(key) + "\"");
    }
    try {
        return read<T>(*found);
    } catch (const JsonReadError& error) {
        throw JsonReadError("\"" + std::string(key) + "\": " + error.what());
    }
}

// A key that may be missing or null (no value); present, it must have the right type.
template <class T> std::optional<T> optional(const Json& object, std::string_view key) {
    if (!object.is_object()) {
        detail::fail("expected an object");
    }
    auto found = object.find(key);
    if (found == object.end() || found->is_null()) {
        return std::nullopt;
    }
    return required<T>(object, key);
}

// A key that may be missing or null, then taking `fallback`.
template <class T> T valueOr(const Json& object, std::string_view key, T fallback) {
    auto value = optional<T>(object, key);
    return value ? std::move(*value) : std::move(fallback);
}

// Reads a whole record; any type, range or raw-value fault gives none, never half a record.
template <class T> std::optional<T> decode(const Json& value) {
    try {
        return read<T>(value);
    } catch (const JsonReadError&) {
        return std::nullopt;
    } catch (const Json::exception&) {
        return std::nullopt;
    }
}

template <class T> std::optional<T> decode(std::string_view text) {
    auto value = parse(text);
    if (!value) {
        return std::nullopt;
    }
    return decode<T>(*value);
}

// Writing helpers for records: dates as ISO 8601, identifiers in upper case, enumerations by raw value.
inline Json write(const ZorvUUID& id) {
    return id.string();
}
inline Json write(Date date) {
    return iso8601::format(date);
}

// Puts `value` under `key` only when it is present.
template <class T> void writeOptional(Json& object, const char* key, const std::optional<T>& value) {
    if (value) {
        object[key] = *value;
    }
}

} // namespace zorv::json
