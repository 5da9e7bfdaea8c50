/*
 * Makes signed turns of an error, splits an anticlockwise adjustment into two moves where there is
 * backlash, and words each in eighths; the direction is read from the move, since Eighths holds
 * only a size.
 */
#include "align/KnobTurns.h"

#include <cmath>

namespace kov::align {

double knobTurns(double errorArcmin, double arcminPerTurn) {
  return arcminPerTurn == 0 ? 0.0 : -errorArcmin / arcminPerTurn;
}

Eighths eighthsOf(double turns) {
  const double size = std::fabs(turns);
  // The negated test also catches NaN, and the cap keeps the casts to int in range.
  if (!(size < 1e6)) return {1000000, 0};
  const long long n = std::llround(size * 8);
  return {static_cast<int>(n / 8), static_cast<int>(n % 8)};
}

std::string eighthsText(const Eighths& e, bool unicode) {
  // Eighths in their lowest terms.
  static constexpr const char* kPlain[] = {"", "1/8", "1/4", "3/8", "1/2", "5/8", "3/4", "7/8"};
  static constexpr const char* kUnicode[] = {"", "⅛", "¼", "⅜", "½", "⅝", "¾", "⅞"};
  // Half a turn or more rounds up: 10 and 4/8 prints 11.
  if (e.whole >= 10) return std::to_string(e.whole + (e.eighths >= 4 ? 1 : 0));
  const std::string fraction = (unicode ? kUnicode : kPlain)[e.eighths];
  if (e.whole == 0) return fraction.empty() ? "0" : fraction;
  if (fraction.empty()) return std::to_string(e.whole);
  return std::to_string(e.whole) + (unicode ? "" : " ") + fraction;
}

std::vector<KnobMove> knobMoves(double turns, double backlashTurns) {
  const double b = std::fabs(backlashTurns);
  // Less than half an eighth needs no turn, and so no backlash taken up either.
  if (turns >= 0 || b == 0 || eighthsOf(turns).none()) return {turns};
  // -0.5 with a backlash of 0.25 gives -0.75, then 0.25: the sum is still -0.5.
  return {turns - b, b};
}

std::string knobAdvice(double turns, double backlashTurns) {
  std::string out;
  for (const KnobMove move : knobMoves(turns, backlashTurns)) {
    const Eighths e = eighthsOf(move);
    // A backlash under a sixteenth of a turn rounds to none, so its move goes unsaid.
    if (e.none()) continue;
    if (!out.empty()) out += ", then ";
    out += eighthsText(e, true) + (e.moreThanOne() ? " turns " : " turn ") + (move > 0 ? "clockwise" : "anticlockwise");
  }
  return out.empty() ? "less than ⅛ turn" : out;
}

}  // namespace kov::align
