// How far apart two names are, for the "did you mean" hints of the game's messages.
#pragma once
#include <cstddef>
#include <string_view>

namespace engine {

// The number of letters to insert, delete or change to turn one name into the other, letters
// compared without their case.
std::size_t editDistance(std::string_view a, std::string_view b);

} // namespace engine
