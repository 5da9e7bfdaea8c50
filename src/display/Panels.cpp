#include "display/Panels.h"

#include <string>

#include "machine/Console.h"
#include "machine/ShiftJis.h"
#include "reticle/ReticleDrawing.h"

namespace kov {

namespace {

// The notice of the rigorous star place ("precise computation").
constexpr const char* kPreciseNotice = textId("精密計算");

// The templates that only the panels use.
struct PanelTemplates {
  std::string siteAngle = shiftJisBytes(" ! ###ﾟ ##' ##\"");
  std::string elevation = shiftJisBytes("     #### m");
  // Three digits before the point in the cells the field always had: 100' and more stand
  // without the overflow mark, and smaller values exactly as before.
  std::string distance = shiftJisBytes(" ###.# '");
  std::string date = shiftJisBytes("#### / ## / ##");
};

void textAt(Console& console, int row, int column, std::string_view text) {
  console.setCursor(row, column);
  console.writeText(text);
}

void lineAt(Console& console, int row, int column, std::string_view text) {
  console.setCursor(row, column);
  console.writeLine(text);
}

void formattedAt(Console& console, int row, int column, std::string_view tmpl, std::initializer_list<FormatItem> items) {
  console.setCursor(row, column);
  writeFormatted(console, tmpl, items);
}

// Whole hours: "+9" as "＋９", "-5" as "－５", "0" as an ideographic space and "０".
// Hours and minutes in half-width within the six cells before 時間: "+5:30", "-3:30".
std::string utOffsetText(std::int32_t minutes) {
  if (minutes % 60 == 0) {
    const auto hours = static_cast<std::int16_t>(minutes / 60);
    if (hours > 0) return toFullWidth("+" + trimLeft(integerText(hours)));
    return toFullWidth(integerText(hours));
  }
  const std::int32_t magnitude = minutes < 0 ? -minutes : minutes;
  std::string text = (minutes < 0 ? "-" : "+") + std::to_string(magnitude / 60) + ":" +
                     (magnitude % 60 < 10 ? "0" : "") + std::to_string(magnitude % 60);
  if (text.size() > 6) text.resize(6);
  return text;
}

// At most `limit` bytes of a Shift-JIS text, never half of a double-byte character.
std::string firstBytes(const std::string& s, std::size_t limit) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<std::uint8_t>(s[i]);
    const std::size_t n = isLeadByte(b) && i + 1 < s.size() ? 2 : 1;
    if (i + n > limit) break;
    i += n;
  }
  return s.substr(0, i);
}

// The labels of the finder's values, in the one order both layouts write them.
struct FinderLabelRows {
  int column, localSidereal, polarDistance, finderHourAngle, azimuth, altitude;
};
void writeFinderLabels(Console& console, const Catalogue& catalogue, const FinderLabelRows& at) {
  textAt(console, at.localSidereal, at.column, shiftJisBytes(catalogue.tr("地方恒星時")));
  lineAt(console, at.polarDistance, at.column, shiftJisBytes(catalogue.tr("離角")));
  textAt(console, at.finderHourAngle, at.column, shiftJisBytes(catalogue.tr("極望内時角")));
  textAt(console, at.azimuth, at.column, shiftJisBytes(catalogue.tr("方位角(N0ﾟE90ﾟ)")));
  textAt(console, at.altitude, at.column, shiftJisBytes(catalogue.tr("高度(仰角)")));
}

}  // namespace

std::string polarDistanceText(float arcmin) {
  const FormatItem items[] = {arcmin};
  return formatTemplate(PanelTemplates{}.distance, items);
}

std::string angleText(const std::string& angleTemplate, std::int16_t d, std::int16_t m, std::int16_t s) {
  auto magnitude = [](std::int16_t v) { return static_cast<std::int16_t>(v < 0 ? -v : v); };
  const FormatItem items[] = {magnitude(d), magnitude(m), magnitude(s)};
  std::string text = formatTemplate(angleTemplate, items);
  if (d < 0 || m < 0 || s < 0) {
    // The sign takes the blank before the first digit of the degrees.
    const std::size_t digit = text.find_first_not_of(' ');
    if (digit != std::string::npos && digit > 0) text[digit - 1] = '-';
  }
  return text;
}

