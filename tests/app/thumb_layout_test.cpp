// Every screen laid out for a thumb: on a phone in landscape (915×412 points, 2.6 pixels a point)
// each control a player can press is at least 44 points each way and 8 points clear of its
// neighbours: the canvases' controls, the immediate-mode buttons (the promotional link) and the test
// ads' banner and close button, on the title, the menu, the garage, the loading screen, the city's
// HUD and each of its panels. The browser tests check the same on the page (tests/web).
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "backends/window/ad_creatives.h"
#include "platform/ads/test_ad_network.h"
#include "support/shipped_session.h"
#include "ui/canvas_layout.h"
#include "ui/pointer.h"
#include "ui/ui.h"

namespace {

constexpr float kPixelsPerPoint = 2.6f;
constexpr float kGapPoints = 8.0f;

struct Control {
    std::string name;
    glm::vec4 box; // window pixels
};

// How far apart two boxes are: along the axis where they are apart; negative when they overlap.
float gapBetween(glm::vec4 a, glm::vec4 b) {
    const float dx = std::max(a.x - (b.x + b.z), b.x - (a.x + a.z));
    const float dy = std::max(a.y - (b.y + b.w), b.y - (a.y + a.w));
    return std::max(dx, dy);
}

struct PhoneScreens : testing_support::ShippedSession {
    const glm::vec2 window = glm::vec2(915, 412) * kPixelsPerPoint;

    void SetUp() override {
        ShippedSession::SetUp();
        session.gui().setPixelsPerPoint(kPixelsPerPoint);
    }
    void open(const char* scene, float seconds) {
        session.loadNow(session.sceneEntry(scene));
        run(seconds);
    }
    void click(const char* name) {
        engine::SceneObject* o = world.findIncludingInactive(name);
        ASSERT_TRUE(o) << name;
        o->getComponent<ui::Button>()->click();
        run(0.2f);
    }

    // What a finger can press now: each control that is on top where it lies, the immediate-mode
    // buttons and the test ad's pieces.
    std::vector<Control> shownControls() {
        std::vector<ui::LaidOut> layout;
        ui::layoutCanvases(world, window, layout, ui::kThumbTarget * kPixelsPerPoint);
        ui::Pointer pointer;
        pointer.setLayout(&layout);
        std::vector<Control> out;
        auto* network = dynamic_cast<platform::TestAdNetwork*>(world.findService<platform::AdsSdk>());
        if (network && network->shown()) return {{"ad close", platform::AdCreatives::closeButton(window, kPixelsPerPoint)}};
        for (const ui::LaidOut& l : layout) {
            const glm::vec2 centre{l.box.x + l.box.z / 2, l.box.y + l.box.w / 2};
            if (ui::isShownControl(*l.object) && pointer.controlAt(centre) == l.object) out.push_back({l.object->path(), l.box});
        }
        for (const ui::ImmediateGui::Widget& w : session.gui().widgets()) out.push_back({w.caption, {w.x, w.y, w.w, w.h}});
        if (network && network->visibleBanner()) out.push_back({"ad banner", platform::AdCreatives::bannerStrip(window, kPixelsPerPoint)});
        return out;
    }

    // Checks the screen as it is, and under a full-screen ad its close button, then the screen once the ad is closed.
    void expectLaidOutForAThumb(const std::string& screen) {
        if (session.adShowing()) {
            expectLaidOut(screen + ", its ad", shownControls());
            session.ads()->closeShown();
            run(0.3f);
        }
        expectLaidOut(screen, shownControls());
    }

    void expectLaidOut(const std::string& screen, const std::vector<Control>& controls) {
        const float least = ui::kThumbTarget * kPixelsPerPoint - 0.5f, gap = kGapPoints * kPixelsPerPoint - 0.5f;
        for (std::size_t i = 0; i < controls.size(); ++i) {
            const Control& a = controls[i];
            EXPECT_TRUE(a.box.z >= least && a.box.w >= least)
                << fmt::format("{}: {} is {:.0f}×{:.0f} points", screen, a.name, a.box.z / kPixelsPerPoint, a.box.w / kPixelsPerPoint);
            EXPECT_TRUE(a.box.x >= 0 && a.box.y >= 0 && a.box.x + a.box.z <= window.x && a.box.y + a.box.w <= window.y)
                << screen << ": " << a.name << " is off the screen";
            for (std::size_t j = i + 1; j < controls.size(); ++j)
                EXPECT_GE(gapBetween(a.box, controls[j].box), gap)
                    << fmt::format("{}: {} and {} are {:.1f} points apart", screen, a.name, controls[j].name,
                                   gapBetween(a.box, controls[j].box) / kPixelsPerPoint);
        }
    }
};

} // namespace

TEST_F(PhoneScreens, TheTitleMenuGarageAndLoadingScreen) {
    open("Titulo", 5.0f); // past the splash, with the start button shown
    expectLaidOutForAThumb("title");
    open("Menu", 1.0f);
    expectLaidOutForAThumb("menu");
    world.input().pressKey("back");
    run(0.2f);
    expectLaidOutForAThumb("menu's exit panel");
    open("MenuMejoras", 1.0f);
    expectLaidOutForAThumb("garage");
    open("Loading", 0.5f);
    expectLaidOutForAThumb("loading screen");
}

TEST_F(PhoneScreens, TheCityHudAndItsPanels) {
    open("Ciudad", 1.5f);
    expectLaidOutForAThumb("city");
    world.findIncludingInactive("Canvas/Resto/BotonMision1")->setActive(true); // a zone's accept button, beside the HUD's
    expectLaidOutForAThumb("city with a mission offered");
    world.findIncludingInactive("Canvas/Resto/BotonMision1")->setActive(false);
    const std::pair<const char*, const char*> panels[] = {{"Pausar", "Seguir"}, {"BotonAjustes", "CerrarAjustes"}, {"BotonTutorial", "BotonTutorial"}};
    for (const auto& [opens, closes] : panels) {
        click(opens);
        expectLaidOutForAThumb(std::string("city after ") + opens);
        click(closes);
    }
    world.findIncludingInactive("Canvas/PanelVotacion")->setActive(true);
    expectLaidOutForAThumb("city's rating panel");
    world.findIncludingInactive("Canvas/PanelVotacion")->setActive(false);
    world.input().pressKey("back"); // the exit panel, with an interstitial
    session.frame();
    ASSERT_TRUE(session.adShowing());
    expectLaidOutForAThumb("city's exit panel");
}

