#pragma once
// Runs the coroutines started on components. Each waits in the structure for its kind of wait:
// heaps for scaled and real seconds, lists for the next frame, the end of the frame and operations.
#include <cstdint>
#include <vector>

#include "platform/coroutine.h"
#include "platform/objects.h"

class CoroutineRunner {
public:
    ~CoroutineRunner();
    CoroutineHandle Start(Component* owner, Routine routine, int64_t frame, double scaledNow, double realNow);
    void Stop(Component* owner, CoroutineHandle handle);
    void StopAll(Component* owner);
    // Step 5 of the frame: scaled and real waits that are due, next-frame waits from earlier frames,
    // and operations that have finished.
    void RunDue(int64_t frame, double scaledNow, double realNow);
    // Step 8: waits for the end of the frame.
    void RunEndOfFrame(int64_t frame, double scaledNow, double realNow);
    size_t running() const { return running_; }

private:
    struct Slot {
        Routine::Handle handle;
        Component* owner = nullptr;
        detail::LifeToken* token = nullptr;
        uint32_t generation = 0;
        int64_t frame = 0;  // frame in which the current wait began
        bool executing = false;
        bool stopRequested = false;
    };
    struct Timed {
        double due;
        uint64_t seq;
        uint32_t slot;
        uint32_t generation;
    };
    struct Waiting {
        uint32_t slot;
        uint32_t generation;
    };
    void Resume(uint32_t slot, int64_t frame, double scaledNow, double realNow);
    void Park(uint32_t slot, int64_t frame, double scaledNow, double realNow);
    void Release(uint32_t slot);
    bool Current(uint32_t slot, uint32_t generation) const {
        return slots_[slot].handle && slots_[slot].generation == generation;
    }
    static void RunTimed(CoroutineRunner& self, std::vector<Timed>& heap, double now, int64_t frame, double scaledNow,
                         double realNow);

    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
    std::vector<Timed> scaled_, real_;
    std::vector<Waiting> nextFrame_, endOfFrame_, operations_, scratch_;
    uint64_t seq_ = 0;
    size_t running_ = 0;
};
