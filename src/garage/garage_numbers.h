// The garage's numbers: car indices as stored under "Coche" and the highest level it sells. The
// level keys themselves are in the one list of saved-game keys.
#pragma once
#include "state/save_keys.h"

namespace garage {

using state::kAceleracion1;
using state::kAceleracion2;
using state::kFreno1;
using state::kFreno2;
using state::kVelocidad1;
using state::kVelocidad2;

// Car indices as stored under "Coche".
inline constexpr int kFirstCar = 0;
inline constexpr int kSecondCar = -1;

// The garage sells a level only up to this one.
inline constexpr int kTopLevel = 3;

} // namespace garage
