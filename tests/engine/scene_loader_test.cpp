// Scene files: every field type, reference form, prefab override and binding from a fixture
// scene, and every kind of bad input refused with the message it prints.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/clip_length.h"
#include "engine/engine.h"
#include "engine/scene_loader.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

const fs::path kFixtures = fs::path(CITYDRIVE_SOURCE_DIR) / "tests/fixtures/content";

// Carries one field for each type a scene can set, plus operations for bindings to call. The
// defaults mostly differ from what the fixture is expected to hold, so a field the loader skips
// shows up as a failed comparison.
class Probe : public Component {
    CITYDRIVE_COMPONENT(Probe)
public:
    bool flag = false;
    int count = 0;
    float speed = 0;
    std::string label;
    glm::vec3 offset{0};
    glm::vec2 size{0};
    glm::vec4 tint{1};
    Rotation turn;
    LayerMask mask;
    MeshAsset mesh;
    MaterialAsset material;
    TextureAsset texture;
    AudioClipAsset clip;
    // The handles are written in a scene as references by object name or path. For partner the
    // reference still names an object, and the loader has to pick the Probe on it; an object
    // without one is refused.
    Handle<SceneObject> target;
    Handle<SceneObject> anchored;
    Handle<Probe> partner;
    std::vector<int> numbers;
    std::vector<Handle<SceneObject>> waypoints;
    std::vector<Binding> onClick;

    // Left out of describe, so a scene has no key for it. It only counts what Hit and Add did,
    // which lets a test tell which calls arrived.
    int hits = 0;
    void Hit() { ++hits; }
    void Add(int n) { hits += n; }
    void Load(int index) { scenes().load(index); }

    // The strings are the keys and operation names that scene files use, so renaming one here
    // breaks the fixture scene and the expected messages. CallArg::BuildIndex says what the number
    // given to Load means, which lets the loader check it against the build list while the scene
    // loads, before anything is clicked.
    static void describe(ComponentType<Probe>& t) {
        t.field("flag", &Probe::flag).field("count", &Probe::count).field("speed", &Probe::speed)
            .field("label", &Probe::label).field("offset", &Probe::offset).field("size", &Probe::size).field("tint", &Probe::tint)
            .field("turn", &Probe::turn).field("mask", &Probe::mask).field("mesh", &Probe::mesh)
            .field("material", &Probe::material).field("texture", &Probe::texture).field("clip", &Probe::clip)
            .field("target", &Probe::target).field("anchored", &Probe::anchored).field("partner", &Probe::partner)
            .field("numbers", &Probe::numbers).field("waypoints", &Probe::waypoints).field("onClick", &Probe::onClick)
            .call("Hit", &Probe::Hit).call("Add", &Probe::Add).call("Load", &Probe::Load, CallArg::BuildIndex);
    }
};

// Has neither fields nor operations, which gives the messages that list what a kind offers their
// "none" form.
class Plain : public Component {
    CITYDRIVE_COMPONENT(Plain)
};

// Fields that declare the values they take, a reference it cannot do without, and two it can but
// which a scene almost surely means to set.
class Strict : public Component {
    CITYDRIVE_COMPONENT(Strict)
public:
    float mass = 1;
    glm::vec3 size{1};
    int reward = 0;
    // Cases about another Strict field still set button, so that their scene has a single thing
    // wrong and the message can be compared whole.
    Handle<SceneObject> button;
    Handle<SceneObject> lamp;
    std::vector<Handle<SceneObject>> signs;
    // Empty because only the check of its argument is tested: CallArg::Amount makes the loader
    // refuse a negative sum, such as -1000000, before any call.
    void Buy(int) {}
    static void describe(ComponentType<Strict>& t) {
        // above(0) shuts out 0 itself, while atLeast(0) lets it in. On a vector the limit holds
        // for each component, and the message points at the one that breaks it: size [1, -2, 1] is
        // reported at size/1.
        t.field("mass", &Strict::mass).above(0).field("size", &Strict::size).atLeast(0)
            .field("reward", &Strict::reward).atLeast(0)
            .field("button", &Strict::button).required("the button it hides")
            .field("lamp", &Strict::lamp).expected("the lamp it switches on")
            .field("signs", &Strict::signs).expected("the signs it lights")
            .call("Buy", &Strict::Buy, CallArg::Amount);
    }
};

// Text of `depth` objects, each the only child of the one before.
std::string nestedChildren(int depth, const std::string& innermost = R"({"name": "C"})") {
    // depth counts the wrapping objects, so with the default innermost the text holds depth + 1 of
    // them: nestedChildren(2) is two wrappers around one plain object. innermost is pasted in as
    // it is, which lets a caller end the chain with a prefab reference instead.
    std::string s;
    for (int i = 0; i < depth; ++i) s += R"({"name": "C", "children": [)";
    s += innermost;
    for (int i = 0; i < depth; ++i) s += "]}";
    return s;
}

