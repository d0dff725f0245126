/*
 * Reads the player's key file into lists of key names by role, and answers which role or game name
 * a key has. Loading hands the file's text to the parser, which starts from the defaults and
 * replaces the lists the file names. A mistake in the file's form gives back the defaults whole,
 * with one message; an unknown key name is only noted and the rest applies. Names are kept in
 * lower case, and lookups compare them exactly.
 */
#include "backends/window/key_bindings.h"

#include "engine/content_file.h"
#include "engine/edit_distance.h"
#include "engine/plain_file.h"
#include <algorithm>
#include <cctype>

#include <SDL2/SDL.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/json_message.h"

namespace platform {
namespace {

bool has(const std::vector<std::string>& keys, std::string_view k) {
    return std::find(keys.begin(), keys.end(), k) != keys.end();
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

int lineOf(const std::string& text, std::size_t byte) {
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + long(std::min(byte, text.size())), '\n'));
}

// The line of the first 'quoted' piece of a message in the text (1 when there is none).
int lineOfQuoted(const std::string& text, const std::string& message) {
    const auto open = message.find('\'');
    const auto close = open == std::string::npos ? open : message.find('\'', open + 1);
    // With a missing closing quote or nothing between the quotes there is nothing to search for.
    if (close == std::string::npos || close == open + 1) return 1;
    const auto at = text.find(message.substr(open + 1, close - open - 1));
    return at == std::string::npos ? 1 : lineOf(text, at);
}

// The names a key may be given: SDL's key names in lower case, and any single character.
const std::vector<std::string>& keyNames() {
    // Built once, at the first wrong name; scancodes without a name are skipped.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (int code = 0; code < SDL_NUM_SCANCODES; ++code)
            if (const char* name = SDL_GetScancodeName(static_cast<SDL_Scancode>(code)); name && *name)
                out.push_back(lower(name));
        return out;
    }();
    return names;
}

bool isKeyName(const std::string& name) {
    // One character means one byte here, so a letter of several bytes must be a name SDL knows.
    // SDL's lookup ignores case, so the lower-case form is found.
    return name.size() == 1 || SDL_GetScancodeFromName(name.c_str()) != SDL_SCANCODE_UNKNOWN;
}

std::string nearestKeyName(const std::string& name) {
    const std::vector<std::string>& names = keyNames();
    // On a tie the name with the lower scancode wins.
    return *std::min_element(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
        return engine::editDistance(name, a) < engine::editDistance(name, b);
    });
}

// No real key name is longer; a longer one is quoted cut, and nothing is guessed for it.
constexpr std::size_t kLongestKeyName = 32;

std::string unknownKeyName(const std::string& name) {
    // The cut also keeps a very long text away from the edit distance, which is worked out against
    // every key name.
    if (name.size() > kLongestKeyName)
        return fmt::format("there is no key called \"{}...\"", name.substr(0, kLongestKeyName));
    return fmt::format("there is no key called \"{}\" (did you mean \"{}\"?)", name, nearestKeyName(name));
}

} // namespace

// A key in several lists gets the first role in this order: one in both back and press is "back".
// The key must come in lower case, as the lists hold it.
std::string KeyBindings::roleOf(std::string_view key) const {
    if (has(left, key)) return "left";
    if (has(right, key)) return "right";
    if (has(forward, key)) return "forward";
    if (has(backward, key)) return "backward";
    if (has(back, key)) return "back";
    if (has(pause, key)) return "pause";
    if (has(press, key)) return "press";
    if (has(next, key)) return "next";
    return {};
}

// Being bound to back comes first: with "b" in that list the game sees "back", not "b". Otherwise
// only single letters and digits have a game name, and a key such as "space" gives an empty one.
std::string gameKeyName(const KeyBindings& bindings, std::string_view sdlKeyName) {
    const std::string k = lower(sdlKeyName);
    if (has(bindings.back, k)) return "back";
    if (k.size() == 1 && std::isalnum(static_cast<unsigned char>(k[0]))) return k;
    return {};
}

