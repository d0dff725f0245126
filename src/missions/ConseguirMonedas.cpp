/*
 * Polls the objective beside it and, once that is completed, pays the reward and destroys their
 * shared object.
 */
#include "missions/ConseguirMonedas.h"

#include <string>

void ConseguirMonedas::start() {
    _dineroActual = world().findObjectOfType<DineroActual>();
    objetivos = object().getComponent<Objetivos>();
}

void ConseguirMonedas::tick() {
    // A tick that has to look the objective up never pays; payment waits for a later one.
    if (!objetivos) {
        objetivos = object().getComponent<Objetivos>();
        return;
    }
    if (!objetivos->completado) return;
    if (_dineroActual) _dineroActual->RecibirMonedas(recompensa);
    else
        log().warning("ConseguirMonedas on '" + object().path() + "': no wallet in the scene, reward of " +
                      std::to_string(recompensa) + " not paid");
    destroy(object());
}
