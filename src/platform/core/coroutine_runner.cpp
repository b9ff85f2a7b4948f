/*
 * Keeps each started coroutine in a reusable slot and resumes it when its wait ends. Start runs
 * the body to its first wait; Resume then either releases the slot or calls Park, which files it
 * under its kind of wait, and RunDue and RunEndOfFrame bring it back to Resume. The queues refer
 * to a coroutine by slot index and generation, so stopping one needs no search through them:
 * Release raises the generation, and stale entries are dropped when they come up.
 */
#include "platform/core/coroutine_runner.h"

#include <algorithm>

namespace {
// The standard heap functions keep the largest element in front, so ordering by "later" puts the
// earliest due time there. Equal times go by seq, first parked first.
struct Later {
    template <class T>
    bool operator()(const T& a, const T& b) const {
        return a.due > b.due || (a.due == b.due && a.seq > b.seq);
    }
};
}  // namespace

CoroutineRunner::~CoroutineRunner() {
    for (auto& s : slots_) {
        if (s.handle) s.handle.destroy();
        if (s.token) s.token->Release();
    }
}

CoroutineHandle CoroutineRunner::Start(Component* owner, Routine routine, int64_t frame, double scaledNow,
                                       double realNow) {
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    Slot& s = slots_[index];
    s.handle = routine.Release();
    s.owner = owner;
    s.token = owner->lifeToken();
    // The slot holds its own reference, so Resume can still read alive after the owner is gone.
    s.token->AddRef();
    s.stopRequested = false;
    ++running_;
    // Taken before Resume, because the first run may finish and raise the generation, or start
    // other coroutines and move slots_, which leaves s dangling. A coroutine that ends at once
    // therefore returns a handle that is already out of date.
    const CoroutineHandle handle{index, s.generation};
    Resume(index, frame, scaledNow, realNow);
    return handle;
}

void CoroutineRunner::Release(uint32_t index) {
    Slot& s = slots_[index];
    if (s.handle) s.handle.destroy();
    s.handle = {};
    if (s.token) s.token->Release();
    s.token = nullptr;
    s.owner = nullptr;
    // From here on, queued entries and handles for the old coroutine no longer match, even once
    // the slot is reused.
    ++s.generation;
    --running_;
    free_.push_back(index);
}

void CoroutineRunner::Stop(Component* owner, CoroutineHandle handle) {
    if (!handle.valid() || handle.slot >= slots_.size() || !Current(handle.slot, handle.generation)) return;
    Slot& s = slots_[handle.slot];
    if (s.owner != owner) return;
    // A coroutine can reach this from its own body, and its frame must not be destroyed while that
    // body is still running.
    if (s.executing)
        s.stopRequested = true;  // finished off when it next suspends
    else
        Release(handle.slot);
}

void CoroutineRunner::StopAll(Component* owner) {
    for (uint32_t i = 0; i < slots_.size(); ++i) {
        Slot& s = slots_[i];
        if (!s.handle || s.owner != owner) continue;
        if (s.executing)
            s.stopRequested = true;
        else
            Release(i);
    }
}

void CoroutineRunner::Resume(uint32_t index, int64_t frame, double scaledNow, double realNow) {
    {
        Slot& s = slots_[index];
        if (!s.token->alive) {
            Release(index);
            return;
        }
        s.executing = true;
        // Clears the previous wait, so an awaitable that sets no kind reaches Park as None instead
        // of being filed under the old kind.
        s.handle.promise().wait = WaitKind::None;
        s.handle.promise().keepAlive.reset();
    }
    Routine::Handle h = slots_[index].handle;
    h.resume();  // may start other coroutines: slots_ may grow
    Slot& s = slots_[index];
    s.executing = false;
    if (s.stopRequested || h.done()) {
        Release(index);
        return;
    }
    Park(index, frame, scaledNow, realNow);
}