KeyBindings parseKeyBindings(const std::string& text, const std::string& source, const KeyBindings& defaults,
                             std::string* error, std::vector<std::string>* unknownKeys) {
    auto fail = [&](int line, const std::string& what) {
        if (error) *error = fmt::format("{}: line {}: {}; using the default keys", source, line, what);
        // Lists already read from the file are dropped too, so the result is never half the file
        // and half the defaults.
        return defaults;
    };
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        // The parser counts bytes from 1 and may give 0, so 1 is taken off only where there is
        // something to take.
        return fail(lineOf(text, e.byte == 0 ? 0 : e.byte - 1), "not valid JSON");
    } catch (const nlohmann::json::exception& e) { // a number too large to hold, quoted in the message
        return fail(lineOfQuoted(text, e.what()), "not valid JSON: " + engine::jsonParseMessage(e));
    }
    if (!j.is_object()) return fail(1, "expected an object of key lists");
    // Settings the file leaves out keep their defaults, but a list it gives replaces the old one:
    // "left": ["j"] leaves j as the only key for left.
    KeyBindings out = defaults;
    // Lines for the messages: where each top-level name first appears.
    auto lineOfName = [&](const std::string& name) {
        // Searching with the quotes keeps "back" from matching inside "backward".
        const auto at = text.find('"' + name + '"');
        return at == std::string::npos ? 1 : lineOf(text, at);
    };
    // The pointers lead into `out`, so a new role needs an entry here as well as in roleOf().
    const std::pair<const char*, std::vector<std::string>*> lists[] = {
        {"left", &out.left}, {"right", &out.right}, {"forward", &out.forward}, {"backward", &out.backward},
        {"back", &out.back}, {"pause", &out.pause}, {"press", &out.press},     {"next", &out.next}};
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& name = it.key();
        if (name == "deadZone") {
            // Tested as the float it is kept in: 0.99999999999 rounds up to a dead zone of 1.
            const float deadZone = it->is_number() ? it->get<float>() : -1.0f;
            // A value that is no number was made −1 above, so it fails here along with the ones
            // out of range.
            if (!(deadZone >= 0.0f && deadZone < 1.0f))
                return fail(lineOfName(name), "deadZone: expected a number from 0 up to 1");
            out.deadZone = deadZone;
            continue;
        }
        auto list = std::find_if(std::begin(lists), std::end(lists), [&](const auto& l) { return name == l.first; });
        if (list == std::end(lists)) return fail(lineOfName(name), "unknown setting \"" + name + "\"");
        // An empty list is refused, so the file cannot leave a role without a key.
        if (!it->is_array() || it->empty()) return fail(lineOfName(name), name + ": expected a list of key names");
        std::vector<std::string> keys;
        for (const auto& k : *it) {
            if (!k.is_string() || k.get<std::string>().empty())
                return fail(lineOfName(name), name + ": expected key names as text");
            // Stored before it is checked: an unknown name stays in the list, where it does no
            // more than match no key.
            keys.push_back(lower(k.get<std::string>()));
            if (unknownKeys && !isKeyName(keys.back()))
                unknownKeys->push_back(fmt::format("{}: line {}: {}: {}; the rest of the file applies", source,
                                                   lineOfName(name), name, unknownKeyName(keys.back())));
        }
        *list->second = std::move(keys);
    }
    // An empty error is the sign of success, so text from an earlier load is wiped. Notes on
    // unknown keys are added to the caller's list, which is not emptied here.
    if (error) error->clear();
    return out;
}

KeyBindings loadKeyBindings(const std::string& path, const KeyBindings& defaults, std::string* error,
                            std::vector<std::string>* unknownKeys) {
    const engine::FileBytes file = engine::readPlainFile(path, engine::kMaxConfigFileBytes);
    if (file.missing) {
        if (error) error->clear(); // no file: the defaults, and nothing to say
        return defaults;
    }
    // A file that is there but cannot be used gives the defaults with a message, unlike a missing
    // one, which is silent.
    if (!file.problem.empty()) {
        if (error) *error = path + ": " + file.problem + "; using the keys without it";
        return defaults;
    }
    return parseKeyBindings(file.bytes, path, defaults, error, unknownKeys);
}

} // namespace platform
