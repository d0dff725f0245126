// What a JSON parse error says, in words for the player: the position and the reason, without the
// library's exception tag ("[json.exception.parse_error.101] ").
#pragma once
#include <nlohmann/json.hpp>
#include <string>

namespace engine {

std::string jsonParseMessage(const nlohmann::json::parse_error& e);

} // namespace engine
