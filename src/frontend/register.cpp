/*
 * Adds the front end's component classes to the registry it is handed, one add per class. The list
 * is written out by hand, so a new component needs its header included above and its own line
 * below.
 */
#include "frontend/register.h"

#include "frontend/AbrirAjustes.h"
#include "frontend/ActivarVotacion.h"
#include "frontend/Activarsonidosmusica.h"
#include "frontend/AnuncioStart.h"
#include "frontend/BotonSonido.h"
#include "frontend/ImagenLoading.h"
#include "frontend/ImagenTutorial.h"
#include "frontend/Load.h"
#include "frontend/Mensaje.h"
#include "frontend/MenuPricipal.h"
#include "frontend/MenuStart.h"
#include "frontend/Musica2Ciudad.h"
#include "frontend/MusicaMenu.h"
#include "frontend/Pausa.h"
#include "frontend/PromotionalMSVS.h"
#include "frontend/Salirdelaescena.h"
#include "frontend/Votar.h"

// The class is passed only as a template argument, so its full definition has to be visible here,
// which the includes provide.
void registerFrontendKinds(engine::ComponentRegistry& registry) {
    registry.add<MenuStart>();
    registry.add<AnuncioStart>();
    registry.add<MenuPricipal>();
    registry.add<Load>();
    registry.add<ImagenLoading>();
    registry.add<Pausa>();
    registry.add<Salirdelaescena>();
    registry.add<AbrirAjustes>();
    registry.add<ImagenTutorial>();
    registry.add<Mensaje>();
    registry.add<PromotionalMSVS>();
    registry.add<BotonSonido>();
    registry.add<Activarsonidosmusica>();
    registry.add<MusicaMenu>();
    registry.add<Musica2Ciudad>();
    registry.add<ActivarVotacion>();
    registry.add<Votar>();
}
