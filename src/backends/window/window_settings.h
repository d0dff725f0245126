// The window's size and mode as the player last left them, in window.json in the config
// folder. A bad file gets a message naming it and the defaults.
#pragma once
#include <string>

namespace platform {

struct WindowSettings {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
};

WindowSettings loadWindowSettings(const std::string& path, std::string* error);
// False, with *error naming the file, when it cannot be written.
bool saveWindowSettings(const std::string& path, const WindowSettings& s, std::string* error);

} // namespace platform
