// Material files (content/materials/NAME.json): {"name": "NAME", "colour": [r, g, b, a], "texture": "name",
// "emission": [r, g, b, a], "textureOffsets": {"_MainTex": [x, y]}}, every key optional.
#pragma once
#include <string>

#include "engine/asset_catalogue.h"
#include "render/material.h"

namespace render {

// Throws engine::EngineError naming the file and the JSON path of a bad value.
Material parseMaterial(const std::string& name, const std::string& text, const std::string& source);
// Every material of the catalogue. A bad file is left out and its message added to *errors, one a line.
void loadMaterials(const engine::AssetCatalogue& assets, MaterialLibrary& library, std::string* errors);

} // namespace render
