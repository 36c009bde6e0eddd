/*
 * Reserves whole pages plus one more, then makes the lowest page inaccessible, where a
 * downward-growing stack would overrun.
 */
#include "GuardedStack.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

GuardedStack::GuardedStack(std::size_t Bytes) {
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  // Rounds up to whole pages: with 4096-byte pages, 5000 bytes give 8192 usable and 12288 mapped.
  Usable = (Bytes + page - 1) / page * page;
  Length = Usable + page;
  Start = mmap(nullptr, Length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (Start == MAP_FAILED) throw std::system_error(errno, std::generic_category(), "mmap of a guarded stack");
  if (mprotect(Start, page, PROT_NONE) != 0) {
    const int saved = errno;
    munmap(Start, Length);
    throw std::system_error(saved, std::generic_category(), "mprotect of a stack guard page");
  }
}

GuardedStack::~GuardedStack() { munmap(Start, Length); }
