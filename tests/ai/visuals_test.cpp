// Looks only: visible wheels following physics wheels, fixed-angle spins per physics step,
// the steady spin of GiroEfecto, texture scrolling from the game clock, and the wheel pairs as
// scenes write them.
#include <gtest/gtest.h>

#include "ai/GeneralRotation.h"
#include "ai/GiroEfecto.h"
#include "ai/UVScroller_C.h"
#include "ai/WheelMeshes.h"
#include "ai_test_world.h"
#include "render/mesh_renderer.h"

using ai_test::AiWorld;

namespace {

// The dot of two unit quaternions is the cosine of half the angle between them, hence the
// doubling: a 90 degree turn gives 0.707, acos 45, result 90. The abs is needed because q and -q
// are the same rotation, and the min keeps a dot rounded just above 1 from making acos return NaN.
float angleBetween(const glm::quat& a, const glm::quat& b) {
    return glm::degrees(2.0f * std::acos(std::min(1.0f, std::abs(glm::dot(glm::normalize(a), glm::normalize(b))))));
}

} // namespace

TEST(AiWheelMeshes, VisibleWheelsTakeThePhysicsWheelPoseAndHalfPairsAreSkipped) {
    AiWorld ai;
    CarPropEngine* car = nullptr;
    WheelMeshes* meshes = nullptr;
    engine::SceneObject *full = nullptr, *half = nullptr, *gone = nullptr;
    ai.load("TestTrack", [&](engine::World& w) {
        ai_support::addBox(w, "Ground", {0, -0.5f, 0}, {400, 1, 400});
        auto& path = ai_support::buildPath(w, "Path", ai_test::straightAhead(8));
        car = &ai_support::buildAiCar(w, "IA1", {0, 0, 0}, 0, &path);
        full = &w.createObject("Full");
        half = &w.createObject("Half");
        // Placed away from the origin, so that a pose written to it by mistake would show.
        half->transform().setPosition({7, 7, 7});
        gone = &w.createObject("Gone");
        meshes = &car->object().addComponent<WheelMeshes>();
        // One pair of each kind: complete, wheel without mesh, mesh without wheel, and one that is
        // complete until its mesh object is destroyed below.
        meshes->_vehicleWheels = {{car->wheelFR, full->handle()}, {car->wheelFL, {}}, {{}, half->handle()},
                                  {car->wheelRL, gone->handle()}};
    });
    // Destroyed after the load, so the fourth pair goes into the run holding a handle whose object
    // is gone.
    ai.world.destroy(*gone);
    ai.seconds(3);
    car->wheelFR->steerAngle = 20; // steering shows too
    ai.seconds(0.5);
    glm::vec3 p;
    glm::quat q;
    car->wheelFR->getWorldPose(p, q);
    EXPECT_LT(glm::distance(full->transform().position(), p), 1e-4f);
    EXPECT_LT(angleBetween(full->transform().rotation(), q), 0.01f);
    // Compared with the body as well: a mesh that merely rode along with the car would keep the
    // car's own rotation and give an angle near 0.
    EXPECT_GT(angleBetween(full->transform().rotation(), car->transform().rotation()), 1.0f) << "spun and steered";
    EXPECT_EQ(half->transform().position(), glm::vec3(7, 7, 7)) << "only a mesh: untouched";
}

