# zh_add_resource_store(TARGET target STORE symbol [FOLDER dir] [FILES entry=path ...]
#                       [PACKING auto|compress|store] [DEPENDS file ...])
#
# Packs resource files into a "RESOURCE2" blob at build time (tools/respack) and compiles it into the
# static library `target`, which defines `const unsigned char symbol[]` and `const unsigned long
# symbol_size` (declared for the two stores every bundle has, kResource and kFonts2, in
# graphics/resources/ResourceBlobs.h). Link `target` into the bundle.
#
# FOLDER adds every file below dir under its relative name ("presets/Default Preset.fxPreset");
# hidden files and folders are skipped. FILES adds single files under the given entry names. PACKING
# auto (the default) compresses entries of 4 KB and more that zlib shrinks by a tenth and stores the
# rest. The blob is rebuilt when zh_respack or any listed file changes; files added to FOLDER are
# noticed at the next configure (CONFIGURE_DEPENDS).
function(zh_add_resource_store)
  cmake_parse_arguments(R "" "TARGET;STORE;FOLDER;PACKING" "FILES;DEPENDS" ${ARGN})
  if(NOT R_TARGET OR NOT R_STORE)
    message(FATAL_ERROR "zh_add_resource_store needs TARGET and STORE")
  endif()
  if(NOT R_PACKING)
    set(R_PACKING auto)
  endif()
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${R_TARGET}_${R_STORE}.cpp)
  set(args --symbol ${R_STORE} --output ${out} --packing ${R_PACKING})
  set(deps zh_respack ${R_DEPENDS})
  if(R_FOLDER)
    get_filename_component(folder ${R_FOLDER} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    file(GLOB_RECURSE folder_files CONFIGURE_DEPENDS ${folder}/*)
    list(APPEND deps ${folder_files})
    list(APPEND args --folder ${folder})
  endif()
  foreach(item ${R_FILES})
    string(FIND "${item}" "=" eq)
    if(eq LESS 1)
      message(FATAL_ERROR "zh_add_resource_store: FILES takes entry=path, not '${item}'")
    endif()
    math(EXPR after "${eq} + 1")
    string(SUBSTRING "${item}" ${after} -1 path)
    list(APPEND deps ${path})
    list(APPEND args --file ${item})
  endforeach()
  add_custom_command(OUTPUT ${out}
    COMMAND zh_respack ${args}
    DEPENDS ${deps}
    COMMENT "Packing resource store ${R_STORE} for ${R_TARGET}"
    VERBATIM)
  add_library(${R_TARGET} STATIC ${out})
  # Its symbol may be referenced only weakly (kResource, see graphics/resources/ResourceBlobs.h): a
  # binary that links the store takes it.
  target_link_options(${R_TARGET} INTERFACE -Wl,-u,${R_STORE} -Wl,-u,${R_STORE}_size)
endfunction()
