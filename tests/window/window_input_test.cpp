// The window's events as a player makes them (pushed into SDL's queue): keys held together all
// register and ramp the touch axes, letters and Escape reach keyDown, --verbose logs what each
// key maps to, and going to the background or closing the window flushes the saved game.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "app/session.h"
#include "app/window_run.h"
#include "platform/links_config.h"
#include "platform/memory_store.h"
#include "support/window_world.h"
#include "support/sdl_events.h"

namespace fs = std::filesystem;

using testing_support::WindowWorld;

namespace {

using testing_support::pushKey;

// SDL_PushEvent copies the event, so the local may go out of scope at once; the click takes effect
// when a later frame reads the queue. The button state is derived from the type, so a down event
// says pressed and any other type says released.
void pushButton(Uint32 type, glm::ivec2 at) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = at.x;
    e.button.y = at.y;
    SDL_PushEvent(&e);
}

// Zeroed fields are enough for events whose type carries the whole message, such as SDL_QUIT.
void pushType(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    SDL_PushEvent(&e);
}

// Draws a red debug line across the view every tick, as sensors do.
class LineMaker : public engine::Component {
    CITYDRIVE_COMPONENT(LineMaker)
public:
    // Drawn again on each tick, the line runs from x = -5 to x = 5 at depth 5, so its middle is
    // (0, 0, 5), the point the F3 test projects to find its pixel.
    void tick() override { world().debugDraw().line({-5, 0, 5}, {5, 0, 5}, {1, 0, 0, 1}); }
};

} // namespace

TEST(WindowInput, F3ShowsTheDebugLinesAndF11TogglesFullscreen) {
    WindowWorld w;
    OPEN_WINDOW_OR_SKIP(w);
    auto& cam = w.camera("Main", {0, 0, 0}, {0, 0, 0});
    cam.orthographic = true;
    // Against black, the red channel at the line's middle tells by itself whether the line is
    // drawn: under 0.1 hidden, over 0.8 shown.
    cam.clearColour = {0, 0, 0, 1};
    w.world.createObject("Sensor").addComponent<LineMaker>();
    w.draw(1);
    const glm::vec2 mid = w.project(cam, {0, 0, 5});
    EXPECT_LT(w.pixel(mid).r, 0.1f) << "hidden until asked for";
    // Press and release are both queued before the one draw, so the toggle has to answer the key
    // event itself; looking at which keys are still held after the queue is read would miss it.
    pushKey(SDLK_F3, true);
    pushKey(SDLK_F3, false);
    w.draw(1);
    EXPECT_GT(w.pixel(mid).r, 0.8f);

    // Compared with the state found here, not with a fixed value, so the check holds whichever
    // mode the window opens in.
    const bool before = w.window->window().fullscreen();
    pushKey(SDLK_F11, true);
    pushKey(SDLK_F11, false);
    w.draw(1);
    EXPECT_NE(w.window->window().fullscreen(), before);
}

TEST(WindowInput, KeysHeldTogetherSteerAndDriveAtOnceAndRampBack) {
    WindowWorld w;
    // The log checks at the end of the test rely on this, and it is set before the window opens.
    w.verbose = true;
    OPEN_WINDOW_OR_SKIP(w);
    pushKey(SDLK_w, true);
    pushKey(SDLK_RIGHT, true);
    w.draw(1);
    const float first = w.world.input().axis(engine::kHorizontalAxis);
    EXPECT_GT(first, 0.0f);
    EXPECT_LT(first, 0.2f) << "a ramp, not a jump";
    // Both axes start at rest and have had the same single frame, so equal values show that
    // neither key waited for the other and that both ramp at one rate.
    EXPECT_FLOAT_EQ(w.world.input().axis(engine::kVerticalAxis), first);
    // Brackets the ramp: a linear one must climb less than 0.2 a frame to pass the check above,
    // yet at least 1/31 a frame to be full after these 31 frames.
    w.draw(30);
    EXPECT_FLOAT_EQ(w.world.input().axis(engine::kHorizontalAxis), 1.0f);
    EXPECT_FLOAT_EQ(w.world.input().axis(engine::kVerticalAxis), 1.0f);
    pushKey(SDLK_s, true); // brake too: forward and backward cancel
    w.draw(30);
    EXPECT_FLOAT_EQ(w.world.input().axis(engine::kVerticalAxis), 0.0f);
    EXPECT_FLOAT_EQ(w.world.input().axis(engine::kHorizontalAxis), 1.0f);
    // With W and S let go together the vertical axis stays balanced at 0, so the ramp back is
    // checked on the horizontal axis, which comes down from 1.
    pushKey(SDLK_w, false);
    pushKey(SDLK_s, false);
    pushKey(SDLK_RIGHT, false);
    w.draw(30);
    EXPECT_FLOAT_EQ(w.world.input().axis(engine::kHorizontalAxis), 0.0f);
    EXPECT_TRUE(w.world.log().contains("key test: w → forward"));
    EXPECT_TRUE(w.world.log().contains("key test: right → right"));
}

