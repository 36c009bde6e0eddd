// A block of machine code that can be run: mapped writable, filled, then
// made read-execute (never writable and executable at once), unmapped when
// destroyed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

class ExecutableBlock {
 public:
  // Copies Code into a new block of Code.size() + SlackBytes bytes.
  // Throws std::system_error when the memory cannot be had.
  explicit ExecutableBlock(std::span<const std::uint8_t> Code);
  ~ExecutableBlock();
  ExecutableBlock(const ExecutableBlock&) = delete;
  ExecutableBlock& operator=(const ExecutableBlock&) = delete;

  const void* Entry() const { return Start; }
  // Whether the block holds exactly Code: a compile that yields the same
  // bytes again can keep the block and spare the mapping.
  bool Holds(std::span<const std::uint8_t> Code) const;

  // Blocks alive in the process, so tests can prove that nothing leaks.
  static std::size_t LiveCount();

  static constexpr std::size_t SlackBytes = 4;

 private:
  void* Start = nullptr;
  std::size_t Length = 0;
};
