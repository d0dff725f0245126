// The saved-game keys of the upgrade levels, per car: keys ending in "1" belong to the first car
// (index 0), keys ending in "2" to the second car (index -1).
#pragma once

namespace garage {

inline constexpr const char* kVelocidad1 = "velocidad1";
inline constexpr const char* kVelocidad2 = "velocidad2";
inline constexpr const char* kFreno1 = "freno1";
inline constexpr const char* kFreno2 = "freno2";
inline constexpr const char* kAceleracion1 = "Aceleracion1";
inline constexpr const char* kAceleracion2 = "Aceleracion2";

// Car indices as stored under "Coche".
inline constexpr int kPrimerCoche = 0;
inline constexpr int kSegundoCoche = -1;

// The garage sells a level only up to this one.
inline constexpr int kNivelMaximo = 3;

} // namespace garage
