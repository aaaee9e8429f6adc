# One function turns an effect into a bundle.
#
# zh_add_bundle(NAME <Name> ID <four characters> EFFECT_LIBS <lib>... [LIBS <lib>...] [RESOURCES <dir>]
#               [NO_INSTALL])
#   NAME         product name; the bundle is ${CMAKE_BINARY_DIR}/bundles/<Name>.vst3/Contents/x86_64-linux/<Name>.so
#                and its target is bundle_<Name>.
#   ID           the four-character plug-in id that the effect's getPluginID hook answers (for example Xcvl);
#                the bundle list and the tests check the built class ids against it.
#   EFFECT_LIBS  the static libraries with the effect and its four bundle hooks (getPluginName, getPluginID,
#                getPluginHasSidechain, createFXInstance); archives are linked whole, object libraries as they are.
#   LIBS         further libraries the bundle needs beyond what the effect libraries bring.
#   RESOURCES    a folder copied to Contents/Resources after each build.
#   NO_INSTALL   leave the bundle out of the install step (test bundles).
#
# Every bundle is one shared object with hidden visibility, -Bsymbolic and a version script that exports
# only the adapters' entry points, so several bundles in one host process share no global. An adapter
# takes part by appending its OBJECT library to the global property ZH_BUNDLE_ENTRY_OBJECTS and its
# exported names (globs allowed) to ZH_BUNDLE_EXPORTS before bundles/ is configured.
#
# `cmake --install` copies each .vst3 folder to ~/.vst3/ and links its object into ~/.vst/ (install rule).

function(zh_add_bundle)
  cmake_parse_arguments(B "NO_INSTALL" "NAME;ID;RESOURCES" "EFFECT_LIBS;LIBS" ${ARGN})
  if(B_RESOURCES AND NOT IS_ABSOLUTE "${B_RESOURCES}")
    set(B_RESOURCES ${CMAKE_CURRENT_SOURCE_DIR}/${B_RESOURCES})
  endif()
  # Effect libraries from folders configured after bundles/ (the test effects) are linked once the
  # whole project is read.
  set(ready TRUE)
  foreach(lib ${B_EFFECT_LIBS} ${B_LIBS})
    if(NOT TARGET ${lib} AND NOT lib MATCHES "::|^-")
      set(ready FALSE)
    endif()
  endforeach()
  set(args NAME ${B_NAME} ID ${B_ID} EFFECT_LIBS ${B_EFFECT_LIBS})
  if(B_LIBS)
    list(APPEND args LIBS ${B_LIBS})
  endif()
  if(B_RESOURCES)
    list(APPEND args RESOURCES ${B_RESOURCES})
  endif()
  if(B_NO_INSTALL)
    list(APPEND args NO_INSTALL)
  endif()
  if(ready)
    _zh_add_bundle_now(${args})
  else()
    # Deferred arguments are read when the call runs: pass them as literal text.
    set(quoted "")
    foreach(a ${args})
      string(APPEND quoted " [==[${a}]==]")
    endforeach()
    cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [==[${CMAKE_SOURCE_DIR}]==] CALL _zh_add_bundle_now ${quoted})")
  endif()
endfunction()