const char* kept(std::string text) {
    // BadCase holds bare char pointers, so texts built at run time need an owner that lives until
    // the tests have run. Each string sits in its own allocation because a short one may store its
    // characters inside the string object; a plain vector of strings would move those as it grows
    // and leave earlier pointers dangling.
    static std::vector<std::unique_ptr<std::string>> texts;
    texts.push_back(std::make_unique<std::string>(std::move(text)));
    return texts.back()->c_str();
}

std::string repeated(const std::string& part, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += part;
    return s;
}

AssetCatalogue fixtureAssets() {
    AssetCatalogue a;
    a.add(AssetKind::Mesh, "box", "models/box.glb");
    a.add(AssetKind::Material, "paint_red", "materials/paint_red.json");
    // The one texture name here is what the "missing asset" case counts on: 'mapp' has to be close
    // enough to 'map' for the message to suggest it.
    a.add(AssetKind::Texture, "map", "textures/map.png");
    a.add(AssetKind::AudioClip, "horn", "audio/horn.wav");
    return a;
}

// A world with Probe and Plain registered and a loader installed, but no scene loaded yet. Members
// are built in the order they are declared, so assets has to stay above loader, whose constructor
// takes it.
struct LoadedWorld {
    World world;
    ComponentRegistry registry;
    AssetCatalogue assets = fixtureAssets();
    SceneLoader loader;

    explicit LoadedWorld(const fs::path& content) : loader(content, assets) {
        world.log().setEcho(false);
        registry.add<Probe>();
        registry.add<Plain>();
        // The registry is filled and handed to the world before the loader goes in. Once install
        // has run, the build list can be read from world.scenes(), as the first test does straight
        // after construction.
        world.provide(registry);
        loader.install(world);
    }
    // Looks among inactive objects too, since the fixture has some, such as Later and
    // Street/Car/Roof. A wrong path throws with the path in the text, so the test fails with a
    // readable reason instead of going on with a null pointer.
    SceneObject& object(std::string_view path) {
        SceneObject* o = world.findIncludingInactive(path);
        if (!o) throw std::runtime_error("no object " + std::string(path));
        return *o;
    }
    // For objects known to carry a Probe; a path to one without it is a mistake in the test.
    Probe& probe(std::string_view path) { return *object(path).getComponent<Probe>(); }
};

// Compares by distance because rotations pass through float trigonometry: a forward turned by 90
// degrees has a component that comes out as a tiny number rather than exactly 0.
bool near(const glm::vec3& a, const glm::vec3& b) { return glm::length(a - b) < 1e-4f; }

} // namespace

TEST(SceneLoader, BuildListNamesEachSceneByItsFile) {
    LoadedWorld w(kFixtures);
    const auto& list = w.world.scenes().buildList();
    // An assertion rather than an expectation, since the lines below index the list and must not
    // run on a shorter one.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, "Fields");
    EXPECT_EQ(list[1].name, "Empty");
    EXPECT_EQ(fs::path(list[1].file).filename(), "empty.json");
}

TEST(SceneLoader, ObjectPropertiesAndEveryFieldTypeAreSet) {
    LoadedWorld w(kFixtures);
    // switchScene reports failure by its result, so the test has to stop here when it is false;
    // the lookups below need the scene's objects. The entry is dereferenced at once, which needs
    // "Fields" to be in the build list.
    ASSERT_TRUE(w.world.switchScene(*w.world.scenes().entry("Fields")));
    EXPECT_EQ(w.world.scenes().activeName(), "Fields");

    SceneObject& holder = w.object("Holder");
    EXPECT_EQ(holder.tag(), "Player");
    EXPECT_EQ(holder.layer(), 8);
    EXPECT_TRUE(near(holder.transform().localPosition(), {1, 2, 3}));
    EXPECT_TRUE(near(holder.transform().localScale(), {2, 2, 2}));
    EXPECT_TRUE(near(holder.transform().forward(), {1, 0, 0})) << "yaw 90 turns +z to +x";

    Probe& p = w.probe("Holder");
    EXPECT_TRUE(p.flag);
    EXPECT_EQ(p.count, -7);
    EXPECT_FLOAT_EQ(p.speed, 2.5f);
    EXPECT_EQ(p.label, "line one\nline two");
    EXPECT_TRUE(near(p.offset, {0.5f, -1, 4}));
    EXPECT_EQ(p.size, glm::vec2(640, 360));
    EXPECT_EQ(p.tint, glm::vec4(1, 0.5f, 0.25f, 0.75f));
    // The field stores a quaternion, so it is turned back into angles in degrees before it is
    // compared with what the scene says.
    EXPECT_TRUE(near(eulerFromQuat(p.turn.value), {10, 20, 30}));
    // One bit per layer: layers 0, 3 and 31 give 1 + 8 + 2147483648. Layer 31 takes the top bit,
    // which is why the shifted 1 is unsigned.
    EXPECT_EQ(p.mask.bits, (1u << 0) | (1u << 3) | (1u << 31));
    EXPECT_EQ(p.mesh.name, "box");
    EXPECT_EQ(p.material.name, "paint_red");
    EXPECT_EQ(p.texture.name, "map");
    EXPECT_EQ(p.clip.name, "horn");
    EXPECT_EQ(p.numbers, (std::vector<int>{1, 2, 3}));
}

