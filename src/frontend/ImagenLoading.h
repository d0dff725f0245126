// The loading screen's pictures: the first goes at 1.6 s, the second at 2.9 s, and the city is
// requested once, on the first tick after 3 s.
#pragma once
#include "engine/engine.h"

class ImagenLoading : public engine::Component {
    CITYDRIVE_COMPONENT(ImagenLoading)
public:
    float Tiempo = 0.0f;
    int Contador = 0;
    engine::Handle<engine::SceneObject> Imagen1;
    engine::Handle<engine::SceneObject> Imagen2;
    engine::Handle<engine::SceneObject> Imagen3;

    void tick() override;

    void CambiarDeImagen();
    void CargarJuego();

    static void describe(engine::ComponentType<ImagenLoading>& t) {
        t.field("Tiempo", &ImagenLoading::Tiempo)
            .field("Contador", &ImagenLoading::Contador)
            .field("Imagen1", &ImagenLoading::Imagen1)
            .required("the first loading picture, taken away first")
            .field("Imagen2", &ImagenLoading::Imagen2)
            .required("the second loading picture, taken away next")
            // Nothing here touches the last picture, so a screen without it still loads the city.
            .field("Imagen3", &ImagenLoading::Imagen3)
            .expected("the last loading picture, shown until the city is loaded");
    }
};
