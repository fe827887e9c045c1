#include "ZorvKit/Utilities/ZorvJSON.hpp"

#include "ZorvKit/Utilities/ZorvText.hpp"

#include <algorithm>
#include <charconv>

namespace zorv::json {
namespace detail {

void fail(std::string_view what) {
    throw JsonReadError(std::string(what));
}

} // namespace detail

namespace {

class Writer {
public:
    explicit Writer(JsonStyle style) : pretty_(style == JsonStyle::pretty) {}

    bool write(const Json& value, int depth) {
        switch (value.type()) {
        case Json::value_t::null:
        case Json::value_t::discarded:
            out_ += "null";
            return true;
        case Json::value_t::boolean:
            out_ += value.get<bool>() ? "true" : "false";
            return true;
        case Json::value_t::number_integer:
            appendNumber(value.get<std::int64_t>());
            return true;
        case Json::value_t::number_unsigned:
            appendNumber(value.get<std::uint64_t>());
            return true;
        case Json::value_t::number_float:
            return writeDouble(value.get<double>());
        case Json::value_t::string:
            writeString(value.get_ref<const std::string&>());
            return true;
        case Json::value_t::binary:
            return false;
        case Json::value_t::array:
            return writeArray(value, depth);
        case Json::value_t::object:
            return writeObject(value, depth);
        }
        return false;
    }

    std::string take() { return std::move(out_); }

private:
    template <class N> void appendNumber(N number) {
        char buffer[32];
        auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
        out_.append(buffer, result.ptr);
    }

    bool writeDouble(double number) { return json::appendNumber(out_, number); }

    void writeString(const std::string& raw) { appendString(out_, raw); }

    void newline(int depth) {
        if (pretty_) {
            out_ += '\n';
            out_.append(static_cast<size_t>(depth) * 2, ' ');
        }
    }

    bool writeArray(const Json& value, int depth) {
        if (value.empty()) {
            out_ += "[]";
            return true;
        }
        out_ += '[';
        bool first = true;
        for (const auto& item : value) {
            if (!first) {
                out_ += ',';
            }
            first = false;
            newline(depth + 1);
            if (!write(item, depth + 1)) {
                return false;
            }
        }
        newline(depth);
        out_ += ']';
        return true;
    }

    bool writeObject(const Json& value, int depth) {
        if (value.empty()) {
            out_ += "{}";
            return true;
        }
        // nlohmann::json keeps object members in a std::map, so they come out sorted by key.
        out_ += '{';
        bool first = true;
        for (const auto& [key, item] : value.items()) {
            if (!first) {
                out_ += ',';
            }
            first = false;
            newline(depth + 1);
            writeString(key);
            out_ += pretty_ ? " : " : ":";
            if (!write(item, depth + 1)) {
                return false;
            }
        }
        newline(depth);
        out_ += '}';
        return true;
    }

    bool pretty_;
    std::string out_;
};

} // namespace

bool appendNumber(std::string& out, double number) {
    if (!std::isfinite(number)) {
        return false;
    }
    char buffer[32];
    // Whole numbers print without a fraction, as integers do, while they are exact.
    const auto written = std::floor(number) == number && std::fabs(number) < 1e17
                             ? std::to_chars(buffer, buffer + sizeof buffer, static_cast<std::int64_t>(number))
                             : std::to_chars(buffer, buffer + sizeof buffer, number); // shortest round trip
    out.append(buffer, written.ptr);
    return true;
}

namespace {

// The escape for a byte of a JSON string, or none when it stands as it is.
std::string_view escapeFor(unsigned char c, char (&spelled)[7]) {
    switch (c) {
    case '"':
        return "\\\"";
    case '\\':
        return "\\\\";
    case '/':
        return "\\/";
    case '\n':
        return "\\n";
    case '\r':
        return "\\r";
    case '\t':
        return "\\t";
    case '\b':
        return "\\b";
    case '\f':
        return "\\f";
    default:
        break;
    }
    if (c >= 0x20) {
        return {};
    }
    static constexpr char hex[] = "0123456789abcdef";
    spelled[0] = '\\';
    spelled[1] = 'u';
    spelled[2] = '0';
    spelled[3] = '0';
    spelled[4] = hex[c >> 4];
    spelled[5] = hex[c & 0x0F];
    return {spelled, 6};
}

} // namespace

void appendString(std::string& out, std::string_view raw) {
    const std::string text = zorv::text::repairUtf8(raw);
    out += '"';
    // Runs of bytes that need no escape go in whole.
    std::size_t runStart = 0;
    char spelled[7];
    for (std::size_t index = 0; index < text.size(); ++index) {
        const auto escape = escapeFor(static_cast<unsigned char>(text[index]), spelled);
        if (escape.empty()) {
            continue;
        }
        out.append(text, runStart, index - runStart);
        out += escape;
        runStart = index + 1;
    }
    out.append(text, runStart, std::string::npos);
    out += '"';
}

std::optional<std::string> encode(const Json& value, JsonStyle style) {
    Writer writer(style);
    if (!writer.write(value, 0)) {
        return std::nullopt;
    }
    return writer.take();
}

namespace {

// How deeply `parse` lets text nest: arrays and objects open at once. The JSON library copies,
// compares and writes values by recursion, and so does `encode`: a value nested hundreds of thousands
// deep would overflow the stack wherever it went next. No file or reply of this system comes near it.
constexpr std::size_t maximumNesting = 512;

} // namespace

namespace {

// Builds the document as `parse` does (a repeated key's last value stands) and notes each place where
// a key came again with another value. Containers under construction are reached by pointer: an
// object's members never move, and an array grows only at its end while no child of it is open.
class RepeatedKeyFinder {
public:
    explicit RepeatedKeyFinder(std::vector<JsonPath>& repeated) : repeated_(repeated) {}

