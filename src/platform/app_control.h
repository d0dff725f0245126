// Quitting the application. The game only asks; the app decides what quitting means (close the
// window, end the scenario). The saved game is flushed before the request is raised.
#pragma once
#include "engine/log.h"
#include "engine/prefs.h"

namespace platform {

class AppControl {
public:
    AppControl(engine::PreferenceStore* store, engine::Log& log) : store_(store), log_(log) {}

    // The store to flush at quit; null for none.
    void setStore(engine::PreferenceStore* store) { store_ = store; }
    void quit();
    bool quitRequested() const { return quitRequested_; }
    // The app answered the request without ending (a browser's page goes back to the title).
    void quitAnswered() { quitRequested_ = false; }

private:
    engine::PreferenceStore* store_;
    engine::Log& log_;
    bool quitRequested_ = false;
};

} // namespace platform
