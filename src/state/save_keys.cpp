/*
 * Builds the mission keys and tells which saved keys hold integers, by a fixed list and then the
 * numbered missions.
 */
#include "state/save_keys.h"

namespace state {

std::string missionKey(int mission) { return "Int" + std::to_string(mission); }

bool isIntegerKey(std::string_view key) {
    static constexpr const char* kIntegerKeys[] = {
        kDinero, kCoche,  kColor,        kMat1,         kMat2,        kVelocidad1,          kVelocidad2,
        kFreno1, kFreno2, kAceleracion1, kAceleracion2, kEntraUnaVez, kMisionesCompletadas, kVotado,
        kMus,    kSon,    kMusJueg,      kSonJueg,      kOrientacion};
    for (const char* k : kIntegerKeys)
        if (key == k) return true;
    // Comparing with built keys accepts Int0 to Int10 and turns away Int11 or Int03.
    for (int mission = 0; mission < kMissionCount; ++mission)
        if (key == missionKey(mission)) return true;
    return false;
}

} // namespace state
