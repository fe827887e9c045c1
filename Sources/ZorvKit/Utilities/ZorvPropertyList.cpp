/*
 * Reads and writes property lists through libplist, translating between its node trees and trees
 * of Value. Both readers enter through parseNode, which turns away input before libplist can stop
 * the program over it. From there parse copies the nodes into values, while convertToXML hands the
 * same nodes straight to the XML writer, so kinds that Value cannot hold survive. The writers go
 * the other way: they build a complete node tree first and give none if any part of the value has
 * no node form.
 */
#include "ZorvKit/Utilities/ZorvPropertyList.hpp"

#include "ZorvKit/Utilities/ZorvText.hpp"

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <plist/plist.h>

namespace zorv::plist {
namespace {

// Freeing a node frees everything below it, so a Node may hold only a root or a child not yet
// attached to a parent.
struct NodeDeleter {
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using Node = std::unique_ptr<void, NodeDeleter>;

// Reads the bytes as one number, most significant first: 01 02 gives 258, and no bytes give 0.
// More than eight bytes would push the first ones out, so callers pass at most eight.
std::uint64_t bigEndian(std::string_view bytes) {
    std::uint64_t value = 0;
    for (unsigned char byte : bytes) {
        value = value << 8 | byte;
    }
    return value;
}

// Whether a text or key of a binary property list holds a NUL character. libplist reads such a file
// but copies its texts out through strlen behind an assertion, which ends the program. Every
// object in the offset table is looked at, reachable or not; what libplist would refuse anyway is
// passed over.
bool binaryHoldsNulText(std::string_view bytes) {
    constexpr std::size_t headerSize = 8;
    constexpr std::size_t trailerSize = 32;
    if (bytes.size() < headerSize + trailerSize) {
        return false;
    }
    // The last 32 bytes describe the file: byte 6 is the width of one offset-table entry, bytes 8
    // to 15 the number of objects, and bytes 24 to 31 the position of the table.
    const auto trailer = bytes.substr(bytes.size() - trailerSize);
    const std::size_t offsetSize = static_cast<unsigned char>(trailer[6]);
    const std::uint64_t objectCount = bigEndian(trailer.substr(8, 8));
    const std::uint64_t tableOffset = bigEndian(trailer.substr(24, 8));
    // The width is checked first because it is the divisor. Dividing the space left, instead of
    // multiplying the count, keeps a huge count from overflowing: in 100 bytes with the table at
    // 60 and entries of 2 bytes, at most 20 objects fit. Past this check every table entry lies
    // inside the file.
    if (offsetSize < 1 || offsetSize > 8 || tableOffset >= bytes.size() ||
        objectCount > (bytes.size() - tableOffset) / offsetSize) {
        return false;
    }
    for (std::uint64_t index = 0; index < objectCount; ++index) {
        const std::uint64_t offset = bigEndian(bytes.substr(tableOffset + index * offsetSize, offsetSize));
        if (offset >= bytes.size()) {
            continue;
        }
        const auto marker = static_cast<unsigned char>(bytes[offset]);
        const unsigned kind = marker >> 4; // 5: ASCII text, 6: UTF-16 text
        if (kind != 5 && kind != 6) {
            continue;
        }
        // Lengths 0 to 14 sit in the marker's low half, so 0x53 starts an ASCII text of 3
        // characters. The value 15 says the length is stored separately: 5F 10 14 means one length
        // byte, 0x14, so 20 characters, with the text starting after it.
        std::uint64_t length = marker & 0x0F;
        std::size_t start = offset + 1;
        if (length == 0x0F) {
            // The length follows as an integer object of 2^n bytes.
            if (start >= bytes.size() || static_cast<unsigned char>(bytes[start]) >> 4 != 1) {
                continue;
            }
            const std::size_t lengthSize = std::size_t{1} << (bytes[start] & 0x0F);
            if (lengthSize > 8 || lengthSize > bytes.size() - start - 1) {
                continue;
            }
            length = bigEndian(bytes.substr(start + 1, lengthSize));
            start += 1 + lengthSize;
        }
        // The stored length counts UTF-16 units, not bytes, so 5 units take 10 bytes. The bounds
        // check divides for the same overflow reason as above.
        const std::size_t unitSize = kind == 6 ? 2 : 1;
        if (length > (bytes.size() - start) / unitSize) {
            continue;
        }
        const auto text = bytes.substr(start, length * unitSize);
        for (std::size_t at = 0; at < text.size(); at += unitSize) {
            // A UTF-16 unit is NUL only when both its bytes are zero. The letter A is stored as 00
            // 41, so testing single bytes would refuse ordinary texts.
            if (text[at] == '\0' && (unitSize == 1 || text[at + 1] == '\0')) {
                return true;
            }
        }
    }
    return false;
}

Node parseNode(std::string_view bytes) {
    // libplist takes the length as 32 bits; a larger size would be cut by the cast below and only
    // part of the input read.
    if (bytes.empty() || bytes.size() > std::numeric_limits<uint32_t>::max()) {
        return nullptr;
    }
    // A NUL character in a text is refused as damage: XML allows none, and libplist cannot hand one
    // out (see above). libplist takes every file that does not start with the binary magic as XML.
    const bool isBinary = bytes.starts_with("bplist00");
    if (isBinary ? binaryHoldsNulText(bytes) : bytes.find('\0') != std::string_view::npos) {
        return nullptr;
    }
    // The root stays null when libplist cannot read the bytes, and callers then see an empty Node.
    plist_t root = nullptr;
    plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
    return Node(root);
}

// Takes over a C string allocated by libplist and frees it after copying. Null gives an empty
// text.
std::string takeString(char* text) {
    std::string out = text != nullptr ? text::repairUtf8(text) : std::string();
    std::free(text);
    return out;
}

// Copies a node and everything below it by recursion. The nodes are only borrowed, so nothing here
// frees them, and the result does not depend on the tree afterwards.
Value toValue(plist_t node) {
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t flag = 0;
        plist_get_bool_val(node, &flag);
        return Value(flag != 0);
    }
    case PLIST_UINT: {
        uint64_t number = 0;
        plist_get_uint_val(node, &number);
        // Negative integers are kept as their two's-complement bits.
        return Value(static_cast<std::int64_t>(number));
    }
    case PLIST_REAL: {
        double number = 0;
        plist_get_real_val(node, &number);
        return Value(number);
    }
    case PLIST_STRING: {
        char* text = nullptr;
        plist_get_string_val(node, &text);
        return Value(takeString(text));
    }
    case PLIST_ARRAY: {
        Value::Array items;
        uint32_t count = plist_array_get_size(node);
        items.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            items.push_back(toValue(plist_array_get_item(node, i)));
        }
        return Value(std::move(items));
    }
    case PLIST_DICT: {
        Value::Dictionary entries;
        plist_dict_iter iterator = nullptr;
        plist_dict_new_iter(node, &iterator);
        if (iterator == nullptr) {
            return Value(std::move(entries));
        }
        for (;;) {
            char* key = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(node, iterator, &key, &item);
            // A null item marks the end of the dictionary. The key is freed here because
            // takeString, which frees the others, is not reached.
            if (item == nullptr) {
                std::free(key);
                break;
            }
            entries.emplace_back(takeString(key), toValue(item));
        }
        // The iterator is a separate allocation that does not belong to the node tree, so freeing
        // the root would not release it.
        std::free(iterator);
        return Value(std::move(entries));
    }
    default:
        return Value();
    }
}

