// A car's lamps as its driver works them: headlights and tail lights lit while it is driven, the
// tail lights bright while it brakes, reverses or slows for a lower limit, and everything dark on
// a car nobody drives (a parked one). The driver is the AI's CarPropEngine or the player's drive
// controller on the same object; the lamps are the slots of the car's renderers that carry the lamp
// materials, whose glow this scales.
#pragma once
#include <string>
#include <vector>

#include "engine/engine.h"
#include "physics/physics.h"
#include "render/render.h"

class CarPropEngine;

class CarLights : public engine::Component {
    CITYDRIVE_COMPONENT(CarLights)
public:
    std::string headlights = "car_lights";     // material of the front lamps
    std::string taillights = "car_taillights"; // material of the tail lamps
    float brakeGlow = 5.0f;                    // the tail lamps' glow while braking, times their material's
    float brakeHold = 0.4f;                    // seconds the brake lights stay on after the last touch of the brake

    enum class Lamps { Off, Driving, Braking };
    Lamps lamps() const { return lamps_; }
    // The glow of each lamp slot in a state, times its material's own.
    float headlightScale(Lamps l) const { return l == Lamps::Off ? 0.0f : 1.0f; }
    float taillightScale(Lamps l) const { return l == Lamps::Off ? 0.0f : l == Lamps::Braking ? brakeGlow : 1.0f; }

    void start() override;
    void tick() override;

    static void describe(engine::ComponentType<CarLights>& t) {
        t.field("headlights", &CarLights::headlights)
            .field("taillights", &CarLights::taillights)
            .field("brakeGlow", &CarLights::brakeGlow)
            .field("brakeHold", &CarLights::brakeHold);
    }

private:
    engine::Handle<CarPropEngine> ai_;
    engine::Handle<physics::DriveController> player_;
    std::vector<engine::Handle<render::MeshRenderer>> renderers_;
    float sinceBrake_ = 1e9f;
    Lamps lamps_ = Lamps::Off;

    bool driven() const;
    bool braking() const;
    void show(Lamps l);
};
