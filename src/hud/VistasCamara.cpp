#include "hud/VistasCamara.h"

void VistasCamara::CambioDeCamara() {
    const int anterior = contador;
    contador = anterior + 1;
    engine::Transform& camara = transform();
    switch (anterior) {
    case 2:
        camara.setPositionAndRotation(Dentro->transform().position(), Dentro->transform().rotation());
        contador = 0;
        break;
    case 1:
        // Only the position: the camera keeps the rotation of the view it comes from.
        camara.setPosition(FueraL->transform().position());
        break;
    case 0: camara.setPositionAndRotation(FueraC->transform().position(), FueraC->transform().rotation()); break;
    default: break;
    }
}
