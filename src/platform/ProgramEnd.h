#pragma once
// Ending the program: thrown up to main, which gives the screen back and exits.
#include <stdexcept>
#include <string>

namespace kov {

struct ProgramEnd {
  int status = 0;
};

[[noreturn]] inline void endWithStatus(int status) { throw ProgramEnd{status}; }

// A failure that nothing in the program catches; main reports it on one line.
class FatalError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace kov
