# Compiler and linker options of each kind of build.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

find_program(PARLEN_CCACHE ccache)
if(PARLEN_CCACHE)
  # Relative paths let several checkouts share one cache.
  set(CMAKE_CXX_COMPILER_LAUNCHER
      env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1 ${PARLEN_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()

# Protocol and device-path structures are read through pointers of several types.
add_compile_options(-g1 -fno-strict-aliasing $<$<COMPILE_LANGUAGE:CXX>:-fno-rtti>)

if(PARLEN_FIRMWARE)
  # Interrupts share the stack, so there is no red zone; and the stack is small.
  add_compile_options(
    -O2 -fpie -mno-red-zone -fno-stack-protector -fcf-protection=none -U_FORTIFY_SOURCE -DNDEBUG
    -fno-asynchronous-unwind-tables -ffunction-sections -fdata-sections -fvisibility=hidden
    -Wframe-larger-than=24576
    "$<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions;-fno-threadsafe-statics>")
else()
  if(PARLEN_BENCHMARKS)
    add_compile_options(-O2 -DNDEBUG)
  elseif(PARLEN_OPTIMISED)
    # The library's bounds checks cost little once inlined, and still stop a run at a fault.
    add_compile_options(-O2 -D_GLIBCXX_ASSERTIONS)
  else()
    add_compile_options(-Og -D_GLIBCXX_ASSERTIONS)
  endif()
  if(PARLEN_SANITIZERS)
    add_compile_options(
      -fsanitize=${PARLEN_SANITIZERS} -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${PARLEN_SANITIZERS})
  endif()
  find_program(PARLEN_GOLD ld.gold)
  if(PARLEN_GOLD)
    add_link_options(-fuse-ld=gold)
  endif()
endif()

# What our own code is compiled with, as opposed to the dependencies.
set(PARLEN_GENERATED ${PROJECT_BINARY_DIR}/generated)
add_library(parlen_options INTERFACE)
target_include_directories(parlen_options INTERFACE src . ${PARLEN_GENERATED})
target_compile_options(parlen_options INTERFACE -Wall -Wextra -Werror
  # A designated initializer may leave members at their defaults.
  -Wno-missing-field-initializers
  # g++ 12 reports these falsely inside std::string, std::vector and reference counts.
  "$<$<CXX_COMPILER_ID:GNU>:-Wno-restrict;-Wno-stringop-overflow;-Wno-stringop-overread>"
  "$<$<CXX_COMPILER_ID:GNU>:-Wno-array-bounds;-Wno-use-after-free;-Wno-maybe-uninitialized>")