TEST(SceneLoader, ReferencesResolveByNameByPathAnchoredAndToLaterObjects) {
    LoadedWorld w(kFixtures);
    ASSERT_TRUE(w.world.switchScene(*w.world.scenes().entry("Fields")));
    Probe& p = w.probe("Holder");
    // Compares addresses, not names, so a reference that found a different object with the same
    // name would fail.
    EXPECT_EQ(p.target.get(), &w.object("Later")) << "an object later in the file, inactive";
    EXPECT_EQ(p.anchored.get(), &w.object("Street"));
    EXPECT_EQ(p.partner.get(), &w.probe("Street/Car/Front")) << "the component of the field's kind";
    ASSERT_EQ(p.waypoints.size(), 2u);
    EXPECT_EQ(p.waypoints[0].get(), &w.object("Street"));
    EXPECT_EQ(p.waypoints[1].get(), &w.object("Later"));
}

TEST(SceneLoader, PrefabInstancesTakeTheirOverridesAndKeepTheRest) {
    LoadedWorld w(kFixtures);
    ASSERT_TRUE(w.world.switchScene(*w.world.scenes().entry("Fields")));
    SceneObject& car = w.object("Street/Car");
    EXPECT_EQ(car.tag(), "Enemy") << "from the prefab";
    EXPECT_TRUE(near(car.transform().localPosition(), {5, 0, 0})) << "overridden";
    Probe& body = w.probe("Street/Car");
    EXPECT_EQ(body.count, 11) << "field overridden";
    EXPECT_EQ(body.label, "car body") << "field kept";
    // The override is matched to the prefab's Probe by kind and changes that one. Were it added
    // instead, the car would carry two and getComponent would have to choose.
    EXPECT_EQ(car.components().size(), 1u) << "an override of a kind the prefab has does not add one";

    EXPECT_EQ(w.probe("Street/Car/Front").label, "overridden front");
    EXPECT_FLOAT_EQ(w.probe("Street/Car/Front").speed, 1.0f) << "from the nested wheel prefab";
    EXPECT_EQ(w.object("Street/Car/Front").layer(), 2);
    EXPECT_EQ(w.probe("Street/Car/Back").label, "wheel");
    EXPECT_TRUE(near(w.object("Street/Car/Back").transform().localPosition(), {0, 0, -1.5f}));

    SceneObject& roof = w.object("Street/Car/Roof");
    EXPECT_FALSE(roof.activeSelf()) << "a child the prefab lacks is added";
    // Layers 1 and 2: 2 + 4 = 6.
    EXPECT_EQ(w.probe("Street/Car/Roof").mask.bits, 6u);

    EXPECT_EQ(w.probe("Street/Plain").count, 4);
    // Roof was added to Street/Car alone. An override must not reach the prefab itself, or this
    // instance would show a third child.
    EXPECT_EQ(w.object("Street/Plain").children().size(), 2u);
    // Both Street/Car and Street/Plain have a child named Front. A search of the whole scene could
    // give each the same one, so a name written in a prefab is first looked up among the objects
    // of its own instance; the check on body.partner below is the other half of the pair.
    EXPECT_EQ(w.probe("Street/Plain").partner.get(), &w.probe("Street/Plain/Front"))
        << "a reference written in a prefab finds its own instance's object first";
    EXPECT_EQ(body.partner.get(), &w.probe("Street/Car/Front"));
    EXPECT_EQ(body.target.get(), &car) << "a prefab names its own root by its name in the prefab file";
    // This instance is called Plain and the other Car, yet both reach their own root through the
    // one name in the prefab file. Renaming an instance therefore must not break references
    // written inside the prefab.
    EXPECT_EQ(w.probe("Street/Plain").target.get(), &w.object("Street/Plain"));
}

TEST(SceneLoader, BindingsCallTheTargetsOperationAndInactiveObjectsStayAsleep) {
    LoadedWorld w(kFixtures);
    ASSERT_TRUE(w.world.switchScene(*w.world.scenes().entry("Fields")));
    Probe& p = w.probe("Holder");
    Probe& later = w.probe("Later");
    // Later is inactive from the start, so it must be found with its fields set and still not be
    // awake.
    EXPECT_FALSE(later.awake());
    EXPECT_FALSE(later.enabled()) << "the reserved \"enabled\" key";
    ASSERT_EQ(p.onClick.size(), 2u);
    // Keeps "no argument written" apart from an argument of 0, which is why arg is optional.
    EXPECT_FALSE(p.onClick[0].arg.has_value());
    EXPECT_EQ(p.onClick[1].arg, 3);
    for (const Binding& b : p.onClick) EXPECT_TRUE(w.registry.invoke(b));
    // Hit adds 1 and Add with 3 adds 3, so both calls arrived, once each. The target is asleep and
    // disabled at this point, and that does not stop a binding from calling it.
    EXPECT_EQ(later.hits, 4);
}

