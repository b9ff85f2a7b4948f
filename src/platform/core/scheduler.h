#pragma once
// Delayed and repeating calls of component member functions, in scaled time.
// A binary heap ordered by (due time, sequence): scheduling is O(log n), a frame with nothing due
// costs one comparison, and calls due in the same frame run in the order they fall due.
// Due times are compared in whole microseconds, the scheduler's slack: two calls due at the same
// moment run in the order they were scheduled, whatever the rounding of the sums of seconds that
// gave their due times (a countdown's tick and a judgement half a second after a fence, both due
// at 2.0 s, come out at 2.0000000000000004 and 1.9999999999999998 at some frame rates).
#include <cstdint>
#include <vector>

#include "platform/objects.h"

class Scheduler {
public:
    ~Scheduler();
    void Schedule(Component* target, const detail::MethodKey& key, detail::MethodThunk thunk, double due,
                  double interval);  // interval < 0: once
    void Cancel(Component* target, const detail::MethodKey& key);
    void CancelAll(Component* target);
    bool IsPending(const Component* target, const detail::MethodKey& key) const;
    bool IsPending(const Component* target) const { return !target->invokes_.empty(); }
    // Runs every call whose due time is at or before `now`.
    void RunDue(double now);
    size_t pending() const { return heap_.size(); }

private:
    struct Entry {
        Component* target = nullptr;
        detail::LifeToken* token = nullptr;
        detail::MethodKey key;
        detail::MethodThunk thunk = nullptr;
        double due = 0;
        double interval = -1;
        uint64_t seq = 0;
        bool cancelled = false;
    };
    struct HeapItem {
        int64_t due;  // microseconds
        uint64_t seq;
        uint32_t index;
    };
    void Push(uint32_t index);
    void Free(uint32_t index);
    static void Unlink(Component* target, uint32_t index);

    std::vector<Entry> entries_;
    std::vector<uint32_t> free_;
    std::vector<HeapItem> heap_;
    uint64_t nextSeq_ = 0;
};
