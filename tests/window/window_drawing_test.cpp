// The window draws for real: scenes built in code, drawn into a window (under Xvfb in CI), and
// pixels that must differ are compared — sky against ground, a lit box against its shadow, a
// button's colour at its rectangle and its pressed look, a label's text inside its rectangle,
// the minimap's texture, the test ad creatives.
#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>
#include <stb_image.h>

#include "platform/ads/test_ad_network.h"
#include "engine/asset_catalogue.h"
#include "backends/window/ad_creatives.h"
#include "support/window_world.h"

using testing_support::WindowWorld;

namespace {

// The weights add up to 1, so a grey of value v has luminance v and white has 1. Pure red gives
// 0.3, which counts as dark under the default threshold of darkPixels.
float luminance(glm::vec3 c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; }
// The upper limits on green and blue are what turn down white and grey, whose red is above 0.5 as
// well. The 0.5 for red leaves room for shading: a face of 0.95 red that is lit down to 0.55 still
// passes.
bool reddish(glm::vec3 c) { return c.r > 0.5f && c.g < 0.3f && c.b < 0.3f; }

// Pixels inside a window-pixel box darker than the threshold.
int darkPixels(const WindowWorld& w, glm::vec4 box, float threshold = 0.5f) {
    int n = 0;
    // The box is left, top, width and height, so z and w are sizes and not a far corner. The far
    // edges are left out, and any part of the box beyond the window is skipped without being
    // counted, since there is no pixel to read there.
    for (int y = int(box.y); y < int(box.y + box.w); ++y)
        for (int x = int(box.x); x < int(box.x + box.z); ++x)
            if (x >= 0 && y >= 0 && x < w.size().x && y < w.size().y && luminance(w.pixel(x, y)) < threshold) ++n;
    return n;
}

// An element's rectangle in window pixels, in the layout darkPixels takes. The element is resolved
// in the logical canvas and then multiplied by the scale factor: with a factor of 0.5, a logical x
// of 100 becomes pixel 50. Both canvasScale calls need the same reference size and window, or the
// logical size and the factor would belong to different layouts.
glm::vec4 boxOf(engine::SceneObject& o, glm::vec2 window) {
    const auto b = o.getComponent<ui::Rect>()->resolve(ui::canvasScale({1280, 720}, window).logical);
    const float f = ui::canvasScale({1280, 720}, window).factor;
    return glm::vec4(b.x, b.y, b.w, b.h) * f;
}

// An 8 m red box turned 27°, at `at`, and the orthographic camera 40 m over the origin that sees
// 20 m of it straight down on black: its slanted edges show how a picture's edges are drawn.
render::Camera& turnedRedBoxFromAbove(WindowWorld& w, glm::vec3 at) {
    w.material("red", {0.95f, 0.1f, 0.1f, 1}, {0.6f, 0.0f, 0.0f, 1});
    w.mesh("Box", "box", "red", at, {8, 1, 8}).transform().setLocalEulerAngles({0, 27, 0});
    auto& cam = w.camera("Top", {0, 40, 0}, {90, 0, 0});
    cam.orthographic = true;
    // This is half the height of the view, hence the 20 m seen from top to bottom. The box is 1 m
    // high and centred on `at`, so its top face lies 0.5 m above that point; the tests project
    // that height to find it.
    cam.orthographicSize = 10;
    cam.clearColour = {0, 0, 0, 1};
    return cam;
}

} // namespace

TEST(WindowDrawing, SkyAboveTheHorizonGroundBelowIt) {
    WindowWorld w;
    OPEN_WINDOW_OR_SKIP(w);
    w.material("grass", {0.3f, 0.6f, 0.25f, 1});
    w.mesh("Ground", "plane", "grass", {0, 0, 0}, {40, 1, 40});
    // Pitched 8° down, the camera has the horizon a little above the middle of the picture. The
    // samples are taken 5 pixels from the top and bottom edges, well away from that line.
    w.camera("Main", {0, 2, -30}, {8, 0, 0});
    w.draw();
    const glm::vec3 sky = w.pixel(w.size().x / 2, 5);
    const glm::vec3 ground = w.pixel(w.size().x / 2, w.size().y - 5);
    EXPECT_GT(sky.b, sky.r) << "the top of the picture is sky blue";
    EXPECT_GT(ground.g, ground.b) << "the bottom of the picture is the green ground";
    EXPECT_GT(glm::length(sky - ground), 0.3f);
}

