/*
 * Turns a glTF file into triangle meshes with their material slot and colour. loadModel() checks
 * and reads the file and has tinygltf parse it; addNode() then walks the node tree, multiplying
 * matrices downward, and addPrimitive() bakes the result into the vertices of a ModelPart.
 * Accessor data is reached through read() and readIndex(), which have elementAt() check the
 * offsets. Broken data throws from any depth of the walk, and loadModel() puts the model's path
 * before the message.
 */
#include "backends/gl/gl_model.h"

#include "engine/content_file.h"
#include "engine/plain_file.h"
#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string_view>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <tiny_gltf.h>

namespace render {
namespace {

glm::mat4 nodeMatrix(const tinygltf::Node& n) {
    // A full matrix takes the place of the separate parts. glTF stores it column by column, as glm
    // does, so the 16 numbers go over in order.
    if (n.matrix.size() == 16) {
        glm::mat4 m;
        for (int i = 0; i < 16; ++i) glm::value_ptr(m)[i] = float(n.matrix[std::size_t(i)]);
        return m;
    }
    // Built as translation * rotation * scale, so a point is scaled first and moved last; a part
    // the node leaves out counts as identity.
    glm::mat4 m(1.0f);
    if (n.translation.size() == 3)
        m = glm::translate(m, glm::vec3(n.translation[0], n.translation[1], n.translation[2]));
    // glTF keeps a quaternion as x, y, z, w, while glm's constructor takes w first.
    if (n.rotation.size() == 4)
        m *= glm::mat4_cast(
            glm::quat(float(n.rotation[3]), float(n.rotation[0]), float(n.rotation[1]), float(n.rotation[2])));
    if (n.scale.size() == 3) m = glm::scale(m, glm::vec3(n.scale[0], n.scale[1], n.scale[2]));
    return m;
}

// Where element i of an accessor begins, when all `width` bytes of it lie inside the buffer.
// Offsets come from the file, so the sums are checked: one near the top would wrap to a small number.
std::optional<std::size_t> elementAt(const tinygltf::BufferView& view, const tinygltf::Accessor& a, std::size_t i,
                                     std::size_t stride, std::size_t width, std::size_t bufferSize) {
    std::size_t at = 0, step = 0;
    // at > bufferSize is tested before the subtraction, which could otherwise wrap. With a
    // 100-byte buffer and a width of 12, at = 88 passes and 89 fails, as only 11 bytes remain.
    if (__builtin_add_overflow(view.byteOffset, a.byteOffset, &at) || __builtin_mul_overflow(i, stride, &step) ||
        __builtin_add_overflow(at, step, &at) || at > bufferSize || width > bufferSize - at)
        return std::nullopt;
    return at;
}

// Element i of an accessor as floats (count components), whatever its stored type.
template <int N>
glm::vec<N, float> read(const tinygltf::Model& model, const tinygltf::Accessor& a, std::size_t i) {
    // A reference of -1 becomes a huge index here, so at() throws instead of reading outside the
    // vector.
    const tinygltf::BufferView& view = model.bufferViews.at(std::size_t(a.bufferView));
    const tinygltf::Buffer& buffer = model.buffers.at(std::size_t(view.buffer));
    const std::size_t stride = a.ByteStride(view) > 0 ? std::size_t(a.ByteStride(view)) : sizeof(float) * N;
    const auto at = elementAt(view, a, i, stride, sizeof(float) * N, buffer.data.size());
    // Only float components are taken; integer ones are refused rather than converted.
    if (a.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT || !at)
        throw std::runtime_error("an attribute is not stored as floats inside its buffer");
    glm::vec<N, float> v;
    std::memcpy(&v, buffer.data.data() + *at, sizeof(float) * N);
    return v;
}

std::uint32_t readIndex(const tinygltf::Model& model, const tinygltf::Accessor& a, std::size_t i) {
    const tinygltf::BufferView& view = model.bufferViews.at(std::size_t(a.bufferView));
    const tinygltf::Buffer& buffer = model.buffers.at(std::size_t(view.buffer));
    // An unknown component type gives a size of -1 and ends in the exception below. Indices are
    // read as tightly packed, so the size is also the stride.
    const int size = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(a.componentType));
    const auto at =
        size > 0 ? elementAt(view, a, i, std::size_t(size), std::size_t(size), buffer.data.size()) : std::nullopt;
    if (!at) throw std::runtime_error("an index lies outside its buffer");
    const unsigned char* p = buffer.data.data() + *at;
    if (size == 1) return *p;
    if (size == 2) return std::uint32_t(p[0] | (p[1] << 8));
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void addPrimitive(const tinygltf::Model& model, const tinygltf::Primitive& prim, const glm::mat4& m,
                  std::vector<ModelPart>& out) {
    // -1 is a mode left unset, which glTF takes as triangles.
    if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != -1) return; // lines and points are not drawn
    auto pos = prim.attributes.find("POSITION");
    if (pos == prim.attributes.end()) return;
    const tinygltf::Accessor& pa = model.accessors.at(std::size_t(pos->second));
    const tinygltf::Accessor* na = nullptr;
    const tinygltf::Accessor* ua = nullptr;
    if (auto n = prim.attributes.find("NORMAL"); n != prim.attributes.end())
        na = &model.accessors.at(std::size_t(n->second));
    if (auto u = prim.attributes.find("TEXCOORD_0"); u != prim.attributes.end())
        ua = &model.accessors.at(std::size_t(u->second));

