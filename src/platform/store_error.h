// The error a preference store raises when it cannot be opened at all: the message says which
// file or folder and why, in words the player can act on.
#pragma once
#include <stdexcept>

namespace platform {

class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace platform
