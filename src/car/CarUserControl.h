// The player's hands on the car: the two touch axes become drive commands on every physics tick,
// a slow car at full throttle gets an extra forward push, and the speed readout is kept current.
#pragma once
#include <string>

#include "engine/engine.h"
#include "physics/physics.h"
#include "ui/ui.h"

class CarUserControl : public engine::Component {
    CITYDRIVE_COMPONENT(CarUserControl)
public:
    engine::Handle<physics::DriveController> m_Car;
    engine::Handle<ui::TextLabel> texto;
    int aceleracion = 0;

    void wakeUp() override;
    void physicsTick() override;

    // Below this speed (mph) full throttle gets the extra push.
    static constexpr float kPushBelowSpeed = 25.0f;
    // The readout shows the speed times this, whole numbers, followed by "KM".
    static constexpr float kReadoutFactor = 1.5f;
    static std::string speedReadout(float currentSpeed);

    static void describe(engine::ComponentType<CarUserControl>& t) {
        t.field("texto", &CarUserControl::texto).field("aceleracion", &CarUserControl::aceleracion);
    }

private:
    void pushIfSlowAtFullThrottle(float v);
    engine::Handle<physics::RigidBody> body_;
};
