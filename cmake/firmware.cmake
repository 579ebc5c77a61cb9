# The firmware images, the virtual PC's flash, and the tests that need them.

set(PARLEN_STOCK_FIRMWARE /usr/share/OVMF/OVMF_CODE_4M.fd
    CACHE FILEPATH "The firmware that the virtual PC's flash is made from")

file(GLOB sources CONFIGURE_DEPENDS src/uefi/runtime/*.cpp src/uefi/runtime/*.S)
add_library(parlen_runtime OBJECT ${sources})
target_link_libraries(parlen_runtime PRIVATE parlen_options)
# Otherwise the compiler turns the loop in memcpy into a call of memcpy.
target_compile_options(parlen_runtime PRIVATE -fno-builtin -fno-tree-loop-distribute-patterns)

# Links <name>.elf, which a debugger can read, and converts it into <name>.efi.
function(parlen_add_image name)
  cmake_parse_arguments(PARSE_ARGV 1 image "" "ENTRY;SUBSYSTEM;PACKAGE_LIST" "SOURCES;LIBRARIES")
  string(MAKE_C_IDENTIFIER ${name} target)
  add_executable(${target}_elf ${image_SOURCES} $<TARGET_OBJECTS:parlen_runtime>)
  set_target_properties(${target}_elf PROPERTIES
    OUTPUT_NAME ${name}.elf LINKER_LANGUAGE CXX LINK_DEPENDS ${PARLEN_PACKAGING}/image.ld)
  target_link_libraries(${target}_elf PRIVATE parlen_options ${image_LIBRARIES} gcc)
  target_link_options(${target}_elf PRIVATE
    -nostdlib -static-pie -T ${PARLEN_PACKAGING}/image.ld
    LINKER:--no-dynamic-linker,-z,text,--gc-sections,--build-id=none,--hash-style=gnu
    LINKER:--require-defined=${image_ENTRY},--defsym=ImageMain=${image_ENTRY})

  set(output ${PROJECT_BINARY_DIR}/${name}.efi)
  set(arguments $<TARGET_FILE:${target}_elf> ${output} --subsystem ${image_SUBSYSTEM})
  if(image_PACKAGE_LIST)
    list(APPEND arguments --package-list ${image_PACKAGE_LIST})
  endif()
  parlen_pack(elf_to_pe.py
    ARGUMENTS ${arguments} OUTPUT ${output} DEPENDS ${target}_elf ${image_PACKAGE_LIST})
  add_custom_target(${target}_image ALL DEPENDS ${output})
endfunction()

set(driver ${PROJECT_BINARY_DIR}/setup.efi)
parlen_add_image(setup ENTRY _ModuleEntryPoint SUBSYSTEM driver
  LIBRARIES parlen_driver PACKAGE_LIST ${PARLEN_PACKAGE_LIST})
parlen_add_setup_volume(DRIVER ${driver})
add_dependencies(setup_volume setup_image)

set(board ${PROJECT_BINARY_DIR}/virtual_board.efi)
parlen_add_image(virtual_board ENTRY VirtualBoardEntry SUBSYSTEM driver
  LIBRARIES parlen_virtual_board)

set(flash ${PROJECT_BINARY_DIR}/flash.fd)
parlen_pack(make_machine_flash.py
  ARGUMENTS ${flash} --stock ${PARLEN_STOCK_FIRMWARE} --manifest ${PARLEN_RESOURCES}/manifest.txt
            --board ${board} --setup-volume ${PARLEN_VOLUME}
  OUTPUT ${flash}
  DEPENDS ${PARLEN_STOCK_FIRMWARE} ${board} ${PARLEN_VOLUME})
add_custom_target(flash ALL DEPENDS ${flash})
add_dependencies(flash setup_volume virtual_board_image)

# The board's signed firmware image, which the virtual PC's chip A holds at first, with the
# updater that it carries.
parlen_add_image(firmware_updater ENTRY FirmwareUpdaterEntry SUBSYSTEM application
  SOURCES virtual_board/updater/firmware_updater.cpp LIBRARIES parlen_virtual_board)
set(firmware_image ${PROJECT_BINARY_DIR}/firmware.rom)
parlen_pack(firmware_image.py
  ARGUMENTS ${firmware_image} --key ${PARLEN_SIGNING_KEY} --version 3.10
            --updater ${PROJECT_BINARY_DIR}/firmware_updater.efi
  OUTPUT ${firmware_image}
  DEPENDS ${PARLEN_SIGNING_KEY} ${PROJECT_BINARY_DIR}/firmware_updater.efi)
add_custom_target(firmware_image ALL DEPENDS ${firmware_image})
add_dependencies(flash firmware_image)

# What the QEMU tests start inside the machine: applications, and drivers named *_driver.cpp.
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/apps)
file(GLOB sources CONFIGURE_DEPENDS tests/qemu/apps/*.cpp)
foreach(source ${sources})
  cmake_path(GET source STEM name)
  set(subsystem application)
  if(name MATCHES "_driver$")
    set(subsystem driver)
  endif()
  parlen_add_image(apps/${name} ENTRY TestImageEntry SUBSYSTEM ${subsystem}
    SOURCES ${source} LIBRARIES parlen_driver parlen_virtual_board)
endforeach()

# Each method test_<case> in tests/<folder>/test_<name>.py is the test <folder>.<name>.<case>.
file(GLOB scripts CONFIGURE_DEPENDS tests/*/test_*.py)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${scripts})
foreach(script ${scripts})
  string(REGEX REPLACE ".*/([^/]+)/test_([^/]+)\\.py" "\\1.\\2" name ${script})
  file(STRINGS ${script} cases REGEX "^    def test_")
  list(TRANSFORM cases REPLACE "^    def test_([A-Za-z0-9_]+).*" "\\1")
  list(REMOVE_DUPLICATES cases)
  foreach(case ${cases})
    add_test(NAME ${name}.${case}
             COMMAND ${PARLEN_PYTHON} -B -m unittest --verbose -k *.test_${case} ${script}
             WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
    # The longest case takes ten minutes on a busy machine; every wait inside a case has a limit of its own.
    set_tests_properties(${name}.${case} PROPERTIES
      TIMEOUT 1800 ENVIRONMENT PARLEN_FIRMWARE_BUILD=${PROJECT_BINARY_DIR}
      FAIL_REGULAR_EXPRESSION "Ran 0 tests")
  endforeach()
endforeach()
