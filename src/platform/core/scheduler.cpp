#include "platform/core/scheduler.h"

#include <algorithm>
#include <cmath>

namespace {
int64_t Microseconds(double seconds) { return std::llround(seconds * 1e6); }

// std::*_heap build a max-heap; this order puts the earliest (due, seq) on top.
struct Later {
    template <class H>
    bool operator()(const H& a, const H& b) const {
        return a.due > b.due || (a.due == b.due && a.seq > b.seq);
    }
};
}  // namespace

Scheduler::~Scheduler() {
    for (auto& e : entries_)
        if (e.token) e.token->Release();
}

void Scheduler::Schedule(Component* target, const detail::MethodKey& key, detail::MethodThunk thunk, double due,
                         double interval) {
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(entries_.size());
        entries_.emplace_back();
        // Room in the free list for every entry, so that freeing one in a frame never allocates.
        if (free_.capacity() < entries_.capacity()) free_.reserve(entries_.capacity());
    }
    Entry& e = entries_[index];
    e.target = target;
    e.token = target->lifeToken();
    e.token->AddRef();
    e.key = key;
    e.thunk = thunk;
    e.due = due;
    e.interval = interval;
    e.cancelled = false;
    target->invokes_.push_back(index);
    Push(index);
}

void Scheduler::Push(uint32_t index) {
    Entry& e = entries_[index];
    e.seq = nextSeq_++;
    heap_.push_back({Microseconds(e.due), e.seq, index});
    std::push_heap(heap_.begin(), heap_.end(), Later{});
}

void Scheduler::Unlink(Component* target, uint32_t index) {
    auto& v = target->invokes_;
    auto it = std::find(v.begin(), v.end(), index);
    if (it != v.end()) {
        *it = v.back();
        v.pop_back();
    }
}

void Scheduler::Free(uint32_t index) {
    Entry& e = entries_[index];
    if (e.token) {
        if (e.token->alive && !e.cancelled) Unlink(e.target, index);
        e.token->Release();
    }
    e.token = nullptr;
    e.target = nullptr;
    free_.push_back(index);
}

void Scheduler::Cancel(Component* target, const detail::MethodKey& key) {
    auto& v = target->invokes_;
    for (size_t i = 0; i < v.size();) {
        Entry& e = entries_[v[i]];
        if (e.key == key) {
            e.cancelled = true;  // popped lazily
            v[i] = v.back();
            v.pop_back();
        } else {
            ++i;
        }
    }
}

void Scheduler::CancelAll(Component* target) {
    for (uint32_t index : target->invokes_) entries_[index].cancelled = true;
    target->invokes_.clear();
}

bool Scheduler::IsPending(const Component* target, const detail::MethodKey& key) const {
    for (uint32_t index : target->invokes_)
        if (entries_[index].key == key) return true;
    return false;
}

void Scheduler::RunDue(double now) {
    // Float delays (0.1f) are not exact in double; a microsecond of slack keeps them on their frame.
    const int64_t limit = Microseconds(now) + 1;
    while (!heap_.empty() && heap_.front().due <= limit) {
        std::pop_heap(heap_.begin(), heap_.end(), Later{});
        const uint32_t index = heap_.back().index;
        heap_.pop_back();
        Entry& e = entries_[index];
        if (e.cancelled || !e.token->alive || e.target->destroyed()) {
            if (!e.cancelled && e.token->alive) e.cancelled = true, Unlink(e.target, index);
            Free(index);
            continue;
        }
        Component* target = e.target;
        const detail::MethodThunk thunk = e.thunk;
        const detail::MethodKey key = e.key;
        if (e.interval >= 0) {
            // Repeating: the next due time counts from this one, so ticks never drift; an interval
            // of zero comes back on the next frame.
            e.due = e.interval > 0 ? e.due + e.interval : now + 2e-6;  // past this frame's limit
            Push(index);
        } else {
            e.cancelled = true;
            Unlink(target, index);
            Free(index);
        }
        thunk(target, key);  // may schedule or cancel; entries_ may grow, so nothing is held across it
    }
}
