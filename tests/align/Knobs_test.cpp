// The knobs: turns from an error and a knob's figure, their signs and eighths; backlash
// taken up so that every adjustment ends clockwise; the calibration's steps from the errors
// of the frames, with the frames on their way at a turn passed over.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "align/Alignment.h"
#include "align/KnobCalibration.h"
#include "align/KnobTurns.h"

namespace kov {
namespace {

struct TurnCase {
  double errorArcmin, perTurn, backlashArcmin;
  double turns;              // signed, clockwise positive
  const char* advice;        // the read-out's words
  const char* screenFirst;   // the screen's size of the first move
};

TEST(KnobTurns, SignsAndEighthsFromTheErrorAndTheFigure) {
  const TurnCase cases[] = {
      // A clockwise turn raises the error by 8': an error of -6' wants 3/4 turn clockwise.
      {-6, 8, 0, 0.75, "¾ turn clockwise", "3/4"},
      {6, 8, 0, -0.75, "¾ turn anticlockwise", "3/4"},
      // A knob whose clockwise turn lowers the error: the signs swap.
      {-6, -8, 0, -0.75, "¾ turn anticlockwise", "3/4"},
      {11, -8, 0, 1.375, "1⅜ turns clockwise", "1 3/8"},
      {8, -8, 0, 1, "1 turn clockwise", "1"},
      // Rounded to the nearest eighth: 0.55 is 4.4 eighths, 0.57 is 4.56.
      {-5.5, 10, 0, 0.55, "½ turn clockwise", "1/2"},
      {-5.7, 10, 0, 0.57, "⅝ turn clockwise", "5/8"},
      {0.2, 8, 0, -0.025, "less than ⅛ turn", "0"},
      // Ten turns or more: whole turns.
      {-84.6, 8, 0, 10.575, "11 turns clockwise", "11"},
      // Backlash of 2' (1/4 turn of an 8' knob): a clockwise adjustment as it is, an
      // anticlockwise one past by the backlash and back.
      {-6, 8, 2, 0.75, "¾ turn clockwise", "3/4"},
      {6, 8, 2, -0.75, "1 turn anticlockwise, then ¼ turn clockwise", "1"},
      {0.2, 8, 2, -0.025, "less than ⅛ turn", "0"},
  };
  for (const TurnCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.errorArcmin) + " / " + std::to_string(c.perTurn));
    const double turns = align::knobTurns(c.errorArcmin, c.perTurn);
    EXPECT_NEAR(turns, c.turns, 1e-12);
    const double backlashTurns = c.backlashArcmin / std::fabs(c.perTurn);
    EXPECT_EQ(align::knobAdvice(turns, backlashTurns), c.advice);
    EXPECT_EQ(align::eighthsText(align::eighthsOf(align::knobMoves(turns, backlashTurns).front()), false),
              c.screenFirst);
  }
  EXPECT_EQ(align::knobTurns(5, 0), 0);  // no figure, no turns
}

TEST(KnobTurns, ArcMinuteWordsWithBacklashEndRaisingAndTowardsALargerAzimuthError) {
  EXPECT_EQ(align::altitudeAdvice(-4.2, 2.0), "raise 4.2′");
  EXPECT_EQ(align::altitudeAdvice(4.2, 2.0), "lower 6.2′, then raise 2.0′");
  EXPECT_EQ(align::altitudeAdvice(4.2, 0.0), align::altitudeAdvice(4.2));
  // North: a positive azimuth error is east of the pole; the last move is eastwards.
  EXPECT_EQ(align::azimuthAdvice(3.0, false, 1.0), "move west 4.0′, then move east 1.0′");
  EXPECT_EQ(align::azimuthAdvice(-3.0, false, 1.0), "move east 3.0′");
  // South: a positive azimuth error is west of the pole; the last move is westwards.
  EXPECT_EQ(align::azimuthAdvice(3.0, true, 1.0), "move east 4.0′, then move west 1.0′");
  EXPECT_EQ(align::azimuthAdvice(-3.0, true, 1.0), align::azimuthAdvice(-3.0, true));
}