TEST(WindowDrawing, ABoxInTheSunCastsAShadowAwayFromIt) {
    WindowWorld w;
    OPEN_WINDOW_OR_SKIP(w);
    w.material("concrete", {0.9f, 0.9f, 0.9f, 1});
    w.material("red", {0.9f, 0.1f, 0.1f, 1});
    w.mesh("Ground", "plane", "concrete", {0, 0, 0}, {10, 1, 10});
    w.mesh("Box", "box", "red", {0, 1, 0}, {2, 2, 2});
    auto& cam = w.camera("Top", {0, 25, 0}, {90, 0, 0});
    w.draw();
    // The sun is up and to the -x, -z side: the shadow falls toward +x, +z.
    const glm::vec3 shaded = w.pixel(w.project(cam, {1.4f, 0, 1.2f}));
    // The shaded point mirrored through the origin, so both lie equally far from the middle of the
    // picture. Both are clear of the box: its top edge, 1 m out and 2 m up, seen from 25 m covers
    // the ground to 25/23, about 1.09 m, short of 1.2 and 1.4.
    const glm::vec3 lit = w.pixel(w.project(cam, {-1.4f, 0, -1.2f}));
    EXPECT_GT(luminance(lit) - luminance(shaded), 0.15f) << "lit " << luminance(lit) << ", shaded " << luminance(shaded);
    EXPECT_TRUE(reddish(w.pixel(w.project(cam, {0, 2, 0}))));
}

TEST(WindowDrawing, AMaterialChangeFromCodeShowsOnTheNextFrame) {
    WindowWorld w;
    OPEN_WINDOW_OR_SKIP(w);
    w.material("white", {1, 1, 1, 1});
    auto& box = w.mesh("Box", "box", "white", {0, 0, 5}, {3, 3, 3});
    w.camera("Main", {0, 0, 0}, {0, 0, 0});
    // Drawing once before the change matters: a renderer that kept the first frame's colour would
    // pass if the override were set before any drawing. The middle pixel looks at the box's near
    // face, 3.5 m in front of the camera.
    w.draw();
    const glm::vec3 before = w.pixel(w.size() / 2);
    box.getComponent<render::MeshRenderer>()->setColourOverride(0, glm::vec4(0.1f, 0.2f, 0.9f, 1));
    w.draw();
    const glm::vec3 after = w.pixel(w.size() / 2);
    EXPECT_GT(before.r, 0.4f);
    EXPECT_LT(after.r, before.r - 0.2f);
    EXPECT_GT(after.b, after.r);
}

TEST(WindowDrawing, AGltfModelDrawsItsNodesWithTheirMaterialSlots) {
    WindowWorld w;
    // Set before the window opens, as touchPads and renderScale are in the tests further down.
    w.contentRoot = CITYDRIVE_SOURCE_DIR "/tests/fixtures/window";
    OPEN_WINDOW_OR_SKIP(w);
    engine::AssetCatalogue assets;
    assets.add(engine::AssetKind::Mesh, "two_blocks", CITYDRIVE_SOURCE_DIR "/tests/fixtures/window/models/two_blocks.glb");
    w.world.provide(assets);
    w.material("green", {0.1f, 0.8f, 0.1f, 1});
    auto& model = w.mesh("Model", "two_blocks", "green", {0, 0, 0}); // slot 0 green, slot 1 the model's blue
    auto& cam = w.camera("Main", {0, 0.5f, -6}, {0, 0, 0});
    cam.orthographic = true; // no sky: the black clear colour around the model
    cam.orthographicSize = 3;
    cam.clearColour = {0, 0, 0, 1};
    w.draw();
    const glm::vec3 body = w.pixel(w.project(cam, {0, 0, -0.5f}));
    const glm::vec3 side = w.pixel(w.project(cam, {-2, 0, -0.5f})); // the model's left, on the screen's left
    EXPECT_GT(body.g, body.r + 0.2f) << "slot 0 takes the renderer's material";
    EXPECT_GT(side.b, side.r + 0.2f) << "slot 1 keeps the model's own colour";
    // Together with the blue found at x = -2, this black pixel tells a correct model from one
    // mirrored left to right, which would have its blue here.
    EXPECT_LT(glm::length(w.pixel(w.project(cam, {2, 0, -0.5f}))), 0.1f) << "nothing on the right";

    // The renderer held one material, for slot 0. A second entry reaches slot 1, which had fallen
    // back to the colour stored in the model.
    model.getComponent<render::MeshRenderer>()->materials.push_back(engine::MaterialAsset{"green"});
    w.draw();
    const glm::vec3 sideNow = w.pixel(w.project(cam, {-2, 0, -0.5f}));
    EXPECT_GT(sideNow.g, sideNow.b) << "a second material dresses the child's primitive";
}

