/*
 * Turns JSON material files into Material values and fills a MaterialLibrary with them.
 * loadMaterials walks the catalogue's material names, reads each file under a size limit and
 * passes its text to parseMaterial, which checks every setting before storing it. A bad file is
 * reported and left out while the others still load. Problems in the text travel as EngineError,
 * the one exception type the loading loop catches.
 */
#include "render/material_file.h"

#include <fstream>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/content_file.h"
#include "engine/plain_file.h"
#include "engine/error.h"

namespace render {
namespace {

glm::vec4 colourAt(const nlohmann::json& j, const std::string& source, const std::string& path) {
    if (!j.is_array() || (j.size() != 3 && j.size() != 4))
        throw engine::EngineError(fmt::format("{}: {}: expected [r, g, b] or [r, g, b, a]", source, path));
    // Starts at all ones so that a three-number colour is opaque: [0.2, 0.4, 0.6] becomes (0.2,
    // 0.4, 0.6, 1).
    glm::vec4 c{1};
    for (std::size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) throw engine::EngineError(fmt::format("{}: {}/{}: expected a number", source, path, i));
        c[int(i)] = j[i].get<float>();
    }
    return c;
}

} // namespace

// Settings a file leaves out keep Material's defaults, so {} gives a plain white material. An
// unknown key is an error, which makes a misspelt setting show up instead of being ignored.
Material parseMaterial(const std::string& name, const std::string& text, const std::string& source) {
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        // Rethrown as EngineError because loadMaterials would not catch the JSON library's own
        // exception.
        throw engine::EngineError(fmt::format("{}: not valid JSON (byte {})", source, e.byte));
    }
    if (!j.is_object()) throw engine::EngineError(fmt::format("{}: expected an object", source));
    Material m;
    m.name = name;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string path = "/" + it.key();
        if (it.key() == "name") {
            if (!it->is_string() || it->get<std::string>() != name)
                throw engine::EngineError(
                    fmt::format("{}: {}: expected the file's own name \"{}\"", source, path, name));
        } else if (it.key() == "colour") m.colour = colourAt(*it, source, path);
        else if (it.key() == "emission") m.emission = colourAt(*it, source, path);
        else if (it.key() == "texture") {
            if (!it->is_string())
                throw engine::EngineError(fmt::format("{}: {}: expected a texture name", source, path));
            m.texture = it->get<std::string>();
        } else if (it.key() == "textureOffsets") {
            if (!it->is_object())
                throw engine::EngineError(fmt::format("{}: {}: expected an object of offsets", source, path));
            for (auto o = it->begin(); o != it->end(); ++o) {
                // The throw sits in the conditional's other branch, so v exists only for a valid
                // pair; its last two components are padding.
                const glm::vec4 v =
                    o->is_array() && o->size() == 2 && (*o)[0].is_number() && (*o)[1].is_number()
                        ? glm::vec4((*o)[0].get<float>(), (*o)[1].get<float>(), 0, 0)
                        : throw engine::EngineError(fmt::format("{}: {}/{}: expected [x, y]", source, path, o.key()));
                m.textureOffsets[o.key()] = {v.x, v.y};
            }
        } else if (it.key() == "tile") {
            const nlohmann::json& t = *it;
            // The order matters: size and type are tested before the elements are read as floats.
            // Zero is refused because it means "no tiling" in Material; a file gets that by
            // omitting tile.
            if (!t.is_array() || t.size() != 2 || !t[0].is_number() || !t[1].is_number() || t[0].get<float>() <= 0.0f ||
                t[1].get<float>() <= 0.0f)
                throw engine::EngineError(
                    fmt::format("{}: {}: expected [metres across, metres up], both above 0", source, path));
            m.tile = {t[0].get<float>(), t[1].get<float>()};
        } else {
            throw engine::EngineError(fmt::format(
                "{}: {}: unknown material setting (colour, texture, emission, textureOffsets, tile)", source, path));
        }
    }
    return m;
}

void loadMaterials(const engine::AssetCatalogue& assets, MaterialLibrary& library, std::string* errors) {
    for (const std::string& name : assets.names(engine::AssetKind::Material)) {
        const std::filesystem::path& file = *assets.find(engine::AssetKind::Material, name);
        const std::string* outside = assets.outsideProblem(engine::AssetKind::Material, name);
        // A file with an outside problem is never read; its problem takes the same path as a read
        // failure.
        const engine::FileBytes read =
            outside ? engine::FileBytes{{}, *outside} : engine::readPlainFile(file, engine::kMaxConfigFileBytes);
        if (!read.problem.empty()) {
            if (errors) *errors += file.generic_string() + ": " + read.problem + "\n";
            continue;
        }
        try {
            library.add(parseMaterial(name, read.bytes, file.generic_string()));
        } catch (const engine::EngineError& e) {
            // No file name is added here, since parseMaterial's messages already begin with it.
            if (errors) *errors += std::string(e.what()) + "\n";
        }
    }
}

} // namespace render