align::AlignmentError errorOf(double altitude, double azimuth) {
  align::AlignmentError e;
  e.altitudeArcmin = altitude;
  e.azimuthArcmin = azimuth;
  return e;
}

// A knob of -12' a turn in altitude (with 1.5' of backlash) and +7' in azimuth; the frames
// on their way at a turn still show the old error and must not count.
TEST(KnobCalibration, MeasuresEachKnobFromTheFramesAfterItsTurns) {
  using align::CalibrationStep;
  align::KnobCalibration k;
  EXPECT_EQ(k.step(), CalibrationStep::off);
  k.frame(errorOf(30, 20));  // not calibrating: nothing kept
  k.turned(0);
  k.next();
  ASSERT_EQ(k.step(), CalibrationStep::altitude);
  EXPECT_TRUE(k.measuring());  // no frame yet to measure from
  k.frame(errorOf(30, 20));
  EXPECT_FALSE(k.measuring());
  k.turned(2);
  k.frame(errorOf(30.01, 20));  // exposed before the turn
  k.frame(errorOf(24, 20));     // exposed while it was turned
  EXPECT_FALSE(k.altitude());
  k.frame(errorOf(18.1, 20.02));
  ASSERT_TRUE(k.altitude());
  EXPECT_NEAR(k.altitude()->arcminPerTurn, -11.9, 1e-9);
  // A second turn; the frames between turns move the reference on.
  k.frame(errorOf(18.0, 20.0));
  k.turned(0);
  k.frame(errorOf(5.9, 20.0));
  EXPECT_EQ(k.altitude()->turns, 2);
  EXPECT_NEAR(k.altitude()->arcminPerTurn, -12.0, 1e-9);
  EXPECT_NEAR(k.altitude()->spreadArcmin, std::sqrt(0.02), 1e-9);  // -11.9 and -12.1 about -12

  k.next();
  ASSERT_EQ(k.step(), CalibrationStep::azimuth);
  k.frame(errorOf(5.9, 20.0));
  k.turned(1);
  k.frame(errorOf(5.9, 20.0));
  k.frame(errorOf(5.9, 27.0));
  ASSERT_TRUE(k.azimuth());
  EXPECT_NEAR(k.azimuth()->arcminPerTurn, 7.0, 1e-9);

  // One turn back: 12' less the backlash it first takes up.
  k.next();
  ASSERT_EQ(k.step(), CalibrationStep::backlash);
  k.turned(0);
  k.frame(errorOf(16.4, 27.0));
  ASSERT_TRUE(k.backlashArcmin());
  EXPECT_NEAR(*k.backlashArcmin(), 1.5, 1e-9);
  k.next();
  EXPECT_EQ(k.step(), CalibrationStep::done);
  k.next();
  EXPECT_EQ(k.step(), CalibrationStep::off);
  EXPECT_TRUE(k.altitude());  // the figures stay for the run

  // Stopped in the middle of a turn (R): the figures stay, the turn is forgotten.
  k.next();
  k.frame(errorOf(10, 0));
  k.turned(0);
  k.frame(errorOf(2, 0));
  k.turned(0);
  k.stop();
  EXPECT_EQ(k.step(), CalibrationStep::off);
  k.frame(errorOf(99, 0));
  ASSERT_TRUE(k.altitude());
  EXPECT_EQ(k.altitude()->turns, 1);
  EXPECT_NEAR(k.altitude()->arcminPerTurn, -8, 1e-9);

  // K without a turn measured ends it; a new start forgets the old figures.
  k.next();
  EXPECT_FALSE(k.altitude());
  k.next();
  EXPECT_EQ(k.step(), CalibrationStep::off);
}

}  // namespace
}  // namespace kov