TEST(WindowInput, LettersAndTheBackKeyReachKeyDownForOneFrame) {
    WindowWorld w;
    // M is among the keys ignored outside developer mode, so without this the first check on it
    // would fail.
    w.developer = true;
    OPEN_WINDOW_OR_SKIP(w);
    pushKey(SDLK_m, true);
    pushKey(SDLK_ESCAPE, true);
    w.draw(1);
    EXPECT_TRUE(w.world.input().keyDown("m"));
    EXPECT_TRUE(w.world.input().keyDown("back"));
    // No release has been pushed, so both keys are still held during this second frame.
    w.draw(1);
    EXPECT_FALSE(w.world.input().keyDown("m")) << "held keys are down once, in the frame they went down";
    EXPECT_FALSE(w.world.input().keyDown("back"));
}

TEST(WindowInput, TheKeysThatEraseProgressDoNothingOutsideDeveloperMode) {
    WindowWorld w;
    OPEN_WINDOW_OR_SKIP(w);
    for (int round = 0; round < 2; ++round)
        for (auto [k, name] : {std::pair{SDLK_v, "v"}, std::pair{SDLK_x, "x"}, std::pair{SDLK_m, "m"}}) {
            pushKey(k, true);
            pushKey(k, false);
            pushKey(SDLK_q, true); // other letters still reach the game
            w.draw(1);
            EXPECT_FALSE(w.world.input().keyDown(name));
            EXPECT_TRUE(w.world.input().keyDown("q"));
            // This release is read by the next draw, ahead of the next press of Q in the queue.
            // Each pass therefore sees Q go down afresh; without it Q would stay held and keyDown
            // would be true in the first pass alone.
            pushKey(SDLK_q, false);
        }
    // Each key was pressed twice, once a round, so a count of 1 shows that the second press added
    // no line.
    for (const char* key : {"v", "x", "m"})
        EXPECT_EQ(w.world.log().count(std::string("the \"") + key +
                                      "\" key erases saved progress and works only in developer mode (--dev); ignored"),
                  1u)
            << "said once, however often it is pressed";
}

TEST(WindowInput, LosingTheFocusHoldsAndSavesTheGameUntilItComesBackAndSaysSo) {
    WindowWorld w;
    OPEN_WINDOW_OR_SKIP(w);
    w.draw(2);
    const glm::ivec2 middle = w.size() / 2;
    // Counts pixels with all three channels above 0.9 in a box 300 wide and 80 high, 24,000 in
    // all. The scene may have white of its own there, so the test compares counts before and
    // during the pause.
    auto whiteInTheMiddle = [&] {
        int white = 0;
        for (int y = middle.y - 40; y < middle.y + 40; ++y)
            for (int x = middle.x - 150; x < middle.x + 150; ++x) white += glm::all(glm::greaterThan(w.pixel(x, y), glm::vec3(0.9f)));
        return white;
    };
    // The baselines must be taken before the event is pushed; the corner lies well away from the
    // text, so it shows the dimming alone.
    const glm::vec3 corner = w.pixel(10, 10);
    const int whiteBefore = whiteInTheMiddle();
    const int flushes = w.store.flushCount();
    const double clock = w.world.time().time();
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&e);
    w.draw(30);
    EXPECT_TRUE(w.window->suspended());
    // Exactly one more after 30 frames: saving on each suspended frame would fail here.
    EXPECT_EQ(w.store.flushCount(), flushes + 1) << "saved as it goes to the background";
    EXPECT_EQ(w.world.time().time(), clock) << "nothing runs meanwhile";
    // The added 0.01 keeps the strict comparison passable when the corner is black, where 0 < 0
    // would fail.
    EXPECT_LT(glm::length(w.pixel(10, 10)), 0.6f * glm::length(corner) + 0.01f) << "the held picture is dimmed";
    EXPECT_GT(whiteInTheMiddle(), whiteBefore + 300) << "\"Paused\" across the middle";
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    SDL_PushEvent(&e);
    w.draw(30);
    EXPECT_FALSE(w.window->suspended());
    // At 1/60 s a frame, 30 frames make 0.5 s; asking for 0.4 leaves room for a frame or so lost
    // on the way back.
    EXPECT_GT(w.world.time().time(), clock + 0.4) << "back: the game goes on";
    EXPECT_NEAR(glm::length(w.pixel(10, 10)), glm::length(corner), 0.05f) << "and the picture is bright again";
}

