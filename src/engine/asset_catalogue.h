// What assets exist, by the names scenes use: meshes (content/models), materials
// (content/materials), textures (content/textures) and audio clips (content/audio). A name is the
// file name without its extension; the primitive meshes (box, plane, ...) are always there. The loader checks every
// asset a scene names against this.
#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/reflect.h"

namespace engine {

class AssetCatalogue {
public:
    // Every file under contentDir's asset folders whose extension fits the folder; a missing folder
    // simply holds nothing.
    static AssetCatalogue scan(const std::filesystem::path& contentDir);

    void add(AssetKind kind, std::string name, std::filesystem::path file);
    // Null when there is no such asset.
    const std::filesystem::path* find(AssetKind kind, std::string_view name) const;
    std::vector<std::string> names(AssetKind kind) const;

    // Meshes every content has without a file: the built-in primitives.
    static const std::vector<std::string>& primitiveMeshes();
    static bool isPrimitiveMesh(std::string_view name);

    // Why an asset's file may not be read: it leads out of the content folder through a link
    // (checked once, when scanned). Null when it may, and for a catalogue filled by hand.
    const std::string* outsideProblem(AssetKind kind, std::string_view name) const;

    // Where assets of a kind live, and the extensions they may have, for messages.
    static const char* folder(AssetKind kind);
    static const std::vector<std::string>& extensions(AssetKind kind);

private:
    std::map<std::pair<AssetKind, std::string>, std::filesystem::path, std::less<>> files_;
    std::map<std::pair<AssetKind, std::string>, std::string, std::less<>> outside_;
};

} // namespace engine
