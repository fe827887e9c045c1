// The libmount calls the tool's own GIO makes (its list of mounts), through libmount.so.1 opened at
// the first of them. libmount brings libblkid, libselinux and libpcre2 with it; none of them is
// loaded for a command that never asks GIO about mounts.

#include "LazyLibrary.hpp"

#include <cerrno>
#include <libmount/libmount.h>

namespace {
// Each function looks up its namesake through `libmount` on its first call and keeps the answer in
// a local static, found or not, so later calls go straight to the real function or to the
// fallback. To read the mounts, a caller makes a table and an iterator, parses a file into the
// table, steps through it with mnt_table_next_fs until that stops returning 0, and frees both. The
// strings read from an entry belong to that entry, so they must not be used after the table is
// freed.
zorv::platform::lazy::LazyLibrary libmount{"libmount.so.1"};
} // namespace

extern "C" {

struct libmnt_table* mnt_new_table(void) {
    // The name is given twice, as an address and as text. The compiler does not check the text, so
    // a copied definition with the old string would look up the wrong function.
    static const auto real = libmount.resolve(&mnt_new_table, "mnt_new_table");
    return real != nullptr ? real() : nullptr;
}

void mnt_free_table(struct libmnt_table* table) {
    static const auto real = libmount.resolve(&mnt_free_table, "mnt_free_table");
    // Without the library mnt_new_table gave out no table, so there is nothing to release.
    if (real != nullptr) {
        real(table);
    }
}

struct libmnt_iter* mnt_new_iter(int direction) {
    static const auto real = libmount.resolve(&mnt_new_iter, "mnt_new_iter");
    return real != nullptr ? real(direction) : nullptr;
}

void mnt_free_iter(struct libmnt_iter* iterator) {
    static const auto real = libmount.resolve(&mnt_free_iter, "mnt_free_iter");
    if (real != nullptr) {
        real(iterator);
    }
}

int mnt_table_parse_mtab(struct libmnt_table* table, const char* filename) {
    static const auto real = libmount.resolve(&mnt_table_parse_mtab, "mnt_table_parse_mtab");
    // libmount reports failure as a negative errno value, so this reads as an ordinary parse
    // error: ENOSYS is 38 on common Linux systems, which makes the result -38.
    return real != nullptr ? real(table, filename) : -ENOSYS;
}

int mnt_table_parse_fstab(struct libmnt_table* table, const char* filename) {
    static const auto real = libmount.resolve(&mnt_table_parse_fstab, "mnt_table_parse_fstab");
    return real != nullptr ? real(table, filename) : -ENOSYS;
}

// 1 ends the table, as an empty one would.
int mnt_table_next_fs(struct libmnt_table* table, struct libmnt_iter* iterator, struct libmnt_fs** fs) {
    static const auto real = libmount.resolve(&mnt_table_next_fs, "mnt_table_next_fs");
    return real != nullptr ? real(table, iterator, fs) : 1;
}

const char* mnt_fs_get_source(struct libmnt_fs* fs) {
    static const auto real = libmount.resolve(&mnt_fs_get_source, "mnt_fs_get_source");
    return real != nullptr ? real(fs) : nullptr;
}

const char* mnt_fs_get_target(struct libmnt_fs* fs) {
    static const auto real = libmount.resolve(&mnt_fs_get_target, "mnt_fs_get_target");
    return real != nullptr ? real(fs) : nullptr;
}

const char* mnt_fs_get_fstype(struct libmnt_fs* fs) {
    static const auto real = libmount.resolve(&mnt_fs_get_fstype, "mnt_fs_get_fstype");
    return real != nullptr ? real(fs) : nullptr;
}

const char* mnt_fs_get_options(struct libmnt_fs* fs) {
    static const auto real = libmount.resolve(&mnt_fs_get_options, "mnt_fs_get_options");
    return real != nullptr ? real(fs) : nullptr;
}

const char* mnt_fs_get_root(struct libmnt_fs* fs) {
    static const auto real = libmount.resolve(&mnt_fs_get_root, "mnt_fs_get_root");
    return real != nullptr ? real(fs) : nullptr;
}

char* mnt_fs_strdup_options(struct libmnt_fs* fs) {
    // Unlike mnt_fs_get_options, this returns a copy that the caller must free.
    static const auto real = libmount.resolve(&mnt_fs_strdup_options, "mnt_fs_strdup_options");
    return real != nullptr ? real(fs) : nullptr;
}

const char* mnt_get_fstab_path(void) {
    static const auto real = libmount.resolve(&mnt_get_fstab_path, "mnt_get_fstab_path");
    // libmount's own default, so a caller that prints or compares the path still has one.
    return real != nullptr ? real() : "/etc/fstab";
}

int mnt_has_regular_mtab(const char** mtab, int* writable) {
    static const auto real = libmount.resolve(&mnt_has_regular_mtab, "mnt_has_regular_mtab");
    // 0 means there is no regular mtab. The fallback writes neither `mtab` nor `writable`.
    return real != nullptr ? real(mtab, writable) : 0;
}

const struct libmnt_optmap* mnt_get_builtin_optmap(int id) {
    static const auto real = libmount.resolve(&mnt_get_builtin_optmap, "mnt_get_builtin_optmap");
    return real != nullptr ? real(id) : nullptr;
}

int mnt_optstr_get_flags(const char* optstr, unsigned long* flags, const struct libmnt_optmap* map) {
    static const auto real = libmount.resolve(&mnt_optstr_get_flags, "mnt_optstr_get_flags");
    // On this failure `flags` keeps its earlier value.
    return real != nullptr ? real(optstr, flags, map) : -ENOSYS;
}

} // extern "C"
