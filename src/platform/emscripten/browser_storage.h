#pragma once
// The player's files in the browser: a folder of Emscripten's IndexedDB file system (IDBFS),
// mounted and filled from IndexedDB by the page's script before the game starts. Writes land in
// memory; Flush copies the folder to IndexedDB, which the browser does asynchronously, so the
// game counts the flushes begun and ended and says a save is kept only once a flush begun after
// it has ended.
#include <string>

class BrowserStorage {
public:
    // Begins a flush; one asked for while another runs follows it.
    static void Flush();
    // Flushes begun and ended so far (a flush that failed ends too, with its error kept).
    static int flushesBegun();
    static int flushesEnded();
    // The last flush's error, empty when it succeeded.
    static std::string lastError();
};