TEST(AssetCatalogue, ScanFindsFilesByStemInEachKindsFolder) {
    // The process id keeps test processes that run at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("citydrive-assets-" + std::to_string(::getpid()));
    fs::create_directories(dir / "models");
    fs::create_directories(dir / "audio");
    // Empty files will do, because scan goes by folder, stem and extension and leaves the contents
    // alone. Each temporary stream closes its file at the end of the statement, before the scan.
    std::ofstream(dir / "models/car.glb") << "";
    std::ofstream(dir / "models/readme.txt") << "";
    std::ofstream(dir / "audio/horn.ogg") << "";
    const AssetCatalogue a = AssetCatalogue::scan(dir);
    EXPECT_TRUE(a.find(AssetKind::Mesh, "car"));
    EXPECT_FALSE(a.find(AssetKind::Mesh, "readme"));
    EXPECT_TRUE(a.find(AssetKind::AudioClip, "horn"));
    EXPECT_FALSE(a.find(AssetKind::Texture, "horn")) << "kinds do not mix";

    // 1.5 s of 8 kHz mono 16-bit PCM, with an extra chunk before the data.
    std::ofstream wav(dir / "audio/beep.wav", std::ios::binary);
    // WAV numbers are stored with the lowest byte first. Shifting the bytes out one by one gives
    // that order on any machine: 8000, which is 0x1F40, goes out as 40 1F 00 00.
    auto u32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) wav.put(static_cast<char>((v >> (8 * i)) & 0xff)); };
    auto u16 = [&](std::uint16_t v) { wav.put(static_cast<char>(v & 0xff)); wav.put(static_cast<char>(v >> 8)); };
    // 12000 samples at 8000 a second last 1.5 s; in bytes, 24000 of data at 16000 a second.
    const std::uint32_t samples = 12000;
    // The size after "RIFF" covers all that follows it: 4 for "WAVE", 24 for the fmt chunk (8 of
    // header, 16 of body), 12 for LIST, 8 for the data header and 24000 of samples, 24048 in all.
    // A change to any chunk below has to be carried into this sum.
    wav.write("RIFF", 4); u32(4 + 24 + 12 + 8 + samples * 2); wav.write("WAVE", 4);
    // The body in order: format 1 for PCM, 1 channel, 8000 samples a second, 16000 bytes a second,
    // 2 bytes per sample frame, 16 bits per sample. The byte rate has to stay the product of the
    // others: 8000 * 1 * 2.
    wav.write("fmt ", 4); u32(16); u16(1); u16(1); u32(8000); u32(16000); u16(2); u16(16);
    // The length is odd on purpose. Chunks start at even offsets, so a zero byte follows the
    // three, and the length field does not count it. A reader that skips just 3 bytes lands one
    // short and does not recognise "data".
    wav.write("LIST", 4); u32(3); wav.write("abc", 3); wav.put(0);
    wav.write("data", 4); u32(samples * 2);
    for (std::uint32_t i = 0; i < samples; ++i) u16(0);
    // This stream is a named variable and would otherwise stay open to the end of the test, with
    // samples possibly still in its buffer when wavSeconds reads the file.
    wav.close();
    ASSERT_TRUE(wavSeconds(dir / "audio/beep.wav").has_value());
    EXPECT_FLOAT_EQ(*wavSeconds(dir / "audio/beep.wav"), 1.5f);
    EXPECT_FALSE(wavSeconds(dir / "audio/horn.ogg").has_value()) << "not a wav file";
    EXPECT_FALSE(wavSeconds(dir / "audio/missing.wav").has_value());
    fs::remove_all(dir);
}

// ---------------------------------------------------------------- bad input

namespace {

// A content folder of its own per case: scenes/bad.json, an optional prefab and build list.
struct BadCase {
    // Also becomes the test's name, with each character other than a letter or digit turned into
    // an underscore, so two cases must still differ after that.
    const char* what;
    const char* scene;
    const char* expected; // the whole message, with FILE for the scene file's path
    // Null means the file is not written at all. A prefab text goes to prefabs/part.json, so the
    // scene has to ask for it as "part".
    const char* prefab = nullptr;
    const char* buildList = nullptr;
};

class BadInput : public ::testing::TestWithParam<BadCase> {
protected:
    fs::path dir = fs::temp_directory_path() / ("citydrive-bad-" + std::to_string(::getpid()));
    // good.json is the scene that must survive the refusal. Its single object, Keeper, is what the
    // object count at the end of the test is measured against.
    void SetUp() override {
        fs::create_directories(dir / "scenes");
        fs::create_directories(dir / "prefabs");
        std::ofstream(dir / "scenes/good.json") << R"({"name": "Good", "objects": [{"name": "Keeper"}]})";
    }
    // Cases run in one process share the same folder path. Without the removal, a part.json or
    // build.json from one case would still be there for the next.
    void TearDown() override { fs::remove_all(dir); }
    static void write(const fs::path& p, const char* text) { std::ofstream(p) << text; }
};

std::string replaced(std::string s, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text, so a replacement that contains the searched
    // text is not replaced again: "a" to "aa" ends instead of growing for ever. from must not be
    // empty, since an empty text is found at every position.
    for (auto at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) s.replace(at, from.size(), to);
    return s;
}

} // namespace

