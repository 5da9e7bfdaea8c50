#include "host/terminal/TerminalReplies.h"

#include <vector>

namespace kov {

namespace {

std::vector<int> numbersOf(const std::string& params) {
  std::vector<int> numbers(1, 0);
  for (char c : params) {
    if (c == ';') {
      numbers.push_back(0);
    } else if (c >= '0' && c <= '9') {
      if (numbers.back() < 100000) numbers.back() = numbers.back() * 10 + (c - '0');
    }
  }
  return numbers;
}

// Notes one control sequence if it is an answer; false when it is not one.
bool noteReply(const std::string& params, char final, TerminalReplies& replies) {
  const bool isPrivate = !params.empty() && params[0] == '?';
  const std::vector<int> n = numbersOf(isPrivate ? params.substr(1) : params);
  if (final == 'c' && isPrivate) {
    replies.deviceAttributes = true;
    for (std::size_t i = 1; i < n.size(); ++i)
      if (n[i] == 4) replies.sixel = true;
    return true;
  }
  if (isPrivate) return false;
  if (final == 'R' && n.size() == 2 && n[0] == 1) {
    replies.cursorColumn = n[1];
    return true;
  }
  if (final == 't' && n.size() == 3 && n[0] == 6) {
    replies.cellHeight = n[1];
    replies.cellWidth = n[2];
    return true;
  }
  return false;
}

}  // namespace

void takeTerminalReplies(std::string& input, TerminalReplies& replies) {
  std::string kept;
  std::size_t i = 0;
  while (i < input.size()) {
    if (input[i] != '\x1b' || i + 1 >= input.size() || input[i + 1] != '[') {
      kept += input[i++];
      continue;
    }
    std::size_t j = i + 2;
    while (j < input.size() && input[j] >= 0x30 && input[j] <= 0x3F) ++j;
    if (j >= input.size() || input[j] < 0x40 || input[j] > 0x7E ||
        !noteReply(input.substr(i + 2, j - i - 2), input[j], replies)) {
      kept += input[i++];
      continue;
    }
    i = j + 1;
  }
  input = std::move(kept);
}

}  // namespace kov
