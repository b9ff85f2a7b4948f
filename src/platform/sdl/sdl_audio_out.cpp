/*
 * Opens a stereo float output whose callback asks the AudioEngine for samples; any failure leaves
 * device_ at zero, which running() reports as false.
 */
#include "platform/sdl/sdl_audio_out.h"

#include <string>

#include "platform/audio.h"
#include "platform/log.h"

namespace {
void AudioCallback(void*, Uint8* stream, int bytes) {
    // Render counts stereo frames of 8 bytes: 8192 bytes make 1024.
    AudioEngine::Get().Render(reinterpret_cast<float*>(stream), bytes / static_cast<int>(2 * sizeof(float)));
}
}  // namespace

void SdlAudioOut::Open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Info(std::string("No sound device (") + SDL_GetError() + "); the game plays on silently.");
        return;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = AudioEngine::kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = AudioCallback;
    // Allowing no changes makes SDL convert to the wanted format, so `have` needs no check.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device_) {
        Log::Info(std::string("No sound device (") + SDL_GetError() + "); the game plays on silently.");
        return;
    }
    // SDL opens devices paused.
    SDL_PauseAudioDevice(device_, 0);
}

void SdlAudioOut::Close() {
    if (device_) SDL_CloseAudioDevice(device_);
    device_ = 0;
}