TEST(WindowInput, GoingToTheBackgroundOrClosingFlushesTheSavedGame) {
    WindowWorld w;
    OPEN_WINDOW_OR_SKIP(w);
    w.draw(1);
    const int before = w.store.flushCount();
    pushType(SDL_APP_WILLENTERBACKGROUND);
    w.draw(1);
    EXPECT_EQ(w.store.flushCount(), before + 1);
    pushType(SDL_QUIT);
    // Called directly, not through draw, because the return value is what tells the loop to stop.
    EXPECT_FALSE(w.window->frame(1.0f / 60.0f)) << "closing ends the loop";
    EXPECT_EQ(w.store.flushCount(), before + 2);
}

TEST(WindowInput, AGamepadPluggedInWhileRunningSteersDrivesAndGoesBack) {
    // Tests share one virtual display, so this window may not have the focus SDL wants for pads.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    WindowWorld w;
    OPEN_WINDOW_OR_SKIP(w);
    w.draw(1);
    // SDL's virtual gamepad: its axes and buttons in the game-controller order.
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    // The virtual setters take an open joystick, not an index, so the test needs a handle of its
    // own.
    SDL_Joystick* stick = SDL_JoystickOpen(index);
    ASSERT_NE(stick, nullptr) << SDL_GetError();
    w.draw(2); // the device-added event
    EXPECT_TRUE(w.world.log().contains("gamepad connected"));
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, -32767);
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    // Full deflection is expected within two frames, whereas a key's axis is still under 0.2 after
    // its first.
    w.draw(2);
    EXPECT_FLOAT_EQ(w.world.input().axis(engine::kHorizontalAxis), -1.0f);
    EXPECT_FLOAT_EQ(w.world.input().axis(engine::kVerticalAxis), 1.0f);
    // 1000 of 32767 is about 0.03 of the stick's travel.
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, 1000); // inside the dead zone
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
    w.draw(60);
    EXPECT_FLOAT_EQ(w.world.input().axis(engine::kHorizontalAxis), 0.0f);
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_B, 1);
    w.draw(1);
    EXPECT_TRUE(w.world.input().keyDown("back"));
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_B, 0);
    SDL_JoystickClose(stick);
    SDL_JoystickDetachVirtual(index);
    w.draw(2); // unplugged: gone without harm
}

// The content's drive scene in the window: holding W drives the car forward, through the same
// keys → touch axes → CarUserControl → drive controller path a player uses.

TEST(WindowInput, HoldingWDrivesTheCarOfTheDriveScene) {
    // Without a display the test is skipped, unless the variable demands one; then it goes on, and
    // a window that can't open is a failure below.
    if (!std::getenv("DISPLAY") && !std::getenv("CITYDRIVE_REQUIRE_DISPLAY")) GTEST_SKIP() << "no display";
    app::Session session(CITYDRIVE_SOURCE_DIR "/content");
    platform::MemoryStore store;
    session.world().log().setEcho(false);
    session.world().setPrefs(&store);
    session.readContent();
    session.loadNow(session.sceneEntry(CITYDRIVE_SOURCE_DIR "/content/scenes/test_drive.json"));
    platform::GameWindowOptions o;
    o.window.vsync = false;
    o.contentRoot = CITYDRIVE_SOURCE_DIR "/content";
    std::unique_ptr<platform::GameWindow> window;
    try {
        window = std::make_unique<platform::GameWindow>(session.world(), o);
    } catch (const platform::WindowError& e) {
        if (std::getenv("CITYDRIVE_REQUIRE_DISPLAY")) FAIL() << e.what();
        GTEST_SKIP() << e.what();
    }
    auto car = session.world().find("Coche1");
    ASSERT_TRUE(car);
    // The start is measured after this, so the car's drop onto the road does not count as driving.
    for (int i = 0; i < 60; ++i) { // settle on the ground
        window->frame(app::Session::kFrameTime);
        session.afterFrame(app::Session::kFrameTime);
    }
    const glm::vec3 start = car->transform().position();
    pushKey(SDLK_w, true);
    for (int i = 0; i < 120; ++i) {
        window->frame(app::Session::kFrameTime);
        session.afterFrame(app::Session::kFrameTime);
    }
    const glm::vec3 moved = car->transform().position() - start;
    // The dot product is the signed distance along the car's heading: a move of (0, -0.1, 3)
    // facing (0, 0, 1) gives 3, while reversing gives a negative number and sliding sideways adds
    // nothing.
    EXPECT_GT(glm::dot(moved, car->transform().forward()), 2.0f) << "two seconds of throttle move the car forward";
    pushKey(SDLK_w, false);
    // One more frame takes the key release off SDL's queue.
    window->frame(app::Session::kFrameTime);
}

