// A window for a test: a GameWindow, or a whole WindowRun. Without a display the test skips,
// unless CITYDRIVE_REQUIRE_DISPLAY is set (the CTest run under xvfb-run), where no window fails it.
#pragma once
#include <cstdlib>
#include <memory>
#include <utility>

#include <gtest/gtest.h>

#include "backends/window/window.h"

namespace testing_support {

// Null when no window can be made.
template <class Window, class... Args>
std::unique_ptr<Window> makeWindow(Args&&... args) {
    try {
        return std::make_unique<Window>(std::forward<Args>(args)...);
    } catch (const platform::WindowError& e) {
        if (std::getenv("CITYDRIVE_REQUIRE_DISPLAY")) ADD_FAILURE() << e.what();
        return nullptr;
    }
}

} // namespace testing_support
