// The record of completed missions, on the player's car: one stored flag per mission 0..10,
// cleared on the very first entry into the city, and the zones of recorded missions switched
// off whenever the city starts.
#pragma once
#include <array>

#include "engine/engine.h"

class Mision;

class GuardarMisiones : public engine::Component {
    CITYDRIVE_COMPONENT(GuardarMisiones)
public:
    engine::Handle<Mision> mis0, mis1, mis2, mis3, mis4, mis5, mis6, mis7, mis8, mis9, mis10;
    int Solounavez = 0;
    int Mision0 = 0, Mision1 = 0, Mision2 = 0, Mision3 = 0, Mision4 = 0, Mision5 = 0, Mision6 = 0, Mision7 = 0,
        Mision8 = 0, Mision9 = 0, Mision10 = 0;

    void start() override;
    void tick() override;

    void GuardarLaMision(int numeroDelamision);
    void CargarLasMisiones();
    void ResetearMisiones();

    static constexpr int kMissions = 11;
    static void describe(engine::ComponentType<GuardarMisiones>& t);

private:
    // Slot k and record copy k, for missions 0..10.
    static const std::array<engine::Handle<Mision> GuardarMisiones::*, kMissions> kSlots;
    static const std::array<int GuardarMisiones::*, kMissions> kRecords;
};