TEST(WindowDrawing, AButtonShowsItsColourAtItsRectangleAndDarkensWhilePressed) {
    WindowWorld w;
    OPEN_WINDOW_OR_SKIP(w);
    auto& canvas = w.canvas(); // no camera: the UI over black
    auto& b = w.element(canvas, "Go", {200, -100}, {240, 80});
    b.addComponent<ui::Image>().colour = {0.1f, 0.8f, 0.2f, 1};
    int clicks = 0;
    // The count is read straight after releaseAt, with no draw between, so the click has to arrive
    // by the time that call returns and not on a later frame.
    b.addComponent<ui::Button>().listeners.add([&] { ++clicks; });
    w.draw();
    const glm::vec4 box = boxOf(b, w.size());
    const glm::vec2 centre{box.x + box.z / 2, box.y + box.w / 2};
    const glm::vec3 normal = w.pixel(centre);
    EXPECT_NEAR(normal.g, 0.8f, 0.05f);
    EXPECT_LT(w.pixel(box.x - 10, box.y + box.w / 2).g, 0.5f) << "outside the rectangle";

    // The button has no caption, so its centre is plain colour and can be compared from one state
    // to the next. With the normal green near 0.8, the pressed one has to be below about 0.7 and
    // the disabled one below about 0.6.
    w.window->pointer().move(centre);
    w.window->pressAt(centre);
    w.draw();
    EXPECT_LT(w.pixel(centre).g, normal.g - 0.1f) << "the pressed look";
    w.window->releaseAt(centre);
    EXPECT_EQ(clicks, 1);

    b.getComponent<ui::Button>()->interactable = false;
    w.draw();
    EXPECT_LT(w.pixel(centre).g, normal.g - 0.2f) << "the disabled look";
}

TEST(WindowDrawing, ALabelsTextIsDrawnInsideItsRectangle) {
    WindowWorld w;
    OPEN_WINDOW_OR_SKIP(w);
    auto& canvas = w.canvas();
    auto& panel = w.element(canvas, "Panel", {0, 0}, {600, 200});
    panel.addComponent<ui::Image>().colour = {1, 1, 1, 1};
    auto& label = w.element(panel, "Texto", {0, 0}, {500, 120});
    auto& t = label.addComponent<ui::TextLabel>();
    t.text = "¡Misión cumplida!\n¿Otra más?";
    t.fontSize = 36;
    t.colour = {0, 0, 0, 1};
    w.draw();
    const glm::vec4 inside = boxOf(label, w.size());
    EXPECT_GT(darkPixels(w, inside), 500);
    // The label's rectangle lies inside the panel's, so equal counts mean that the white border
    // between them, 50 units at the sides and 40 above and below, holds no dark pixel.
    EXPECT_EQ(darkPixels(w, boxOf(panel, w.size())), darkPixels(w, inside)) << "no ink outside the label's rectangle";

    // With the text emptied the count must fall to zero, which shows that the dark pixels found
    // before were the letters and not the panel or its background.
    t.text = "";
    w.draw();
    EXPECT_EQ(darkPixels(w, inside), 0);
}

