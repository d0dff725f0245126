// Which keys do what: the keys that steer and drive, and the names game code tests with
// keyDown ("back", letters). Defaults come from content/config/input.json; the player's own
// settings file in the config folder overrides them. A bad file is reported by line and the
// defaults stay.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct KeyBindings {
    std::vector<std::string> left{"left", "a"};
    std::vector<std::string> right{"right", "d"};
    std::vector<std::string> forward{"up", "w"};
    std::vector<std::string> backward{"down", "s"};
    std::vector<std::string> back{"escape", "ac back"};
    std::vector<std::string> pause{"p"};
    std::vector<std::string> press{"return", "space", "keypad enter"}; // presses the focused control
    std::vector<std::string> next{"tab"};                              // the next control (shift: the one before)
    float deadZone = 0.15f;

    // What a key (SDL's lower-case key name) means: "left", "right", "forward", "backward",
    // "back", "pause", "press", "next", or empty for none of them.
    std::string roleOf(std::string_view key) const;
};

// The game's name for a key as keyDown tests it: "back" for the back keys, the lower-case letter
// or digit otherwise; empty for keys the game has no name for.
std::string gameKeyName(const KeyBindings& bindings, std::string_view sdlKeyName);

// Reads a JSON settings text over the given defaults. On an error the defaults are returned and
// *error names the source, the line and what was wrong. A key name no key has is kept (it matches
// nothing) and, when unknownKeys is given, said there with the nearest real name.
KeyBindings parseKeyBindings(const std::string& text, const std::string& source, const KeyBindings& defaults,
                             std::string* error, std::vector<std::string>* unknownKeys = nullptr);
KeyBindings loadKeyBindings(const std::string& path, const KeyBindings& defaults, std::string* error,
                            std::vector<std::string>* unknownKeys = nullptr);

} // namespace platform
