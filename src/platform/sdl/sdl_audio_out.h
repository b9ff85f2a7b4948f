#pragma once
// The sound card: an SDL audio device pulling the AudioEngine's mix on SDL's audio thread. Without
// one the game plays on silently and says so once.
#include <SDL.h>

class SdlAudioOut {
public:
    SdlAudioOut() = default;
    ~SdlAudioOut() { Close(); }
    SdlAudioOut(const SdlAudioOut&) = delete;
    SdlAudioOut& operator=(const SdlAudioOut&) = delete;

    void Open();
    void Close();
    bool running() const { return device_ != 0; }

private:
    SDL_AudioDeviceID device_ = 0;
};
