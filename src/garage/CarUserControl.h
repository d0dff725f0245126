// The player car's input component, as far as the upgrades need it: the strength of the extra
// forward push that the acceleration upgrade raises in the city.
#pragma once
#include "engine/engine.h"

class CarUserControl : public engine::Component {
    CITYDRIVE_COMPONENT(CarUserControl)
public:
    int aceleracion = 0;

    static void describe(engine::ComponentType<CarUserControl>& t) {
        t.field("aceleracion", &CarUserControl::aceleracion);
    }
};
