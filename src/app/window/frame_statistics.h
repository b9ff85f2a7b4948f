#pragma once
// Frame times of a windowed run: the moment the first frame was drawn (logged), and, when
// CLEARROUND_FRAME_STATS is set, a summary line of the ride's frames at the end (read by
// scripts/frame_figures.sh); CLEARROUND_FRAME_STATS=home measures the home scene's frames instead.
#include <vector>

struct FrameStats;

class FrameStatistics {
public:
    // Whether the summary line is asked for.
    static bool Wanted();
    // The scene whose frames are measured.
    static const char* MeasuredScene();

    // `now`: seconds on the window's clock, as the loop reads it.
    void Begin(double now);
    // Right after the first frame was drawn.
    void FirstFrameDrawn();
    // After a frame was shown. `measured`: a frame of the ride (loading frames and scene switches
    // are not what is measured); `gameCallSeconds`: the runtime's whole frame call, drawing included.
    void FrameShown(double now, bool measured, double gameCallSeconds, const FrameStats& draw);
    void Print() const;

private:
    std::vector<double> frame_, game_, draw_, cpu_;  // milliseconds
    std::vector<double> calls_, meshes_;
    long long widgetsRedrawn_ = 0;  // frames whose widgets changed and were drawn again
    double firstFrameMs_ = -1;
    double frameStart_ = 0;
    double cpuStart_ = 0;  // CPU seconds of the process at the frame's start
};
