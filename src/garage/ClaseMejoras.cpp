#include "garage/ClaseMejoras.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "garage/garage_numbers.h"

namespace {

// Levels come from the store unchecked; sums stop at the int range instead of wrapping.
int clampedInt(std::int64_t v) {
    return static_cast<int>(
        std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// One addition per level, as the car gains them one by one. Once an addition no longer changes
// the value, none of the remaining ones would, so a huge stored level ends the loop early.
void addPerLevel(float& value, float step, int levels) {
    for (int i = 0; i < levels; ++i) {
        const float next = value + step;
        if (next == value || std::isnan(next)) {
            value = next;
            return;
        }
        value = next;
    }
}

} // namespace

ClaseMejoras::ClaseMejoras(engine::PreferenceStore& store, engine::Handle<DineroActual> _da,
                           engine::Handle<physics::DriveController> _cc, engine::Handle<CarUserControl> _cuc)
    : da(std::move(_da)), cc(std::move(_cc)), cuc(std::move(_cuc)), store_(store) {}

void ClaseMejoras::AumentarVelocidad(int coste, const std::string& coche) { buy(coste, coche); }
void ClaseMejoras::AumentarFrenado(int coste, const std::string& coche) { buy(coste, coche); }
void ClaseMejoras::AumentarAceleracion(int coste, const std::string& coche) { buy(coste, coche); }

// The level is read before the money goes and written after it.
void ClaseMejoras::buy(int coste, const std::string& coche) {
    da->LoadMoney();
    if (da->Dinero < coste) return;
    const int level = store_.readInt(coche);
    da->SpendMoney(coste);
    store_.writeInt(coche, clampedInt(std::int64_t{level} + 1));
}

int ClaseMejoras::level(int cocheA, const char* firstCarKey, const char* secondCarKey) {
    if (cocheA == garage::kSecondCar) return store_.readInt(secondCarKey);
    if (cocheA == garage::kFirstCar) return store_.readInt(firstCarKey);
    return 0;
}

void ClaseMejoras::RealizarVelocidad(int cocheA) {
    const int n = level(cocheA, garage::kVelocidad1, garage::kVelocidad2);
    if (n > 0) addPerLevel(cc->slipLimit, kSlipPerLevel, n);
}

void ClaseMejoras::RealizarFrenado(int cocheA) {
    const int n = level(cocheA, garage::kFreno1, garage::kFreno2);
    if (n > 0) addPerLevel(cc->brakeTorque, kBrakePerLevel, n);
}

void ClaseMejoras::RealizarAceleracion(int cocheA) {
    const int n = level(cocheA, garage::kAceleracion1, garage::kAceleracion2);
    if (n <= 0) return;
    const int step = cocheA == garage::kFirstCar ? kFirstCarAccelerationPerLevel : kSecondCarAccelerationPerLevel;
    cuc->aceleracion = clampedInt(std::int64_t{cuc->aceleracion} + std::int64_t{n} * step);
}
