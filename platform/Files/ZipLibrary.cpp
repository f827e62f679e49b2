/*
 * Fills a table of libzip function pointers at run time: openZip opens the shared library by name
 * and looks up its functions, and zipLibrary hands out the table through modules::openedOnce. A
 * library that cannot be opened and a function that is missing both end in an Error, so a caller
 * gets a table only when every lookup went through.
 */
#include "Files/ZipLibrary.h"

#include "Error/Error.h"
#include "Modules/Modules.h"

#include <string>

namespace platform::files {

namespace {

// The library the headers describe (libzip's ABI 4, since 1.0).
constexpr const char* fileName = "libzip.so.4";

ZipLibrary openZip() {
    ZipLibrary library;
    try {
        // Kept open: an archive opened through it may outlive any caller.
        const modules::SystemLibrary opened(fileName);
        // The pointer's type comes from zip.h through the member, so the compiler cannot notice a
        // wrong name in the string. A member added to ZipLibrary needs a line here, or it stays
        // null.
        opened.resolve("zip_discard", library.zip_discard);
        opened.resolve("zip_error_fini", library.zip_error_fini);
        opened.resolve("zip_error_init_with_code", library.zip_error_init_with_code);
        opened.resolve("zip_error_strerror", library.zip_error_strerror);
        opened.resolve("zip_fclose", library.zip_fclose);
        opened.resolve("zip_fdopen", library.zip_fdopen);
        opened.resolve("zip_file_get_external_attributes",
                       library.zip_file_get_external_attributes);
        opened.resolve("zip_fopen_index", library.zip_fopen_index);
        opened.resolve("zip_fread", library.zip_fread);
        opened.resolve("zip_fseek", library.zip_fseek);
        opened.resolve("zip_get_name", library.zip_get_name);
        opened.resolve("zip_get_num_entries", library.zip_get_num_entries);
        opened.resolve("zip_name_locate", library.zip_name_locate);
        opened.resolve("zip_open", library.zip_open);
        opened.resolve("zip_open_from_source", library.zip_open_from_source);
        opened.resolve("zip_source_file_create", library.zip_source_file_create);
        opened.resolve("zip_source_free", library.zip_source_free);
        opened.resolve("zip_stat_index", library.zip_stat_index);
        opened.resolve("zip_stat_init", library.zip_stat_init);
    } catch (const modules::ModuleError& error) {
        // Callers are promised an Error, so the ModuleError ends here; its reason goes into both
        // the log text and the words for the user.
        const std::string text = std::string(fileName) + " could not be used: " + error.reason();
        throw Error(text, "Archives cannot be read: " + text);
    }
    return library;
}

}  // namespace

const ZipLibrary& zipLibrary() {
    return modules::openedOnce<ZipLibrary, openZip>();
}

}  // namespace platform::files
