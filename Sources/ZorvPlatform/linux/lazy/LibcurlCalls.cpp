// The libcurl calls of the kit's URL reader, through libcurl.so.4 opened at the first of them. Linked
// in, libcurl brought its whole TLS, Kerberos, LDAP and SSH chain into the app at start (about four
// megabytes resident) although only the screens that open or check a web address read one. Without
// the library no URL can be read, which the reader already treats as a malformed one.

#include "LazyLibrary.hpp"

#include <curl/curl.h>

namespace {
zorv::platform::lazy::LazyLibrary libcurl{"libcurl.so.4"};
} // namespace

extern "C" {

ZORV_LAZY_CALL(libcurl, CURLU*, curl_url, nullptr, (void), ())
ZORV_LAZY_CALL(libcurl, void, curl_url_cleanup, void(), (CURLU * handle), (handle))
ZORV_LAZY_CALL(libcurl, CURLUcode, curl_url_get, CURLUE_OUT_OF_MEMORY,
               (CURLU * handle, CURLUPart what, char** part, unsigned int flags), (handle, what, part, flags))
ZORV_LAZY_CALL(libcurl, CURLUcode, curl_url_set, CURLUE_OUT_OF_MEMORY,
               (CURLU * handle, CURLUPart what, const char* part, unsigned int flags), (handle, what, part, flags))
ZORV_LAZY_CALL(libcurl, void, curl_free, void(), (void* pointer), (pointer))

} // extern "C"
