// What an upgrade costs and what it does to a car. The garage sells levels through it (with its
// wallet and no car); the city applies the stored levels once at start (with the player car's
// drive controller and input component, no wallet).
#pragma once
#include <string>

#include "engine/engine.h"
#include "car/CarUserControl.h"
#include "physics/physics.h"
#include "state/DineroActual.h"

class ClaseMejoras {
public:
    engine::Handle<DineroActual> da;
    engine::Handle<physics::DriveController> cc;
    engine::Handle<CarUserControl> cuc;

    // The store is where the levels live; the three references may each be empty.
    ClaseMejoras(engine::PreferenceStore& store, engine::Handle<DineroActual> _da,
                 engine::Handle<physics::DriveController> _cc, engine::Handle<CarUserControl> _cuc);

    // Sell one level of the key `coche` at the price `coste`, if the balance covers it.
    void AumentarVelocidad(int coste, const std::string& coche);
    void AumentarFrenado(int coste, const std::string& coche);
    void AumentarAceleracion(int coste, const std::string& coche);

    // Apply the stored levels of the car `cocheA` (0 or -1; anything else applies nothing).
    void RealizarVelocidad(int cocheA);
    void RealizarFrenado(int cocheA);
    void RealizarAceleracion(int cocheA);

    static constexpr float kSlipPerLevel = 0.02f;
    static constexpr float kBrakePerLevel = 1000.0f;
    static constexpr int kFirstCarAccelerationPerLevel = 10;
    static constexpr int kSecondCarAccelerationPerLevel = 3;

private:
    void buy(int coste, const std::string& coche);
    // The stored level of the car's key; 0 levels for a car index that names no car.
    int level(int cocheA, const char* firstCarKey, const char* secondCarKey);

    engine::PreferenceStore& store_;
};
