// Exercises the freestanding runtime inside the machine, and prints each check's outcome.
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "uefi/console.h"
#include "uefi/services.h"

namespace parlen {
namespace {

// Hides a value from the optimiser, which would otherwise answer in the runtime's place.
template <typename T>
T Opaque(T value) {
  // The empty assembly claims to read and change the value in a register, so the compiler can
  // assume nothing about it afterwards. It suits only types that fit a register, such as integers
  // and pointers.
  asm volatile("" : "+r"(value));
  return value;
}

bool MovesAndFills() {
  // The source starts at 20, while targets and sizes both run from 0 to 40. Moves thus overlap in
  // both directions, and the furthest ends at 40 + 40 = 80, just within the room.
  constexpr size_t kRoom = 80, kFrom = 20;
  for (size_t to = 0; to <= 2 * kFrom; ++to) {
    for (size_t size = 0; size <= kRoom - 2 * kFrom; ++size) {
      std::vector<uint8_t> moved(kRoom);
      std::iota(moved.begin(), moved.end(), 0);
      std::vector<uint8_t> filled = moved;
      std::memmove(&moved[to], &moved[kFrom], Opaque(size));
      std::memset(&filled[to], 0xAB, Opaque(size));
      for (size_t at = 0; at < kRoom; ++at) {
        // One comparison tests both ends: before the target the subtraction wraps to a huge
        // number. With a target of 5, position 3 gives SIZE_MAX - 1, which is never below the
        // size.
        const bool inside = at - to < size;
        // Each byte first held its own position, so with a target of 30 the byte at 32 must now be
        // 22. Bytes outside must be untouched.
        if (moved[at] != (inside ? at - to + kFrom : at)) return false;
        if (filled[at] != (inside ? 0xAB : at)) return false;
      }
    }
  }
  return true;
}

bool ComparesAndSorts() {
  int numbers[] = {3, 1, 4, 1, 0};
  constexpr int kSorted[] = {0, 1, 1, 3, 4};
  std::qsort(numbers, std::size(numbers), sizeof(int), [](const void* left, const void* right) {
    return *static_cast<const int*>(left) - *static_cast<const int*>(right);
  });
  // The search has to get past the partial match at the start to find "abc" at 3. The last byte,
  // 0xF0, must compare as unsigned: above "d", not as a negative number below it.
  const char* text = Opaque("ab abc\xF0");
  return std::memcmp(numbers, kSorted, Opaque(sizeof(numbers))) == 0 &&
         std::strstr(text, "abc") == text + 3 && !std::strstr(text, "abd") &&
         std::strcmp(text, Opaque("ab abcd")) > 0 && std::strcmp(Opaque("ab"), text) < 0;
}

bool Allocates() {
  // Keeps all the blocks until the end, so that each size is served while the earlier ones are
  // still taken.
  std::vector<std::unique_ptr<char[]>> blocks;
  for (size_t size = 0; size < 300; ++size) {
    blocks.emplace_back(new char[size]);
    if (Opaque(reinterpret_cast<uintptr_t>(blocks.back().get())) % 16 != 0) return false;
  }
  // The first request is for a tebibyte. The second is so near the limit that adding a header
  // could wrap it: 16 bytes more would make 12. Both must give null.
  return !Opaque(operator new(Opaque(size_t{1} << 40), std::nothrow)) &&
         !Opaque(operator new(Opaque(SIZE_MAX - 3), std::nothrow));
}

bool JumpsBack() {
  std::jmp_buf target;
  if (setjmp(target) != 0) return true;
  // The C standard has setjmp return 1 when longjmp is given 0. If 0 came through, the function
  // would jump again and again.
  const std::function<void()> leave = [&] { std::longjmp(target, 0); };
  leave();
  return false;
}

struct Check {
  const char16_t* name;
  bool (*passes)();
};

// A table of pointers, so reading it also checks the image's relocations.
constexpr Check kChecks[] = {{u"memory", MovesAndFills},
                             {u"text", ComparesAndSorts},
                             {u"heap", Allocates},
                             {u"jump", JumpsBack}};

}  // namespace

// A failed check does not stop the others, and the image returns success regardless, so the
// outcome is found only in the printed line.
extern "C" EFI_STATUS EFIAPI TestImageEntry(EFI_HANDLE, EFI_SYSTEM_TABLE* system_table) {
  auto report = std::make_shared<std::u16string>(u"runtime:");
  for (const Check& check : kChecks) {
    *report += std::u16string(u" ") + check.name + (check.passes() ? u" ok" : u" FAILED");
  }
  *report += u".\r\n";
  system_table->ConOut->OutputString(system_table->ConOut, report->data());
  return EFI_SUCCESS;
}

}  // namespace parlen
