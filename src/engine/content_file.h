// What the game reads from its content folder is held to budgets a real city never comes near, and
// read only from inside that folder: a file too big, or one reached through a link to elsewhere, is
// refused (by name, with the budget) before any of it is read (engine/plain_file.h reads them).
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace engine {

inline constexpr std::uintmax_t kMaxSceneFileBytes = 16u << 20;   // scenes, prefabs, the build list (the city: 0.52 MB)
inline constexpr std::uintmax_t kMaxConfigFileBytes = 1u << 20;   // ads, links, input settings (each under 1 KB)
inline constexpr std::uintmax_t kMaxModelFileBytes = 64u << 20;   // a model (the largest: 23 KB)
inline constexpr std::uintmax_t kMaxTextureFileBytes = 64u << 20; // a texture's file (the largest: 140 KB)
inline constexpr int kMaxTextureSide = 8192;                      // pixels a side (the largest: 1280)
inline constexpr std::size_t kMaxSceneObjects = 50000;            // a scene's objects, prefabs placed (the city: 2,898)

// Empty when `file`, every link resolved, lies inside `root` (resolved too), or when there is no
// root to keep to (an empty one); otherwise the phrase.
std::string outsideRootProblem(const std::filesystem::path& root, const std::filesystem::path& file);

} // namespace engine
