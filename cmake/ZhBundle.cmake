# One function turns an effect into a bundle.
#
# zh_add_bundle(NAME <Name> ID <four characters> EFFECT_LIBS <lib>... [LIBS <lib>...] [RESOURCES <dir>]
#               [PRESETS <dir>] [PICTURES <name>...] [NO_INSTALL])
#   NAME         product name; the bundle is ${CMAKE_BINARY_DIR}/bundles/<Name>.vst3/Contents/x86_64-linux/<Name>.so
#                and its target is bundle_<Name>.
#   ID           the four-character plug-in id that the effect's getPluginID hook answers (for example Xcvl);
#                the bundle list and the tests check the built class ids against it.
#   EFFECT_LIBS  the static libraries with the effect and its four bundle hooks (getPluginName, getPluginID,
#                getPluginHasSidechain, createFXInstance); archives are linked whole, object libraries as they are.
#   LIBS         further libraries the bundle needs beyond what the effect libraries bring.
#   RESOURCES    a folder copied to Contents/Resources after each build.
#   PRESETS      the folder of factory preset tables, <preset name>.preset each (default: the bundle
#                folder's presets/ when it exists; form in tools/presetc/PresetTable.h). The bundle's own
#                effect compiles each into presets/<preset name>.fxPreset of the bundle's resource store.
#   PICTURES     the effect editor's own pictures (for example EQ_Background.png), drawn by zh_images
#                (tools/images/art/) beside the shell's pictures every bundle carries.
#   NO_INSTALL   leave the bundle out of the install step (test bundles).
#
# Every bundle carries its resource store kResource (graphics/resources/ResourceBlobs.h), empty when
# it has no factory presets.
#
# Every bundle is one shared object with hidden visibility, -Bsymbolic and a version script that exports
# only the adapters' entry points, so several bundles in one host process share no global. An adapter
# takes part by appending its OBJECT library to the global property ZH_BUNDLE_ENTRY_OBJECTS and its
# exported names (globs allowed) to ZH_BUNDLE_EXPORTS before bundles/ is configured. The one object serves
# every format at once: VST 3 (GetPluginFactory and the module hooks), VST 2.4 (VSTPluginMain, and
# main for older hosts) and the Audio Unit. An entry point named after the bundle (the Audio Unit's) is a
# source in ZH_BUNDLE_NAMED_ENTRY_SOURCES, with its libraries in ZH_BUNDLE_NAMED_ENTRY_LIBS, compiled
# into each bundle with ZH_BUNDLE_UPPER_NAME set to the bundle's name in capitals.
#
# `cmake --install` copies each .vst3 folder to ~/.vst3/ and links its object into ~/.vst/, where Linux
# VST 2.4 hosts look (install rule).

function(zh_add_bundle)
  cmake_parse_arguments(B "NO_INSTALL" "NAME;ID;RESOURCES;PRESETS" "EFFECT_LIBS;LIBS;PICTURES" ${ARGN})
  if(B_RESOURCES AND NOT IS_ABSOLUTE "${B_RESOURCES}")
    set(B_RESOURCES ${CMAKE_CURRENT_SOURCE_DIR}/${B_RESOURCES})
  endif()
  if(NOT B_PRESETS AND IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/presets)
    set(B_PRESETS ${CMAKE_CURRENT_SOURCE_DIR}/presets)
  elseif(B_PRESETS AND NOT IS_ABSOLUTE "${B_PRESETS}")
    set(B_PRESETS ${CMAKE_CURRENT_SOURCE_DIR}/${B_PRESETS})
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
  if(B_PRESETS)
    list(APPEND args PRESETS ${B_PRESETS})
  endif()
  if(B_PICTURES)
    list(APPEND args PICTURES ${B_PICTURES})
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
  cmake_parse_arguments(B "NO_INSTALL" "NAME;ID;RESOURCES;PRESETS" "EFFECT_LIBS;LIBS;PICTURES" ${ARGN})
  foreach(lib ${B_EFFECT_LIBS})
    if(NOT TARGET ${lib})
      message(FATAL_ERROR "zh_add_bundle(${B_NAME}): effect library ${lib} does not exist")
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
    message(FATAL_ERROR "zh_add_bundle(${B_NAME}): no adapter entry points registered (hosts/ not read?)")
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
  _zh_add_bundle_store(${B_NAME} "${B_PRESETS}" "${B_EFFECT_LIBS}" "${B_PICTURES}")
  list(APPEND archives ${target}_store)
  add_library(${target} MODULE)
  target_link_libraries(${target} PRIVATE ${entries} ${objects})
  # Entry points named after the bundle: sources compiled into each bundle with its name in capitals.
  get_property(named_sources GLOBAL PROPERTY ZH_BUNDLE_NAMED_ENTRY_SOURCES)
  get_property(named_libs GLOBAL PROPERTY ZH_BUNDLE_NAMED_ENTRY_LIBS)
  if(named_sources)
    string(TOUPPER "${B_NAME}" upper_name)
    target_sources(${target} PRIVATE ${named_sources})
    target_compile_definitions(${target} PRIVATE ZH_BUNDLE_UPPER_NAME=${upper_name})
    target_link_libraries(${target} PRIVATE ${named_libs})
  endif()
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

