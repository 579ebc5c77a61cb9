// For one source file of a fuzzer: fallible allocations above a megabyte fail, as on a small
// machine. Otherwise nearly all the time goes into clearing pictures that a header only claims.
#pragma once

#include <cstddef>
#include <new>

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return size > std::size_t{1} << 20 ? nullptr : ::operator new(size);
}