TEST(WindowDrawing, TheMinimapCameraDrawsIntoTheTextureItsImageShows) {
    WindowWorld w;
    OPEN_WINDOW_OR_SKIP(w);
    w.material("grass", {0.2f, 0.7f, 0.2f, 1});
    w.material("red", {0.95f, 0.1f, 0.1f, 1});
    w.mesh("Ground", "plane", "grass", {0, 0, 0}, {10, 1, 10});
    auto& car = w.mesh("Car", "box", "red", {0, 0.5f, 0}, {6, 1, 6});
    w.camera("Main", {0, 0, -50}, {0, 0, 0}).clearColour = {0, 0, 0, 1};
    auto& map = w.camera("MinimapCamera", {0, 100, 0}, {90, 0, 0});
    map.orthographic = true;
    // The view is 40 m from top to bottom, centred on the origin, so the 6 m car covers the middle
    // of the map and leaves ground in the corners. The far clip has to exceed the camera's height
    // of 100 m for the ground to be drawn.
    map.orthographicSize = 20;
    map.farClip = 300;
    map.targetTexture = "minimap";
    map.clearColour = {0, 0, 0, 1};
    auto& canvas = w.canvas();
    auto& img = w.element(canvas, "Mapa", {-440, 160}, {300, 300});
    img.addComponent<ui::Image>().renderTexture = "minimap";
    w.draw(2);
    const glm::vec4 box = boxOf(img, w.size());
    const glm::vec2 centre{box.x + box.z / 2, box.y + box.w / 2};
    EXPECT_TRUE(reddish(w.pixel(centre))) << "the car in the middle of the map";
    const glm::vec3 edge = w.pixel(box.x + 10, box.y + 10);
    EXPECT_GT(edge.g, 0.3f) << "the ground around it";
    EXPECT_LT(edge.r, 0.4f);

    // The car now spans x from 9 to 15, so the middle of the map must lose its red. A single draw
    // follows, which means the texture has to be redrawn before the image that shows it, within
    // the same frame.
    car.transform().setLocalPosition({12, 0.5f, 0}); // the map follows the scene live
    w.draw();
    EXPECT_FALSE(reddish(w.pixel(centre)));
}

// Smooth edges: with samples a pixel the edge of a turned box blends into the background; without,
// each pixel is one or the other. Counted as pixels part way between the box's red and black.
TEST(WindowDrawing, MultisamplingBlendsTheEdgesOfTheView) {
    WindowWorld w;
    OPEN_WINDOW_OR_SKIP(w);
    auto& cam = turnedRedBoxFromAbove(w, {0, 0, 0});
    auto blended = [&](int samples) {
        w.window->renderer().setMultisampling(samples);
        w.draw();
        // The limits below are fractions of the lit top face's own red, so the count does not
        // depend on how bright the light makes it. With a full value of 0.8, pixels between 0.12
        // and 0.68 count as blended.
        const float full = w.pixel(w.project(cam, {0, 0.5f, 0})).r;
        int n = 0;
        for (int y = 0; y < w.size().y; ++y)
            for (int x = 0; x < w.size().x; ++x)
                if (const float r = w.pixel(x, y).r; r > 0.15f * full && r < 0.85f * full) ++n;
        return n;
    };
    // One window is switched from no samples to 4, so the setting has to take effect between
    // frames. The sharp picture is drawn first.
    const int sharp = blended(0), smooth = blended(4);
    EXPECT_GT(smooth, 400) << "the box's four edges, about 1,700 pixels long, blend";
    // The added 100 keeps the comparison meaningful when the sharp picture has hardly any blended
    // pixels. Up to 75 of them the limit of 400 above is the stricter one; with 100, the smooth
    // picture needs more than 500.
    EXPECT_GT(smooth, 4 * sharp + 100) << "without samples: " << sharp << " blended pixels, with 4: " << smooth;
}