TEST(AiGeneralRotation, TurnsByItsAnglesOnEveryPhysicsStepAboutItsOwnAxes) {
    // Degrees turned about x, y and z in one physics step.
    struct Row {
        glm::vec3 speeds;
    };
    // The zero row must stand still. The last row mixes three axes, so it also depends on the
    // order in which the turns are combined.
    for (const Row r : {Row{{0, 0, 0}}, Row{{-15, 0, 0}}, Row{{0, 10, 0}}, Row{{5, -7, 3}}}) {
        engine::World w;
        auto& o = w.createObject("Wheel");
        // A starting yaw makes the object's own axes differ from the world's; from an unturned
        // start both would give the same result.
        o.transform().setEulerAngles({0, 30, 0});
        const glm::quat start = o.transform().localRotation();
        auto& spin = o.addComponent<GeneralRotation>();
        spin.rotationSpeedX = r.speeds.x;
        spin.rotationSpeedY = r.speeds.y;
        spin.rotationSpeedZ = r.speeds.z;
        w.time().setTimeScale(0.5f); // per step, whatever the time scale
        // Twelve frames last 0.2 s and the halved clock makes 0.1 s of them. Fewer steps but the
        // full angle in each is what the row expects.
        w.runFrames(12, 1.0f / 60.0f); // 0.1 s of game time: five physics steps
        glm::quat expected = start;
        // Multiplying on the right turns about the object's own axes. For the row {0, 10, 0} five
        // steps add 50 degrees to the starting 30, a yaw of 80.
        for (int i = 0; i < 5; ++i) expected = expected * engine::quatFromEuler(r.speeds);
        EXPECT_LT(angleBetween(o.transform().localRotation(), expected), 0.01f) << r.speeds.x << "," << r.speeds.y;
    }
}

TEST(AiGiroEfecto, SpinsAtFiftyDegreesASecondPerUnit) {
    struct Row {
        int masRotacion;
        float degreesAfterOneSecond;
    };
    // The sign of masRotacion gives the direction: -2 makes -100 degrees. The angles stay under
    // 180 either way because angleBetween sees only the final orientation, where a whole extra
    // turn would go unnoticed.
    for (const Row r : {Row{1, 50}, Row{0, 0}, Row{-2, -100}, Row{3, 150}}) {
        engine::World w;
        auto& o = w.createObject("Coin");
        auto& giro = o.addComponent<GiroEfecto>();
        giro.masRotacion = r.masRotacion;
        w.runFrames(60, 1.0f / 60.0f);
        const glm::quat expected = engine::quatFromEuler({0, r.degreesAfterOneSecond, 0});
        EXPECT_LT(angleBetween(o.transform().localRotation(), expected), 0.05f) << r.masRotacion;
    }
}

TEST(AiUVScroller, OffsetIsTheGameClockTimesSpeedTimesTheRates) {
    struct Row {
        float scrollSpeed;
        glm::vec2 rates;
        bool custom;
    };
    // The rows cover one axis on the main texture, both axes with a negative rate on a named
    // texture, and a speed of zero.
    for (const Row r : {Row{1, {0.5f, 0}, false}, Row{2, {0.1f, -0.3f}, true}, Row{0, {1, 1}, false}}) {
        engine::World w;
        auto& o = w.createObject("Water");
        auto& renderer = o.addComponent<render::MeshRenderer>();
        renderer.materials.push_back({"Water"});
        auto& scroll = o.addComponent<UVScroller_C>();
        scroll.scrollSpeed = r.scrollSpeed;
        scroll.MainoffsetX = r.rates.x;
        scroll.MainoffsetY = r.rates.y;
        scroll.UseCustomTex = r.custom;
        // Set in each row, though used only where UseCustomTex is true; the first row would find
        // no offset on _MainTex if the name alone decided.
        scroll.CustomTexName = "_DetailTex";
        w.runFrames(30, 1.0f / 60.0f);
        // Taken from the world's clock, not from a written 0.5 s, so rounding in the clock does
        // not count as an error. In the second row t is 0.5 * 2 = 1 and the offset (0.1, -0.3).
        const float t = static_cast<float>(w.time().time()) * r.scrollSpeed;
        const std::string property = r.custom ? "_DetailTex" : "_MainTex";
        EXPECT_LT(glm::distance(renderer.textureOffset(0, property), r.rates * t), 1e-5f) << property;
        // With the time scale at 0 the frames still run but time() stands still, so the offset has
        // to stay exactly equal.
        w.time().setTimeScale(0);
        const glm::vec2 held = renderer.textureOffset(0, property);
        w.runFrames(30, 1.0f / 60.0f);
        EXPECT_EQ(renderer.textureOffset(0, property), held) << "a paused clock holds the texture";
        if (r.scrollSpeed == 0) {
            EXPECT_EQ(held, glm::vec2(0, 0));
        }
    }
}

