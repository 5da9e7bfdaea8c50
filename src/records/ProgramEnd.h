#pragma once
// Ending the program: thrown up to main, which gives the screen back and exits.
#include <stdexcept>
#include <string>

namespace kov {

struct ProgramEnd {
  int status = 0;
  // The program's own ends leave their last lines on the normal screen; an end that the
  // user asked of the front end (the window closed) leaves nothing.
  bool leaveTranscript = true;
};

[[noreturn]] inline void endWithStatus(int status) { throw ProgramEnd{status}; }

// A failure that nothing in the program catches; main reports it on one line.
class FatalError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A value of the command line that cannot be used: reported on one line, status 2.
class UsageError : public FatalError {
 public:
  using FatalError::FatalError;
};

}  // namespace kov