// The map's markers live on a layer the driving camera leaves out, and the driver's own pointer on
// one the map leaves out: each camera draws only the layers its mask holds, shadows included.
TEST(WindowDrawing, EachCameraDrawsOnlyTheLayersItsMaskHolds) {
    WindowWorld w;
    OPEN_WINDOW_OR_SKIP(w);
    w.material("grass", {0.2f, 0.7f, 0.2f, 1});
    w.material("red", {0.95f, 0.1f, 0.1f, 1});
    w.mesh("Ground", "plane", "grass", {0, 0, 0}, {10, 1, 10});
    auto& marker = w.mesh("Marker", "box", "red", {0, 0.5f, 0}, {6, 1, 6});
    // From 30 m up and 30 m back, a 45° pitch aims at the origin, so the marker shows near the
    // middle of the window. The map image lies to the left, from 590 to 290 units off the middle,
    // and does not cover it.
    auto& screen = w.camera("Main", {0, 30, -30}, {45, 0, 0});
    screen.clearColour = {0, 0, 0, 1};
    auto& map = w.camera("MinimapCamera", {0, 100, 0}, {90, 0, 0});
    map.orthographic = true;
    map.orthographicSize = 20;
    map.farClip = 300;
    map.targetTexture = "minimap";
    auto& img = w.element(w.canvas(), "Mapa", {-440, 160}, {300, 300});
    img.addComponent<ui::Image>().renderTexture = "minimap";
    const glm::vec4 box = boxOf(img, w.size());
    const glm::vec2 onMap{box.x + box.z / 2, box.y + box.w / 2};
    const int mapOnly = 10, screenOnly = 11;
    // Each bit of a mask stands for one layer, and clearing one bit leaves the others drawn. Layer
    // 0 is cleared in neither mask, which is why the first case expects the marker in both views.
    screen.cullingMask = ~(1 << mapOnly);
    map.cullingMask = ~(1 << screenOnly);
    struct Case {
        int layer;
        bool onScreen, onTheMap;
    };
    for (const Case c : {Case{0, true, true}, Case{mapOnly, false, true}, Case{screenOnly, true, false}}) {
        // Only the marker changes layer; the ground stays where it is, so a view that leaves the
        // marker out shows grass at that spot.
        marker.setLayer(c.layer);
        w.draw(2);
        const glm::vec2 atMarker = w.project(screen, {0, 0.5f, 0});
        EXPECT_EQ(reddish(w.pixel(atMarker)), c.onScreen) << "layer " << c.layer << " on the screen";
        EXPECT_EQ(reddish(w.pixel(onMap)), c.onTheMap) << "layer " << c.layer << " on the map";
    }
}

TEST(WindowDrawing, TestAdCreativesCoverTheScreenAndTheirCloseButtonClosesThem) {
    WindowWorld w;
    OPEN_WINDOW_OR_SKIP(w);
    w.ads.initialize(w.ids.appId);
    auto banner = w.ads.createBanner(w.ids.bannerUnitId, platform::kStandardBanner, platform::AdPosition::Bottom);
    banner->load(w.ads.buildRequest());
    auto inter = w.ads.createInterstitial(w.ids.interstitialUnitId);
    inter->load(w.ads.buildRequest());
    w.draw(90); // past the network's one-second latency
    ASSERT_TRUE(inter->isLoaded());
    // The sample is 4 pixels in from the strip's left end, at half its height.
    const glm::vec4 strip = platform::AdCreatives::bannerStrip(w.size());
    EXPECT_GT(w.pixel(strip.x + 4, strip.y + strip.w / 2).r, 0.8f) << "the banner strip at the bottom";

    inter->show();
    w.draw();
    ASSERT_TRUE(w.ads.shown());
    // The box covers 30 to 70 % of the width and 25 to 40 % of the height. The threshold is raised
    // to 0.9 because the panel is light, so text of a middling tone still counts.
    EXPECT_GT(darkPixels(w, {w.size().x * 0.3f, w.size().y * 0.25f, w.size().x * 0.4f, w.size().y * 0.15f}, 0.9f), 0)
        << "the panel carries its text";
    const glm::vec3 panel = w.pixel(w.size().x / 2, int(w.size().y * 0.7f));
    EXPECT_GT(panel.r, 0.7f);
    const glm::vec4 close = platform::AdCreatives::closeButton(w.size());
    w.window->pressAt({close.x + close.z / 2, close.y + close.w / 2});
    w.draw(2); // the press is taken in one frame; the next frame is drawn without the ad
    EXPECT_FALSE(w.ads.shown());
    // The same spot that was above 0.7 with the panel up. With no camera in this scene, nothing
    // but black is left there once the ad has gone.
    EXPECT_LT(w.pixel(w.size().x / 2, int(w.size().y * 0.7f)).r, 0.1f);
}

