// The title fade: the start button fades a black image in, loads "Menu" while the screen is
// black, and fades it out again in the menu; the object survives the load for that.
#pragma once
#include "engine/engine.h"
#include "ui/ui.h"

class MenuStart : public engine::Component {
    CITYDRIVE_COMPONENT(MenuStart)
public:
    engine::Handle<ui::Image> PantallaNegra;

    static constexpr float kPasoAlfa = 0.05f;
    static constexpr double kEsperaPaso = 0.05;
    static constexpr double kEsperaNegro = 1.0;

    MenuStart();

    void start() override;

    void BotonStart();
    engine::Routine Degradado1();

    static void describe(engine::ComponentType<MenuStart>& t) {
        t.field("PantallaNegra", &MenuStart::PantallaNegra)
            .required("the black full-screen image that fades in before the menu opens")
            .call("BotonStart", &MenuStart::BotonStart);
    }
};
