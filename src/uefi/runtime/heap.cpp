// The C and C++ allocation functions, on the boot-services pool.
#include <cstdlib>
#include <cstring>
#include <new>

#include "uefi/runtime/runtime.h"

using parlen::runtime::FatalError;
using parlen::runtime::Halt;
using parlen::runtime::Services;

// The pool aligns to 8 bytes, but the compiler counts on 16. So a block starts at the next such
// boundary inside its pool buffer, whose address is kept just before it.
constexpr uintptr_t kAlignment = __STDCPP_DEFAULT_NEW_ALIGNMENT__;

extern "C" void* malloc(size_t size) noexcept {
  void* buffer = nullptr;
  if (size > PTRDIFF_MAX || parlen::Failed(Services().AllocatePool(parlen::EfiBootServicesData,
                                                                   size + kAlignment, &buffer))) {
    return nullptr;
  }
  auto** block = reinterpret_cast<void**>((reinterpret_cast<uintptr_t>(buffer) + kAlignment) &
                                          ~(kAlignment - 1));
  block[-1] = buffer;
  return block;
}

extern "C" void free(void* block) noexcept {
  if (block) Services().FreePool(static_cast<void**>(block)[-1]);
}

extern "C" void* calloc(size_t count, size_t element_size) noexcept {
  size_t size = 0;
  void* block = __builtin_mul_overflow(count, element_size, &size) ? nullptr : malloc(size);
  return block ? memset(block, 0, size) : nullptr;
}

void* operator new(size_t size) {
  void* block = malloc(size);
  if (!block) Halt(FatalError::kOutOfResources);
  return block;
}

void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return malloc(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return malloc(size); }
void operator delete(void* block) noexcept { free(block); }
void operator delete[](void* block) noexcept { free(block); }
void operator delete(void* block, size_t) noexcept { free(block); }
void operator delete[](void* block, size_t) noexcept { free(block); }

const std::nothrow_t std::nothrow{};
