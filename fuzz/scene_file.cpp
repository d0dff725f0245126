// Scene and prefab files with arbitrary bytes: each input is read as a scene file and as a prefab a
// fixed scene places. A file is either loaded (then a few frames run) or refused with the loader's
// message; anything else — a crash, a hang, another exception, a parser's raw message — is a finding.
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "app/session.h"
#include "engine/scenes.h"
#include "fuzz_support.h"
#include "harness/scenario_probe.h"

namespace fs = std::filesystem;

namespace {

struct Content {
    fs::path root = fuzzing::scratchFolder("scene");
    Content() {
        fs::create_directories(root / "scenes");
        fs::create_directories(root / "prefabs");
        // The real prefabs, so inputs can place them.
        std::error_code ec;
        for (const fs::path from : {fs::path(CITYDRIVE_SOURCE_DIR "/content/prefabs"),
                                    fs::path(CITYDRIVE_SOURCE_DIR "/tests/fixtures/content/prefabs")})
            for (const auto& e : fs::directory_iterator(from, ec))
                fs::copy_file(e.path(), root / "prefabs" / e.path().filename(), fs::copy_options::overwrite_existing, ec);
        std::ofstream(root / "scenes" / "placing.json") << R"({"name": "Placing", "objects": [{"prefab": "fuzz", "name": "Copy"}]})";
    }
};

void loadAndRun(app::Session& session, const fs::path& file) {
    engine::SceneEntry entry;
    try {
        entry = session.loader().entryForFile(file);
        session.loader().prepare(entry, session.registry()); // the checks, with their own messages
    } catch (const engine::SceneError& e) {
        fuzzing::checkMessage(e.what());
        return;
    }
    try {
        session.loadNow(entry);
    } catch (const engine::SceneError& e) {
        fuzzing::checkMessage(e.what());
        return;
    }
    for (int i = 0; i < 3; ++i) session.frame();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Content content;
    fuzzing::writeFile(content.root / "scenes" / "fuzz.json", data, size);
    fuzzing::writeFile(content.root / "prefabs" / "fuzz.json", data, size);
    app::Session session(content.root);
    app::registerScenarioKinds(session.registry());
    session.world().log().setEcho(false);
    session.readContent();
    loadAndRun(session, content.root / "scenes" / "fuzz.json");
    loadAndRun(session, content.root / "scenes" / "placing.json");
    return 0;
}