void CoroutineRunner::Park(uint32_t index, int64_t frame, double scaledNow, double realNow) {
    Slot& s = slots_[index];
    auto& p = s.handle.promise();
    // RunDue compares this with the current frame to keep timed and next-frame waits from ending
    // in the frame they began.
    s.frame = frame;
    const Waiting w{index, s.generation};
    switch (p.wait) {
        case WaitKind::ScaledSeconds:
            scaled_.push_back({scaledNow + p.seconds, seq_++, index, s.generation});
            std::push_heap(scaled_.begin(), scaled_.end(), Later{});
            break;
        case WaitKind::RealSeconds:
            real_.push_back({realNow + p.seconds, seq_++, index, s.generation});
            std::push_heap(real_.begin(), real_.end(), Later{});
            break;
        case WaitKind::EndOfFrame:
            endOfFrame_.push_back(w);
            break;
        case WaitKind::Operation:
            operations_.push_back(w);
            break;
        case WaitKind::NextFrame:
        case WaitKind::None:  // an unknown awaitable: treated as the next frame
            nextFrame_.push_back(w);
            break;
    }
}

void CoroutineRunner::RunTimed(CoroutineRunner& self, std::vector<Timed>& heap, double now, int64_t frame,
                               double scaledNow, double realNow) {
    while (!heap.empty() && heap.front().due <= now + 1e-6) {  // slack for float seconds
        std::pop_heap(heap.begin(), heap.end(), Later{});
        const Timed t = heap.back();
        heap.pop_back();
        // A wait begun during this step (a zero-second wait) resumes on the next frame.
        if (self.Current(t.slot, t.generation) && self.slots_[t.slot].frame < frame)
            self.Resume(t.slot, frame, scaledNow, realNow);
        else if (self.Current(t.slot, t.generation)) {
            // Held outside the heap until the loop ends. Pushed back at once it would still be
            // due, and the loop would pop it again forever.
            self.scratch_.push_back({t.slot, t.generation});
        }
    }
}

void CoroutineRunner::RunDue(int64_t frame, double scaledNow, double realNow) {
    scratch_.clear();
    RunTimed(*this, scaled_, scaledNow, frame, scaledNow, realNow);
    for (const Waiting& w : scratch_) {  // put back the waits begun in this frame
        // Entered as due now, so it comes up on the next call; the fresh seq values keep the order
        // in which the waits were popped.
        scaled_.push_back({scaledNow, seq_++, w.slot, w.generation});
        std::push_heap(scaled_.begin(), scaled_.end(), Later{});
    }
    scratch_.clear();
    RunTimed(*this, real_, realNow, frame, scaledNow, realNow);
    for (const Waiting& w : scratch_) {
        real_.push_back({realNow, seq_++, w.slot, w.generation});
        std::push_heap(real_.begin(), real_.end(), Later{});
    }

    // Next-frame waits: only those begun before this frame; what resumes now and waits again
    // is appended behind and waits for the next frame.
    size_t n = nextFrame_.size();
    // Entries that stay are packed to the front while resumed coroutines append behind n. With
    // three old entries that all resume and one that waits again, kept is 0, the first three are
    // erased and the fourth remains.
    size_t kept = 0;
    for (size_t i = 0; i < n; ++i) {
        const Waiting w = nextFrame_[i];
        if (!Current(w.slot, w.generation)) continue;
        if (slots_[w.slot].frame < frame) {
            Resume(w.slot, frame, scaledNow, realNow);
        } else {
            nextFrame_[kept++] = w;
        }
    }
    nextFrame_.erase(nextFrame_.begin() + static_cast<long>(kept), nextFrame_.begin() + static_cast<long>(n));

    // Read after the next-frame pass, so operation waits begun there are looked at in this same
    // call. There is no frame test here: a finished operation can end its wait in the frame it
    // began.
    n = operations_.size();
    kept = 0;
    for (size_t i = 0; i < n; ++i) {
        const Waiting w = operations_[i];
        if (!Current(w.slot, w.generation)) continue;
        const AsyncOperation* op = slots_[w.slot].handle.promise().operation;
        if (!op || op->isDone())
            Resume(w.slot, frame, scaledNow, realNow);
        else
            operations_[kept++] = w;
    }
    operations_.erase(operations_.begin() + static_cast<long>(kept), operations_.begin() + static_cast<long>(n));
}

void CoroutineRunner::RunEndOfFrame(int64_t frame, double scaledNow, double realNow) {
    scratch_.swap(endOfFrame_);
    // The swap may have brought in entries that RunDue left in scratch_. Once cleared, endOfFrame_
    // collects the waits begun during the loop below, which run on the next call.
    endOfFrame_.clear();
    for (const Waiting& w : scratch_)
        if (Current(w.slot, w.generation)) Resume(w.slot, frame, scaledNow, realNow);
    scratch_.clear();
}

