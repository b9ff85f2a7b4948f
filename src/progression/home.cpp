/*
 * Menu actions hand over to the platform: quitting, opening a web page or sending an Android share
 * intent. The page addresses are built from GameConfig values. Sharing runs as a coroutine that
 * fills the intent through the Java bridge and starts a chooser on the current activity.
 */
#include "progression/home.h"

#include <cctype>
#include <memory>
#include <string>

#include "platform/android.h"
#include "platform/device.h"
#include "shell/audio_manager.h"
#include "shell/game_config.h"

namespace {
// The developer's store name goes into a query value.
std::string UrlEncode(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Taken as unsigned char, bytes from 0x80 up stay non-negative, which both std::isalnum and
    // the kHex index need.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            // A space, 0x20, becomes "%20": the high four bits pick the first digit, the low four
            // the second.
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}
}  // namespace

void Home::Start() { AudioManager::Instance()->PlayBGM(true); }

void Home::Quit() { Application::Quit(); }

void Home::MoreGames() {
    const GameConfigValues& c = GameConfig::Get();
    Application::OpenURL(c.appStoreAddress + "/store/apps/developer?id=" + UrlEncode(c.developerStoreName));
}

void Home::PrivacyPolicy() { Application::OpenURL(GameConfig::Get().privacyPolicyAddress); }

void Home::ShareGame() { StartCoroutine(ShareAndroidText()); }

Routine Home::ShareAndroidText() {
    co_await EndOfFrame{};
    AndroidJavaClass intentClass("android.content.Intent");
    auto intent = std::make_shared<AndroidJavaObject>("android.content.Intent");
    intent->Call("setAction", {intentClass.GetStatic("ACTION_SEND")});
    intent->Call("setType", {std::string("text/plain")});
    intent->Call("putExtra", {intentClass.GetStatic("EXTRA_SUBJECT"), Application::productName()});
    intent->Call("putExtra", {intentClass.GetStatic("EXTRA_TEXT"), GameConfig::StoreListingAddress()});
    std::shared_ptr<AndroidJavaObject> activity = AndroidBridge::CurrentActivity();
    // The chooser wraps the intent, so its action, type and extras are set before this.
    AndroidValue chooser = intentClass.CallStatic("createChooser", {intent, std::string("Share Via")});
    activity->Call("startActivity", {chooser});
}
