#pragma once
// A site from coordinates typed on the command line: LAT,LON[,ELEVATION].
#include <optional>
#include <string>
#include <string_view>

#include "records/SiteRecord.h"

namespace kov {

// The forms coordinates are taken in, for the messages that refuse a text.
extern const char* const kCoordinateForms;

// Whether the text is meant as coordinates: it reads as coordinates, or it starts like a
// number and holds a comma (a site name never does).
bool looksLikeCoordinates(std::string_view text);
// Whether the text could have been meant as coordinates: it holds a digit.
bool mightBeCoordinates(std::string_view text);
// The site record of LAT,LON[,ELEVATION] (or the same split by blanks). Each angle is
// decimal degrees (51.4769), degrees, minutes and seconds (51°28'36", 51:28:36), with a
// sign (north and east positive) or a letter N/S, E/W before or after it; with letters
// the order is free. Elevation in metres (an "m" may follow). The record keeps the
// position as typed; its d m s are rounded to the nearest second. Empty with `error` set
// when a value is malformed or out of range.
std::optional<SiteRecord> coordinateSite(std::string_view text, std::string& error);
// Why a position cannot be a site (latitude from 90 S to 90 N, longitude from 180 W to
// 180 E, elevation from -500 to 9000 m), as the end of a sentence; empty when it can.
std::string positionFault(double latitude, double longitude, double elevation);
// The record of a position (degrees, north and east positive) and elevation, named by the
// position itself; the position is kept as given. The position must pass positionFault.
SiteRecord siteAtPosition(double latitude, double longitude, int elevation);

}  // namespace kov
