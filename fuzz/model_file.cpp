// Model files with arbitrary bytes, as a .glb and as a .gltf text: each is loaded into meshes or
// refused with a std::runtime_error that names the file. Anything else — a crash, a hang, another
// exception, a mesh whose indices point past its vertices, an empty result — is a finding.
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "fuzz_support.h"
#include "backends/gl/gl_model.h"

namespace fs = std::filesystem;

namespace {

void loadOrRefuse(const fs::path& file) {
    std::vector<render::ModelPart> parts;
    try {
        parts = render::loadModel(file.string());
    } catch (const std::runtime_error& e) {
        const std::string message = e.what();
        if (message.find(file.string()) == std::string::npos) fuzzing::finding("a refusal that does not name the file: " + message);
        return;
    }
    if (parts.empty()) fuzzing::finding("a model accepted with nothing in it");
    for (const render::ModelPart& p : parts) {
        if (p.slot < 0) fuzzing::finding("a negative material slot");
        for (std::uint32_t i : p.mesh.indices)
            if (i >= p.mesh.vertices.size()) fuzzing::finding("an index past the vertices was accepted");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fs::path folder = fuzzing::scratchFolder("model");
    fuzzing::writeFile(folder / "fuzz.glb", data, size);
    loadOrRefuse(folder / "fuzz.glb");
    fuzzing::writeFile(folder / "fuzz.gltf", data, size);
    loadOrRefuse(folder / "fuzz.gltf");
    return 0;
}
