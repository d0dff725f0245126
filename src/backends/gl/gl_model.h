// glTF 2.0 models (.glb, .gltf) loaded with tinygltf: the node hierarchy baked into one mesh
// per primitive, each primitive with the material slot of its glTF material (the renderer's
// materials[slot] dresses it; the model's own base colour when the renderer has none there).
// glTF is right-handed with its front toward +z; x is mirrored into the engine's left-handed space.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "backends/gl/gl_mesh.h"

namespace render {

struct ModelPart {
    MeshData mesh;
    int slot = 0;
    glm::vec4 baseColour{1};
};

// Throws std::runtime_error naming the file and what is wrong with it; a file that, its links
// resolved, lies outside `contentRoot` is refused unread (an empty root lets any file be read).
std::vector<ModelPart> loadModel(const std::string& path, const std::string& contentRoot = {});

} // namespace render