namespace {

// Resolves object names in a world, the way the scene loader does.
struct NamesInWorld : engine::FieldContext {
    engine::World& world;
    explicit NamesInWorld(engine::World& w) : world(w) {}
    // Throws where the name is unknown, so a caller gets no null. The error carries only the
    // message; the JSON place the test expects is added by the field that is reading.
    engine::SceneObject& resolveObject(std::string_view path) override {
        if (auto o = world.find(path)) return *o;
        throw engine::FieldError("no object '" + std::string(path) + "'");
    }
    // Assets and calls play no part in a wheel pair, so both checks accept whatever they get.
    void checkAsset(engine::AssetKind, std::string_view) override {}
    void checkCall(engine::SceneObject&, std::string_view, std::optional<int>) override {}
};

} // namespace

TEST(AiWheelInstance, ReadsAndWritesAsAPairOfReferencesAndNamesWhatIsWrong) {
    engine::World w;
    auto& wheel = w.createObject("WheelFL");
    // Only WheelFL gets a physics wheel; Plain stays without one for the first refused row.
    wheel.addComponent<physics::PhysicsWheel>();
    w.createObject("MeshFL");
    w.createObject("Plain");
    NamesInWorld names(w);
    engine::ComponentRegistry registry;
    registry.add<WheelMeshes>();
    const engine::FieldInfo* field = registry.find("WheelMeshes")->field("_vehicleWheels");
    ASSERT_NE(field, nullptr);
    WheelMeshes meshes;

    // The second pair has no wheel. Reading accepts it and complete() tells it apart, so a half
    // pair is no error in a scene.
    field->read(meshes, engine::Json::parse(R"([{"_wheelCollider": {"ref": "WheelFL"}, "_wheelMesh": {"ref": "MeshFL"}},
                                                 {"_wheelMesh": {"ref": "MeshFL"}}])"), names);
    ASSERT_EQ(meshes._vehicleWheels.size(), 2u);
    EXPECT_TRUE(meshes._vehicleWheels[0].complete());
    EXPECT_FALSE(meshes._vehicleWheels[1].complete());
    EXPECT_EQ(field->write(meshes)[0], engine::Json::parse(R"({"_wheelCollider": {"ref": "WheelFL"}, "_wheelMesh": {"ref": "MeshFL"}})"));

    // `where` must equal the error's JSON path, while `says` need only occur in its message.
    struct Bad {
        const char* json;
        const char* where;
        const char* says;
    };
    for (const Bad& b : {Bad{R"([{"_wheelCollider": {"ref": "Plain"}}])", "/0/_wheelCollider/ref", "no component"},
                         Bad{R"([{"_wheelMesh": {"ref": "Nowhere"}}])", "/0/_wheelMesh", "Nowhere"},
                         Bad{R"([{"wheel": {"ref": "MeshFL"}}])", "/0/wheel", "unknown member 'wheel'"},
                         Bad{R"([3])", "/0", "object"}}) {
        try {
            field->read(meshes, engine::Json::parse(b.json), names);
            ADD_FAILURE() << b.json << " was accepted";
        } catch (const engine::FieldError& e) {
            EXPECT_EQ(e.where, b.where) << b.json;
            EXPECT_NE(std::string(e.what()).find(b.says), std::string::npos) << e.what();
        }
    }
    // The two pairs read at the start survive four refusals, the list that fails at its first item
    // included, so a failed read may neither empty nor partly fill the field.
    EXPECT_EQ(meshes._vehicleWheels.size(), 2u) << "a refused value leaves the field as it was";
}
