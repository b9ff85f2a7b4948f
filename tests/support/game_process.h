#pragma once
// The game's executable as a player starts it from a terminal, for the tests that run it whole:
// built beside the tests, started without a display (nor a video driver asked for, so it never
// tries for a window) and without an inherited data folder.
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

namespace game_test {

inline std::filesystem::path GameBinary() {
    std::array<char, 4096> buf{};
    const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0) return {};
    return std::filesystem::path(std::string(buf.data(), static_cast<size_t>(n))).parent_path() / "clearround";
}

struct GameRun {
    int exitCode = -1;
    std::string out;  // standard output and standard error together
};

// `args` and `env` (NAME=value words put before the command) are shell words, quoted by the caller.
inline GameRun RunGameBinary(const std::string& args, const std::string& env = "") {
    GameRun r;
    const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u CLEARROUND_DATA_DIR " + env + " '" +
                            GameBinary().string() + "' " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> chunk{};
    size_t got;
    while ((got = fread(chunk.data(), 1, chunk.size(), p)) > 0) r.out.append(chunk.data(), got);
    const int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

}  // namespace game_test
