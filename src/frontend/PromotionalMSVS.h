// A promotional button drawn by the immediate-mode GUI that opens the configured promotional page.
#pragma once
#include "engine/engine.h"

class PromotionalMSVS : public engine::Component {
    CITYDRIVE_COMPONENT(PromotionalMSVS)
public:
    static constexpr const char* kTexto = "Need a vehicle controller? CLICK HERE";

    void gui() override;
};
