/*
 * Forwards each call to the page's script, which keeps the flush counts and the last error;
 * nothing is stored on this side, so a caller learns of progress by asking again.
 */
#include "platform/emscripten/browser_storage.h"

#include <emscripten.h>

#include <cstdlib>

// The page's script (web/pre.js) owns the queue of flushes: FS.syncfs allows one at a time.
EM_JS(void, cr_storage_flush, (), { Module["crFlush"](); });
EM_JS(int, cr_storage_begun, (), { return Module["crStorage"].begun; });
EM_JS(int, cr_storage_ended, (), { return Module["crStorage"].ended; });
EM_JS(char*, cr_storage_error, (), {
    const e = Module["crStorage"].error || "";
    const n = lengthBytesUTF8(e) + 1;
    const p = _malloc(n);
    stringToUTF8(e, p, n);
    return p;
});

void BrowserStorage::Flush() { cr_storage_flush(); }
int BrowserStorage::flushesBegun() { return cr_storage_begun(); }
int BrowserStorage::flushesEnded() { return cr_storage_ended(); }
std::string BrowserStorage::lastError() {
    // The script allocated this buffer with _malloc, so it is freed here once copied.
    char* p = cr_storage_error();
    std::string s = p ? p : "";
    std::free(p);
    return s;
}
