#pragma once
// The desktop window: an SDL2 window with an OpenGL 3.3 core context, its events fed to the
// InputSystem, and sound out through an SDL audio device pulling the AudioEngine. It knows no
// renderer: the app creates one on the window's context (current once Open returns) and draws
// with it between PumpEvents and Present, as Dear ImGui splits platform and renderer backends.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class InputSystem;

struct WindowSettings {
    std::string title = "Clear Round";
    int width = 1280;
    int height = 720;
    bool resizable = true;
    bool vsync = true;
    bool fullscreen = false;
    bool hidden = false;  // screenshots and benchmarks: no window on the desktop
    bool audio = true;
};

struct WindowSize {
    int width = 0, height = 0;
    bool operator==(const WindowSize&) const = default;
};

// The size a window asked for at `wanted` opens at on a display whose usable area (the screen less
// its panels and docks) is `usable`, when the window manager adds `frame` (title bar and borders,
// zero without one) around it: each side shrunk only as far as the area needs, never below the
// smallest window. The game draws any shape, so a phone-sized screen is filled, not letterboxed.
WindowSize FitWindowToUsableArea(WindowSize wanted, WindowSize usable, WindowSize frame);

class GameWindow {
public:
    // Fails with a message for the player when no window or no OpenGL 3.3 core context can be had.
    // Whatever is drawn on the context (the renderer) goes before the window, which ends the context.
    static std::unique_ptr<GameWindow> Open(const WindowSettings& settings, std::string& error);
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    // Turns the events that arrived since the last call into input; false once the player closed
    // the window. Keeps the screen size (and drawableWidth/Height) current.
    bool PumpEvents(InputSystem& input);
    // Shows the frame drawn on the window's context.
    void Present();

    void ToggleFullscreen();
    int drawableWidth() const;
    int drawableHeight() const;
    bool audioRunning() const;

    // Called when the window loses the keyboard focus (the player switched away).
    void SetFocusLostCallback(std::function<void()> callback);
    // Puts text on the system clipboard; false (with SDL's reason logged) when it cannot.
    bool SetClipboardText(const std::string& text);

    // Where this platform keeps the player's files, when it has such a place.
    static std::optional<std::filesystem::path> PreferredDataFolder();
    // Seconds since the process started, from the platform's high-resolution counter.
    static double Seconds();

private:
    GameWindow();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
