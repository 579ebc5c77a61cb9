// What compiled C++ and the headers of libstdc++ expect from the library's binary. Whatever would
// throw halts instead.
#include <cstdlib>
#include <exception>
#include <memory>

#include "uefi/runtime/runtime.h"

using parlen::runtime::FatalError;
using parlen::runtime::Halt;

extern "C" {

void abort() noexcept { Halt(FatalError::kIllegalSoftwareState); }
void __cxa_pure_virtual() { abort(); }

// Event notifications interrupt as other threads would, so shared counts must be atomic.
char __libc_single_threaded = 0;
}

namespace std {

void terminate() noexcept { abort(); }
void __throw_bad_alloc() { Halt(FatalError::kOutOfResources); }
void __throw_bad_array_new_length() { Halt(FatalError::kOutOfResources); }
void __throw_length_error(const char*) { Halt(FatalError::kOutOfResources); }
void __throw_bad_function_call() { abort(); }
void __throw_logic_error(const char*) { abort(); }
void __throw_out_of_range(const char*) { abort(); }
void __throw_out_of_range_fmt(const char*, ...) { abort(); }

// Asked only about a real type_info, and there are none without RTTI.
bool _Sp_make_shared_tag::_S_eq(const type_info&) noexcept { return false; }

}  // namespace std
