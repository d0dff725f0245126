// The one error type the engine raises; caught at the component-call boundary.
#pragma once
#include <stdexcept>
#include <string>

namespace engine {

class EngineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace engine