    bool null() { return place(Json(nullptr)); }
    bool boolean(bool value) { return place(Json(value)); }
    bool number_integer(Json::number_integer_t value) { return place(Json(value)); }
    bool number_unsigned(Json::number_unsigned_t value) { return place(Json(value)); }
    bool number_float(Json::number_float_t value, const Json::string_t&) { return place(Json(value)); }
    bool string(Json::string_t& value) { return place(Json(std::move(value))); }
    bool binary(Json::binary_t& value) { return place(Json::binary(std::move(value))); }

    bool start_object(std::size_t) { return open(Json::object()); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(Json::string_t& name) {
        auto& level = levels_.back();
        auto& members = *level.container;
        auto found = members.find(name);
        if (found != members.end()) {
            level.replaced = std::move(*found);
        } else {
            level.replaced.reset();
        }
        level.slot = &members[name];
        level.key = std::move(name);
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

    Json take() { return std::move(root_); }

private:
    struct Level {
        Json* container = nullptr;
        Json* slot = nullptr; // an object's member for the current key
        std::string key;
        std::optional<Json> replaced; // the value the current key had before it came again
    };

    // Where the next value goes: the root, the end of the open array, or the open object's current key.
    Json* slotForNext(Json value) {
        if (levels_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        auto& level = levels_.back();
        if (level.container->is_array()) {
            level.container->push_back(std::move(value));
            return &level.container->back();
        }
        *level.slot = std::move(value);
        return level.slot;
    }

    bool place(Json value) {
        slotForNext(std::move(value));
        finishMember();
        return true;
    }

    bool open(Json empty) {
        Json* container = slotForNext(std::move(empty));
        levels_.push_back(Level{container, nullptr, {}, std::nullopt});
        return true;
    }

    bool close() {
        levels_.pop_back();
        finishMember();
        return true;
    }

    // A value of the open object is complete: compares it with the one its key held before.
    void finishMember() {
        if (levels_.empty()) {
            return;
        }
        auto& level = levels_.back();
        if (!level.container->is_object() || !level.replaced) {
            return;
        }
        const bool differs = *level.replaced != *level.slot;
        level.replaced.reset();
        if (!differs) {
            return;
        }
        JsonPath path;
        path.reserve(levels_.size());
        for (const auto& each : levels_) {
            path.push_back(each.container->is_array() ? std::to_string(each.container->size() - 1) : each.key);
        }
        if (std::find(repeated_.begin(), repeated_.end(), path) == repeated_.end()) {
            repeated_.push_back(std::move(path));
        }
    }

    std::vector<JsonPath>& repeated_;
    std::vector<Level> levels_;
    Json root_;
};

} // namespace

std::string describe(const JsonPath& path) {
    std::string text;
    for (const auto& step : path) {
        const bool position =
            !step.empty() && std::all_of(step.begin(), step.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (position && !text.empty()) {
            text += "[" + step + "]";
        } else {
            text += (text.empty() ? "" : ".") + step;
        }
    }
    return text;
}

std::size_t nestingDepth(std::string_view text, std::size_t stopAbove) {
    std::size_t depth = 0;
    std::size_t deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
            if (deepest > stopAbove) {
                break;
            }
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

std::optional<Json> parse(std::string_view text, std::vector<JsonPath>& repeatedKeys) {
    if (nestingDepth(text, maximumNesting) > maximumNesting) {
        return std::nullopt;
    }
    RepeatedKeyFinder finder(repeatedKeys);
    try {
        if (!Json::sax_parse(text.begin(), text.end(), &finder)) {
            return std::nullopt;
        }
    } catch (const Json::exception&) {
        return std::nullopt;
    }
    return finder.take();
}

std::optional<Json> parse(std::string_view text) {
    if (nestingDepth(text, maximumNesting) > maximumNesting) {
        return std::nullopt;
    }
    auto value = Json::parse(text.begin(), text.end(), nullptr, false);
    if (value.is_discarded()) {
        return std::nullopt;
    }
    return value;
}

} // namespace zorv::json
