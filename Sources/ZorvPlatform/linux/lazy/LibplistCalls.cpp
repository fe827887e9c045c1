// The libplist calls of the property-list reader and writer, through libplist-2.0.so.3 opened at the
// first of them: only the start-up items read property lists. Without the library a
// node cannot be made or read, which the reader and writer already treat as a damaged list.

#include "LazyLibrary.hpp"

#include <plist/plist.h>

namespace {
zorv::platform::lazy::LazyLibrary libplist{"libplist-2.0.so.3"};
} // namespace

extern "C" {

plist_t plist_new_dict(void) {
    static const auto real = libplist.resolve(&plist_new_dict, "plist_new_dict");
    return real != nullptr ? real() : nullptr;
}

plist_t plist_new_array(void) {
    static const auto real = libplist.resolve(&plist_new_array, "plist_new_array");
    return real != nullptr ? real() : nullptr;
}

plist_t plist_new_string(const char* value) {
    static const auto real = libplist.resolve(&plist_new_string, "plist_new_string");
    return real != nullptr ? real(value) : nullptr;
}

plist_t plist_new_bool(uint8_t value) {
    static const auto real = libplist.resolve(&plist_new_bool, "plist_new_bool");
    return real != nullptr ? real(value) : nullptr;
}

plist_t plist_new_uint(uint64_t value) {
    static const auto real = libplist.resolve(&plist_new_uint, "plist_new_uint");
    return real != nullptr ? real(value) : nullptr;
}

plist_t plist_new_real(double value) {
    static const auto real = libplist.resolve(&plist_new_real, "plist_new_real");
    return real != nullptr ? real(value) : nullptr;
}

void plist_free(plist_t node) {
    static const auto real = libplist.resolve(&plist_free, "plist_free");
    if (real != nullptr) {
        real(node);
    }
}

uint32_t plist_array_get_size(plist_t node) {
    static const auto real = libplist.resolve(&plist_array_get_size, "plist_array_get_size");
    return real != nullptr ? real(node) : 0;
}

plist_t plist_array_get_item(plist_t node, uint32_t index) {
    static const auto real = libplist.resolve(&plist_array_get_item, "plist_array_get_item");
    return real != nullptr ? real(node, index) : nullptr;
}

void plist_array_append_item(plist_t node, plist_t item) {
    static const auto real = libplist.resolve(&plist_array_append_item, "plist_array_append_item");
    if (real != nullptr) {
        real(node, item);
    }
}

void plist_dict_new_iter(plist_t node, plist_dict_iter* iterator) {
    static const auto real = libplist.resolve(&plist_dict_new_iter, "plist_dict_new_iter");
    if (real != nullptr) {
        real(node, iterator);
    }
}

void plist_dict_next_item(plist_t node, plist_dict_iter iterator, char** key, plist_t* value) {
    static const auto real = libplist.resolve(&plist_dict_next_item, "plist_dict_next_item");
    if (real != nullptr) {
        real(node, iterator, key, value);
    }
}

void plist_dict_set_item(plist_t node, const char* key, plist_t item) {
    static const auto real = libplist.resolve(&plist_dict_set_item, "plist_dict_set_item");
    if (real != nullptr) {
        real(node, key, item);
    }
}

plist_type plist_get_node_type(plist_t node) {
    static const auto real = libplist.resolve(&plist_get_node_type, "plist_get_node_type");
    return real != nullptr ? real(node) : PLIST_NONE;
}

void plist_get_string_val(plist_t node, char** value) {
    static const auto real = libplist.resolve(&plist_get_string_val, "plist_get_string_val");
    if (real != nullptr) {
        real(node, value);
    }
}

void plist_get_bool_val(plist_t node, uint8_t* value) {
    static const auto real = libplist.resolve(&plist_get_bool_val, "plist_get_bool_val");
    if (real != nullptr) {
        real(node, value);
    }
}

void plist_get_uint_val(plist_t node, uint64_t* value) {
    static const auto real = libplist.resolve(&plist_get_uint_val, "plist_get_uint_val");
    if (real != nullptr) {
        real(node, value);
    }
}

void plist_get_real_val(plist_t node, double* value) {
    static const auto real = libplist.resolve(&plist_get_real_val, "plist_get_real_val");
    if (real != nullptr) {
        real(node, value);
    }
}

void plist_to_xml(plist_t node, char** xml, uint32_t* length) {
    static const auto real = libplist.resolve(&plist_to_xml, "plist_to_xml");
    if (real != nullptr) {
        real(node, xml, length);
    }
}

void plist_to_xml_free(char* xml) {
    static const auto real = libplist.resolve(&plist_to_xml_free, "plist_to_xml_free");
    if (real != nullptr) {
        real(xml);
    }
}

void plist_to_bin(plist_t node, char** bytes, uint32_t* length) {
    static const auto real = libplist.resolve(&plist_to_bin, "plist_to_bin");
    if (real != nullptr) {
        real(node, bytes, length);
    }
}

void plist_to_bin_free(char* bytes) {
    static const auto real = libplist.resolve(&plist_to_bin_free, "plist_to_bin_free");
    if (real != nullptr) {
        real(bytes);
    }
}

void plist_from_memory(const char* data, uint32_t length, plist_t* node) {
    static const auto real = libplist.resolve(&plist_from_memory, "plist_from_memory");
    if (real != nullptr) {
        real(data, length, node);
    }
}

} // extern "C"