TEST_P(BadInput, IsRefusedWithOneMessageAndTheRunningSceneStays) {
    const BadCase& c = GetParam();
    // All files are on disk before the loader is made and installed, so a build list given by the
    // case is already there to be read.
    write(dir / "scenes/bad.json", c.scene);
    if (c.prefab) write(dir / "prefabs/part.json", c.prefab);
    if (c.buildList) write(dir / "scenes/build.json", c.buildList);
    // Brought into the form the messages use, with redundant parts removed and forward slashes,
    // because the comparison below is of the whole text.
    const std::string file = (dir / "scenes/bad.json").lexically_normal().generic_string();
    // FILE stands for the scene and DIR for the content folder. An error inside a prefab is
    // reported under the prefab's own path, so those messages start with DIR.
    const std::string expected = replaced(replaced(c.expected, "FILE", file), "DIR", dir.lexically_normal().generic_string());

    World world;
    world.log().setEcho(false);
    ComponentRegistry registry;
    registry.add<Probe>();
    registry.add<Plain>();
    registry.add<Strict>();
    world.provide(registry);
    AssetCatalogue assets = fixtureAssets();
    SceneLoader loader(dir, assets);
    loader.install(world);
    // entryForFile takes a path, so neither scene has to be in a build list; most cases have none.
    // Without a running scene the last three checks would have nothing to compare.
    ASSERT_TRUE(world.switchScene(loader.entryForFile(dir / "scenes/good.json")));

    std::string message;
    // A refusal comes by one of two ways. entryForFile reads the scene's name and throws when it
    // cannot, as for text that is not JSON; later errors make switchScene return false and fill in
    // message. Both end in the same string. A scene that was accepted would leave it empty and
    // fail the comparison too.
    try {
        EXPECT_FALSE(world.switchScene(loader.entryForFile(dir / "scenes/bad.json"), &message)) << c.what;
    } catch (const SceneError& e) {
        message = e.what(); // the scene's name itself is unreadable
    }
    EXPECT_EQ(message, expected) << c.what;
    EXPECT_EQ(world.scenes().activeName(), "Good") << c.what;
    EXPECT_TRUE(world.find("Keeper")) << c.what;
    EXPECT_EQ(world.objects().size(), 1u) << c.what << ": nothing of the refused scene is left";
}

