#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

// Property lists in their XML and binary forms.
namespace zorv::plist {

// One property-list value. Dates, data and keyed-archive identifiers read as "other": callers of
// this reader need flags, numbers, texts, lists and dictionaries only.
class Value {
public:
    using Array = std::vector<Value>;
    using Dictionary = std::vector<std::pair<std::string, Value>>; // in the file's order

    Value() = default;
    Value(bool flag) : storage_(flag) {}
    Value(std::int64_t number) : storage_(number) {}
    Value(int number) : storage_(static_cast<std::int64_t>(number)) {}
    Value(double number) : storage_(number) {}
    Value(std::string text) : storage_(std::move(text)) {}
    Value(const char* text) : storage_(std::string(text)) {}
    Value(Array items) : storage_(std::move(items)) {}
    Value(Dictionary entries) : storage_(std::move(entries)) {}

    const bool* boolean() const { return std::get_if<bool>(&storage_); }
    const std::int64_t* integer() const { return std::get_if<std::int64_t>(&storage_); }
    const double* real() const { return std::get_if<double>(&storage_); }
    const std::string* string() const { return std::get_if<std::string>(&storage_); }
    const Array* array() const { return std::get_if<Array>(&storage_); }
    const Dictionary* dictionary() const { return std::get_if<Dictionary>(&storage_); }

    // The dictionary entry under `key`; none when this is no dictionary or has no such key.
    const Value* find(std::string_view key) const;

    bool operator==(const Value&) const = default;

private:
    std::variant<std::monostate, bool, std::int64_t, double, std::string, Array, Dictionary> storage_;
};

// Reads an XML or binary property list; none when the bytes are neither. Texts with ill-formed
// UTF-8 have it replaced.
std::optional<Value> parse(std::string_view bytes);

// Writes the value in the XML (version 1.0) or binary form. "Other" values cannot be written.
std::optional<std::string> xml(const Value& value);
std::optional<std::string> binary(const Value& value);

// Reads a property list in either form and writes it again as XML, every value kept (dates and
// data included); none when the bytes are no property list.
std::optional<std::string> convertToXML(std::string_view bytes);

} // namespace zorv::plist
