// libFuzzer target for the game's data readers: every input is read as a course file, a stable
// file and a plain JSON document (the configuration's reader is the plain document plus text
// fields). A crash, a sanitizer report, a hang or a leak is a fault; a refused file is not.
// Built and run by scripts/fuzz_data.sh, not by the test suite.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/json.h"
#include "scenes/course_data.h"
#include "scenes/stable_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    if (auto courses = CourseData::Parse(text, "courses.json", error)) {
        // What the ride scene reads of a course that loaded.
        for (int level = 0; level <= static_cast<int>(courses->courses.size()) + 1; ++level)
            courses->ForLevel(level, error);
    } else if (error.empty()) {
        __builtin_trap();  // a refusal always says why
    }
    error.clear();
    if (!StableData::Parse(text, "stable.json", error) && error.empty()) __builtin_trap();
    error.clear();
    std::string field;
    if (!JsonValue::Parse(text, error, &field) && error.empty()) __builtin_trap();
    return 0;
}
