/*
 * Serves the firmware's pool and page requests from the host's malloc and mmap, and keeps tables
 * of what is outstanding. Admit numbers the requests that reach it, nothrow new among them,
 * refuses the one chosen to fail and tracks the peak. The tables let the free functions reject a
 * buffer or run they do not know, and let ReportLeaks name a block by its number.
 */
#include "host/pool.h"

#include <malloc.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "host/events.h"
#include "host/fault.h"

// Exists when a sanitizer has taken over the heap.
extern "C" [[gnu::weak]] size_t __sanitizer_get_current_allocated_bytes();

namespace parlen::host {
namespace {

// More than this is more than the machine has.
constexpr size_t kLargestAllocation = size_t{1} << 30;
// New memory is not zero, so that code which counts on it shows up.
constexpr uint8_t kFreshByte = 0xAF;

size_t HeapInUse() {
  // A weak symbol that nothing defines has a null address, so this tests whether a sanitizer is
  // linked in.
  if (__sanitizer_get_current_allocated_bytes) return __sanitizer_get_current_allocated_bytes();
  const auto info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

}  // namespace

Pool::Pool(EFI_BOOT_SERVICES& services) {
  BindService<&Pool::AllocateTyped>(services.AllocatePool);
  BindService<&Pool::Free>(services.FreePool);
  BindService<&Pool::AllocatePages>(services.AllocatePages);
  BindService<&Pool::FreePages>(services.FreePages);
}

Pool::~Pool() {
  for (const auto& [buffer, block] : blocks_) std::free(const_cast<void*>(buffer));
  for (const auto& [address, pages] : page_runs_) {
    munmap(reinterpret_cast<void*>(address), pages * EFI_PAGE_SIZE);
  }
}

void Pool::StartMeasuringPeak() {
  heap_baseline_ = HeapInUse();
  peak_ = 0;
}

bool Pool::Admit(size_t size) {
  // The count moves before either test, so a refused request uses up a number too. After 5
  // attempts FailAllocation(1) sets 6, which just the next call matches.
  if (++attempts_ == failing_attempt_ || size > kLargestAllocation) return false;
  if (heap_baseline_) {
    // The request is added because it has not been carried out yet. The heap may have shrunk below
    // the baseline, and the max keeps the unsigned difference from wrapping.
    const size_t in_use = std::max(HeapInUse() + size, *heap_baseline_);
    peak_ = std::max(peak_, in_use - *heap_baseline_);
  }
  return true;
}

void* Pool::Allocate(size_t size) {
  if (!Admit(size)) return nullptr;
  void* buffer = std::malloc(size);
  if (!buffer) return nullptr;
  std::memset(buffer, kFreshByte, size);
  blocks_[buffer] = {size, attempts_, true};
  return buffer;
}

EFI_STATUS Pool::AllocateTyped(EFI_MEMORY_TYPE type, size_t size, void** buffer) {
  Events::Instance().RequireNotifyOrLower("AllocatePool");
  if (!buffer) return EFI_INVALID_PARAMETER;
  void* block = Allocate(size);
  if (!block) return EFI_OUT_OF_RESOURCES;
  // Only boot services data is expected back; a block of another type stays out of the leak
  // report.
  if (type != EfiBootServicesData) MarkPublished(block);
  *buffer = block;
  return EFI_SUCCESS;
}

EFI_STATUS Pool::Free(const void* buffer) {
  Events::Instance().RequireNotifyOrLower("FreePool");
  // Erasing first tells whether the buffer is known, so an unknown one never reaches std::free.
  if (!blocks_.erase(buffer)) {
    Fault("FreePool of a buffer that is already free or is not from the pool");
    return EFI_INVALID_PARAMETER;
  }
  std::free(const_cast<void*>(buffer));
  return EFI_SUCCESS;
}

void Pool::MarkPublished(const void* buffer) {
  if (const auto found = blocks_.find(buffer); found != blocks_.end()) {
    found->second.must_be_freed = false;
  }
}

void Pool::ReportLeaks() const {
  std::string leaks;
  for (const auto& [buffer, block] : blocks_) {
    if (!block.must_be_freed) continue;
    leaks += " " + std::to_string(block.size) + " bytes (allocation " +
             std::to_string(block.attempt) + ")";
  }
  if (!leaks.empty()) Fault("pool memory was never freed:" + leaks);
}

EFI_STATUS Pool::AllocatePages(EFI_ALLOCATE_TYPE how, EFI_MEMORY_TYPE, size_t pages,
                               EFI_PHYSICAL_ADDRESS* address) {
  Events::Instance().RequireNotifyOrLower("AllocatePages");
  if (!address) return EFI_INVALID_PARAMETER;
  if (how == AllocateAddress) return EFI_NOT_FOUND;
  // Dividing the limit keeps the product below from overflowing: with 4 KiB pages, at most 262144
  // pass.
  if (pages > kLargestAllocation / EFI_PAGE_SIZE || !Admit(pages * EFI_PAGE_SIZE)) {
    return EFI_OUT_OF_RESOURCES;
  }
  const size_t size = pages * EFI_PAGE_SIZE;
  void* run =
      mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT, -1, 0);
  if (run == MAP_FAILED) return EFI_OUT_OF_RESOURCES;
  const auto start = reinterpret_cast<EFI_PHYSICAL_ADDRESS>(run);
  // mmap is not told the caller's ceiling, so the run's last byte is checked afterwards: two pages
  // at 0x40000000 end at 0x40001FFF.
  if (how == AllocateMaxAddress && start + size - 1 > *address) {
    munmap(run, size);
    return EFI_OUT_OF_RESOURCES;
  }
  std::memset(run, kFreshByte, size);
  page_runs_[start] = pages;
  *address = start;
  return EFI_SUCCESS;
}

EFI_STATUS Pool::FreePages(EFI_PHYSICAL_ADDRESS address, size_t pages) {
  const auto found = page_runs_.find(address);
  // A run goes back whole: 4 pages of an 8-page run, or an address inside it, are refused.
  if (found == page_runs_.end() || found->second != pages) {
    Fault("FreePages of pages that were not allocated so");
    return EFI_NOT_FOUND;
  }
  munmap(reinterpret_cast<void*>(address), pages * EFI_PAGE_SIZE);
  page_runs_.erase(found);
  return EFI_SUCCESS;
}

}  // namespace parlen::host

// In firmware these draw on the pool, so here they fail when the pool would.
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  using parlen::host::Pool;
  // Without a pool nothing is counted. The memory comes from ordinary new and is not entered in
  // blocks_, so ReportLeaks does not see it.
  return Pool::Exists() && !Pool::Instance().Admit(size) ? nullptr : operator new(size);
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  using parlen::host::Pool;
  return Pool::Exists() && !Pool::Instance().Admit(size) ? nullptr : operator new[](size);
}
