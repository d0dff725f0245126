// Material files: every key optional, a bad value refused with the file and its JSON path.
#include <gtest/gtest.h>

#include "engine/error.h"
#include "render/material_file.h"

// Parses short JSON texts with render::parseMaterial and checks both outcomes: the fields of an
// accepted material, and the message of the engine::EngineError thrown for a refused one. The
// arguments are the name the material must have, the JSON text, and the file label that starts
// each message.
TEST(MaterialFile, ReadsColourTextureEmissionAndOffsets) {
    const render::Material m = render::parseMaterial(
        "road", R"({"name": "road", "colour": [0.5, 0.5, 0.5], "texture": "asphalt", "emission": [1, 1, 0, 1],
                    "textureOffsets": {"_MainTex": [0.25, 0]}})", "road.json");
    EXPECT_EQ(m.name, "road");
    EXPECT_EQ(m.colour, glm::vec4(0.5f, 0.5f, 0.5f, 1.0f)) << "alpha 1 when left out";
    EXPECT_EQ(m.texture, "asphalt");
    EXPECT_EQ(m.emission, glm::vec4(1, 1, 0, 1));
    EXPECT_EQ(m.textureOffsets.at("_MainTex"), glm::vec2(0.25f, 0));
    // An empty object is enough, and leaves the colour opaque white: glm::vec4(1) sets all four
    // parts to 1.
    EXPECT_EQ(render::parseMaterial("plain", "{}", "plain.json").colour, glm::vec4(1));
}

TEST(MaterialFile, BadValuesAreRefusedWithTheirPath) {
    struct Case {
        const char* text;
        const char* says;
    } cases[] = {
        {R"({"colour": [1, 0]})", "m.json: /colour: expected [r, g, b] or [r, g, b, a]"},
        {R"({"colour": [1, "x", 0]})", "m.json: /colour/1: expected a number"},
        {R"({"texture": 4})", "m.json: /texture: expected a texture name"},
        {R"({"textureOffsets": {"_MainTex": [1]}})", "m.json: /textureOffsets/_MainTex: expected [x, y]"},
        {R"({"name": "other"})", "m.json: /name: expected the file's own name \"m\""},
        {R"({"shine": 1})", "m.json: /shine: unknown material setting"},
        {R"({"colour": )", "m.json: not valid JSON"},
    };
    for (const Case& c : cases) {
        try {
            render::parseMaterial("m", c.text, "m.json");
            // Reached only when nothing was thrown. It records the failure without leaving the
            // loop, so the remaining cases still run.
            ADD_FAILURE() << c.text << " was accepted";
        } catch (const engine::EngineError& e) {
            // A substring match, so the message may carry more detail around the expected text.
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
}