// Paths in the messages count from 0. The repeat counts follow from the limits. Of 64 levels, the
// root, "objects" and its first object use 3, and each /children/0 adds 2, so 31 steps reach level
// 65. The label's outer list is level 6, and 59 more make 65. Through the prefab, 20 objects stand
// above its root, which is the 21st, and 12 children below make 33 against a limit of 32. In "not
// JSON" the text has 28 characters, so its end is column 29.
INSTANTIATE_TEST_SUITE_P(
    SceneLoader, BadInput,
    ::testing::Values(
        BadCase{"not JSON", R"({"name": "Bad", "objects": [)",
                "FILE: not valid JSON: parse error at line 1, column 29: syntax error while parsing value - "
                "unexpected end of input; expected '[', '{', or a literal"},
        BadCase{"number too large", R"({"name": "Bad", "objects": [{"name": "A", "position": [1e999, 0, 0]}]})",
                "FILE: not valid JSON: number overflow parsing '1e999'"},
        BadCase{"no name", R"({"objects": []})", "FILE: /name: a scene needs \"name\": a non-empty string"},
        BadCase{"unknown kind", R"({"name": "Bad", "objects": [{"name": "A", "components": [{"type": "Prob"}]}]})",
                "FILE: /objects/0/components/0/type: unknown component kind 'Prob' (did you mean 'Probe'?)"},
        BadCase{"unknown kind, nothing close", R"({"name": "Bad", "objects": [{"name": "A", "components": [{"type": "Mision"}]}]})",
                "FILE: /objects/0/components/0/type: unknown component kind 'Mision'"},
        BadCase{"unknown field",
                R"({"name": "Bad", "objects": [{"name": "A"}, {"name": "B", "components": [{"type": "Plain"}, {"type": "Plain"}, {"type": "Plain", "cuentatras": 3}]}]})",
                "FILE: /objects/1/components/2/cuentatras: Plain has no field 'cuentatras' (its fields: none)"},
        BadCase{"a key given twice",
                R"({"name": "Bad", "objects": [{"name": "A"}, {"name": "B", "components": [{"type": "Probe", "speed": 1, "count": 2, "speed": 3}]}]})",
                "FILE: /objects/1/components/0/speed: this key is given twice in the same object; keep one"},
        BadCase{"unknown object key", R"({"name": "Bad", "objects": [{"name": "A", "colour": 3}]})",
                "FILE: /objects/0/colour: unknown key 'colour' in an object (expected name, tag, layer, active, "
                "position, rotation, scale, components, children, prefab)"},
        BadCase{"wrong type", R"({"name": "Bad", "objects": [{"name": "A", "components": [{"type": "Probe", "speed": "fast"}]}]})",
                "FILE: /objects/0/components/0/speed: Probe.speed: expected a number, got a string"},
        BadCase{"fraction for an int", R"({"name": "Bad", "objects": [{"name": "A", "components": [{"type": "Probe", "count": 1.5}]}]})",
                "FILE: /objects/0/components/0/count: Probe.count: expected a whole number within 32 bits, got 1.5"},
        BadCase{"wrong element in a list", R"({"name": "Bad", "objects": [{"name": "A", "components": [{"type": "Probe", "numbers": [1, true]}]}]})",
                "FILE: /objects/0/components/0/numbers/1: Probe.numbers: expected a whole number, got a boolean"},
        BadCase{"short vector", R"({"name": "Bad", "objects": [{"name": "A", "position": [1, 2]}]})",
                "FILE: /objects/0/position: expected [x, y, z], got a list"},
        BadCase{"layer out of range", R"({"name": "Bad", "objects": [{"name": "A", "layer": 32}]})",
                "FILE: /objects/0/layer: expected a layer 0-31, got 32"},
        BadCase{"reference to nothing",
                R"({"name": "Bad", "objects": [{"name": "A", "components": [{"type": "Probe", "target": {"ref": "Nowhere/B"}}]}]})",
                "FILE: /objects/0/components/0/target/ref: Probe.target: no object 'Nowhere/B' in this scene"},
        BadCase{"reference to an object without the kind",
                R"({"name": "Bad", "objects": [{"name": "A", "components": [{"type": "Probe", "partner": {"ref": "B"}}]}, {"name": "B"}]})",
                "FILE: /objects/0/components/0/partner/ref: Probe.partner: object 'B' has no component of the kind this field needs"},
        BadCase{"binding target is nothing",
                R"({"name": "Bad", "objects": [{"name": "A", "components": [{"type": "Probe", "onClick": [{"target": "Gone", "call": "Hit"}]}]}]})",
                "FILE: /objects/0/components/0/onClick/0/target: Probe.onClick: no object 'Gone' in this scene"},
        BadCase{"operation the target does not offer",
                R"({"name": "Bad", "objects": [{"name": "A", "components": [{"type": "Probe", "onClick": [{"target": "B", "call": "Hit"}]}]}, {"name": "B", "components": [{"type": "Plain"}]}]})",
                "FILE: /objects/0/components/0/onClick/0/call: Probe.onClick: 'B' has no component that offers the "
                "operation 'Hit' (offered there: none)"},
        BadCase{"argument the operation does not take",
                R"({"name": "Bad", "objects": [{"name": "A", "components": [{"type": "Probe", "onClick": [{"target": "A", "call": "Hit", "arg": 2}]}]}]})",
                "FILE: /objects/0/components/0/onClick/0/arg: Probe.onClick: Probe.Hit takes no argument; remove \"arg\""},
        BadCase{"missing prefab", R"({"name": "Bad", "objects": [{"name": "A"}, {"prefab": "truck"}]})",
                "FILE: /objects/1/prefab: no prefab 'truck' (expected the file DIR/prefabs/truck.json)"},
        BadCase{"prefab outside the prefab folder", R"({"name": "Bad", "objects": [{"prefab": "../scenes/good.json"}]})",
                "FILE: /objects/0/prefab: prefab '../scenes/good.json' must be a file name inside DIR/prefabs"},
        BadCase{"bad value inside a prefab", R"({"name": "Bad", "objects": [{"prefab": "part"}]})",
                "DIR/prefabs/part.json: /components/0/flag: Probe.flag: expected true or false, got a number",
                R"({"name": "Part", "components": [{"type": "Probe", "flag": 1}]})"},
        BadCase{"prefab that contains itself", R"({"name": "Bad", "objects": [{"prefab": "part"}]})",
                "DIR/prefabs/part.json: /children/0/prefab: prefab 'part.json' contains itself (part.json → part.json)",
                R"({"name": "Part", "children": [{"prefab": "part"}]})"},
        BadCase{"missing asset", R"({"name": "Bad", "objects": [{"name": "A", "components": [{"type": "Probe", "texture": "mapp"}]}]})",
                "FILE: /objects/0/components/0/texture: Probe.texture: no texture named 'mapp' (expected a file "
                "mapp{.png|.jpg|.jpeg|.tga} in content/textures/); did you mean 'map'?"},
        BadCase{"children nested 10,000 deep", kept(R"({"name": "Bad", "objects": [)" + nestedChildren(10000) + "]}"),
                kept("FILE: /objects/0" + repeated("/children/0", 31) + ": nested deeper than 64 levels of "
                     "arrays and objects; content never needs that")},
        BadCase{"a field of 100,000 nested lists",
                kept(R"({"name": "Bad", "objects": [{"name": "A", "components": [{"type": "Probe", "label": )" +
                     repeated("[", 100000) + repeated("]", 100000) + "}]}]}"),
                kept("FILE: /objects/0/components/0/label" + repeated("/0", 59) + ": nested deeper than 64 levels of "
                     "arrays and objects; content never needs that")},
        BadCase{"objects nested too deep through a prefab",
                kept(R"({"name": "Bad", "objects": [)" + nestedChildren(20, R"({"prefab": "part"})") + "]}"),
                kept("DIR/prefabs/part.json: " + repeated("/children/0", 12) + ": objects nested deeper than 32 levels "
                     "(children inside children, prefabs included)"),
                kept(nestedChildren(20))},
        BadCase{"zero mass", R"({"name": "Bad", "objects": [{"name": "A", "components": [{"type": "Strict", "button": {"ref": "A"}, "mass": 0}]}]})",
                "FILE: /objects/0/components/0/mass: Strict.mass: expected a number > 0, got 0"},
        BadCase{"negative size", R"({"name": "Bad", "objects": [{"name": "A", "components": [{"type": "Strict", "button": {"ref": "A"}, "size": [1, -2, 1]}]}]})",
                "FILE: /objects/0/components/0/size/1: Strict.size: expected a number >= 0, got -2"},
        BadCase{"negative reward", R"({"name": "Bad", "objects": [{"name": "A", "components": [{"type": "Strict", "button": {"ref": "A"}, "reward": -150}]}]})",
                "FILE: /objects/0/components/0/reward: Strict.reward: expected a number >= 0, got -150"},
        BadCase{"negative price",
                R"({"name": "Bad", "objects": [{"name": "A", "components": [{"type": "Strict", "button": {"ref": "A"}}, {"type": "Probe", "onClick": [{"target": "A", "call": "Buy", "arg": -1000000}]}]}]})",
                "FILE: /objects/0/components/1/onClick/0/arg: Probe.onClick: Strict.Buy takes a sum of coins: expected a "
                "number >= 0, got -1000000"},
        BadCase{"required reference left out", R"({"name": "Bad", "objects": [{"name": "A", "components": [{"type": "Strict"}]}]})",
                "FILE: /objects/0/components/0/button: Strict.button: needs a reference ({\"ref\": \"Name\"}): the button it hides"},
        BadCase{"required reference set to null", R"({"name": "Bad", "objects": [{"name": "A", "components": [{"type": "Strict", "button": null}]}]})",
                "FILE: /objects/0/components/0/button: Strict.button: needs a reference ({\"ref\": \"Name\"}): the button it hides"},
        BadCase{"position too large for a float", R"({"name": "Bad", "objects": [{"name": "A", "position": [0, 1e39, 0]}]})",
                "FILE: /objects/0/position/1: expected a finite number, got 1e+39 (too large for a float)"},
        BadCase{"field too large for a float", R"({"name": "Bad", "objects": [{"name": "A", "components": [{"type": "Probe", "speed": -1e39}]}]})",
                "FILE: /objects/0/components/0/speed: Probe.speed: expected a finite number, got -1e+39 (too large for a float)"},
        BadCase{"zero scale", R"({"name": "Bad", "objects": [{"name": "A", "scale": [1, 0, 1]}]})",
                "FILE: /objects/0/scale/1: a scale of 0 flattens the object to nothing; expected a number other than 0"},
        BadCase{"build index out of range",
                R"({"name": "Bad", "objects": [{"name": "A", "components": [{"type": "Probe", "onClick": [{"target": "A", "call": "Load", "arg": 1}]}]}]})",
                "FILE: /objects/0/components/0/onClick/0/arg: Probe.onClick: build index 1 is out of range: the build "
                "list has 1 scenes",
                nullptr, R"({"scenes": ["good.json"]})"}),
    [](const ::testing::TestParamInfo<BadCase>& info) {
        std::string name;
        // GoogleTest takes only letters, digits and underscores in these names: "children nested
        // 10,000 deep" becomes children_nested_10_000_deep. The cast is needed because isalnum is
        // undefined for negative values, which a plain char can hold.
        for (const char* p = info.param.what; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

// An expected reference left empty is said once, at load, naming the file, the place, the object,
// the field and what belongs there; the scene loads and runs, and the frames after say nothing. A
// scene refused for another reason says only why it was refused.
TEST(SceneLoader, AnExpectedReferenceLeftEmptyIsSaidOnceAtLoadAndTheSceneRuns) {
    const fs::path dir = fs::temp_directory_path() / ("citydrive-expected-" + std::to_string(::getpid()));
    fs::create_directories(dir / "scenes");
    const std::string file = (dir / "scenes/s.json").lexically_normal().generic_string();
    const std::string lampSaid = file + ": /objects/0/components/0/lamp: Strict.lamp on 'Tienda' is left empty; it is "
                                        "meant to hold the lamp it switches on";
    const std::string signsSaid = file + ": /objects/0/components/0/signs: Strict.signs on 'Tienda' is left empty; it is "
                                         "meant to hold the signs it lights";
    struct Case {
        const char* what;
        const char* fields; // of the Strict component
        // The whole list of lines expected above Info level, in order. With both references left
        // out, lamp comes before signs, the order in which describe declares them.
        std::vector<std::string> said;
        bool loads = true;
    } cases[] = {
        {"both set", R"("button": {"ref": "Tienda"}, "lamp": {"ref": "Tienda"}, "signs": [{"ref": "Tienda"}])", {}},
        {"lamp left out", R"("button": {"ref": "Tienda"}, "signs": [{"ref": "Tienda"}])", {lampSaid}},
        {"lamp null", R"("button": {"ref": "Tienda"}, "lamp": null, "signs": [{"ref": "Tienda"}])", {lampSaid}},
        {"signs an empty list", R"("button": {"ref": "Tienda"}, "lamp": {"ref": "Tienda"}, "signs": [])", {signsSaid}},
        {"both left out", R"("button": {"ref": "Tienda"})", {lampSaid, signsSaid}},
        {"both left out of a scene refused for its mass", R"("button": {"ref": "Tienda"}, "mass": 0)",
         {"scene 'S' refused: " + file + ": /objects/0/components/0/mass: Strict.mass: expected a number > 0, got 0"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fields are pasted in right after the type, inside the same braces, so they must be a
        // list of keys without a comma at either end. Each round overwrites the file.
        std::ofstream(dir / "scenes/s.json") << R"({"name": "S", "objects": [{"name": "Tienda", "components": [{"type": "Strict", )"
                                             << c.fields << "}]}]}";
        // A new world for each case starts with an empty log, so lines from an earlier case cannot
        // count in this one.
        World world;
        world.log().setEcho(false);
        ComponentRegistry registry;
        registry.add<Strict>();
        world.provide(registry);
        AssetCatalogue assets;
        SceneLoader loader(dir, assets);
        loader.install(world);
        EXPECT_EQ(world.switchScene(loader.entryForFile(dir / "scenes/s.json")), c.loads);
        // A warning repeated in each frame would add lines here and make the exact comparison
        // below fail.
        for (int i = 0; i < 10; ++i) world.frame(1.0f / 60.0f);
        std::vector<std::string> warnings;
        // Keeps errors as well as warnings. In the refused case the single line must be the
        // refusal for its mass, with nothing about lamp or signs beside it.
        for (const Log::Line& l : world.log().lines())
            if (l.level != Log::Level::Info) warnings.emplace_back(l.text);
        EXPECT_EQ(warnings, c.said);
        EXPECT_EQ(world.find("Tienda") != nullptr, c.loads) << "the scene runs";
    }
    fs::remove_all(dir);
}

TEST(SceneLoader, ABadBuildListIsRefusedNamingTheEntry) {
    const fs::path dir = fs::temp_directory_path() / ("citydrive-build-" + std::to_string(::getpid()));
    fs::create_directories(dir / "scenes");
    std::ofstream(dir / "scenes/a.json") << R"({"name": "A"})";
    // Same scene name as a.json under another file name: the clash to be found is between names
    // inside the files, not between paths.
    std::ofstream(dir / "scenes/b.json") << R"({"name": "A"})";
    const std::string build = (dir / "scenes/build.json").generic_string();
    AssetCatalogue assets;
    // The number in the expected path is the entry's index in the list, from 0, so it is the
    // second of two clashing scenes that gets the blame. The last list is a bare array, where an
    // object with the key "scenes" is needed.
    struct Case {
        const char* list;
        std::string expected;
    } cases[] = {
        {R"({"scenes": ["a.json", "missing.json"]})", build + ": /scenes/1: no scene file " + (dir / "scenes/missing.json").generic_string()},
        {R"({"scenes": ["a.json", "b.json"]})", build + ": /scenes/1: a second scene named 'A' (scene 0 has that name)"},
        {R"({"scenes": ["/etc/passwd"]})", build + ": /scenes/0: '/etc/passwd' must be a file name inside " + (dir / "scenes").generic_string()},
        {R"(["a.json"])", build + ": /scenes: a build list needs \"scenes\": a list of scene files, index 0 first"},
    };
    for (const Case& c : cases) {
        std::ofstream(dir / "scenes/build.json") << c.list;
        // A loader without a world is enough, since readBuildList is called directly. It reports a
        // bad list by throwing, unlike switchScene, which returns false.
        SceneLoader loader(dir, assets);
        try {
            loader.readBuildList();
            // Marks the test as failed but does not leave the loop, so the remaining lists are
            // still tried.
            ADD_FAILURE() << c.list << " was accepted";
        } catch (const SceneError& e) {
            // Compares text and not pointers, because one of the two sides is a std::string.
            EXPECT_EQ(e.what(), c.expected);
        }
    }
    fs::remove_all(dir);
}