    ModelPart part;
    // A primitive without a material (-1) goes to slot 0 and keeps the colour a new ModelPart has.
    part.slot = std::max(0, prim.material);
    if (prim.material >= 0 && std::size_t(prim.material) < model.materials.size()) {
        const auto& f = model.materials[std::size_t(prim.material)].pbrMetallicRoughness.baseColorFactor;
        if (f.size() == 4) part.baseColour = {f[0], f[1], f[2], f[3]};
    }
    // The inverse transpose keeps normals perpendicular to the surface when a node scales its axes
    // unequally, where m itself would tilt them.
    const glm::mat3 normalM = glm::transpose(glm::inverse(glm::mat3(m)));
    // Negating x takes glTF's right-handed space to the left-handed one used here; positions and
    // normals must both get it.
    const glm::vec3 mirror{-1, 1, 1};
    for (std::size_t i = 0; i < pa.count; ++i) {
        Vertex v;
        v.position = glm::vec3(m * glm::vec4(read<3>(model, pa, i), 1.0f)) * mirror;
        v.normal = na ? glm::normalize(normalM * read<3>(model, *na, i)) * mirror : glm::vec3(0, 1, 0);
        v.uv = ua ? read<2>(model, *ua, i) : glm::vec2(0);
        part.mesh.vertices.push_back(v);
    }
    if (prim.indices >= 0) {
        const tinygltf::Accessor& ia = model.accessors.at(std::size_t(prim.indices));
        for (std::size_t i = 0; i < ia.count; ++i) part.mesh.indices.push_back(readIndex(model, ia, i));
    } else {
        // Without indices the vertices come in threes, so counting 0, 1, 2 and on gives the same
        // triangles.
        for (std::size_t i = 0; i < pa.count; ++i) part.mesh.indices.push_back(std::uint32_t(i));
    }
    // Must come before windAlongNormals(), which looks vertices up unchecked.
    for (std::uint32_t idx : part.mesh.indices)
        if (idx >= part.mesh.vertices.size()) throw std::runtime_error("an index points past the vertices");
    // Triangles from a node with a mirroring scale arrive wound the other way and are turned here.
    part.mesh.windAlongNormals();
    out.push_back(std::move(part));
}

void addNode(const tinygltf::Model& model, int index, const glm::mat4& parent, std::vector<ModelPart>& out, int depth) {
    // The depth limit also ends a node that is its own descendant, which would otherwise recurse
    // without end.
    if (index < 0 || std::size_t(index) >= model.nodes.size() || depth > 64)
        throw std::runtime_error("a node reference is broken");
    const tinygltf::Node& n = model.nodes[std::size_t(index)];
    // The parent stands on the left, so a point goes through its own node first, then each
    // ancestor.
    const glm::mat4 m = parent * nodeMatrix(n);
    if (n.mesh >= 0)
        for (const auto& prim : model.meshes.at(std::size_t(n.mesh)).primitives) addPrimitive(model, prim, m, out);
    for (int c : n.children) addNode(model, c, m, out, depth + 1);
}

// Buffers a model names by file are read from its own folder only, and only plain files: a model
// from outside must not read the rest of the disk, nor hang on a device or a pipe.
bool readBesideModel(std::vector<unsigned char>* out, std::string* err, const std::string& file, void* folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // Links and ".." are resolved before comparing, so a link leading out of the folder counts as
    // outside. For folder /m/car, /m/car/a.bin gives a.bin and is read; /m/b.bin gives ../b.bin
    // and is refused.
    const fs::path inside = fs::weakly_canonical(file, ec).lexically_relative(*static_cast<const fs::path*>(folder));
    const engine::FileBytes read = ec || inside.empty() || *inside.begin() == ".."
                                       ? engine::FileBytes{{}, "outside"}
                                       : engine::readPlainFile(file, engine::kMaxModelFileBytes);
    if (!read.problem.empty()) {
        if (err) *err += "the buffer file " + file + " is not a plain file in the model's folder";
        return false;
    }
    out->assign(read.bytes.begin(), read.bytes.end());
    return true;
}

// Whether a file is there, without opening it (opening a pipe waits for a writer).
bool fileIsThere(const std::string& file, void*) {
    std::error_code ec;
    return std::filesystem::exists(file, ec);
}

// The loader's own words, said plainly where the file is not a binary glTF at all.
std::string whyUnreadable(const std::string& bytes, bool binary, std::string err) {
    if (binary && !bytes.starts_with("glTF")) return "not a glTF binary model (such a file begins with \"glTF\")";
    while (!err.empty() && std::isspace(static_cast<unsigned char>(err.back()))) err.pop_back();
    return err.empty() ? "cannot be read" : err;
}

} // namespace

