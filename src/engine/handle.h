// Handles to scene objects and components. A handle tests false once its target is destroyed;
// the plain data of a destroyed target stays readable through data() until the world frees it,
// which it only does when no handle is left.
#pragma once
#include <memory>
#include <type_traits>

#include "engine/error.h"

namespace engine {

// Shared between a target and every handle to it.
struct Life {
    bool alive = true;  // false from the moment the target is destroyed
    bool freed = false; // true once its memory is gone (only when no handle remained, or the world ended)
};

template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* target) : ptr_(target), life_(target ? target->lifeToken() : nullptr) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Handle(const Handle<U>& other) : ptr_(other.raw()), life_(other.life()) {}

    explicit operator bool() const { return alive(); }
    bool alive() const { return ptr_ && life_->alive && !life_->freed; }
    bool empty() const { return ptr_ == nullptr; }

    // Operations go through here: a dead or empty handle raises an engine error.
    T* operator->() const { return &checked(); }
    T& operator*() const { return checked(); }
    // The target while it lives, otherwise null.
    T* get() const { return alive() ? ptr_ : nullptr; }

    // Plain data, readable after the target was destroyed.
    const T& data() const {
        if (!ptr_) throw EngineError("read through an empty reference");
        if (life_->freed) throw EngineError("read through a reference to a target that no longer exists");
        return *ptr_;
    }

    T* raw() const { return ptr_; }
    const std::shared_ptr<Life>& life() const { return life_; }
    void reset() { *this = Handle(); }

    template <class U>
    bool operator==(const Handle<U>& other) const {
        return raw() == other.raw();
    }
    bool operator==(std::nullptr_t) const { return !alive(); }

private:
    T& checked() const {
        if (!ptr_) throw EngineError("call through an empty reference");
        if (!life_->alive || life_->freed) throw EngineError("call through a reference to a destroyed target");
        return *ptr_;
    }

    T* ptr_ = nullptr;
    std::shared_ptr<Life> life_;
};

template <class T, class U>
Handle<T> handle_cast(const Handle<U>& h) {
    if (!h) return {};
    return Handle<T>(dynamic_cast<T*>(h.raw()));
}

} // namespace engine
