// The glTF loader against files from outside: a good triangle loads (mirrored into the engine's
// space), and files whose numbers point outside their own data are refused with the file's name,
// offsets near the top of the address range included (they once wrapped round to a small number),
// buffer files outside the model's folder or that are not plain files, and a model that is a link
// to a file outside the content folder (refused unread, none of its bytes quoted).
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <stdexcept>
#include <sys/stat.h>

#include "platform/temp_folder.h"
#include "backends/gl/gl_model.h"

namespace {

// One triangle, three float positions in a 36-byte base64 buffer, optionally indexed by three bytes.
std::string triangle(const std::string& positionOffset, const std::string& count = "3", const std::string& indexOffset = "",
                     const std::string& bufferUri = "") {
    const std::string buffer = bufferUri.empty() ? "data:application/octet-stream;base64,"
                                                   "AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAAAAECAA==" // 9 floats, 0 1 2, a pad
                                                 : bufferUri;
    const std::string indices = indexOffset.empty() ? "" : R"(, "indices": 1)";
    const std::string indexAccessor =
        indexOffset.empty() ? "" : fmt::format(R"(, {{"bufferView": 1, "byteOffset": {}, "componentType": 5121, "count": 3, "type": "SCALAR"}})", indexOffset);
    return fmt::format(R"({{"asset": {{"version": "2.0"}}, "scenes": [{{"nodes": [0]}}], "nodes": [{{"mesh": 0}}],
        "meshes": [{{"primitives": [{{"attributes": {{"POSITION": 0}}{}}}]}}],
        "buffers": [{{"byteLength": 40, "uri": "{}"}}],
        "bufferViews": [{{"buffer": 0, "byteOffset": 0, "byteLength": 36}}, {{"buffer": 0, "byteOffset": 36, "byteLength": 3}}],
        "accessors": [{{"bufferView": 0, "byteOffset": {}, "componentType": 5126, "count": {}, "type": "VEC3"}}{}]}})",
                       indices, buffer, positionOffset, count, indexAccessor);
}

} // namespace

TEST(ModelFile, AGoodTriangleLoadsMirroredAndIndexed) {
    testing_support::TempFolder t;
    testing_support::writeBytes(t / "tri.gltf", triangle("0", "3", "0"));
    const auto parts = render::loadModel((t / "tri.gltf").string());
    ASSERT_EQ(parts.size(), 1u);
    ASSERT_EQ(parts[0].mesh.vertices.size(), 3u);
    EXPECT_EQ(parts[0].mesh.vertices[1].position, glm::vec3(-1, 0, 0)) << "x mirrored";
    EXPECT_EQ(parts[0].mesh.indices, (std::vector<std::uint32_t>{0, 1, 2}));
}

TEST(ModelFile, NumbersThatPointOutsideTheFilesDataAreRefusedNamingTheFile) {
    struct Case {
        const char* name;
        std::string text;
        const char* says;
        bool linkedOutside = false; // the model is a link to a file of this text outside the content folder
    } cases[] = {
        {"positions past the buffer's end", triangle("0", "4"), "an attribute is not stored as floats inside its buffer"},
        {"a position offset that wraps round", triangle("18446744073709551612", "1"), "an attribute is not stored as floats inside its buffer"},
        {"an index offset that wraps round", triangle("0", "3", "18446744073709551615"), "an index lies outside its buffer"},
        {"random bytes as a binary model", std::string("\x13\x99\x02\x7f garbage, not glTF", 22), "not a glTF binary model"},
        {"a buffer file outside the model's folder", triangle("0", "3", "", "../outside.bin"), "is not a plain file in the model's folder"},
        {"a device as the buffer file", triangle("0", "3", "", "zero.bin"), "is not a plain file in the model's folder"},
        {"a pipe as the buffer file", triangle("0", "3", "", "pipe.bin"), "is not a plain file in the model's folder"},
        {"a good model reached through a link out of the content", triangle("0", "3", "0"), "leads outside the content folder", true},
        {"random bytes reached through a link out of the content", "SECRET-BYTES not glTF", "leads outside the content folder", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempFolder t;
        const auto content = t / "content", models = content / "models";
        std::filesystem::create_directories(models);
        testing_support::writeBytes(content / "outside.bin", std::string(40, '\0')); // readable, but not the model's
        ASSERT_EQ(::mkfifo((models / "pipe.bin").c_str(), 0600), 0);                // would block a reader forever
        std::filesystem::create_symlink("/dev/zero", models / "zero.bin");           // endless
        const auto file = models / (c.text[0] == '{' ? "bad.gltf" : "bad.glb");
        if (c.linkedOutside) {
            testing_support::writeBytes(t / "elsewhere", c.text);
            std::filesystem::create_symlink(t / "elsewhere", file);
        } else {
            testing_support::writeBytes(file, c.text);
        }
        try {
            render::loadModel(file.string(), content.string());
            ADD_FAILURE() << "loaded";
        } catch (const std::runtime_error& e) {
            const std::string what = e.what();
            EXPECT_EQ(what.rfind("model " + file.string() + ": ", 0), 0u) << what;
            EXPECT_NE(what.find(c.says), std::string::npos) << what;
            EXPECT_EQ(what.find("SECRET"), std::string::npos) << "bytes of the outside file quoted: " << what;
        }
    }
}
