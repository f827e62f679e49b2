#include "Http/CurlLibrary.h"

#include "Http/HttpError.h"
#include "Modules/Modules.h"

#include <string>

namespace platform::http {

namespace {

// The library the headers describe: libcurl's ABI has kept this name since
// 7.16.
constexpr const char* fileName = "libcurl.so.4";

CurlLibrary openCurl() {
    CurlLibrary library;
    try {
        // Kept open: transfers and parsed URLs may use it until the process
        // ends.
        const modules::SystemLibrary opened(fileName);
        opened.resolve("curl_easy_cleanup", library.easy_cleanup);
        opened.resolve("curl_easy_getinfo", library.easy_getinfo);
        opened.resolve("curl_easy_init", library.easy_init);
        opened.resolve("curl_easy_reset", library.easy_reset);
        opened.resolve("curl_easy_setopt", library.easy_setopt);
        opened.resolve("curl_easy_strerror", library.easy_strerror);
        opened.resolve("curl_free", library.free);
        opened.resolve("curl_global_init", library.global_init);
        opened.resolve("curl_multi_add_handle", library.multi_add_handle);
        opened.resolve("curl_multi_cleanup", library.multi_cleanup);
        opened.resolve("curl_multi_info_read", library.multi_info_read);
        opened.resolve("curl_multi_init", library.multi_init);
        opened.resolve("curl_multi_perform", library.multi_perform);
        opened.resolve("curl_multi_poll", library.multi_poll);
        opened.resolve("curl_multi_remove_handle", library.multi_remove_handle);
        opened.resolve("curl_multi_setopt", library.multi_setopt);
        opened.resolve("curl_multi_strerror", library.multi_strerror);
        opened.resolve("curl_multi_wakeup", library.multi_wakeup);
        opened.resolve("curl_slist_append", library.slist_append);
        opened.resolve("curl_slist_free_all", library.slist_free_all);
        opened.resolve("curl_url", library.url);
        opened.resolve("curl_url_cleanup", library.url_cleanup);
        opened.resolve("curl_url_get", library.url_get);
        opened.resolve("curl_url_set", library.url_set);
    } catch (const modules::ModuleError& error) {
        throw HttpError(HttpError::Kind::connectionFailed,
                        std::string(fileName) + " could not be used: " + error.reason());
    }
    // Before any handle is made, and once: libcurl's global set-up is not
    // safe to run beside other threads' transfers.
    library.global_init(CURL_GLOBAL_DEFAULT);
    return library;
}

}  // namespace

const CurlLibrary& curl() {
    return modules::openedOnce<CurlLibrary, openCurl>();
}

}  // namespace platform::http
