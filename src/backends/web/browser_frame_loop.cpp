// The browser's frame loop: main hands its frames to the page and returns; the page calls one
// frame per animation frame. The saved game goes to the browser's storage after each commit.
#include <emscripten.h>

#include "backends/web/save_sync.h"
#include "backends/web/screen_probe.h"
#include "backends/window/frame_loop.h"

namespace platform {
namespace {

struct BrowserLoop {
    FrameLoop loop;
    SaveSync save{kBrowserSaveFolder};
    std::string screen; // the last description handed to the page
};

void browserFrame(void* arg) {
    auto* browser = static_cast<BrowserLoop*>(arg);
    const bool goOn = browser->loop.frame();
    browser->save.afterFrame();
    if (goOn) return;
    emscripten_cancel_main_loop();
    const int code = browser->loop.done();
    browser->save.afterFrame();
    EM_ASM(
        {
            Module.citydriveLoop = 0;
            Module.citydriveEnded($0);
        },
        code);
    delete browser;
}

} // namespace

std::optional<int> runFrameLoop(FrameLoop loop) {
    auto* browser = new BrowserLoop{std::move(loop)};
    EM_ASM({ Module.citydriveLoop = $0; }, browser);
    // 0 frames a second: the browser's own pace (requestAnimationFrame). main returns after this.
    emscripten_set_main_loop_arg(&browserFrame, browser, 0, 0);
    return std::nullopt;
}

} // namespace platform

// For Module.citydriveScreen() in pre.js: the loop's screen description, valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* citydrive_describe_screen(void* arg) {
    auto* browser = static_cast<platform::BrowserLoop*>(arg);
    if (!browser) return "{}";
    const platform::FrameLoop& loop = browser->loop;
    if (!loop.world || !loop.window) return "{}";
    browser->screen =
        platform::describeScreen(*loop.world, *loop.window, loop.describePlay ? loop.describePlay() : nlohmann::json{});
    return browser->screen.c_str();
}

// For Module.citydriveOpenLink() in pre.js: 1 when the run's link opener took the link, 0 when it
// refused it.
extern "C" EMSCRIPTEN_KEEPALIVE int citydrive_open_link(void* arg, const char* url) {
    auto* browser = static_cast<platform::BrowserLoop*>(arg);
    if (!browser || !browser->loop.openLink || !url) return 0;
    return browser->loop.openLink(url) ? 1 : 0;
}
