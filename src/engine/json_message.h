// What a JSON parse error (or a number too large to read) says, in words for the player: the position and the reason,
// without the library's exception tag ("[json.exception.parse_error.101] ").
#pragma once
#include <nlohmann/json.hpp>
#include <string>

namespace engine {

std::string jsonParseMessage(const nlohmann::json::exception& e);

} // namespace engine
