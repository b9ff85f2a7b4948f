/*
 * A repeating timer, alive only between enable and disable, puts the next picture name on the
 * object's Image.
 */
#include "progression/gif_image.h"

#include "platform/ui_image.h"

void GIFImage::OnEnable() {
    InvokeRepeating(&GIFImage::UpdateFrame, 0.0f, animationTime / static_cast<float>(frames.size()));
}

void GIFImage::OnDisable() { CancelInvoke(); }

void GIFImage::UpdateFrame() {
    ++_index;
    // With three frames the index goes 1, 2, 0.
    if (_index == static_cast<int>(frames.size())) _index = 0;
    if (Image* image = GetComponent<Image>()) image->sprite = frames[static_cast<size_t>(_index)];
}
