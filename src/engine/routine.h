// Timed routines: C++20 coroutines hosted by a component. The first step runs inside the call
// that starts the routine; between steps it waits one frame, scaled seconds (standing still at
// time scale 0) or real seconds. A routine ends when it runs out of steps or its host is destroyed.
//
//   engine::Routine Blink() { show(); co_await engine::waitSeconds(0.5f); hide(); }
#pragma once
#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

#include "engine/handle.h"
#include "engine/routine_frames.h"

namespace engine {

class Component;

struct RoutineWait {
    enum class Kind { None, Frame, Scaled, Real };
    Kind kind = Kind::None;
    double amount = 0.0; // seconds, relative, as asked for
};

class Routine {
public:
    struct promise_type {
        promise_type() = default;
        // A member routine of a component keeps that component's data alive while it runs.
        template <class Self, class... Args>
        requires std::is_base_of_v<Component, std::remove_cvref_t<Self>> promise_type(Self& self, Args&&...)
            : creator(self.lifeToken()) {}

        static void* operator new(std::size_t size) { return routine_frames::take(size); }
        static void operator delete(void* frame, std::size_t size) noexcept { routine_frames::give(frame, size); }

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        RoutineWait wait;
        std::exception_ptr error;
        std::shared_ptr<Life> creator;
    };
    using Coro = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Coro c) : coro_(c) {}
    Routine(Routine&& o) noexcept : coro_(std::exchange(o.coro_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            reset();
            coro_ = std::exchange(o.coro_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    bool valid() const { return static_cast<bool>(coro_); }
    Coro release() { return std::exchange(coro_, {}); }

private:
    void reset() {
        if (coro_) coro_.destroy();
        coro_ = {};
    }
    Coro coro_;
};

struct RoutineAwaiter {
    RoutineWait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Coro c) const noexcept { c.promise().wait = wait; }
    void await_resume() const noexcept {}
};

// Resume in the next frame.
inline RoutineAwaiter nextFrame() { return {{RoutineWait::Kind::Frame, 0.0}}; }
// Resume once this many seconds of game time have passed.
inline RoutineAwaiter waitSeconds(double s) { return {{RoutineWait::Kind::Scaled, s}}; }
// Resume once this many seconds of real time have passed, whatever the time scale.
inline RoutineAwaiter waitRealSeconds(double s) { return {{RoutineWait::Kind::Real, s}}; }

} // namespace engine
