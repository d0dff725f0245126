// A panel the city opens over its HUD dims all of it: nothing outside the panel is drawn over the
// panel's dark backdrop, so nothing of the HUD stays bright behind it. The help is the one panel
// drawn under the top buttons, so the "?" that opened it closes it again.
#include <gtest/gtest.h>

#include <set>

#include "support/shipped_session.h"
#include "ui/canvas_layout.h"
#include "ui/ui.h"

namespace {

bool within(const engine::SceneObject* o, const engine::SceneObject* root) {
    for (; o; o = o->parent())
        if (o == root) return true;
    return false;
}

bool drawsSomething(const engine::SceneObject& o) {
    auto image = o.getComponent<ui::Image>();
    auto label = o.getComponent<ui::TextLabel>();
    return (image && image->enabled()) || (label && label->enabled() && !label->text.empty());
}

struct CityPanels : testing_support::ShippedSession {
    void SetUp() override {
        ShippedSession::SetUp();
        session.loadNow(session.sceneEntry("Ciudad"));
        run(1.5f);
    }

    // The shown elements outside `panel` that are drawn after its backdrop, but for `allowed`.
    std::vector<std::string> drawnOver(const char* panel, const std::set<std::string>& allowed = {}) {
        const engine::SceneObject* root = world.findIncludingInactive(panel);
        EXPECT_TRUE(root && root->activeInHierarchy()) << panel << " is not open";
        std::vector<ui::LaidOut> layout;
        ui::layoutCanvases(world, {1280, 720}, layout);
        std::vector<std::string> over;
        bool behindThePanel = true;
        for (const ui::LaidOut& l : layout) {
            if (l.object == root) behindThePanel = false;
            else if (!behindThePanel && l.object->activeInHierarchy() && !within(l.object, root) &&
                     drawsSomething(*l.object) && !allowed.count(l.object->path()))
                over.push_back(l.object->path());
        }
        return over;
    }
};

} // namespace

TEST_F(CityPanels, EachPanelDimsTheWholeHudUnderIt) {
    const std::set<std::string> topButtons = {"Canvas/Resto/Pausar", "Canvas/Resto/BotonAjustes",
                                              "Canvas/Resto/BotonAjustes/Texto", "Canvas/Resto/BotonTutorial"};
    struct Case {
        const char *opens, *panel, *closes;
        std::set<std::string> allowed;
    };
    const Case cases[] = {
        {"Canvas/Resto/Pausar", "Canvas/PausaMenu", "Canvas/PausaMenu/Seguir", {}},
        {"Canvas/Resto/BotonAjustes", "Canvas/Ajustes", "Canvas/Ajustes/CerrarAjustes", {}},
        {"Canvas/Resto/BotonTutorial", "Canvas/Resto/Tutorial", "Canvas/Resto/BotonTutorial", topButtons},
    };
    for (const Case& c : cases) {
        // (A first city shows its help by itself.)
        if (!world.findIncludingInactive(c.panel)->activeInHierarchy()) {
            world.findIncludingInactive(c.opens)->getComponent<ui::Button>()->click();
            run(0.2f);
        }
        EXPECT_EQ(drawnOver(c.panel, c.allowed), std::vector<std::string>{}) << "over " << c.panel;
        world.findIncludingInactive(c.closes)->getComponent<ui::Button>()->click();
        run(0.2f);
    }
    world.findIncludingInactive("Canvas/PanelVotacion")->setActive(true);
    EXPECT_EQ(drawnOver("Canvas/PanelVotacion"), std::vector<std::string>{});
}