// Builds a new tree owned by the caller. An "other" value anywhere inside makes the whole result
// null, and the containers built so far are freed on the way out, along with the children already
// attached to them.
Node toNode(const Value& value) {
    if (const auto* flag = value.boolean()) {
        return Node(plist_new_bool(*flag ? 1 : 0));
    }
    if (const auto* number = value.integer()) {
        return Node(plist_new_uint(static_cast<uint64_t>(*number)));
    }
    if (const auto* number = value.real()) {
        return Node(plist_new_real(*number));
    }
    if (const auto* text = value.string()) {
        return Node(plist_new_string(text->c_str()));
    }
    if (const auto* items = value.array()) {
        Node array(plist_new_array());
        for (const auto& item : *items) {
            auto child = toNode(item);
            if (!child) {
                return nullptr;
            }
            // The array owns the child from here on; without the release both would free it.
            plist_array_append_item(array.get(), child.release());
        }
        return array;
    }
    if (const auto* entries = value.dictionary()) {
        Node dictionary(plist_new_dict());
        for (const auto& [key, item] : *entries) {
            auto child = toNode(item);
            if (!child) {
                return nullptr;
            }
            // Ownership passes as for arrays. Setting a key that is already present replaces its
            // item, so of duplicate keys the last one is written.
            plist_dict_set_item(dictionary.get(), key.c_str(), child.release());
        }
        return dictionary;
    }
    return nullptr;
}

// The text is copied so that libplist's buffer can go back through its own free function before
// returning.
std::optional<std::string> writeXML(plist_t node) {
    char* out = nullptr;
    uint32_t length = 0;
    plist_to_xml(node, &out, &length);
    if (out == nullptr) {
        return std::nullopt;
    }
    std::string text(out, length);
    plist_to_xml_free(out);
    return text;
}

} // namespace

// Searches in the file's order, so the first of several equal keys is found. The pointer leads
// into this value and is good only while the value lives unchanged.
const Value* Value::find(std::string_view key) const {
    if (const auto* entries = dictionary()) {
        for (const auto& [name, item] : *entries) {
            if (name == key) {
                return &item;
            }
        }
    }
    return nullptr;
}

std::optional<Value> parse(std::string_view bytes) {
    auto root = parseNode(bytes);
    if (!root) {
        return std::nullopt;
    }
    // The tree is freed on return, which is fine because toValue has copied everything by then.
    return toValue(root.get());
}

std::optional<std::string> xml(const Value& value) {
    auto node = toNode(value);
    if (!node) {
        return std::nullopt;
    }
    return writeXML(node.get());
}

std::optional<std::string> binary(const Value& value) {
    auto node = toNode(value);
    if (!node) {
        return std::nullopt;
    }
    char* out = nullptr;
    uint32_t length = 0;
    plist_to_bin(node.get(), &out, &length);
    if (out == nullptr) {
        return std::nullopt;
    }
    std::string bytes(out, length);
    plist_to_bin_free(out);
    return bytes;
}

std::optional<std::string> convertToXML(std::string_view bytes) {
    auto root = parseNode(bytes);
    if (!root) {
        return std::nullopt;
    }
    return writeXML(root.get());
}

} // namespace zorv::plist
