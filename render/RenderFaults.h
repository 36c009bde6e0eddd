// Runs one renderer operation and turns its failure into an error text:
// the message of an evaluation error or of an arithmetic fault.
#pragma once

#include <exception>
#include <string>

#include "FloatingPointFaults.h"

template <class Operation>
std::string ReportFaults(Operation operation) {
  try {
    operation();
    ThrowOnFloatingPointFault();
  } catch (const std::exception& failure) {
    return failure.what();
  }
  return {};
}
