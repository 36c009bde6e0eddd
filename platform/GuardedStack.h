// A stack of its own for code that must not run on the thread's stack:
// mapped read-write above one inaccessible page, so running past its bottom
// faults instead of overwriting other memory.
#pragma once

#include <cstddef>

class GuardedStack {
 public:
  // At least Bytes usable bytes. Throws std::system_error when the memory
  // cannot be had.
  explicit GuardedStack(std::size_t Bytes);
  ~GuardedStack();
  GuardedStack(const GuardedStack&) = delete;
  GuardedStack& operator=(const GuardedStack&) = delete;

  // The highest address, page-aligned: the stack grows down from here.
  void* Top() const { return static_cast<char*>(Start) + Length; }
  std::size_t UsableBytes() const { return Usable; }

 private:
  void* Start = nullptr;
  std::size_t Length = 0;
  std::size_t Usable = 0;
};
