#pragma once
// `--screenshot FILE --frames N`: the picture of frame N, written as a PNG, after which the run ends.
#include <filesystem>
#include <optional>
#include <string>

class GlRenderer;

class FrameScreenshot {
public:
    FrameScreenshot(std::optional<std::filesystem::path> file, long long frame) : file_(std::move(file)), frame_(frame) {}
    // Whether a picture is asked for at all: the run then steps time exactly, 1/60 s a frame, so
    // that frame N shows the same moment on every machine.
    bool wanted() const { return file_.has_value(); }
    bool dueAt(long long frame) const { return wanted() && frame == frame_; }
    bool Save(const GlRenderer& renderer, std::string& error) const;

private:
    std::optional<std::filesystem::path> file_;
    long long frame_;
};
