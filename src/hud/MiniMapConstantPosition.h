// The minimap camera follows the player's car from above, either fixed with north up or turning
// with the car; the choice is the orientation toggle's and is kept under "orientacion".
#pragma once
#include "engine/engine.h"
#include "ui/ui.h"

class MiniMapConstantPosition : public engine::Component {
    CITYDRIVE_COMPONENT(MiniMapConstantPosition)
public:
    engine::Handle<engine::SceneObject> jugador;
    bool Seguimiento = true;
    bool rotacion = false;
    engine::Handle<ui::Toggle> boton;
    engine::Handle<engine::SceneObject> posicionAmirarPorLaCamara;
    int registroDelaorientacion = 0;

    static constexpr float kAlturaGirando = 100.0f;

    void start() override;
    void tick() override;

    void Emparentar();

    // The fixed view: a quarter turn about world x, looking straight down with +z at the top.
    static glm::quat vistaCenital();

    static void describe(engine::ComponentType<MiniMapConstantPosition>& t) {
        t.field("jugador", &MiniMapConstantPosition::jugador)
            .field("rotacion", &MiniMapConstantPosition::rotacion)
            .field("boton", &MiniMapConstantPosition::boton)
            .required("the toggle that switches the minimap between following the car and the whole city")
            .field("posicionAmirarPorLaCamara", &MiniMapConstantPosition::posicionAmirarPorLaCamara)
            .field("registroDelaorientacion", &MiniMapConstantPosition::registroDelaorientacion)
            .call("Emparentar", &MiniMapConstantPosition::Emparentar);
    }
};
