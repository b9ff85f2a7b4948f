/*
 * Turns a coroutine into an owned, suspended frame (Routine) and lets it say what it is waiting
 * for. An awaited value writes a WaitKind and its details into the promise and suspends; nothing
 * here resumes the coroutine. Whoever takes the handle with Release reads those fields and decides
 * when to go on. An operation that is null or already done does not suspend at all.
 */
#pragma once
// Timed sequences as C++20 coroutines started on a component:
//
//   Routine Blink() {
//       co_await WaitForSeconds{0.5f};         // scaled game time; stands still at time scale 0
//       co_await WaitForSecondsRealtime{1.0f}; // real time
//       co_await NextFrame{};
//       co_await EndOfFrame{};
//       co_await operation;                    // any AsyncOperation (scene load, web request)
//   }
//   StartCoroutine(Blink());
#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>

class CoroutineRunner;

// Something that finishes on a later frame; awaited by polling once a frame.
class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;
    virtual bool isDone() const = 0;
    virtual float progress() const { return isDone() ? 1.0f : 0.0f; }
};

struct CoroutineHandle {
    uint32_t slot = UINT32_MAX;
    uint32_t generation = 0;
    bool valid() const { return slot != UINT32_MAX; }
};

enum class WaitKind { None, ScaledSeconds, RealSeconds, NextFrame, EndOfFrame, Operation };

class Routine {
public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        double seconds = 0;
        const AsyncOperation* operation = nullptr;
        // Shares ownership of the operation, so the raw pointer above stays good while the
        // coroutine is suspended, even if the code that started the operation drops its own
        // reference.
        std::shared_ptr<const AsyncOperation> keepAlive;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        // The body does not run when the coroutine is called; its first statement waits for the
        // first resume.
        std::suspend_always initial_suspend() noexcept { return {}; }
        // Stopping at the end keeps the frame alive, so done() can be asked of the handle; the
        // frame is then freed only by destroy().
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    // The source is emptied so that a frame has one owner and is destroyed once.
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = o.h_;
            o.h_ = {};
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }
    // Hands the frame over without destroying it; from here on the caller must destroy it.
    Handle Release() {
        Handle h = h_;
        h_ = {};
        return h;
    }

private:
    Handle h_;
};

namespace detail {
template <WaitKind K>
struct WaitAwaiter {
    double seconds = 0;
    // Suspends even for zero seconds, so WaitForSeconds{0} still hands control back to whoever
    // resumes the coroutine.
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = K;
        h.promise().seconds = seconds;
    }
    void await_resume() const noexcept {}
};
}  // namespace detail

struct WaitForSeconds {
    float seconds;
    auto operator co_await() const noexcept { return detail::WaitAwaiter<WaitKind::ScaledSeconds>{seconds}; }
};
struct WaitForSecondsRealtime {
    float seconds;
    auto operator co_await() const noexcept { return detail::WaitAwaiter<WaitKind::RealSeconds>{seconds}; }
};
struct NextFrame {
    auto operator co_await() const noexcept { return detail::WaitAwaiter<WaitKind::NextFrame>{0}; }
};
struct EndOfFrame {
    auto operator co_await() const noexcept { return detail::WaitAwaiter<WaitKind::EndOfFrame>{0}; }
};

struct OperationAwaiter {
    std::shared_ptr<const AsyncOperation> op;
    bool await_ready() const noexcept { return !op || op->isDone(); }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = WaitKind::Operation;
        h.promise().operation = op.get();
        h.promise().keepAlive = op;
    }
    void await_resume() const noexcept {}
};
template <class Op>
    requires std::is_base_of_v<AsyncOperation, Op>
OperationAwaiter operator co_await(const std::shared_ptr<Op>& op) {
    return OperationAwaiter{op};
}
