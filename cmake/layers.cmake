# The layers of the game, each a static library built from one folder of src/. A layer sees its own
# folder whole, the public headers of the layers it names in DEPENDS (every header of theirs outside
# a detail/ folder), and the headers those layers re-export; nothing else. Its include path is a
# folder of links made at configure time, so an include against the layer order fails to compile.
#
#   citydrive_layer(FOLDER [DEPENDS layer...] [REEXPORTS pattern...] [PUBLIC_LIBS lib...]
#                   [PRIVATE_LIBS lib...] [EXCLUDE regex])
#
# makes the target citydrive_<FOLDER> from src/<FOLDER>/**/*.cpp; a new file needs no edit here.
# REEXPORTS names, as globs from src/ ("platform/ads/*.h"), the headers of a dependency that this
# layer's public headers include and so pass on to whoever includes them; what those headers' layers
# re-export comes along. Sources matching CITYDRIVE_OTHER_PLATFORM_SOURCES (a regex the platform's
# build sets) belong to another platform and are left out.

# The headers of src/<folder> other layers may include: all of them but those under a detail/ folder.
function(citydrive_public_headers folder out)
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/src/${folder}/*.h)
  list(FILTER headers EXCLUDE REGEX "(^|/)detail/")
  set(${out} ${headers} PARENT_SCOPE)
endfunction()

# A layer's view: a link to its own folder, and one link per header it may see of the other layers.
function(citydrive_layer_view view own)
  # The link to the own folder goes first, by itself, so that clearing the rest can never reach
  # into src/.
  if(IS_SYMLINK ${view}/${own})
    file(REMOVE ${view}/${own})
  endif()
  file(REMOVE_RECURSE ${view})
  file(MAKE_DIRECTORY ${view})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${own} ${view}/${own} SYMBOLIC)
  foreach(header ${ARGN})
    get_filename_component(folder ${view}/${header} DIRECTORY)
    file(MAKE_DIRECTORY ${folder})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${header} ${view}/${header} SYMBOLIC)
  endforeach()
endfunction()

# The headers `patterns` name, with what their own layers re-export.
function(citydrive_expand_reexports layer out)
  set(headers)
  foreach(pattern ${ARGN})
    file(GLOB matched CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/src/${pattern})
    list(FILTER matched EXCLUDE REGEX "(^|/)detail/")
    if(NOT matched)
      message(FATAL_ERROR "layer ${layer} re-exports ${pattern}, which names no public header")
    endif()
    foreach(header ${matched})
      string(REGEX REPLACE "/.*" "" owner ${header})
      get_property(owner_reexports GLOBAL PROPERTY citydrive_reexports_${owner})
      list(APPEND headers ${header} ${owner_reexports})
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES headers)
  set(${out} ${headers} PARENT_SCOPE)
endfunction()

function(citydrive_layer folder)
  cmake_parse_arguments(L "" "EXCLUDE" "DEPENDS;REEXPORTS;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  get_property(declared GLOBAL PROPERTY citydrive_layers)
  set(visible)
  foreach(dep ${L_DEPENDS})
    if(NOT dep IN_LIST declared)
      message(FATAL_ERROR "layer ${folder} depends on ${dep}, which is not a layer declared before it")
    endif()
    citydrive_public_headers(${dep} dep_headers)
    get_property(dep_reexports GLOBAL PROPERTY citydrive_reexports_${dep})
    list(APPEND visible ${dep_headers} ${dep_reexports})
  endforeach()
  foreach(pattern ${L_REEXPORTS})
    string(REGEX REPLACE "/.*" "" owner ${pattern})
    if(NOT owner IN_LIST L_DEPENDS)
      message(FATAL_ERROR "layer ${folder} re-exports ${pattern}, but ${owner} is not among its DEPENDS")
    endif()
  endforeach()
  citydrive_expand_reexports(${folder} reexports ${L_REEXPORTS})
  list(REMOVE_DUPLICATES visible)
  set_property(GLOBAL PROPERTY citydrive_reexports_${folder} ${reexports})
  set_property(GLOBAL APPEND PROPERTY citydrive_layers ${folder})

  set(view ${CMAKE_BINARY_DIR}/layers/${folder})
  citydrive_layer_view(${view} ${folder} ${visible})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp)
  if(L_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${L_EXCLUDE}")
  endif()
  if(CITYDRIVE_OTHER_PLATFORM_SOURCES)
    list(FILTER sources EXCLUDE REGEX "${CITYDRIVE_OTHER_PLATFORM_SOURCES}")
  endif()
  set(target citydrive_${folder})
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PRIVATE ${view})
  foreach(dep ${L_DEPENDS})
    target_link_libraries(${target} PUBLIC citydrive_${dep})
  endforeach()
  target_link_libraries(${target} PUBLIC ${L_PUBLIC_LIBS} PRIVATE ${L_PRIVATE_LIBS})
endfunction()
