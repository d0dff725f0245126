# The layers, lowest first (docs/architecture.md draws them), for the desktop and the web builds
# alike. Each sees its own folder, the public headers of the layers it names and what those
# re-export, so an include against this order is a compile error. What a layer links from outside
# the project differs by platform; the including build names it first:
#   CITYDRIVE_ENGINE_LIBS   JSON, glm, fmt, threads      CITYDRIVE_SQLITE_LIBS  SQLite
#   CITYDRIVE_BULLET_LIBS   Bullet                       CITYDRIVE_DEVICE_LIBS  SDL2, SDL2_mixer, GL
#   CITYDRIVE_COMMAND_LINE_LIBS  CLI11
include(${CMAKE_CURRENT_LIST_DIR}/layers.cmake)

citydrive_layer(engine PUBLIC_LIBS ${CITYDRIVE_ENGINE_LIBS})
citydrive_layer(platform DEPENDS engine PUBLIC_LIBS ${CITYDRIVE_SQLITE_LIBS})
citydrive_layer(physics DEPENDS engine PRIVATE_LIBS ${CITYDRIVE_BULLET_LIBS})
citydrive_layer(render DEPENDS engine)
citydrive_layer(ui DEPENDS engine)
# The streets of a scene and routes along them.
citydrive_layer(navigation DEPENDS engine)
# Everything that needs SDL, a GL context or a sound device.
citydrive_layer(backends DEPENDS engine platform render ui PUBLIC_LIBS ${CITYDRIVE_DEVICE_LIBS})
# The game's subsystems; they import each other only downward.
citydrive_layer(ads DEPENDS engine platform
  REEXPORTS platform/ads/ad_kind.h platform/ads/ads_config.h platform/ads/ads_sdk.h)
citydrive_layer(car DEPENDS engine physics ui REEXPORTS physics/*.h)
citydrive_layer(state DEPENDS engine ads ui REEXPORTS ads/ClaseAnuncios.h)
citydrive_layer(missions DEPENDS engine ads state car render ui REEXPORTS ads/ClaseAnuncios.h)
citydrive_layer(garage DEPENDS engine state car physics render ui)
citydrive_layer(hud DEPENDS engine state navigation render ui)
citydrive_layer(ai DEPENDS engine state physics render)
citydrive_layer(frontend DEPENDS engine ads missions physics platform state ui)
# The game's program: command line, registration, session, the window's run.
citydrive_layer(app DEPENDS engine ai backends car frontend garage hud missions navigation physics platform render state ui
  PUBLIC_LIBS ${CITYDRIVE_COMMAND_LINE_LIBS})
# What runs the game for its tests: the scenario runner, the autopilot and the demo, the probes, the
# frame bench; and main(), the program both make.
citydrive_layer(harness DEPENDS engine app backends car frontend hud missions navigation physics platform state ui EXCLUDE "/src/harness/main\\.cpp$")

add_executable(citydrive ${PROJECT_SOURCE_DIR}/src/harness/main.cpp)
target_include_directories(citydrive PRIVATE ${CMAKE_BINARY_DIR}/layers/harness)
target_link_libraries(citydrive PRIVATE citydrive_harness)
