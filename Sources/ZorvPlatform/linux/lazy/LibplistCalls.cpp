// The libplist calls of the property-list reader and writer, through libplist-2.0.so.3 opened at the
// first of them: only the start-up items read property lists. Without the library a
// node cannot be made or read, which the reader and writer already treat as a damaged list.

#include "LazyLibrary.hpp"

#include <plist/plist.h>

namespace {
// Defines the libplist functions for both directions of the property-list work and forwards them
// through `libplist`. Writing makes nodes, joins them into arrays and dictionaries and turns the
// root into XML or binary; reading starts at plist_from_memory and walks the tree by node type. A
// node put into a container belongs to it, so only the root is passed to plist_free. Many calls
// answer through a pointer argument, which the `void()` fallback leaves unwritten, so a caller has
// to set its variable before the call to recognise that nothing came back.
zorv::platform::lazy::LazyLibrary libplist{"libplist-2.0.so.3"};
} // namespace

extern "C" {

// The fourth argument is the answer without the library. The ones below end a walk early: a size
// of 0 gives a loop no rounds, and PLIST_NONE matches neither a dictionary nor an array.
ZORV_LAZY_CALL(libplist, plist_t, plist_new_dict, nullptr, (void), ())
ZORV_LAZY_CALL(libplist, plist_t, plist_new_array, nullptr, (void), ())
ZORV_LAZY_CALL(libplist, plist_t, plist_new_string, nullptr, (const char* value), (value))
ZORV_LAZY_CALL(libplist, plist_t, plist_new_bool, nullptr, (uint8_t value), (value))
ZORV_LAZY_CALL(libplist, plist_t, plist_new_uint, nullptr, (uint64_t value), (value))
ZORV_LAZY_CALL(libplist, plist_t, plist_new_real, nullptr, (double value), (value))
ZORV_LAZY_CALL(libplist, void, plist_free, void(), (plist_t node), (node))
ZORV_LAZY_CALL(libplist, uint32_t, plist_array_get_size, 0, (plist_t node), (node))
ZORV_LAZY_CALL(libplist, plist_t, plist_array_get_item, nullptr, (plist_t node, uint32_t index), (node, index))
ZORV_LAZY_CALL(libplist, void, plist_array_append_item, void(), (plist_t node, plist_t item), (node, item))
ZORV_LAZY_CALL(libplist, void, plist_dict_new_iter, void(), (plist_t node, plist_dict_iter* iterator), (node, iterator))
ZORV_LAZY_CALL(libplist, void, plist_dict_next_item, void(),
               (plist_t node, plist_dict_iter iterator, char** key, plist_t* value), (node, iterator, key, value))
ZORV_LAZY_CALL(libplist, void, plist_dict_set_item, void(), (plist_t node, const char* key, plist_t item),
               (node, key, item))
ZORV_LAZY_CALL(libplist, plist_type, plist_get_node_type, PLIST_NONE, (plist_t node), (node))
ZORV_LAZY_CALL(libplist, void, plist_get_string_val, void(), (plist_t node, char** value), (node, value))
ZORV_LAZY_CALL(libplist, void, plist_get_bool_val, void(), (plist_t node, uint8_t* value), (node, value))
ZORV_LAZY_CALL(libplist, void, plist_get_uint_val, void(), (plist_t node, uint64_t* value), (node, value))
ZORV_LAZY_CALL(libplist, void, plist_get_real_val, void(), (plist_t node, double* value), (node, value))
ZORV_LAZY_CALL(libplist, void, plist_to_xml, void(), (plist_t node, char** xml, uint32_t* length), (node, xml, length))
ZORV_LAZY_CALL(libplist, void, plist_to_xml_free, void(), (char* xml), (xml))
ZORV_LAZY_CALL(libplist, void, plist_to_bin, void(), (plist_t node, char** bytes, uint32_t* length),
               (node, bytes, length))
ZORV_LAZY_CALL(libplist, void, plist_to_bin_free, void(), (char* bytes), (bytes))
ZORV_LAZY_CALL(libplist, void, plist_from_memory, void(), (const char* data, uint32_t length, plist_t* node),
               (data, length, node))

} // extern "C"
