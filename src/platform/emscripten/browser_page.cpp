/*
 * Passes calls from C++ to functions and a counter on the page's Module object, and starts and
 * stops the frame loop. Strings cross as C pointers that UTF8ToString copies during the call, so
 * the std::string need only live that long.
 */
#include "platform/emscripten/browser_page.h"

#include <emscripten.h>

// Emscripten library functions that SDL2's inline JavaScript calls (web/library_web.js): calling
// this keeps them in the link.
extern "C" void cr_web_library_keep();

EM_JS(void, cr_page_report, (const char* text), { Module["crSetReport"](UTF8ToString(text)); });
EM_JS(void, cr_page_state, (const char* json), { Module["crSetState"](UTF8ToString(json)); });
// Reading also resets the count, so a press is reported once; a count not yet set reads as 0.
EM_JS(int, cr_page_back, (), {
    const n = Module["crBackPresses"] || 0;
    Module["crBackPresses"] = 0;
    return n;
});
EM_JS(void, cr_page_first_frame, (), { Module["crFirstFrame"](); });

void BrowserPage::SetReport(const std::string& text) { cr_page_report(text.c_str()); }
void BrowserPage::SetState(const std::string& json) { cr_page_state(json.c_str()); }
int BrowserPage::TakeBackPresses() { return cr_page_back(); }
void BrowserPage::FirstFrameShown() { cr_page_first_frame(); }

EM_JS(int, cr_page_width, (), { return window.innerWidth; });
EM_JS(int, cr_page_height, (), { return window.innerHeight; });
int BrowserPage::width() { return cr_page_width(); }
int BrowserPage::height() { return cr_page_height(); }

void BrowserPage::RunFrames(void (*frame)()) {
    cr_web_library_keep();
    // The first 0 asks for the browser's own animation frames; the second makes this call return,
    // and the next line then leaves main with the runtime alive.
    emscripten_set_main_loop(frame, 0, 0);
    emscripten_exit_with_live_runtime();
}

EM_JS(void, cr_page_stop, (const char* why), { Module["crStop"](UTF8ToString(why)); });
void BrowserPage::Stop(const std::string& why) {
    emscripten_cancel_main_loop();
    cr_page_stop(why.c_str());
}
