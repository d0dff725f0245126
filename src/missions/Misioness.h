// The second mission controller: the same mission flow as Mision, for a zone whose accept button
// the scene binds. It has no once-only guard, searches the zones afresh whenever it switches
// their triggers, and removes its zone only for a reached first objective.
#pragma once
#include "missions/mission_controller.h"

class Misioness : public MissionController {
    CITYDRIVE_COMPONENT(Misioness)
public:
    static void describe(engine::ComponentType<Misioness>& t) { describeShared(t); }

protected:
    void showZoneMarkers(bool on) override { MeshActives(on); }
    void switchZoneTriggers(bool on) override { ColliderActives(on); }
    bool zoneDoneAfterMessage() const override;

private:
    void MeshActives(bool FalseDesactiva);
    void ColliderActives(bool FalseDesactiva);
};
