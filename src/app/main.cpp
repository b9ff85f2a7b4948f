// Clear Round: boots the engine and runs the game.
#include <cstdio>
#include <string>
#include <vector>

#include "app/options.h"
#include "platform/device.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/runtime.h"
#include "platform/scenes.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    const auto options = ParseOptions(args, error);
    if (!options) {
        std::fprintf(stderr, "clearround: %s\n%s", error.c_str(), UsageText());
        return 2;
    }
    if (options->help) {
        std::fputs(UsageText(), stdout);
        return 0;
    }

    Runtime runtime;
    InputSystem input;
    runtime.AddService(&input);
    SceneManager::RegisterScene("Empty", [](Scene&) {});
    SceneManager::LoadSceneNow("Empty");
    const int frames = options->frames.value_or(10);
    for (int i = 0; i < frames && !runtime.quitRequested(); ++i) runtime.Frame(1.0 / 60);
    std::printf("%s %s: the engine booted headless and ran %d frames of an empty scene.\n",
                Application::productName().c_str(), Application::version().c_str(), frames);
    return 0;
}
