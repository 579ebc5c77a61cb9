// A function with a stack of its own, which runs only between Resume and its next Yield.
#pragma once

#include <exception>
#include <functional>

namespace parlen::host {

class Fiber {
 public:
  explicit Fiber(std::function<void()> body);
  Fiber(const Fiber&) = delete;
  Fiber& operator=(const Fiber&) = delete;
  ~Fiber();

  // An exception that leaves the body is thrown on from here.
  void Resume();
  // Called by the body: returns from Resume.
  void Yield();

  bool active() const { return active_; }
  bool finished() const { return finished_; }

 private:
  static void Main(Fiber* fiber);
  void NoteArrival(void* fake_stack);

  std::function<void()> body_;
  std::exception_ptr failure_;
  void* stack_;
  // The stack pointer of whichever side is not running.
  void* other_side_;
  const void* caller_stack_ = nullptr;
  size_t caller_stack_size_ = 0;
  bool active_ = false;
  bool finished_ = false;
};

}  // namespace parlen::host
