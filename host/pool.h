// A strict memory pool, with the means to make allocations fail and to measure their peak.
#pragma once

#include <optional>
#include <span>
#include <unordered_map>

#include "host/binding.h"

namespace parlen::host {

class Pool : public Singleton<Pool> {
 public:
  explicit Pool(EFI_BOOT_SERVICES& services);
  ~Pool();

  size_t block_count() const { return blocks_.size(); }

  // Fallible allocations are those of the pool, of pages, and of `new (std::nothrow)`.
  size_t fallible_allocations() const { return attempts_; }
  // Makes the `n`-th one from now fail (1 is the next), once.
  void FailAllocation(size_t n) { failing_attempt_ = attempts_ + n; }
  bool failure_pending() const { return failing_attempt_ > attempts_; }

  // peak_bytes() is the most that the process's heap has grown since this call.
  void StartMeasuringPeak();
  size_t peak_bytes() const { return peak_; }

  // Counts a fallible allocation, and tells whether it may succeed.
  bool Admit(size_t size);
  // For buffers that a service hands to its caller. Null when the allocation fails.
  void* Allocate(size_t size);
  template <typename T>
  T* Duplicate(std::span<const T> items) {
    T* copy = static_cast<T*>(Allocate(items.size_bytes()));
    if (copy) std::copy(items.begin(), items.end(), copy);
    return copy;
  }
  EFI_STATUS Free(const void* buffer);
  // A block that was published to the rest of the firmware is no leak.
  void MarkPublished(const void* buffer);
  void ReportLeaks() const;

 private:
  struct Block {
    size_t size;
    size_t attempt;
    bool must_be_freed;
  };

  EFI_STATUS AllocateTyped(EFI_MEMORY_TYPE type, size_t size, void** buffer);
  EFI_STATUS AllocatePages(EFI_ALLOCATE_TYPE how, EFI_MEMORY_TYPE type, size_t pages,
                           EFI_PHYSICAL_ADDRESS* address);
  EFI_STATUS FreePages(EFI_PHYSICAL_ADDRESS address, size_t pages);

  std::unordered_map<const void*, Block> blocks_;
  std::unordered_map<EFI_PHYSICAL_ADDRESS, size_t> page_runs_;
  size_t attempts_ = 0;
  size_t failing_attempt_ = 0;
  std::optional<size_t> heap_baseline_;
  size_t peak_ = 0;
};

}  // namespace parlen::host
