/*
 * Maps anonymous pages, copies the code in while they are writable, then swaps write permission
 * for execute. A process-wide atomic counter follows construction and destruction.
 */
#include "ExecutableBlock.h"

#include <sys/mman.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace {
std::atomic<std::size_t> LiveBlocks{0};

[[noreturn]] void ThrowSystemError(const char* What) {
  throw std::system_error(errno, std::generic_category(), What);
}
}  // namespace

ExecutableBlock::ExecutableBlock(std::span<const std::uint8_t> Code) : Length(Code.size() + SlackBytes) {
  Start = mmap(nullptr, Length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (Start == MAP_FAILED) ThrowSystemError("mmap of executable block");
  std::memcpy(Start, Code.data(), Code.size());
  // A throwing constructor never reaches the destructor, so the mapping is released here; errno is
  // kept because munmap may change it.
  if (mprotect(Start, Length, PROT_READ | PROT_EXEC) != 0) {
    const int saved = errno;
    munmap(Start, Length);
    errno = saved;
    ThrowSystemError("mprotect of executable block");
  }
  ++LiveBlocks;
}

ExecutableBlock::~ExecutableBlock() {
  munmap(Start, Length);
  --LiveBlocks;
}

bool ExecutableBlock::Holds(std::span<const std::uint8_t> Code) const {
  // Comparing lengths first keeps memcmp inside the mapping.
  return Length == Code.size() + SlackBytes && std::memcmp(Start, Code.data(), Code.size()) == 0;
}

std::size_t ExecutableBlock::LiveCount() { return LiveBlocks.load(); }
