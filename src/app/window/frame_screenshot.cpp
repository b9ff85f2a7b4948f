/*
 * Writes the renderer's picture to file_, which must hold a path.
 */
#include "app/window/frame_screenshot.h"

#include "platform/gl/gl_renderer.h"

bool FrameScreenshot::Save(const GlRenderer& renderer, std::string& error) const {
    return renderer.SaveScreenshot(*file_, error);
}
