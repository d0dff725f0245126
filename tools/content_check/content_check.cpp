// Loads the generated content with the libraries the game itself reads it with: every model
// through tinygltf, every texture through stb_image; and checks that every scene of the build list
// carries a CrashReporter, so a crash anywhere in the shipped game leaves a report. Run by CTest
// over content/; prints one line per file that fails and exits non-zero if any does.
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <tiny_gltf.h>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <filesystem>
#include <iostream>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Matching is exact and case-sensitive, and ext includes the dot, as in ".glb". Subdirectories are
// not entered. The directory must exist, because the iterator's constructor throws otherwise.
std::vector<fs::path> filesWithExtension(const fs::path& dir, const std::string& ext) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file() && e.path().extension() == ext) out.push_back(e.path());
    // Directory iteration order is unspecified, so sorting keeps the report in the same order from
    // run to run.
    std::sort(out.begin(), out.end());
    return out;
}

// Empty when the model is fine, otherwise what is wrong with it.
std::string checkModel(const fs::path& file, const std::set<std::string>& materials) {
    tinygltf::TinyGLTF loader;
    tinygltf::Model model;
    std::string err, warn;
    if (!loader.LoadBinaryFromFile(&model, &err, &warn, file.string())) return "tinygltf refused it: " + err;
    // A warning fails the model even though loading succeeded.
    if (!warn.empty()) return "tinygltf warned: " + warn;
    for (const auto& mesh : model.meshes) {
        for (const auto& prim : mesh.primitives) {
            // tinygltf leaves the index at -1 when the primitive names no material, so this has to
            // come before the lookup below.
            if (prim.material < 0) return "mesh " + mesh.name + " has a primitive without a material";
            const std::string& name = model.materials[prim.material].name;
            // The name must equal a material file's stem: "rock" needs materials/rock.json.
            if (!materials.count(name)) return "mesh " + mesh.name + " uses material " + name + " with no material file";
            auto pos = prim.attributes.find("POSITION");
            if (pos == prim.attributes.end()) return "mesh " + mesh.name + " has no POSITION";
            const auto& acc = model.accessors[pos->second];
            const auto& view = model.bufferViews[acc.bufferView];
            // A position is three 4-byte floats, hence 12 bytes per vertex. With a view offset of
            // 64, an accessor offset of 0 and 100 vertices, the sum is 1264, so a buffer of 1264
            // bytes passes and one of 1263 fails.
            if (view.byteOffset + acc.byteOffset + acc.count * 12 > model.buffers[view.buffer].data.size())
                return "mesh " + mesh.name + ": positions run past the buffer";
        }
    }
    if (model.scenes.empty() || model.scenes[0].nodes.empty()) return "no scene with nodes";
    return {};
}

std::string checkTexture(const fs::path& file) {
    int w = 0, h = 0, channels = 0;
    // The final 0 asks for no channel conversion; channels receives the count found in the file.
    unsigned char* pixels = stbi_load(file.string().c_str(), &w, &h, &channels, 0);
    if (!pixels) return std::string("stb_image refused it: ") + stbi_failure_reason();
    stbi_image_free(pixels);
    // Grey (1) and grey with alpha (2) images decode but are rejected here.
    if (w <= 0 || h <= 0 || (channels != 3 && channels != 4)) return "unexpected size or channel count";
    return {};
}

// Searches depth first and stops at the first match, so a reporter on a nested child counts. A
// missing "children" key becomes an empty array, which ends the recursion.
bool carriesCrashReporter(const nlohmann::json& objects) {
    if (!objects.is_array()) return false;
    for (const auto& object : objects) {
        if (!object.is_object()) continue;
        for (const auto& component : object.value("components", nlohmann::json::array()))
            if (component.is_object() && component.value("type", "") == "CrashReporter") return true;
        if (carriesCrashReporter(object.value("children", nlohmann::json::array()))) return true;
    }
    return false;
}

std::string checkShippedScene(const fs::path& file) {
    std::ifstream in(file);
    if (!in) return "cannot be read";
    // Passing false turns off parse exceptions; bad JSON yields a discarded value instead. It must
    // be tested before value(), which throws on anything but an object.
    const nlohmann::json scene = nlohmann::json::parse(in, nullptr, false);
    if (scene.is_discarded() || !scene.is_object()) return "not a JSON object";
    if (!carriesCrashReporter(scene.value("objects", nlohmann::json::array())))
        return "a scene of the build list without a CrashReporter object: a crash there would leave no report";
    return {};
}

// The scene files build.json lists, or a problem with the list itself.
std::vector<fs::path> buildListScenes(const fs::path& scenes, std::string& problem) {
    // A file that cannot be opened reads as empty input, so it ends in the same problem text as
    // malformed JSON.
    std::ifstream in(scenes / "build.json");
    const nlohmann::json list = nlohmann::json::parse(in, nullptr, false);
    std::vector<fs::path> out;
    // The order matters: indexing a const object with an absent key is not allowed, so contains()
    // guards list["scenes"].
    if (list.is_discarded() || !list.is_object() || !list.contains("scenes") || !list["scenes"].is_array()) {
        problem = "not a build list ({\"scenes\": [FILE, ...]})";
        return out;
    }
    // Entries are resolved against the scenes directory, and those that are not strings are
    // skipped.
    for (const auto& name : list["scenes"])
        if (name.is_string()) out.push_back(scenes / name.get<std::string>());
    if (out.empty()) problem = "lists no scene";
    return out;
}

} // namespace

// Returns 2 for wrong usage, 1 when a check fails and 0 on success.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: content_check CONTENT_DIR\n";
        return 2;
    }
    const fs::path content = argv[1];
    std::set<std::string> materials;
    // Filled before the models are checked, since checkModel looks names up in it.
    for (const auto& f : filesWithExtension(content / "materials", ".json")) materials.insert(f.stem().string());
    int failures = 0, checked = 0;
    // Every call counts as one checked file; an empty problem prints nothing.
    auto report = [&](const fs::path& f, const std::string& problem) {
        ++checked;
        if (problem.empty()) return;
        ++failures;
        std::cout << f.string() << ": " << problem << "\n";
    };
    for (const auto& f : filesWithExtension(content / "models", ".glb")) report(f, checkModel(f, materials));
    for (const auto& f : filesWithExtension(content / "textures", ".png")) report(f, checkTexture(f));
    std::string listProblem;
    const std::vector<fs::path> shipped = buildListScenes(content / "scenes", listProblem);
    // build.json is counted only when it has a problem, and then shipped is empty. Three models,
    // two textures and two good scenes give 7 checked; with a broken list that becomes 6.
    if (!listProblem.empty()) report(content / "scenes" / "build.json", listProblem);
    for (const auto& f : shipped) report(f, checkShippedScene(f));
    std::cout << checked << " files checked, " << failures << " failed\n";
    return failures == 0 && checked > 0 ? 0 : 1;
}
