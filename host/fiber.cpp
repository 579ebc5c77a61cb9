/*
 * Runs a function on an mmapped stack and passes control back and forth by exchanging stack
 * pointers. The constructor lays out a first frame, so that the first Resume enters Main and later
 * ones continue inside Yield. Both directions go through the one slot other_side_. Under
 * AddressSanitizer each switch is announced before it happens and completed on the stack where it
 * arrives.
 */
#include "host/fiber.h"

#include <sys/mman.h>

#include <new>
#include <utility>

extern "C" {
// These exist under AddressSanitizer, which must be told of every change of stack.
[[gnu::weak]] void __sanitizer_start_switch_fiber(void** fake_stack, const void* bottom,
                                                  size_t size);
[[gnu::weak]] void __sanitizer_finish_switch_fiber(void* fake_stack, const void** old_bottom,
                                                   size_t* old_size);
[[gnu::weak]] void __asan_unpoison_memory_region(const volatile void* start, size_t size);

// Exchanges the stack pointer with `*other_side`. Unlike swapcontext it makes no system call.
// `argument` arrives as the first argument of a function that is entered this way.
void ParlenSwitchStacks(void* argument, void** other_side);
}

// Saves the registers that the System V calling convention makes a callee keep. The pops and
// FirstFrame must match the order of the pushes.
asm(R"(
  .pushsection .text
  .globl ParlenSwitchStacks
  .type ParlenSwitchStacks, @function
ParlenSwitchStacks:
  push %rbp; push %rbx; push %r12; push %r13; push %r14; push %r15
  mov (%rsi), %rax
  mov %rsp, (%rsi)
  mov %rax, %rsp
  pop %r15; pop %r14; pop %r13; pop %r12; pop %rbx; pop %rbp
  ret
  .popsection
)");

namespace parlen::host {
namespace {

constexpr size_t kStackSize = 2 << 20;
constexpr size_t kGuardSize = 64 << 10;

// What ParlenSwitchStacks expects to find on a stack.
struct FirstFrame {
  void* saved_registers[6] = {};
  void (*entry)(Fiber*);
  // Pads the frame to 64 bytes, so that Main starts with the stack alignment its calls need. Main
  // must never return to it.
  void* return_address = nullptr;
};

void AnnounceSwitch(void** fake_stack, const void* stack, size_t size) {
  if (__sanitizer_start_switch_fiber) __sanitizer_start_switch_fiber(fake_stack, stack, size);
}

}  // namespace

Fiber::Fiber(std::function<void()> body)
    : body_(std::move(body)),
      stack_(
          mmap(nullptr, kStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)) {
  if (stack_ == MAP_FAILED) throw std::bad_alloc();
  // The stack grows down, so an overflow runs into these lowest 64 KiB and traps. That leaves 2048
  // - 64 = 1984 KiB to use.
  mprotect(stack_, kGuardSize, PROT_NONE);
  void* top = static_cast<char*>(stack_) + kStackSize - sizeof(FirstFrame);
  other_side_ = new (top) FirstFrame{.entry = Main};
}

Fiber::~Fiber() {
  if (__asan_unpoison_memory_region) __asan_unpoison_memory_region(stack_, kStackSize);
  munmap(stack_, kStackSize);
}

void Fiber::Main(Fiber* fiber) {
  fiber->NoteArrival(nullptr);
  try {
    fiber->body_();
  } catch (...) {
    fiber->failure_ = std::current_exception();
  }
  // Set before Yield, which then passes null so that AddressSanitizer frees this fiber's fake
  // stack.
  fiber->finished_ = true;
  fiber->Yield();
}

void Fiber::NoteArrival(void* fake_stack) {
  if (!__sanitizer_finish_switch_fiber) return;
  __sanitizer_finish_switch_fiber(fake_stack, &caller_stack_, &caller_stack_size_);
}

void Fiber::Resume() {
  if (finished_) return;
  void* fake_stack = nullptr;
  active_ = true;
  AnnounceSwitch(&fake_stack, stack_, kStackSize);
  ParlenSwitchStacks(this, &other_side_);
  if (__sanitizer_finish_switch_fiber)
    __sanitizer_finish_switch_fiber(fake_stack, nullptr, nullptr);
  active_ = false;
  // Rethrown here, on the caller's stack, because unwinding cannot cross from one stack to the
  // other.
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

void Fiber::Yield() {
  void* fake_stack = nullptr;
  AnnounceSwitch(finished_ ? nullptr : &fake_stack, caller_stack_, caller_stack_size_);
  ParlenSwitchStacks(this, &other_side_);
  NoteArrival(fake_stack);
}

}  // namespace parlen::host
