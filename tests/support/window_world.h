// A game world with a real window, for the drawing tests. Without a display the tests skip and
// say so — unless CITYDRIVE_REQUIRE_DISPLAY is set (the CTest run under xvfb-run), where a
// window that cannot be made is a failure.
#pragma once
#include <chrono>
#include <string>
#include <thread>
#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "backends/window/game_window.h"
#include "render/camera.h"
#include "backends/gl/gl_renderer.h"
#include "render/material.h"
#include "render/mesh_renderer.h"
#include "support/game_world.h"
#include "ui/ui.h"

namespace testing_support {

struct WindowWorld : GameWorld {
    render::MaterialLibrary materials;
    std::unique_ptr<platform::GameWindow> window;
    bool touchPads = false;
    float renderScale = 1.0f;
    bool verbose = false;
    bool developer = false;
    std::string contentRoot = CITYDRIVE_SOURCE_DIR "/content"; // the renderer reads models and textures only from here

    // False (having skipped or failed the test) when no window can be made.
    bool open(glm::ivec2 size = {1280, 720}) {
        world.provide(materials);
        const bool required = std::getenv("CITYDRIVE_REQUIRE_DISPLAY") != nullptr;
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !required) return false;
        platform::GameWindowOptions o;
        o.window.width = size.x;
        o.window.height = size.y;
        o.window.vsync = false;
        o.contentRoot = contentRoot;
        o.touchPads = touchPads;
        o.renderScale = renderScale; // pinned: a picture must not depend on how loaded the machine is
        o.verbose = verbose;
        o.developer = developer;
        // A virtual display on a machine under load now and then turns a connection away; the game
        // would refuse to draw off-screen instead, so the suite asks again a few times.
        for (int attempt = 1;; ++attempt) {
            try {
                window = std::make_unique<platform::GameWindow>(world, o);
                break;
            } catch (const platform::WindowError& e) {
                if (attempt < 5 && std::string(e.what()).find("could not be reached") != std::string::npos) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(200 * attempt));
                    continue;
                }
                if (required) ADD_FAILURE() << e.what();
                return false;
            }
        }
        window->setKeepPixels(true);
        return true;
    }

    void material(const std::string& name, glm::vec4 colour, glm::vec4 emission = {0, 0, 0, 0}) {
        materials.add({name, colour, "", emission, {}});
    }
    engine::SceneObject& mesh(const std::string& name, const std::string& shape, const std::string& mat,
                              glm::vec3 position, glm::vec3 scale = {1, 1, 1}) {
        auto& o = world.createObject(name);
        auto& r = o.addComponent<render::MeshRenderer>();
        r.mesh.name = shape;
        r.materials = {engine::MaterialAsset{mat}};
        o.transform().setLocalPosition(position);
        o.transform().setLocalScale(scale);
        return o;
    }
    render::Camera& camera(const std::string& name, glm::vec3 position, glm::vec3 euler) {
        auto& o = world.createObject(name);
        o.transform().setLocalPosition(position);
        o.transform().setLocalEulerAngles(euler);
        return o.addComponent<render::Camera>();
    }
    engine::SceneObject& canvas() {
        auto& o = world.createObject("Canvas");
        o.addComponent<ui::Canvas>();
        o.addComponent<ui::Rect>();
        auto& r = *o.getComponent<ui::Rect>();
        r.anchorMin = {0, 0};
        r.anchorMax = {1, 1};
        r.size = {0, 0};
        return o;
    }
    // A UI object under parent at a centred rectangle of the reference resolution.
    engine::SceneObject& element(engine::SceneObject& parent, const std::string& name, glm::vec2 position, glm::vec2 size) {
        auto& o = world.createObject(name, &parent);
        auto& r = o.addComponent<ui::Rect>();
        r.position = position;
        r.size = size;
        return o;
    }

    // With CITYDRIVE_TEST_SHOTS=DIR every test's last picture is kept there as TEST.png.
    void draw(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            if (const char* dir = std::getenv("CITYDRIVE_TEST_SHOTS"); dir && i == frames - 1 && !window->screenshotPending())
                window->screenshotNextFrame(std::string(dir) + "/" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png");
            window->frame(1.0f / 60.0f);
            testing_ads::stepTo(ads, world.time().unscaledTime());
        }
    }
    glm::ivec2 size() const { return window->lastPixelsSize(); }
    glm::vec3 pixel(int x, int y) const {
        const auto& p = window->lastPixels();
        const std::size_t i = (std::size_t(y) * size().x + x) * 4;
        return glm::vec3(p[i], p[i + 1], p[i + 2]) / 255.0f;
    }
    glm::vec3 pixel(glm::vec2 at) const { return pixel(int(at.x), int(at.y)); }
    // Where a world point shows in the picture of the given camera.
    glm::vec2 project(const render::Camera& cam, glm::vec3 world) const {
        const float aspect = float(size().x) / float(size().y);
        const glm::vec4 clip = render::projectionMatrix(cam, aspect) * render::viewMatrix(cam.object().transform()) * glm::vec4(world, 1);
        const glm::vec2 ndc = glm::vec2(clip) / clip.w;
        return {(ndc.x * 0.5f + 0.5f) * size().x, (0.5f - ndc.y * 0.5f) * size().y};
    }
};

#define OPEN_WINDOW_OR_SKIP(w, ...)                                                                   \
    if (!(w).open(__VA_ARGS__)) {                                                                    \
        if (::testing::Test::HasFailure()) return;                                                   \
        GTEST_SKIP() << "no display to open a window on (run the suite under xvfb-run -a)";          \
    }

} // namespace testing_support