function(_zh_add_bundle_now)
  cmake_parse_arguments(B "NO_INSTALL" "NAME;ID;RESOURCES" "EFFECT_LIBS;LIBS" ${ARGN})
  foreach(lib ${B_EFFECT_LIBS})
    if(NOT TARGET ${lib})
      message(WARNING "zh_add_bundle(${B_NAME}): effect library ${lib} does not exist; bundle skipped")
      return()
    endif()
  endforeach()
  if(NOT B_NAME OR NOT B_EFFECT_LIBS)
    message(FATAL_ERROR "zh_add_bundle: NAME and EFFECT_LIBS are required")
  endif()
  string(LENGTH "${B_ID}" id_length)
  if(NOT id_length EQUAL 4)
    message(FATAL_ERROR "zh_add_bundle(${B_NAME}): ID must be four characters, got '${B_ID}'")
  endif()
  if(NOT B_NAME MATCHES "^[A-Za-z0-9_]+$")
    message(FATAL_ERROR "zh_add_bundle: NAME '${B_NAME}' must be letters, digits or _")
  endif()

  set(target bundle_${B_NAME})
  set(bundle_dir ${CMAKE_BINARY_DIR}/bundles/${B_NAME}.vst3)
  get_property(entries GLOBAL PROPERTY ZH_BUNDLE_ENTRY_OBJECTS)
  get_property(exports GLOBAL PROPERTY ZH_BUNDLE_EXPORTS)
  if(NOT entries)
    message(WARNING "zh_add_bundle(${B_NAME}): no adapter entry points registered; bundle skipped")
    return()
  endif()

  set(map ${CMAKE_CURRENT_BINARY_DIR}/${B_NAME}.map)
  set(map_text "{\n  global:\n")
  foreach(symbol ${exports})
    string(APPEND map_text "    ${symbol};\n")
  endforeach()
  string(APPEND map_text "  local: *;\n};\n")
  file(WRITE ${map}.in "${map_text}")
  configure_file(${map}.in ${map} COPYONLY)

  set(objects "")
  set(archives "")
  foreach(lib ${B_EFFECT_LIBS})
    get_target_property(type ${lib} TYPE)
    if(type STREQUAL "OBJECT_LIBRARY")
      list(APPEND objects ${lib})
    else()
      list(APPEND archives ${lib})
    endif()
  endforeach()
  add_library(${target} MODULE)
  target_link_libraries(${target} PRIVATE ${entries} ${objects})
  # The hooks are wanted although only the core refers to them; the effect archives are linked whole
  # so that objects nothing names (resources, registrations) still come along.
  target_link_options(${target} PRIVATE
    -Wl,-u,_Z13getPluginNamev -Wl,-u,_Z11getPluginIDv -Wl,-u,_Z21getPluginHasSidechainv
    -Wl,-u,_Z16createFXInstancev)
  foreach(lib ${archives})
    target_link_libraries(${target} PRIVATE -Wl,--whole-archive $<TARGET_FILE:${lib}> -Wl,--no-whole-archive)
  endforeach()
  target_link_libraries(${target} PRIVATE ${archives})
  target_link_libraries(${target} PRIVATE ${B_LIBS})
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME ${B_NAME}
    PREFIX ""
    SUFFIX ".so"
    LIBRARY_OUTPUT_DIRECTORY ${bundle_dir}/Contents/x86_64-linux
    CXX_VISIBILITY_PRESET hidden
    C_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LINK_DEPENDS ${map})
  target_compile_options(${target} PRIVATE -fvisibility=hidden)
  target_link_options(${target} PRIVATE -Wl,-Bsymbolic -Wl,--version-script=${map})
  if(NOT ZH_SANITIZE AND NOT ZH_TSAN AND NOT ZH_FUZZ)
    # A missing hook shows at link time, not when a host loads the bundle.
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
  if(B_RESOURCES)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E copy_directory ${B_RESOURCES} ${bundle_dir}/Contents/Resources)
  endif()

  set_property(GLOBAL APPEND PROPERTY ZH_BUNDLES "${B_NAME}")
  set_property(GLOBAL PROPERTY ZH_BUNDLE_ID_${B_NAME} "${B_ID}")
  file(APPEND ${CMAKE_BINARY_DIR}/bundles/bundles.txt "${B_NAME} ${B_ID}\n")

  if(B_NO_INSTALL)
    return()
  endif()
  install(CODE "
    set(home \"\$ENV{HOME}\")
    file(MAKE_DIRECTORY \"\${home}/.vst3\" \"\${home}/.vst\")
    file(REMOVE_RECURSE \"\${home}/.vst3/${B_NAME}.vst3\")
    file(COPY \"${bundle_dir}\" DESTINATION \"\${home}/.vst3\")
    file(REMOVE \"\${home}/.vst/${B_NAME}.so\")
    file(CREATE_LINK \"\${home}/.vst3/${B_NAME}.vst3/Contents/x86_64-linux/${B_NAME}.so\"
      \"\${home}/.vst/${B_NAME}.so\" SYMBOLIC)
  ")
endfunction()
