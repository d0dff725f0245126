// A slider between a minimum and a maximum; a change of value fires the change event.
#pragma once
#include <vector>

#include "engine/engine.h"
#include "ui/listeners.h"

namespace ui {

class Slider : public engine::Component {
    CITYDRIVE_COMPONENT(Slider)
public:
    float value = 0.0f;
    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;
    bool interactable = true;
    std::vector<engine::Binding> onValueChanged;
    Listeners<float> listeners;

    // Clamped to the range and rounded when whole numbers are asked for.
    void setValue(float v);

    static void describe(engine::ComponentType<Slider>& t) {
        t.field("value", &Slider::value)
            .field("minValue", &Slider::minValue)
            .field("maxValue", &Slider::maxValue)
            .field("wholeNumbers", &Slider::wholeNumbers)
            .field("interactable", &Slider::interactable)
            .field("onValueChanged", &Slider::onValueChanged);
    }
};

} // namespace ui
