/*
 * Each tick advances one clock that all the thresholds share, and Contador steps 0, 1, 2 so that
 * the first hide and the load each happen once.
 */
#include "frontend/ImagenLoading.h"

void ImagenLoading::tick() {
    Tiempo += time().deltaTime();
    CambiarDeImagen();
    CargarJuego();
}

void ImagenLoading::CambiarDeImagen() {
    if (Tiempo > 1.6f && Contador == 0) {
        Imagen1->setActive(false);
        Contador = 1;
    }
    if (Tiempo > 2.9f) Imagen2->setActive(false);
}

void ImagenLoading::CargarJuego() {
    if (Tiempo > 3.0f && Contador == 1) {
        scenes().load("Ciudad");
        Contador = 2;
    }
}
