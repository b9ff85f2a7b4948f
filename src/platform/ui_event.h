#pragma once
// A list of listeners that a widget calls when something happens to it (a click, a new value).
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

// Listeners are plain callables, called in the order they were bound. A listener may bind or
// unbind listeners of the event that is calling it: one bound during a call is first called by the
// next Invoke, and RemoveAllListeners during a call stops the listeners that have not run yet.
template <class... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;

    void AddListener(Listener listener) {
        if (depth_ > 0)
            pending_.push_back(std::move(listener));
        else
            listeners_.push_back(std::move(listener));
    }
    void RemoveAllListeners() {
        if (depth_ > 0) {
            clearPending_ = true;
            pending_.clear();
        } else {
            listeners_.clear();
        }
    }
    size_t listenerCount() const { return (clearPending_ ? 0 : listeners_.size()) + pending_.size(); }

    void Invoke(Args... args) {
        // Listeners are never moved while one of them runs: changes wait for the outermost call.
        ++depth_;
        struct Done {
            Event* e;
            ~Done() { e->EndInvoke(); }
        } done{this};
        const size_t n = listeners_.size();
        for (size_t i = 0; i < n && !clearPending_; ++i) listeners_[i](args...);
    }

private:
    void EndInvoke() {
        if (--depth_ > 0) return;
        if (clearPending_) listeners_.clear();
        clearPending_ = false;
        for (auto& l : pending_) listeners_.push_back(std::move(l));
        pending_.clear();
    }
    std::vector<Listener> listeners_;
    std::vector<Listener> pending_;
    int depth_ = 0;
    bool clearPending_ = false;
};
