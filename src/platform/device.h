#pragma once
// The device and the app: identity, quitting, the screen, graphics quality levels.
#include <functional>
#include <string>
#include <vector>

class Application {
public:
    static const std::string& productName();
    static const std::string& identifier();  // the package identifier
    static const std::string& version();     // the installed version, from the build
    static void SetIdentity(std::string productName, std::string identifier);
    // The build's version unless set (tests, and a packaged build that knows better).
    static void SetVersion(std::string version);
    // Ends the main loop cleanly after the current frame.
    static void Quit();
    // Opens an address with the system (the desktop backend hands it to the installed opener).
    static void OpenURL(const std::string& url);
    static void SetUrlOpener(std::function<void(const std::string&)> opener);
    static const std::vector<std::string>& openedUrls();  // every address asked for, in order
};

class Screen {
public:
    static constexpr int NeverSleep = -1;
    static constexpr int SystemSetting = -2;
    static int sleepTimeout();
    static void SetSleepTimeout(int value);
    static int width();
    static int height();
    static void SetSize(int width, int height);  // the window or the headless surface
};

class QualitySettings {
public:
    // Three levels: 0 low, 1 medium, 2 high.
    static const std::vector<std::string>& names();
    static int GetQualityLevel();
    static void SetQualityLevel(int index, bool applyExpensiveChanges = true);
    static bool lastApplyExpensiveChanges();
    // Told of every change (the renderer applies it at once).
    static void SetListener(std::function<void(int level, bool applyExpensiveChanges)> listener);
};
