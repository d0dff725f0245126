// The keys of the saved game, spelled once.
#pragma once
#include <string>

namespace state {

inline constexpr const char* kDinero = "Dinero";
inline constexpr const char* kCoche = "Coche";
inline constexpr const char* kColor = "Color";
inline constexpr const char* kMat1 = "Mat1";
inline constexpr const char* kMat2 = "Mat2";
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

} // namespace state
