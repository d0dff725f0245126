/*
 * Flips the panel from the stored flag, without asking the panel for its real state.
 */
#include "frontend/ImagenTutorial.h"

void ImagenTutorial::Panel() {
    panelTutorial->setActive(!Activate);
    Activate = !Activate;
}
