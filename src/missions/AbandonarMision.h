// The abandon button on the HUD: shown exactly while a mission is accepted; pressing it fails
// every accepted mission and sends two-objective missions back to their first objective.
#pragma once
#include <vector>

#include "engine/engine.h"
#include "missions/Mision.h"
#include "ui/ui.h"

class AbandonarMision : public engine::Component {
    CITYDRIVE_COMPONENT(AbandonarMision)
public:
    std::vector<engine::Handle<Mision>> _mision;
    engine::Handle<ui::Button> boton;
    engine::Handle<ui::TextLabel> _misionfallida;

    void wakeUp() override;
    void start() override;
    void tick() override;

    void BuscarMisionActiva();
    void AbandonarLaMision();
    engine::Routine MisionFallida();

    static constexpr int kMessageFontSize = 130;
    static constexpr int kRestoredFontSize = 80;
    static constexpr float kMessageShownFor = 2.5f;
    static constexpr const char* kMessage = "Failed Mision";

    static void describe(engine::ComponentType<AbandonarMision>& t) {
        t.field("boton", &AbandonarMision::boton)
            .expected("the button that gives up the running mission, shown while one runs")
            .field("_misionfallida", &AbandonarMision::_misionfallida)
            .expected("the label that says the mission was given up")
            .call("BuscarMisionActiva", &AbandonarMision::BuscarMisionActiva)
            .call("AbandonarLaMision", &AbandonarMision::AbandonarLaMision);
    }

private:
    std::vector<engine::Handle<engine::SceneObject>> zones_; // kept between ticks: no allocation per tick
    void gatherMissions();
    void sendBackToFirstObjective(Mision& mision);
};
