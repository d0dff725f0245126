// The player's hands on the car: the two touch axes become drive commands on every physics tick,
// a slow car at full throttle gets an extra forward push, and the speed readout is kept current.
// Steering from keys reaches less lock the faster the car goes (a key is all or nothing; a stick
// or the on-screen pad already says how much).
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
    // The share of full lock held keys may reach at this speed (mph): all of it at rest, half at
    // kHalfKeyLockSpeed, never under kLeastKeyLock.
    static constexpr float kHalfKeyLockSpeed = 22.0f;
    static constexpr float kLeastKeyLock = 0.3f;
    static float keyLock(float currentSpeed);

    static void describe(engine::ComponentType<CarUserControl>& t) {
        t.field("texto", &CarUserControl::texto).field("aceleracion", &CarUserControl::aceleracion);
    }

private:
    void pushIfSlowAtFullThrottle(float v);
    float steering() const;
    engine::Handle<physics::RigidBody> body_;
};
