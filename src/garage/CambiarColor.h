// Two garage buttons that highlight themselves as an exclusive pair: the one pressed last shows
// the highlight colour, the other the colour the first button had in the scene.
#pragma once
#include "engine/engine.h"
#include "ui/ui.h"

class CambiarColor : public engine::Component {
    CITYDRIVE_COMPONENT(CambiarColor)
public:
    engine::Handle<engine::SceneObject> Boton1;
    engine::Handle<engine::SceneObject> Boton2;
    glm::vec4 color{1, 1, 1, 1};

    static constexpr glm::vec4 kResaltado{0.6117f, 0.7529f, 0.2313f, 1.0f};

    void start() override;
    void BotonRojo1();
    void BotonRojo2();

    static void describe(engine::ComponentType<CambiarColor>& t) {
        t.field("Boton1", &CambiarColor::Boton1)
            .required("the first of the two buttons that light up in turn, lit at start")
            .field("Boton2", &CambiarColor::Boton2)
            .required("the second of the two buttons that light up in turn")
            .field("color", &CambiarColor::color)
            .call("BotonRojo1", &CambiarColor::BotonRojo1)
            .call("BotonRojo2", &CambiarColor::BotonRojo2);
    }

private:
    static ui::Image& imagen(const engine::Handle<engine::SceneObject>& boton, const char* campo);
};
