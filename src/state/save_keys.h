// The keys of the saved game, spelled once.
#pragma once
#include <string>
#include <string_view>

namespace state {

inline constexpr const char* kDinero = "Dinero";
inline constexpr const char* kCoche = "Coche";
inline constexpr const char* kColor = "Color";
inline constexpr const char* kMat1 = "Mat1";
inline constexpr const char* kMat2 = "Mat2";
// Upgrade levels 0..3 per car: keys ending in "1" belong to the first car, "2" to the second.
inline constexpr const char* kVelocidad1 = "velocidad1";
inline constexpr const char* kVelocidad2 = "velocidad2";
inline constexpr const char* kFreno1 = "freno1";
inline constexpr const char* kFreno2 = "freno2";
inline constexpr const char* kAceleracion1 = "Aceleracion1";
inline constexpr const char* kAceleracion2 = "Aceleracion2";
inline constexpr const char* kEntraUnaVez = "EntraUnaVez";
inline constexpr const char* kMisionesCompletadas = "MisionesCompletadas";
inline constexpr const char* kVotado = "Votado";
inline constexpr const char* kMus = "Mus";
inline constexpr const char* kSon = "Son";
inline constexpr const char* kMusJueg = "MusJueg";
inline constexpr const char* kSonJueg = "SonJueg";
inline constexpr const char* kOrientacion = "orientacion";
inline constexpr const char* kDifficultyIncrease = "DifficultyIncrease";

inline constexpr int kMissionCount = 11;

// "Int" followed by the mission number in plain decimal digits.
std::string missionKey(int mission);

// Whether the game reads `key` as an integer: every key above but "DifficultyIncrease".
bool isIntegerKey(std::string_view key);

} // namespace state
