// The names scene files use for the mission and car-control kinds: every kind is known, with the
// fields and operations its scenes set and bind.
#include <gtest/gtest.h>

#include "car/register.h"
#include "missions/register.h"

// Scene files refer to kinds, fields and operations by string, so a renamed or dropped one still
// compiles and shows only when looked up. Mission and car kinds share one registry because the
// table mixes them.
TEST(MissionKinds, ScenesFindEveryKindWithItsFieldsAndOperations) {
    engine::ComponentRegistry registry;
    registerMissionsKinds(registry);
    registerCarKinds(registry);
    struct Case {
        const char* kind;
        std::vector<const char*> fields, calls;
    } cases[] = {
        {"Mision",
         {"Texto", "CountDownText", "Descripcion", "objetivo", "cuentatras", "MisionDeTiempo", "SonidoFallida",
          "SoloUnaVez", "Boton", "NumeroDeLaMision", "_SegundaMision", "misionaceptada", "valorguardado"},
         {"AcceptMision"}},
        {"Misioness",
         {"CountDownText", "Descripcion", "objetivo", "cuentatras", "MisionDeTiempo", "SonidoFallida", "Boton",
          "NumeroDeLaMision", "_SegundaMision", "misionaceptada"},
         {"AcceptMision"}},
        {"GuardarMisiones", {"mis0", "mis10", "Solounavez", "Mision0", "Mision10"},
         {"GuardarLaMision", "CargarLasMisiones", "ResetearMisiones"}},
        {"Objetivos", {"completado"}, {}},
        {"ConseguirMonedas", {"recompensa"}, {}},
        {"MonedasGanadas", {"obj", "cm", "texto", "tiempoMax", "contador", "Copa"}, {}},
        {"AbandonarMision", {"boton", "_misionfallida"}, {"AbandonarLaMision", "BuscarMisionActiva"}},
        {"CarUserControl", {"texto", "aceleracion"}, {}},
    };
    for (const Case& c : cases) {
        const engine::ComponentInfo* info = registry.find(c.kind);
        // Stops the test on an unknown kind, because the loops below dereference the entry.
        ASSERT_NE(info, nullptr) << c.kind;
        // Checked without stopping, so one run names each missing field and operation, not just
        // the first.
        for (const char* f : c.fields) EXPECT_NE(info->field(f), nullptr) << c.kind << "." << f;
        for (const char* op : c.calls) EXPECT_NE(info->call(op), nullptr) << c.kind << "." << op;
    }
    // The table can show only that names are present, so the field the second controller must lack
    // is asked for separately.
    EXPECT_EQ(registry.find("Misioness")->field("SoloUnaVez"), nullptr) << "the second controller has no guard";
    // Finding an operation says nothing of its argument; a scene binding that passes a number
    // needs this one to take an int.
    EXPECT_EQ(registry.find("GuardarMisiones")->call("GuardarLaMision")->takesInt, true);
}
