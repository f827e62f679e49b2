#pragma once
// libzip, opened the first time an archive is read rather than linked: it
// brings the OpenSSL crypto library, whose symbol lookups alone cost every
// start of the program a few milliseconds, although only a model install or
// an update unpacks anything. The members keep libzip's names.

#include <zip.h>

namespace platform::files {

struct ZipLibrary {
    decltype(&::zip_discard) zip_discard = nullptr;
    decltype(&::zip_error_fini) zip_error_fini = nullptr;
    decltype(&::zip_error_init_with_code) zip_error_init_with_code = nullptr;
    decltype(&::zip_error_strerror) zip_error_strerror = nullptr;
    decltype(&::zip_fclose) zip_fclose = nullptr;
    decltype(&::zip_fdopen) zip_fdopen = nullptr;
    decltype(&::zip_file_get_external_attributes) zip_file_get_external_attributes = nullptr;
    decltype(&::zip_fopen_index) zip_fopen_index = nullptr;
    decltype(&::zip_fread) zip_fread = nullptr;
    decltype(&::zip_fseek) zip_fseek = nullptr;
    decltype(&::zip_get_name) zip_get_name = nullptr;
    decltype(&::zip_get_num_entries) zip_get_num_entries = nullptr;
    decltype(&::zip_name_locate) zip_name_locate = nullptr;
    decltype(&::zip_open) zip_open = nullptr;
    decltype(&::zip_open_from_source) zip_open_from_source = nullptr;
    decltype(&::zip_source_file_create) zip_source_file_create = nullptr;
    decltype(&::zip_source_free) zip_source_free = nullptr;
    decltype(&::zip_stat_index) zip_stat_index = nullptr;
    decltype(&::zip_stat_init) zip_stat_init = nullptr;
};

// The process's libzip, opened on the first call and kept open. Throws
// Error naming the library and why when it cannot be opened or lacks a
// function; a later call tries again.
const ZipLibrary& zipLibrary();

}  // namespace platform::files
