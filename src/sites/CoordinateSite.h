#pragma once
// A site from coordinates typed on the command line: LAT,LON[,ELEVATION].
#include <optional>
#include <string>
#include <string_view>

#include "records/SiteRecord.h"

namespace kov {

// Whether the text is meant as coordinates (it starts like a number and holds a comma);
// a site name never does.
bool looksLikeCoordinates(std::string_view text);
// The site record of LAT,LON[,ELEVATION]: decimal degrees, north and east positive, or
// with a letter N/S, E/W (then in either order); elevation in metres. The record is made
// as the site file's line form would make it. Empty with `error` set when a value is
// malformed or out of range.
std::optional<SiteRecord> coordinateSite(std::string_view text, std::string& error);
// The line-form record of a position (degrees, north and east positive) and elevation,
// named by the position itself.
SiteRecord siteAtPosition(double latitude, double longitude, int elevation);

}  // namespace kov
