#pragma once
// Knob turns: how far to turn each of the mount's adjustment knobs, from the error it
// adjusts and the user's figure for one clockwise turn of it, in eighths of a turn; and,
// where the knobs have backlash, the adjustment that always ends turning the same way.
#include <string>
#include <vector>

namespace kov::align {

// The user's knobs: what one clockwise turn changes the error it adjusts by (arc minutes,
// negative when a clockwise turn lowers the error), 0 where not known; and the backlash
// of both (arc minutes of error that a reversed knob turns through before the axis moves).
struct Knobs {
  double altitudeArcminPerTurn = 0;
  double azimuthArcminPerTurn = 0;
  double backlashArcmin = 0;
  bool any() const { return altitudeArcminPerTurn != 0 || azimuthArcminPerTurn != 0; }
};

// The turns that take an error to zero: -error / figure, positive clockwise; 0 without a figure.
double knobTurns(double errorArcmin, double arcminPerTurn);

// A number of turns to the nearest eighth, as its size: whole turns and eighths (0 to 7).
struct Eighths {
  int whole = 0, eighths = 0;
  bool none() const { return whole == 0 && eighths == 0; }
  bool moreThanOne() const { return whole > 1 || (whole == 1 && eighths > 0); }
};
Eighths eighthsOf(double turns);

// The size as text: "3/4", "1 3/8", "2" (the screen's characters), or with the vulgar
// fractions of Unicode, "¾", "1⅜" (the read-out's); ten turns or more as whole turns.
std::string eighthsText(const Eighths& e, bool unicode);

// One turn of a knob: signed turns, positive clockwise.
using KnobMove = double;
// The moves that make `turns` and end turning clockwise: a clockwise adjustment as it is;
// an anticlockwise one past the target by the backlash, then back clockwise by it (the
// reversal takes up the backlash, so the axis stays at the target, held the same way as
// after every other adjustment). backlashTurns 0: the turn as it is.
std::vector<KnobMove> knobMoves(double turns, double backlashTurns);

// The read-out's words for the moves: "¾ turn clockwise", "1⅜ turns anticlockwise, then
// ¼ turn clockwise", "less than ⅛ turn".
std::string knobAdvice(double turns, double backlashTurns);

}  // namespace kov::align