std::vector<ModelPart> loadModel(const std::string& path, const std::string& contentRoot) {
    if (const std::string outside = engine::outsideRootProblem(contentRoot, path); !outside.empty())
        throw std::runtime_error("model " + path + ": " + outside);
    const engine::FileBytes file = engine::readPlainFile(path, engine::kMaxModelFileBytes);
    if (!file.problem.empty()) throw std::runtime_error("model " + path + ": " + file.problem);
    tinygltf::TinyGLTF loader;
    tinygltf::Model model;
    std::string err, warn;
    std::error_code ec;
    // Resolved the same way as the buffer paths in readBesideModel(), or the comparison there
    // could fail. The loader is handed a pointer to it, so it must live until loading ends.
    const std::filesystem::path folder =
        std::filesystem::weakly_canonical(std::filesystem::path(path).parent_path(), ec);
    loader.SetFsCallbacks({&fileIsThere, &tinygltf::ExpandFilePath, &readBesideModel, &tinygltf::WriteWholeFile,
                           const_cast<std::filesystem::path*>(&folder)});
    const bool binary = path.size() > 4 && path.compare(path.size() - 4, 4, ".glb") == 0;
    const std::string base = std::filesystem::path(path).parent_path().string();
    // Parsed from the bytes already read; base is the folder where the loader looks for buffers
    // named by file.
    const bool ok = binary ? loader.LoadBinaryFromMemory(&model, &err, &warn,
                                                         reinterpret_cast<const unsigned char*>(file.bytes.data()),
                                                         static_cast<unsigned>(file.bytes.size()), base)
                           : loader.LoadASCIIFromString(&model, &err, &warn, file.bytes.data(),
                                                        static_cast<unsigned>(file.bytes.size()), base);
    if (!ok) throw std::runtime_error("model " + path + ": " + whyUnreadable(file.bytes, binary, err));
    std::vector<ModelPart> parts;
    try {
        // With no default scene (-1) the first one is used.
        const int scene = model.defaultScene >= 0 ? model.defaultScene : 0;
        if (!model.scenes.empty())
            for (int root : model.scenes.at(std::size_t(scene)).nodes) addNode(model, root, glm::mat4(1.0f), parts, 0);
        else
            for (std::size_t i = 0; i < model.nodes.size(); ++i) addNode(model, int(i), glm::mat4(1.0f), parts, 0);
    } catch (const std::exception& e) {
        // Also covers the out_of_range thrown by at() on a bad reference, which would not name the
        // model.
        throw std::runtime_error("model " + path + ": " + e.what());
    }
    // Primitives that are not triangles or have no positions add no part, so a model of only those
    // ends here.
    if (parts.empty()) throw std::runtime_error("model " + path + ": no triangles in it");
    return parts;
}

} // namespace render
