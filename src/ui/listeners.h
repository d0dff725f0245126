// Click and change listeners added from code at run time, beside the bindings a scene sets.
#pragma once
#include <cstddef>
#include <functional>
#include <vector>

namespace ui {

template <class... Args>
class Listeners {
public:
    using Fn = std::function<void(Args...)>;
    std::size_t add(Fn fn) {
        list_.push_back({next_, std::move(fn)});
        return next_++;
    }
    void remove(std::size_t id) {
        std::erase_if(list_, [id](const Entry& e) { return e.id == id; });
    }
    void clear() { list_.clear(); }
    std::size_t count() const { return list_.size(); }
    void fire(Args... args) const {
        // Copy, so a listener may add or remove listeners.
        auto snapshot = list_;
        for (const Entry& e : snapshot) e.fn(args...);
    }

private:
    struct Entry {
        std::size_t id;
        Fn fn;
    };
    std::vector<Entry> list_;
    std::size_t next_ = 1;
};

} // namespace ui
