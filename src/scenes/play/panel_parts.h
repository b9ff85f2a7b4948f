#pragma once
// Pieces the ride's panels share: a value with its caption above it, and the dimmed backdrop of a
// panel that covers the ride.
#include "platform/objects.h"
#include "platform/ui_build.h"

class Image;
class Text;

// The caption's label is named `name` + "Caption"; the value label, returned, is `name`.
Text* Caption(const Component* parent, const char* name, UiAnchors at, Vector2 pos, const char* caption,
              const char* initial);
Image* DimBackdrop(const Component* parent, const char* name);
