# What is made from resources/: headers, string packages, the font package and setup.fv.

set(PARLEN_PACKAGING ${PROJECT_SOURCE_DIR}/packaging)
set(PARLEN_RESOURCES ${PROJECT_SOURCE_DIR}/resources)
set(PARLEN_PACKAGE_LIST ${PROJECT_BINARY_DIR}/setup.hii)
set(PARLEN_VOLUME ${PROJECT_BINARY_DIR}/setup.fv)
set(PARLEN_FONT_PACKAGE ${PROJECT_BINARY_DIR}/fonts.bin)
file(GLOB PARLEN_PACKERS CONFIGURE_DEPENDS ${PARLEN_PACKAGING}/*)
list(FILTER PARLEN_PACKERS EXCLUDE REGEX __pycache__)

# A build step that runs one script of packaging/.
function(parlen_pack script)
  cmake_parse_arguments(PARSE_ARGV 1 step "" "" "ARGUMENTS;OUTPUT;DEPENDS")
  add_custom_command(
    OUTPUT ${step_OUTPUT}
    COMMAND ${PARLEN_PYTHON} -B ${PARLEN_PACKAGING}/${script} ${step_ARGUMENTS}
    DEPENDS ${PARLEN_PACKERS} ${step_DEPENDS}
    VERBATIM)
endfunction()

set(generated ${PARLEN_GENERATED}/resources)

file(GLOB catalogs CONFIGURE_DEPENDS ${PARLEN_RESOURCES}/strings/driver/*.po)
parlen_pack(compile_strings.py
  ARGUMENTS ${PARLEN_RESOURCES}/strings/driver --namespace parlen::strings
            --header ${generated}/string_ids.h --package-list ${PARLEN_PACKAGE_LIST}
            --characters ${generated}/driver_characters.txt
  OUTPUT ${generated}/string_ids.h ${PARLEN_PACKAGE_LIST} ${generated}/driver_characters.txt
  DEPENDS ${catalogs})

file(GLOB catalogs CONFIGURE_DEPENDS ${PARLEN_RESOURCES}/strings/board/*.po)
parlen_pack(compile_strings.py
  ARGUMENTS ${PARLEN_RESOURCES}/strings/board --namespace parlen::board_strings
            --header ${generated}/board_string_ids.h --source ${generated}/board_strings.cpp
            --characters ${generated}/board_characters.txt
  OUTPUT ${generated}/board_string_ids.h ${generated}/board_strings.cpp
         ${generated}/board_characters.txt
  DEPENDS ${catalogs})

parlen_pack(manifest.py
  ARGUMENTS ${PARLEN_RESOURCES}/manifest.txt ${generated}/file_guids.h
  OUTPUT ${generated}/file_guids.h
  DEPENDS ${PARLEN_RESOURCES}/manifest.txt)

parlen_pack(setup_data.py
  ARGUMENTS ${PARLEN_RESOURCES} ${generated}/setup_layout.h
  OUTPUT ${generated}/setup_layout.h
  DEPENDS ${PARLEN_RESOURCES}/setup_data.toml)

parlen_pack(signing_key.py
  ARGUMENTS ${PARLEN_SIGNING_KEY} ${generated}/firmware_signing_key.h
  OUTPUT ${generated}/firmware_signing_key.h
  DEPENDS ${PARLEN_SIGNING_KEY} ${PARLEN_PACKAGING}/firmware_image.py)

add_custom_target(generated_headers
  DEPENDS ${generated}/setup_layout.h ${generated}/firmware_signing_key.h
          ${generated}/string_ids.h ${generated}/board_string_ids.h ${generated}/file_guids.h)
add_dependencies(parlen_options generated_headers)

add_library(parlen_board_strings STATIC ${generated}/board_strings.cpp)
add_dependencies(parlen_board_strings generated_headers)

set(characters ${generated}/driver_characters.txt ${generated}/board_characters.txt)
parlen_pack(make_font_package.py
  ARGUMENTS ${PARLEN_FONT_PACKAGE} ${characters}
  OUTPUT ${PARLEN_FONT_PACKAGE}
  DEPENDS ${characters})

# The target setup_volume. The firmware build names the DRIVER's image; the host has none.
function(parlen_add_setup_volume)
  cmake_parse_arguments(PARSE_ARGV 0 volume "" DRIVER "")
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PARLEN_RESOURCES}/*)
  set(arguments ${PARLEN_VOLUME} --resources ${PARLEN_RESOURCES} --fonts ${PARLEN_FONT_PACKAGE})
  if(volume_DRIVER)
    list(APPEND arguments --driver ${volume_DRIVER})
  endif()
  parlen_pack(make_setup_volume.py
    ARGUMENTS ${arguments}
    OUTPUT ${PARLEN_VOLUME}
    DEPENDS ${sources} ${PARLEN_FONT_PACKAGE} ${volume_DRIVER})
  add_custom_target(setup_volume ALL DEPENDS ${PARLEN_VOLUME})
  add_dependencies(setup_volume generated_headers)
endfunction()
