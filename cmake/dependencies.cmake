# FreeType and Mbed TLS, compiled from Debian's source packages with our configuration.

set(PARLEN_FREETYPE_SOURCE "" CACHE PATH "FreeType's source folder; empty to fetch Debian's")
set(PARLEN_MBEDTLS_SOURCE "" CACHE PATH "Mbed TLS's source folder; empty to fetch Debian's")

# Sets `variable` to the unpacked source package, unless the user has named a folder.
function(parlen_fetch_source variable package)
  if(NOT ${variable})
    execute_process(
      COMMAND ${PARLEN_PYTHON} ${PROJECT_SOURCE_DIR}/packaging/fetch_source.py ${package}
      OUTPUT_VARIABLE folder OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    set(${variable} ${folder} PARENT_SCOPE)
  endif()
endfunction()

parlen_fetch_source(PARLEN_FREETYPE_SOURCE freetype)
set(sources base/ftbase.c base/ftbitmap.c base/ftdebug.c base/ftinit.c base/ftsystem.c
            sfnt/sfnt.c smooth/smooth.c truetype/truetype.c)
list(TRANSFORM sources PREPEND ${PARLEN_FREETYPE_SOURCE}/src/)
add_library(freetype STATIC ${sources})
target_include_directories(freetype SYSTEM PUBLIC ${PARLEN_FREETYPE_SOURCE}/include)
target_include_directories(freetype PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_compile_definitions(freetype
  PUBLIC FT_CONFIG_OPTIONS_H="freetype_options.h" FT_CONFIG_MODULES_H="freetype_modules.h"
  PRIVATE FT2_BUILD_LIBRARY)

parlen_fetch_source(PARLEN_MBEDTLS_SOURCE mbedtls)
set(sources md.c pkcs5.c platform_util.c sha256.c)
list(TRANSFORM sources PREPEND ${PARLEN_MBEDTLS_SOURCE}/library/)
add_library(mbedtls STATIC ${sources})
target_include_directories(mbedtls SYSTEM PUBLIC ${PARLEN_MBEDTLS_SOURCE}/include)
target_include_directories(mbedtls PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_compile_definitions(mbedtls PUBLIC MBEDTLS_CONFIG_FILE="mbedtls_options.h")

# Signature checks of firmware images, which only the board links.
set(sources asn1parse.c asn1write.c bignum.c constant_time.c ecdsa.c ecp.c ecp_curves.c)
list(TRANSFORM sources PREPEND ${PARLEN_MBEDTLS_SOURCE}/library/)
add_library(mbedtls_signatures STATIC ${sources})
target_link_libraries(mbedtls_signatures PUBLIC mbedtls)
target_compile_definitions(mbedtls_signatures PUBLIC PARLEN_MBEDTLS_SIGNATURES)

foreach(library freetype mbedtls mbedtls_signatures)
  target_compile_options(${library} PRIVATE -O2 -fno-sanitize=undefined)
endforeach()