# The bundle's resource store: its factory presets, compiled from their tables by a tool linked with
# the bundle's own effect (run in a home of its own inside the build, so it never touches the user's
# preferences or content folders).
function(_zh_add_bundle_store name presets effect_libs own_pictures)
  set(files "")
  set(outputs "")
  if(presets)
    file(GLOB tables CONFIGURE_DEPENDS ${presets}/*.preset)
    list(SORT tables)
  endif()
  if(tables)
    set(tool zh_presetc_${name})
    add_executable(${tool} ${CMAKE_SOURCE_DIR}/tools/presetc/main.cpp)
    target_link_libraries(${tool} PRIVATE zh_presetc_core ${effect_libs} zh_core)
    set(out_dir ${CMAKE_BINARY_DIR}/bundles/${name}-presets)
    set(tool_home ${CMAKE_BINARY_DIR}/tool-home)
    foreach(table ${tables})
      get_filename_component(file ${table} NAME)
      string(REGEX REPLACE "\\.preset$" "" preset "${file}")
      if(preset MATCHES "[=;]")
        message(FATAL_ERROR "zh_add_bundle(${name}): preset table name '${file}' may not hold '=' or ';'")
      endif()
      list(APPEND outputs "${out_dir}/${preset}.fxPreset")
      list(APPEND files "presets/${preset}.fxPreset=${out_dir}/${preset}.fxPreset")
    endforeach()
    add_custom_command(OUTPUT ${outputs}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir} ${tool_home}
      COMMAND ${CMAKE_COMMAND} -E env HOME=${tool_home} XDG_CONFIG_HOME=${tool_home}/.config
        XDG_DATA_HOME=${tool_home}/.local/share XDG_CACHE_HOME=${tool_home}/.cache ASAN_OPTIONS=detect_leaks=0
        $<TARGET_FILE:${tool}> --output ${out_dir} ${tables}
      DEPENDS ${tool} ${tables}
      COMMENT "Compiling the factory presets of ${name}"
      VERBATIM)
  endif()
  # Every picture an editor loads by name; zh_images knows each one's size and frames.
  set(ZH_EDITOR_PICTURES
    Background.png VU_Left.png VU_Right.png GainDialsFilmstrip.png BypassButton.png Zahnrad.png
    LimiterButton.png Syspage.png ArrowDownBig.png ArrowLeftBig.png ArrowRightBig.png VU_Limiter_GR.png
    ButtonUpdateCheck.png ButtonSupport.png NormalDial.png BigDial.png MiniDial.png OnOff_Button.png
    LEDSlider.png Slider.png Treshold.png GR.png ClipOn.png Solo.png Mute.png ${own_pictures})
  # The editors' pictures, drawn for this bundle (its accent colour and its name on the background).
  set(pictures_dir ${CMAKE_BINARY_DIR}/bundles/${name}-pictures)
  set(pictures "")
  foreach(picture ${ZH_EDITOR_PICTURES})
    list(APPEND pictures ${pictures_dir}/${picture})
    list(APPEND files "${picture}=${pictures_dir}/${picture}")
  endforeach()
  set(font_arg "")
  if(ZH_FONT_BOLD)
    set(font_arg --font ${ZH_FONT_BOLD})
  endif()
  add_custom_command(OUTPUT ${pictures}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${pictures_dir}
    COMMAND zh_images --bundle ${name} --title ${name} --output ${pictures_dir} ${font_arg} ${ZH_EDITOR_PICTURES}
    DEPENDS zh_images
    COMMENT "Drawing the editor pictures of ${name}"
    VERBATIM)
  list(APPEND outputs ${pictures})
  zh_add_resource_store(TARGET bundle_${name}_store STORE kResource FILES ${files} DEPENDS ${outputs})
endfunction()

