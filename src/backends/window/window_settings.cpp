/*
 * Keeps the window's size and mode as a small JSON object between runs. Loading falls back to a
 * default WindowSettings, and saving goes through a temporary file that is renamed over the real
 * one.
 */
#include "backends/window/window_settings.h"

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

namespace platform {

WindowSettings loadWindowSettings(const std::string& path, std::string* error) {
    if (error) error->clear();
    WindowSettings s;
    std::ifstream in(path);
    if (!in) return s;
    try {
        const nlohmann::json j = nlohmann::json::parse(in);
        const int w = j.at("width").get<int>(), h = j.at("height").get<int>();
        if (w < 160 || h < 120 || w > 16384 || h > 16384) throw std::runtime_error("size out of range");
        s.width = w;
        s.height = h;
        // May be absent, but a value of the wrong type throws.
        s.fullscreen = j.value("fullscreen", false);
    } catch (const std::exception& e) {
        if (error) *error = path + ": " + e.what() + "; using a 1280x720 window";
        // A fresh object, because s may already hold the file's width and height when fullscreen
        // throws.
        return WindowSettings{};
    }
    return s;
}

bool saveWindowSettings(const std::string& path, const WindowSettings& s, std::string* error) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    const std::string tmp = path + ".tmp";
    {
        // The inner scope closes the stream before the rename. A folder that couldn't be created
        // shows up here as a failed open.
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