TEST(WindowDrawing, AScreenshotFileHoldsTheDrawnPicture) {
    WindowWorld w;
    OPEN_WINDOW_OR_SKIP(w, glm::ivec2(320, 200));
    auto& canvas = w.canvas();
    // Positions are measured from the middle of the canvas to the middle of the element: centred
    // 320 units to the left and 640 wide, it reaches from the left edge of the 1280-unit canvas to
    // its middle.
    w.element(canvas, "Red", {-320, 0}, {640, 720}).addComponent<ui::Image>().colour = {1, 0, 0, 1};
    const auto file = std::filesystem::temp_directory_path() / "citydrive_screenshot_test.png";
    // The request has to come before the draw, which writes the file. Whether it worked is known
    // only afterwards, through screenshotError, which holds a message on failure and is empty
    // otherwise.
    w.window->screenshotNextFrame(file.string());
    w.draw();
    ASSERT_FALSE(w.window->screenshotError()) << *w.window->screenshotError();
    int x = 0, y = 0, n = 0;
    unsigned char* px = stbi_load(file.string().c_str(), &x, &y, &n, 3);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(glm::ivec2(x, y), w.size());
    // Three bytes a pixel, rows from the top, red first. For 320x200 this is pixel 80 of row 100,
    // at byte (100 * 320 + 80) * 3 = 96240; the black one is pixel 240 of the same row.
    EXPECT_GT(px[(y / 2 * x + x / 4) * 3], 200) << "left half red";
    EXPECT_LT(px[(y / 2 * x + 3 * x / 4) * 3], 50) << "right half black";
    stbi_image_free(px);
    std::filesystem::remove(file);

    w.window->screenshotNextFrame("/nonexistent-folder/shot.png");
    w.draw();
    ASSERT_TRUE(w.window->screenshotError());
    EXPECT_NE(w.window->screenshotError()->find("/nonexistent-folder/shot.png"), std::string::npos);
}

TEST(WindowDrawing, TouchPadsShowOnlyWhileDrivingAndAPressOnThemDrivesTheAxes) {
    WindowWorld w;
    w.touchPads = true;
    OPEN_WINDOW_OR_SKIP(w);
    const auto& pads = w.window->touchPads();
    const glm::vec4 up = pads.throttle();
    const glm::vec2 centre{up.x + up.z / 2, up.y + up.w / 2};
    // Just inside the pedal's corner. The same pixel is read bare, idle, held and under the panel,
    // so each difference comes from the pedal's state.
    const glm::vec2 corner(up.x + 4, up.y + 4);
    w.draw();
    const glm::vec3 bare = w.pixel(corner);
    EXPECT_FALSE(w.window->touchPadsShown()) << "no car to drive: a menu";
    // The 7 identifies the finger; the matching releaseAt has to pass the same number to end this
    // press.
    w.window->pressAt(centre, 7);
    w.draw(2);
    EXPECT_FLOAT_EQ(w.world.input().axis(engine::kVerticalAxis), 0.0f) << "a press where a hidden pad would be";
    w.window->releaseAt(centre, 7);

    w.world.createObject("Car").setTag("Player");
    w.draw();
    ASSERT_TRUE(w.window->touchPadsShown());
    const glm::vec3 idle = w.pixel(corner);
    EXPECT_GT(glm::length(idle - bare), 0.05f) << "the pedal is drawn while driving";
    w.window->pressAt(centre, 7);
    w.draw(30);
    EXPECT_FLOAT_EQ(w.world.input().axis(engine::kVerticalAxis), 1.0f);
    EXPECT_GT(w.pixel(corner).g, idle.g + 0.05f) << "the held pedal lights up";

    // A panel opens over the game with the pedal held: the pads go, and the car stops being driven.
    auto& canvas = w.canvas();
    auto& panel = w.element(canvas, "Panel", {0, 0}, {600, 400});
    panel.addComponent<ui::Image>().colour = {0, 0, 0, 0.8f};
    w.element(panel, "Ok", {0, 0}, {160, 60}).addComponent<ui::Button>();
    // Finger 7 is still down here and is lifted only at the end of the test, so the axis has to
    // return to 0 because of the panel and not because of a release.
    w.draw(30);
    EXPECT_FALSE(w.window->touchPadsShown()) << "a panel is open";
    EXPECT_FLOAT_EQ(w.world.input().axis(engine::kVerticalAxis), 0.0f);
    EXPECT_LT(glm::length(w.pixel(corner) - bare), 0.05f) << "no pedal drawn under a panel";
    w.window->releaseAt(centre, 7);
}

