# The layers of the game, each a static library built from one folder of src/. A layer sees only its
# own folder and the folders of the layers it depends on (and theirs): its include path is a folder of
# links made at configure time, so an include against the layer order fails to compile.
#
#   citydrive_layer(FOLDER [DEPENDS layer...] [PUBLIC_LIBS lib...] [PRIVATE_LIBS lib...] [EXCLUDE regex])
#
# makes the target citydrive_<FOLDER> from src/<FOLDER>/**/*.cpp; a new file needs no edit here.

function(citydrive_layer_view view)
  file(MAKE_DIRECTORY ${view})
  file(GLOB stale LIST_DIRECTORIES true ${view}/*)
  foreach(entry ${stale})
    get_filename_component(name ${entry} NAME)
    if(NOT name IN_LIST ARGN)
      file(REMOVE ${entry}) # a link: removed, never followed
    endif()
  endforeach()
  foreach(folder ${ARGN})
    if(NOT IS_SYMLINK ${view}/${folder})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${view}/${folder} SYMBOLIC)
    endif()
  endforeach()
endfunction()

function(citydrive_layer folder)
  cmake_parse_arguments(L "" "EXCLUDE" "DEPENDS;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  set(visible ${folder})
  foreach(dep ${L_DEPENDS})
    get_property(dep_visible GLOBAL PROPERTY citydrive_sees_${dep})
    if(NOT dep_visible)
      message(FATAL_ERROR "layer ${folder} depends on ${dep}, which is not a layer declared before it")
    endif()
    list(APPEND visible ${dep_visible})
  endforeach()
  list(REMOVE_DUPLICATES visible)
  set_property(GLOBAL PROPERTY citydrive_sees_${folder} ${visible})
  set_property(GLOBAL APPEND PROPERTY citydrive_layers ${folder})

  set(view ${CMAKE_BINARY_DIR}/layers/${folder})
  citydrive_layer_view(${view} ${visible})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp)
  if(L_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${L_EXCLUDE}")
  endif()
  set(target citydrive_${folder})
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PRIVATE ${view})
  foreach(dep ${L_DEPENDS})
    target_link_libraries(${target} PUBLIC citydrive_${dep})
  endforeach()
  target_link_libraries(${target} PUBLIC ${L_PUBLIC_LIBS} PRIVATE ${L_PRIVATE_LIBS})
endfunction()
