// A mission zone's controller: offers the mission while the player's car waits in the zone,
// runs it once accepted, and keeps every other zone closed meanwhile.
#pragma once
#include <cstddef>
#include <optional>
#include <vector>

#include "missions/mission_controller.h"

// Fills the shared mission flow's hooks for zones tagged Mision, adding a guard against accepting
// twice and a managed listener on the accept button.
class Mision : public MissionController {
    CITYDRIVE_COMPONENT(Mision)
public:
    // Raised on acceptance and lowered when the failure routine starts, so a completed mission
    // stays blocked.
    bool SoloUnaVez = false;
    std::vector<engine::Handle<engine::SceneObject>> colliders;
    // Filled after start with one entry per zone; ColliderActives skips the entries that hold no
    // collider.
    std::vector<engine::Handle<engine::Collider>> MisionColliders;

    static void describe(engine::ComponentType<Mision>& t) {
        describeShared<Mision>(
            t, [](engine::ComponentType<Mision>& m) { m.field("SoloUnaVez", &Mision::SoloUnaVez); },
            [](engine::ComponentType<Mision>& m) {
                m.field("colliders", &Mision::colliders).field("MisionColliders", &Mision::MisionColliders);
            });
    }

protected:
    void afterStart() override { GetColliders(); }
    bool acceptanceBlocked() const override { return SoloUnaVez; }
    void afterAcceptance() override { SoloUnaVez = true; }
    void onFailureStarts() override { SoloUnaVez = false; }
    void showZoneMarkers(bool on) override { MesheActives(on); }
    void switchZoneTriggers(bool on) override { ColliderActives(on); }
    void offerButton() override;
    void withdrawButton() override;
    bool zoneDoneAfterMessage() const override;

private:
    void MesheActives(bool FalseDesactiva);
    void GetColliders();
    void ColliderActives(bool FalseDesactiva);

    // Identifies the listener on listenedButton_; the two are set together and reset together, and
    // removal needs both.
    std::optional<std::size_t> acceptListener_;
    engine::Handle<ui::Button> listenedButton_;
};
