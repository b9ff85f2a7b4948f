/*
 * Keeps the application's identity, screen values and quality level in one process-wide state
 * behind static functions. The setters only record values; effects outside come from the URL
 * opener, the quality listener and the current Runtime. Callers that need those effects must
 * install the callbacks first, since earlier calls are not replayed.
 */
#include "platform/device.h"

#include "platform/runtime.h"

namespace {
struct AppState {
    std::string productName = "Clear Round";
    std::string identifier = "com.clearround.game";
    std::string version = CR_VERSION;
    std::function<void(const std::string&)> opener;
    std::vector<std::string> opened;
    int sleepTimeout = Screen::SystemSetting;
    int width = 1280, height = 720;
    int quality = 1;
    bool lastExpensive = true;
    std::function<void(int, bool)> qualityListener;
};
// Built on first use, so it is ready even when called while other static objects are being set up.
AppState& S() {
    static AppState s;
    return s;
}
}  // namespace

const std::string& Application::productName() { return S().productName; }
const std::string& Application::identifier() { return S().identifier; }
const std::string& Application::version() { return S().version; }
void Application::SetIdentity(std::string productName, std::string identifier) {
    S().productName = std::move(productName);
    S().identifier = std::move(identifier);
}
void Application::SetVersion(std::string version) { S().version = std::move(version); }
// Does nothing when there is no current Runtime.
void Application::Quit() {
    if (Runtime* r = Runtime::current()) r->RequestQuit();
}
void Application::OpenURL(const std::string& url) {
    // Recorded before the opener runs, and also when none is set.
    S().opened.push_back(url);
    if (S().opener) S().opener(url);
}
void Application::SetUrlOpener(std::function<void(const std::string&)> opener) { S().opener = std::move(opener); }
const std::vector<std::string>& Application::openedUrls() { return S().opened; }

int Screen::sleepTimeout() { return S().sleepTimeout; }
void Screen::SetSleepTimeout(int value) { S().sleepTimeout = value; }
int Screen::width() { return S().width; }
int Screen::height() { return S().height; }
void Screen::SetSize(int width, int height) {
    S().width = width;
    S().height = height;
}

// The position in this list is the quality level: 0 is Low and 2 is High.
const std::vector<std::string>& QualitySettings::names() {
    static const std::vector<std::string> n{"Low", "Medium", "High"};
    return n;
}
int QualitySettings::GetQualityLevel() { return S().quality; }
void QualitySettings::SetQualityLevel(int index, bool applyExpensiveChanges) {
    const int last = static_cast<int>(names().size()) - 1;
    // Out-of-range levels go to the nearest end: -1 becomes 0 and 7 becomes 2.
    S().quality = index < 0 ? 0 : (index > last ? last : index);
    S().lastExpensive = applyExpensiveChanges;
    // Called after the state is stored, so the listener can read the new level, and also when the
    // level has not changed.
    if (S().qualityListener) S().qualityListener(S().quality, applyExpensiveChanges);
}
bool QualitySettings::lastApplyExpensiveChanges() { return S().lastExpensive; }
void QualitySettings::SetListener(std::function<void(int, bool)> listener) { S().qualityListener = std::move(listener); }
