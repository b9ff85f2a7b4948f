#pragma once
// The feedback mail accounts the rating panel can use.
#include <cstdint>

enum class PlayConsoleAccount : int32_t {
    PellardAccount = 0,
};
