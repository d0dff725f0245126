/*
 * Builds an index from asset kind and name to a file path by listing one folder per kind. scan
 * fills it through add, starting with the built-in meshes, and notes separately which files lead
 * outside the content folder. Such files stay in the index, so find still returns them and a
 * caller has to ask outsideProblem as well.
 */
#include "engine/asset_catalogue.h"

#include <algorithm>
#include <array>

#include "engine/content_file.h"

namespace engine {

namespace {
constexpr std::array kKinds{AssetKind::Mesh, AssetKind::Material, AssetKind::Texture, AssetKind::AudioClip};

std::string lowered(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}
} // namespace

const char* AssetCatalogue::folder(AssetKind kind) {
    switch (kind) {
    case AssetKind::Mesh: return "models";
    case AssetKind::Material: return "materials";
    case AssetKind::Texture: return "textures";
    case AssetKind::AudioClip: return "audio";
    }
    return "";
}

const std::vector<std::string>& AssetCatalogue::extensions(AssetKind kind) {
    // Static, so the returned references stay valid for the rest of the run.
    static const std::vector<std::string> mesh{".glb", ".gltf"}, material{".json"},
        texture{".png", ".jpg", ".jpeg", ".tga"}, audio{".wav", ".ogg", ".mp3", ".flac"};
    switch (kind) {
    case AssetKind::Mesh: return mesh;
    case AssetKind::Material: return material;
    case AssetKind::Texture: return texture;
    case AssetKind::AudioClip: return audio;
    }
    return mesh;
}

const std::vector<std::string>& AssetCatalogue::primitiveMeshes() {
    static const std::vector<std::string> names{"box", "cube", "plane", "quad", "sphere", "cylinder", "capsule"};
    return names;
}

bool AssetCatalogue::isPrimitiveMesh(std::string_view name) {
    const auto& p = primitiveMeshes();
    return std::find(p.begin(), p.end(), name) != p.end();
}

AssetCatalogue AssetCatalogue::scan(const std::filesystem::path& contentDir) {
    AssetCatalogue out;
    // Added first, so a file with the same name takes over: models/box.glb replaces
    // "primitive:box".
    for (const std::string& name : primitiveMeshes()) out.add(AssetKind::Mesh, name, "primitive:" + name);
    for (AssetKind kind : kKinds) {
        const std::filesystem::path dir = contentDir / folder(kind);
        std::error_code ec;
        // The error_code overload makes a missing or unreadable folder a skip instead of an
        // exception.
        if (!std::filesystem::is_directory(dir, ec)) continue;
        const auto& exts = extensions(kind);
        for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
            if (!entry.is_regular_file(ec)) continue;
            // Only the extension is lowered: "Car.PNG" is accepted as a texture, under the name
            // "Car".
            const std::string ext = lowered(entry.path().extension().string());
            if (std::find(exts.begin(), exts.end(), ext) == exts.end()) continue;
            // The name drops the extension, so car.png and car.jpg share one entry and the one
            // listed later stays. Subfolders are not entered.
            out.add(kind, entry.path().stem().string(), entry.path());
            if (std::string outside = outsideRootProblem(contentDir, entry.path()); !outside.empty())
                out.outside_[{kind, entry.path().stem().string()}] = std::move(outside);
        }
    }
    return out;
}

void AssetCatalogue::add(AssetKind kind, std::string name, std::filesystem::path file) {
    // Assigning through the index replaces an existing entry instead of keeping the first.
    files_[{kind, std::move(name)}] = std::move(file);
}

const std::filesystem::path* AssetCatalogue::find(AssetKind kind, std::string_view name) const {
    auto it = files_.find(std::pair<AssetKind, std::string>(kind, std::string(name)));
    // The pointer leads into the map: it stays valid while the entry exists, but a later add under
    // the same key changes the path behind it.
    return it == files_.end() ? nullptr : &it->second;
}

const std::string* AssetCatalogue::outsideProblem(AssetKind kind, std::string_view name) const {
    if (outside_.empty()) return nullptr; // the usual case, without a lookup per reference
    auto it = outside_.find(std::pair<AssetKind, std::string>(kind, std::string(name)));
    return it == outside_.end() ? nullptr : &it->second;
}

std::vector<std::string> AssetCatalogue::names(AssetKind kind) const {
    std::vector<std::string> out;
    // The map is ordered by kind and then name, so the names come out sorted.
    for (const auto& [key, file] : files_)
        if (key.first == kind) out.push_back(key.second);
    return out;
}

} // namespace engine
