#pragma once
// Paging through a ring of choices (the stable's horses, the riders): one step past the last comes
// back to the first, one step before the first to the last.
#include <cstddef>

// The index `step` places from `index` among `count` choices; 0 when there are none. An index out
// of range (a stored choice from a larger stable) lands in range too.
inline int WrapAround(int index, int step, std::size_t count) {
    if (count == 0) return 0;
    const long long n = static_cast<long long>(count);
    const long long moved = (static_cast<long long>(index) + step) % n;
    return static_cast<int>(moved < 0 ? moved + n : moved);
}