void writeNumbersOnlyPanel(Console& console, const PanelInputs& in) {
  const PanelTemplates t;
  const auto tr = [&in](std::string_view msgid) { return in.catalogue.tr(msgid); };
  const ActiveSite& site = in.site;
  const int label = in.colours[2];

  console.setTextColour(in.colours[3]);
  textAt(console, 2, 25, site.name);
  console.setTextColour(label);
  textAt(console, 2, 10, shiftJisBytes(tr("観測地点名")));
  textAt(console, 6, 10, shiftJisBytes(tr("経度")));
  textAt(console, 8, 10, shiftJisBytes(tr("緯度")));
  textAt(console, 10, 10, shiftJisBytes(tr("標高")));
  textAt(console, 15, 10, shiftJisBytes(tr("準ユリウス日 ( MJD )")));
  if (in.settings.fixedJst) {
    textAt(console, 6, 40, shiftJisBytes(tr("日付 ( JST )")));
    textAt(console, 8, 40, shiftJisBytes(tr("時刻 ( JST )")));
  } else {
    textAt(console, 6, 40, shiftJisBytes(tr("日付 ( 現地 )")));
    textAt(console, 8, 40, shiftJisBytes(tr("時刻 ( 現地 )")));
    textAt(console, 12, 10, shiftJisBytes(tr("対 UT 時差        時間")));
    console.setTextColour(7);
    textAt(console, 12, 22, utOffsetText(site.utOffsetMinutes));
  }
  console.setTextColour(label);
  textAt(console, 18, 10, shiftJisBytes(tr("視恒星時 ( UT 00h )")));
  writeFinderLabels(console, in.catalogue, {40, 10, 15, 13, 17, 19});

  console.setTextColour(7);
  formattedAt(console, 10, 15, t.elevation, {site.elevation});
  formattedAt(console, 6, 15, t.siteAngle, {site.lonLetter, site.lonDeg, site.lonMin, site.lonSec});
  formattedAt(console, 8, 15, t.siteAngle, {site.latLetter, site.latDeg, site.latMin, site.latSec});
  textAt(console, 16, 20, in.time.mjdText);
  formattedAt(console, 19, 15, in.templates.clock, {in.time.sidereal0hH, in.time.sidereal0hM, in.time.sidereal0hS});
  textAt(console, 15, 60, polarDistanceText(in.finder.polarDistanceArcmin));
  writeNumbersOnlyDate(console, in);
  if (in.settings.refraction) {
    console.setTextColour(in.scheme.labelColour);
    textAt(console, 20, 40, shiftJisBytes(tr("(大気差補正)")));
    console.setTextColour(7);
  }
  if (in.precise) {
    console.setTextColour(in.scheme.labelColour);
    textAt(console, 22, 40, shiftJisBytes(tr(kPreciseNotice)));
    console.setTextColour(7);
  }
}

void writeNumbersOnlyDate(Console& console, const PanelInputs& in) {
  formattedAt(console, 6, 56, PanelTemplates{}.date, {in.time.year, in.time.month, in.time.day});
}

void writeNumbersOnlyValues(Console& console, const PanelInputs& in) {
  const TimeState& time = in.time;
  const FinderState& finder = in.finder;
  const std::string& clock = in.templates.clock;
  formattedAt(console, 10, 58, clock, {time.localSiderealH, time.localSiderealM, time.localSiderealS});
  formattedAt(console, 13, 58, clock, {finder.finderHourAngleH, finder.finderHourAngleM, finder.finderHourAngleS});
  formattedAt(console, 8, 58, clock, {time.clockHour, time.clockMinute, time.clockSecond});
  textAt(console, 17, 55, angleText(in.templates.angle, finder.azimuthD, finder.azimuthM, finder.azimuthS));
  textAt(console, 19, 55, angleText(in.templates.angle, finder.altitudeD, finder.altitudeM, finder.altitudeS));
}

void writeGraphicPanel(Console& console, const PanelInputs& in) {
  const PanelTemplates t;
  const auto tr = [&in](std::string_view msgid) { return in.catalogue.tr(msgid); };
  const ActiveSite& site = in.site;

  console.setTextColour(in.colours[3]);
  textAt(console, 1, 47, firstBytes(site.name, 30));
  console.setTextColour(in.colours[2]);
  textAt(console, 5, 56, shiftJisBytes(tr("準ユリウス日 ( MJD ) ")));
  writeFinderLabels(console, in.catalogue, {56, 8, 19, 21, 11, 14});
  if (in.settings.refraction) {
    console.setTextColour(in.scheme.labelColour);
    textAt(console, 25, 1, shiftJisBytes(tr("大気差補正")));
  }
  if (in.precise) {
    console.setTextColour(in.scheme.labelColour);
    textAt(console, 17, 56, shiftJisBytes(tr(kPreciseNotice)));
  }

  console.setTextColour(7);
  formattedAt(console, 2, 56, in.templates.angle, {site.lonDeg, site.lonMin, site.lonSec});
  formattedAt(console, 3, 56, in.templates.angle, {site.latDeg, site.latMin, site.latSec});
  const bool western = site.lonLetter == "w" || site.lonLetter == "W";
  textAt(console, 2, 52, shiftJisBytes(western ? tr("西経") : tr("東経")));
  textAt(console, 3, 52, shiftJisBytes(site.southern ? tr("南緯") : tr("北緯")));
  textAt(console, 6, 58, in.time.mjdText);
  textAt(console, 19, 60, polarDistanceText(in.finder.polarDistanceArcmin));
  if (in.originalReticle) drawReticleLabels(console, site.southern, in.scheme);
}

void writeClockNotice(Console& console, const PanelInputs& in) {
  if (!in.clockShifted) return;
  console.setTextColour(in.scheme.labelColour);
  textAt(console, 25, 60, shiftJisBytes(in.catalogue.tr("時刻は --at 指定")));
  console.setTextColour(7);
}

void writeGraphicValues(Console& console, const PanelInputs& in) {
  const TimeState& time = in.time;
  const FinderState& finder = in.finder;
  formattedAt(console, 9, 58, in.templates.hour, {time.localSiderealH, time.localSiderealM, time.localSiderealS});
  formattedAt(console, 23, 58, in.templates.clock,
              {finder.finderHourAngleH, finder.finderHourAngleM, finder.finderHourAngleS});
  textAt(console, 12, 55, angleText(in.templates.angle, finder.azimuthD, finder.azimuthM, finder.azimuthS));
  textAt(console, 15, 55, angleText(in.templates.angle, finder.altitudeD, finder.altitudeM, finder.altitudeS));
}

}  // namespace kov
