// The driving camera's view button: each press puts the camera on the next of three anchors
// (first outside view, inside view, second outside view) and starts over.
#pragma once
#include "engine/engine.h"

class VistasCamara : public engine::Component {
    CITYDRIVE_COMPONENT(VistasCamara)
public:
    engine::Handle<engine::SceneObject> Dentro;
    engine::Handle<engine::SceneObject> FueraL;
    engine::Handle<engine::SceneObject> FueraC;
    int contador = 1;

    void start() override { contador = 1; }

    void CambioDeCamara();

    static void describe(engine::ComponentType<VistasCamara>& t) {
        t.field("Dentro", &VistasCamara::Dentro)
            .required("the point inside the car the driver's view is taken from")
            .field("FueraL", &VistasCamara::FueraL)
            .required("the point far behind the car the long chase view is taken from")
            .field("FueraC", &VistasCamara::FueraC)
            .required("the point close behind the car the short chase view is taken from")
            .field("contador", &VistasCamara::contador)
            .call("CambioDeCamara", &VistasCamara::CambioDeCamara);
    }
};
