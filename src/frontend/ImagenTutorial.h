// The tutorial button: shows or hides the tutorial panel on every press.
#pragma once
#include "engine/engine.h"

class ImagenTutorial : public engine::Component {
    CITYDRIVE_COMPONENT(ImagenTutorial)
public:
    engine::Handle<engine::SceneObject> panelTutorial;
    bool Activate = false;

    void Panel();

    static void describe(engine::ComponentType<ImagenTutorial>& t) {
        t.field("panelTutorial", &ImagenTutorial::panelTutorial)
            .required("the tutorial panel it shows and hides")
            .field("Activate", &ImagenTutorial::Activate)
            .call("Panel", &ImagenTutorial::Panel);
    }
};