// At half the render scale the 3D view is drawn with a quarter of the pixels and stretched over the
// whole window (the box where it was, its edges softer); the UI over it keeps every pixel.
TEST(WindowDrawing, ACoarserRenderScaleStretchesTheViewAndLeavesTheUiSharp) {
    struct Picture {
        int red = 0, blurred = 0, ink = 0;
        glm::vec3 centre{0};
    };
    // The results go out through a reference because the skip and assertion macros return from the
    // function they stand in, which therefore has to return void. Each call opens its own window,
    // with the scale set first.
    auto draw = [](float scale, Picture& p) {
        WindowWorld w;
        w.renderScale = scale;
        OPEN_WINDOW_OR_SKIP(w);
        // The box sits 3 m off the middle so that a view drawn small in one corner, and not
        // stretched, would miss the pixel where the camera projects it.
        auto& cam = turnedRedBoxFromAbove(w, {3, 0, 0});
        auto& label = w.element(w.canvas(), "Texto", {-400, 250}, {400, 100});
        auto& t = label.addComponent<ui::TextLabel>();
        t.text = "Speed 88 km/h";
        t.fontSize = 40;
        t.colour = {1, 1, 1, 1};
        w.draw();
        p.centre = w.pixel(w.project(cam, {3, 0.5f, 0}));
        for (int y = 0; y < w.size().y; ++y)
            for (int x = 0; x < w.size().x; ++x) {
                const float r = w.pixel(x, y).r;
                // Measured against this picture's own centre, so the two scales can be compared.
                // The label's white pixels pass this test as well, in both pictures.
                if (r > 0.5f * p.centre.r) ++p.red;
                if (r > 0.15f * p.centre.r && r < 0.85f * p.centre.r) ++p.blurred;
            }
        const glm::vec4 box = boxOf(label, w.size());
        p.ink = int(box.z) * int(box.w) - darkPixels(w, box); // white text over the black clear colour
    };
    Picture full, half;
    draw(1.0f, full);
    // A skip or a failed assertion inside the lambda ends only the lambda. Without this check the
    // test would go on to compare pictures that were not drawn.
    if (::testing::Test::IsSkipped() || ::testing::Test::HasFailure()) return;
    draw(0.5f, half);
    EXPECT_TRUE(reddish(half.centre)) << "the box is where the camera sees it, not squeezed into a corner";
    // The size may differ by 5 % either way: with 80,000 red pixels at full scale, 76,000 to
    // 84,000 are accepted.
    EXPECT_NEAR(half.red, full.red, full.red * 0.05) << "as large as at full resolution";
    EXPECT_GT(half.blurred, full.blurred) << "its edges stretched from fewer pixels";
    EXPECT_GT(full.ink, 200);
    EXPECT_EQ(half.ink, full.ink) << "the text is drawn at the window's resolution";
}