// The shipped menu in the window game: a click on the promotional button (drawn over the menu's
// full-screen background) opens its link with the desktop's opener; here a stand-in opener on the
// PATH writes down the link it was given.
TEST(WindowInput, TheMenusPromotionalButtonOpensItsLinkInTheBrowser) {
    if (!std::getenv("DISPLAY") && !std::getenv("CITYDRIVE_REQUIRE_DISPLAY")) GTEST_SKIP() << "no display";
    // The process id keeps test processes running at the same time out of each other's directory.
    const fs::path dir = fs::temp_directory_path() / ("citydrive-opener-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The temporary stream closes at the end of the statement, so the script is complete on disk
    // before it can be run.
    std::ofstream(dir / "xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> " << (dir / "opened").string() << "\n";
    fs::permissions(dir / "xdg-open", fs::perms::owner_all);
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    ::setenv("PATH", (dir.string() + ":" + path).c_str(), 1);

    app::Session session(CITYDRIVE_SOURCE_DIR "/content");
    platform::MemoryStore store;
    session.world().log().setEcho(false);
    session.world().setPrefs(&store);
    app::WindowRunOptions o;
    o.vsync = false;
    // The click position below is in pixels of this size; change one and the other must follow.
    o.size = glm::ivec2(1280, 720);
    o.frames = 40;
    o.contentDir = CITYDRIVE_SOURCE_DIR "/content";
    int frame = 0;
    o.beforeFrame = [&frame](float) {
        // The counter goes up here once a frame and the next line reads the new value, so the
        // press comes in frame 20 and the release in frame 21, leaving the rest of the 40 frames
        // to act on the click.
        if (++frame == 20) pushButton(SDL_MOUSEBUTTONDOWN, {220, 45});
        if (frame == 21) pushButton(SDL_MOUSEBUTTONUP, {220, 45});
    };
    std::unique_ptr<app::WindowRun> run;
    try {
        run = std::make_unique<app::WindowRun>(session, o);
    } catch (const platform::WindowError& e) {
        ::setenv("PATH", path.c_str(), 1);
        if (std::getenv("CITYDRIVE_REQUIRE_DISPLAY")) FAIL() << e.what();
        GTEST_SKIP() << e.what();
    }
    session.readContent();
    session.loadNow(session.sceneEntry("Menu"));
    std::ostringstream out, err;
    run->begin();
    while (run->frame()) {
    }
    EXPECT_EQ(run->end(out, err), 0) << err.str();
    run.reset();
    ::setenv("PATH", path.c_str(), 1);

    std::string opened;
    // The opener is a separate process and may write after the run has ended, so this waits up to
    // 100 × 50 ms, 5 s. A file not there yet leaves the string empty, and the loop tries again.
    for (int i = 0; i < 100 && opened.empty(); ++i) {
        std::ifstream in(dir / "opened");
        std::getline(in, opened);
        if (opened.empty()) ::usleep(50000);
    }
    // The expected link comes from the loaded configuration, so changing it in the content does
    // not break the test.
    const auto* links = session.world().findService<platform::LinksConfig>();
    ASSERT_NE(links, nullptr);
    EXPECT_EQ(opened, links->promotionalPage) << "the link reached the desktop's opener";
    EXPECT_TRUE(session.links().opened().empty()) << "the window game opens links; it does not only record them";
    fs::remove_all(dir);
}
