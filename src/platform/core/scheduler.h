#pragma once
// Delayed and repeating calls of component member functions, in scaled time.
// A binary heap ordered by (due time, sequence): scheduling is O(log n), a frame with nothing due
// costs one comparison, and calls due in the same frame run in the order they fall due.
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
        double due;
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
