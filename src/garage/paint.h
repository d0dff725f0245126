// The paint rules the garage and the city share: which entry of a paint set a stored paint value
// shows, and how the second car's body keeps every slot but its paint slot 1.
#pragma once
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "render/render.h"

namespace garage {

inline constexpr std::size_t kSecondCarPaintSlot = 1;
inline constexpr int kPaintValues = 5; // the cycle 1..5; 5 shows entry 0

// Entry for the paint values 1..5 (5 shows entry 0); none for any other value.
std::optional<std::size_t> paintEntry(int valor);

// The paint-set entry, or none (with an error line naming the set) when the set is too short.
std::optional<engine::MaterialAsset> paintFromSet(const std::vector<engine::MaterialAsset>& set, std::size_t entrada,
                                                  std::string_view setName, engine::Log& log);

// Gives the first car's body its paint in its main slot.
void paintFirstCar(render::MeshRenderer& rend, const engine::MaterialAsset& pintura);

// Gives the second car's body a new slot array: the same slots, with the paint (when given) in
// slot 1. A body with no slot 1 keeps its materials and gets an error line naming it.
void paintSecondCar(render::MeshRenderer& rend, const std::optional<engine::MaterialAsset>& pintura, engine::Log& log);

} // namespace garage
