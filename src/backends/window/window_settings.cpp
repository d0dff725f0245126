/*
 * Loads and saves the window's size and mode as JSON. Loading reads the file under a size limit
 * and checks each value; one fault drops the whole file for the defaults, while a missing file
 * gives them without a message. Saving writes a temporary file and renames it over the real one.
 */
#include "backends/window/window_settings.h"

#include <cmath>
#include <filesystem>
#include <fstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/content_file.h"
#include "engine/json_message.h"
#include "engine/plain_file.h"

namespace platform {

namespace {

constexpr int kMinWidth = 160, kMinHeight = 120, kMaxSide = 16384;

// The size or mode in the file, or what is wrong with it.
std::string readSettings(const std::string& text, WindowSettings& s) {
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        return "not valid JSON: " + engine::jsonParseMessage(e);
    }
    if (!j.is_object()) return "expected an object with \"width\", \"height\" and \"fullscreen\"";
    // A missing or non-numeric side becomes -1 and fails the range check, so it gets the same
    // message as 100 or 800.5 for a width. The checks come before the cast, which therefore loses
    // nothing.
    auto side = [&](const char* name, int least, int& into) -> std::string {
        const auto it = j.find(name);
        const double value = it != j.end() && it->is_number() ? it->get<double>() : -1.0;
        if (!(value >= least && value <= kMaxSide) || value != std::floor(value))
            return fmt::format("{}: expected a whole number of pixels from {} to {}", name, least, kMaxSide);
        into = static_cast<int>(value);
        return {};
    };
    if (std::string bad = side("width", kMinWidth, s.width); !bad.empty()) return bad;
    if (std::string bad = side("height", kMinHeight, s.height); !bad.empty()) return bad;
    // Unlike the sides, this may be left out, and the mode then stays as the caller set it.
    if (const auto it = j.find("fullscreen"); it != j.end()) {
        if (!it->is_boolean()) return "fullscreen: expected true or false";
        s.fullscreen = it->get<bool>();
    }
    return {};
}

} // namespace

WindowSettings loadWindowSettings(const std::string& path, std::string* error) {
    if (error) error->clear();
    const engine::FileBytes file = engine::readPlainFile(path, engine::kMaxConfigFileBytes);
    if (file.missing) return {};
    WindowSettings s;
    std::string problem = file.problem.empty() ? readSettings(file.bytes, s) : file.problem;
    if (problem.empty()) return s;
    if (error) *error = path + ": " + problem + "; using a 1280x720 window";
    // Not s, which may already hold the width from a file whose height was bad.
    return {};
}

bool saveWindowSettings(const std::string& path, const WindowSettings& s, std::string* error) {
    std::error_code ec;
    // The result is not checked here: if the folder is still missing, opening the file below fails
    // and is reported.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    // In the target's own folder, so the rename need not cross file systems.
    const std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::trunc);
        out << nlohmann::json{{"width", s.width}, {"height", s.height}, {"fullscreen", s.fullscreen}}.dump(2) << '\n';
        if (!out) {
            if (error) *error = path + ": cannot be written";
            return false;
        }
    }
    std::filesystem::rename(tmp, path, ec); // whole or not at all
    if (ec && error) *error = path + ": cannot be written: " + ec.message();
    return !ec;
}

} // namespace platform
