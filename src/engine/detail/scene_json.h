// What every scene-file reader shares: where a value sits in which file, the refusal that names
// both, reading a JSON file (duplicate keys refused), and the hints messages give.
#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/reflect.h"
#include "engine/scenes.h"

namespace engine::scene_file {

// Where a value sits: the file (shared by every place in it) and the JSON pointer inside.
struct Place {
    std::shared_ptr<const std::string> file;
    std::string pointer;

    Place operator/(std::string_view key) const { return {file, pointer + "/" + escape(key)}; }
    Place operator/(std::size_t index) const { return {file, pointer + "/" + std::to_string(index)}; }

    static std::string escape(std::string_view key) {
        std::string out;
        for (char c : key) {
            if (c == '~') out += "~0";
            else if (c == '/') out += "~1";
            else out += c;
        }
        return out;
    }
};

// How deep arrays and objects may nest in a content file, and scene objects (children inside
// children, prefabs included) in a scene; the shipped city needs 14 and 7.
inline constexpr std::size_t kMaxJsonDepth = 64;
inline constexpr int kMaxObjectNesting = 32;

[[noreturn]] void refuse(const Place& at, const std::string& what);
std::string displayPath(const std::filesystem::path& p);
// Throws SceneError naming the file when it is not a readable regular file of valid JSON.
Json readJsonFile(const std::filesystem::path& path);
// A name inside one of content's folders: no absolute paths, no way out through "..".
bool staysInside(const std::string& name);
// The name nearest to a misspelt one, or "" when none is near enough to be a useful hint.
std::string closest(std::string_view wrong, const std::vector<std::string>& names);
std::string joined(const std::vector<std::string>& names); // "a, b, c", or "none"

} // namespace engine::scene_file
