#pragma once
// What a run leaves for after its end besides the screen: the lines written with line
// ends since the screen was last cleared (an orderly end leaves them on the normal
// screen: the usage screen, option errors, the closing banner), and the notes for
// standard error once the screen is given back, whatever the end (what a person must be
// told but the screen only showed for a moment: a site file that cannot be used, a line
// left out). The console writes into it; main reports it.
#include <string>
#include <utility>
#include <vector>

namespace kov {

class EndNotes {
 public:
  // The transcript: lines as the console wrote them (Shift-JIS).
  void addLine(std::string line) { transcript_.push_back(std::move(line)); }
  const std::vector<std::string>& transcript() const { return transcript_; }
  void clearTranscript() { transcript_.clear(); }

  // The notes for standard error (UTF-8).
  void add(std::string note) { notes_.push_back(std::move(note)); }
  const std::vector<std::string>& notes() const { return notes_; }
  void clearNotes() { notes_.clear(); }

 private:
  std::vector<std::string> transcript_;
  std::vector<std::string> notes_;
};

}  // namespace kov
