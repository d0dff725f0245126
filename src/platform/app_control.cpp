#include "platform/app_control.h"

#include <exception>
#include <fmt/format.h>

namespace platform {

void AppControl::quit() {
    if (store_) {
        try {
            store_->flush();
        } catch (const std::exception& e) {
            // The store keeps what it could not write and tries again when the app closes it.
            log_.error(fmt::format("quit: the saved game could not be flushed: {}", e.what()));
        }
    }
    quitRequested_ = true;
}

} // namespace platform
