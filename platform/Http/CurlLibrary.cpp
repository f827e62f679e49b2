#include "Http/CurlLibrary.h"

#include "Http/HttpError.h"

#include <dlfcn.h>

#include <string>

namespace platform::http {

namespace {

// The library the headers describe: libcurl's ABI has kept this name since
// 7.16.
constexpr const char* fileName = "libcurl.so.4";

[[noreturn]] void unavailable(const std::string& why) {
    throw HttpError(HttpError::Kind::connectionFailed,
                    std::string(fileName) + " could not be used: " + why);
}

template <typename Function>
void resolve(void* handle, const char* name, Function& function) {
    void* symbol = dlsym(handle, name);
    if (!symbol) unavailable(std::string("it has no function ") + name);
    function = reinterpret_cast<Function>(symbol);
}

CurlLibrary openCurl() {
    // Never closed: transfers and parsed URLs may use it until the process
    // ends. RTLD_LOCAL keeps its libraries out of the program's own lookups.
    void* handle = dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        unavailable(why ? why : "unknown error");
    }
    CurlLibrary library;
    resolve(handle, "curl_easy_cleanup", library.easy_cleanup);
    resolve(handle, "curl_easy_getinfo", library.easy_getinfo);
    resolve(handle, "curl_easy_init", library.easy_init);
    resolve(handle, "curl_easy_reset", library.easy_reset);
    resolve(handle, "curl_easy_setopt", library.easy_setopt);
    resolve(handle, "curl_easy_strerror", library.easy_strerror);
    resolve(handle, "curl_free", library.free);
    resolve(handle, "curl_global_init", library.global_init);
    resolve(handle, "curl_multi_add_handle", library.multi_add_handle);
    resolve(handle, "curl_multi_cleanup", library.multi_cleanup);
    resolve(handle, "curl_multi_info_read", library.multi_info_read);
    resolve(handle, "curl_multi_init", library.multi_init);
    resolve(handle, "curl_multi_perform", library.multi_perform);
    resolve(handle, "curl_multi_poll", library.multi_poll);
    resolve(handle, "curl_multi_remove_handle", library.multi_remove_handle);
    resolve(handle, "curl_multi_setopt", library.multi_setopt);
    resolve(handle, "curl_multi_strerror", library.multi_strerror);
    resolve(handle, "curl_multi_wakeup", library.multi_wakeup);
    resolve(handle, "curl_slist_append", library.slist_append);
    resolve(handle, "curl_slist_free_all", library.slist_free_all);
    resolve(handle, "curl_url", library.url);
    resolve(handle, "curl_url_cleanup", library.url_cleanup);
    resolve(handle, "curl_url_get", library.url_get);
    resolve(handle, "curl_url_set", library.url_set);
    // Before any handle is made, and once: libcurl's global set-up is not
    // safe to run beside other threads' transfers.
    library.global_init(CURL_GLOBAL_DEFAULT);
    return library;
}

}  // namespace

const CurlLibrary& curl() {
    // A throwing initialiser leaves the static unset: the next call tries
    // again. Never destroyed, like the handle.
    static const CurlLibrary* const library = new CurlLibrary(openCurl());
    return *library;
}

}  // namespace platform::http
