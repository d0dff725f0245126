# The web build (emcmake, from scripts/web): the same layers (cmake/layer_list.cmake) and content as
# the desktop game, linked against the libraries scripts/web built for the web into its cache,
# drawn with WebGL 2.
# Tests, benchmarks and tools stay with the desktop build.

set(CITYDRIVE_WEB_PREFIX "" CACHE PATH "Where scripts/web installed SDL2, SDL2_mixer, Bullet and SQLite for the web")
if(NOT CITYDRIVE_WEB_PREFIX)
  message(FATAL_ERROR "the web build needs -DCITYDRIVE_WEB_PREFIX=DIR (scripts/web sets it)")
endif()
set(CITYDRIVE_FONT_FILE /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)

# Header-only libraries come from Debian's packages; only their folders are put on the path, not
# the rest of the machine's /usr/include.
set(web_headers ${CMAKE_BINARY_DIR}/debian-headers)
file(MAKE_DIRECTORY ${web_headers})
foreach(entry nlohmann glm CLI fmt tiny_gltf.h)
  if(NOT EXISTS /usr/include/${entry})
    message(FATAL_ERROR "/usr/include/${entry} is missing: run scripts/setup")
  endif()
  file(CREATE_LINK /usr/include/${entry} ${web_headers}/${entry} SYMBOLIC)
endforeach()

add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# What Emscripten's headers lack or name otherwise: WebGL 2's GL (OpenGL ES 3.0) in place of
# epoxy's, <coroutine>, and <execinfo.h> without stack frames; then the libraries' own headers.
include_directories(BEFORE ${PROJECT_SOURCE_DIR}/src/backends/web/compat)
include_directories(SYSTEM ${web_headers} /usr/include/stb
  ${CITYDRIVE_WEB_PREFIX}/include ${CITYDRIVE_WEB_PREFIX}/include/bullet ${CITYDRIVE_WEB_PREFIX}/include/SDL2)

# By file, not -lSDL2: Emscripten reads -lSDL2 and -lSDL2_mixer as a wish for its downloaded ports.
function(citydrive_web_libraries out)
  list(TRANSFORM ARGN REPLACE "(.+)" "${CITYDRIVE_WEB_PREFIX}/lib/lib\\1.a" OUTPUT_VARIABLE files)
  set(${out} ${files} PARENT_SCOPE)
endfunction()
set(CITYDRIVE_ENGINE_LIBS)
citydrive_web_libraries(CITYDRIVE_SQLITE_LIBS sqlite3)
citydrive_web_libraries(CITYDRIVE_BULLET_LIBS BulletDynamics BulletCollision LinearMath)
citydrive_web_libraries(CITYDRIVE_DEVICE_LIBS SDL2_mixer SDL2)
set(CITYDRIVE_COMMAND_LINE_LIBS)
# The desktop's frame loop gives way to the browser's, its link opener (which starts the system's
# browser as a process, something a page cannot do) and the rest of its host to the browser's
# (src/backends/web).
set(CITYDRIVE_OTHER_PLATFORM_SOURCES
  "/src/backends/window/frame_loop\\.cpp$|/src/platform/detail/system_link_opener\\.cpp$|/src/platform/host_desktop\\.cpp$")
include(${CMAKE_CURRENT_LIST_DIR}/layer_list.cmake)
target_compile_definitions(citydrive_engine PUBLIC
  CITYDRIVE_VERSION="${PROJECT_VERSION}" CITYDRIVE_SOURCE_DIR="/" FMT_HEADER_ONLY)
target_compile_definitions(citydrive_backends PUBLIC CITYDRIVE_FONT_FILE="${CITYDRIVE_FONT_FILE}")
target_compile_definitions(citydrive_app PRIVATE CITYDRIVE_INSTALLED_CONTENT="content")

set_target_properties(citydrive PROPERTIES SUFFIX ".js")
target_link_libraries(citydrive PRIVATE idbfs.js)

# What rides in the preload package (tools/web_site.py package): the content without its test
# scenes, the music cut to what gives its length (the page fetches a track when it first plays).
file(GLOB_RECURSE web_content CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/content/*)
set(web_package ${CMAKE_BINARY_DIR}/package)
set(web_site_tool ${PROJECT_SOURCE_DIR}/tools/web_site.py)
add_custom_command(OUTPUT ${web_package}/streamed.json
  COMMAND python3 ${web_site_tool} package ${PROJECT_SOURCE_DIR}/content ${web_package}
  DEPENDS ${web_content} ${web_site_tool}
  COMMENT "Packing the content for the web")
add_custom_target(citydrive_web_package DEPENDS ${web_package}/streamed.json)
add_dependencies(citydrive citydrive_web_package)

# The content and the UI's font go into the page's file system, read by the same loaders.
target_link_options(citydrive PRIVATE
  -sMAX_WEBGL_VERSION=2 -sMIN_WEBGL_VERSION=2 -sFULL_ES3=0
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728
  -sEXPORTED_RUNTIME_METHODS=[FS,UTF8ToString,ccall] -sFORCE_FILESYSTEM=1
  # SDL's browser audio needs two helpers of Emscripten's (see library.js).
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=[citydrive_sdl_audio_helpers]
  "SHELL:--js-library ${PROJECT_SOURCE_DIR}/src/backends/web/library.js"
  "SHELL:--pre-js ${PROJECT_SOURCE_DIR}/src/backends/web/pre.js"
  "SHELL:--preload-file ${web_package}/content@/content"
  "SHELL:--preload-file ${CITYDRIVE_FONT_FILE}@${CITYDRIVE_FONT_FILE}")
# The content is packed at link time: a changed content file links the page again.
set_property(TARGET citydrive APPEND PROPERTY LINK_DEPENDS
  ${PROJECT_SOURCE_DIR}/src/backends/web/pre.js ${PROJECT_SOURCE_DIR}/src/backends/web/library.js
  ${web_package}/streamed.json)

# The served folder, site/ (tools/web_site.py site): our own page around citydrive.js, its manifest,
# icons and service worker, every file named by its content's hash but the page's own, precompressed.
set(web_page ${PROJECT_SOURCE_DIR}/src/backends/web)
set(web_page_files ${web_page}/index.html ${web_page}/manifest.webmanifest ${web_page}/service_worker.js
  ${web_page}/icons/icon-192.png ${web_page}/icons/icon-512.png)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/site/index.html
  COMMAND python3 ${web_site_tool} site --game ${CMAKE_BINARY_DIR} --package ${web_package}
    --page ${web_page} --out ${CMAKE_BINARY_DIR}/site
  DEPENDS citydrive ${web_page_files} ${web_site_tool} ${web_package}/streamed.json
  COMMENT "Making the page's folder, build-web/site")
add_custom_target(citydrive_web_site ALL DEPENDS ${CMAKE_BINARY_DIR}/site/index.html)
