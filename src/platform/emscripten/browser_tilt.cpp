/*
 * Takes the page's latest orientation angles and hands them to the input system as an
 * acceleration, one reading per call of Feed.
 */
#include "platform/emscripten/browser_tilt.h"

#include <emscripten.h>

#include "platform/input.h"

// Angles in degrees and the screen's angle, as the page last saw them; false before any came.
EM_JS(int, cr_read_orientation, (float* beta, float* gamma, int* angle), {
    const o = Module["crOrientation"];
    if (!o || o.beta === null || o.gamma === null) return 0;
    HEAPF32[beta >> 2] = o.beta;
    HEAPF32[gamma >> 2] = o.gamma;
    const s = (screen.orientation && typeof screen.orientation.angle === "number") ? screen.orientation.angle
                                                                                       : (window.orientation || 0);
    HEAP32[angle >> 2] = s;
    return 1;
});

bool BrowserTilt::Feed(InputSystem& input) {
    float beta = 0, gamma = 0;
    int angle = 0;
    // With no reading yet, the input system is left untouched: neither the sensor flag nor the
    // acceleration is set, and the caller gets false.
    if (!cr_read_orientation(&beta, &gamma, &angle)) return false;
    input.SetTiltSensor(true);
    input.SetAcceleration(GravityFromOrientation(beta, gamma, angle));
    return true;
}
