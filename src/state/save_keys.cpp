/*
 * Builds a mission's save key from its number: 3 gives "Int3".
 */
#include "state/save_keys.h"

namespace state {

std::string missionKey(int mission) { return "Int" + std::to_string(mission); }

} // namespace state
