#pragma once
// Atmospheric refraction at the pole's altitude, from the table file.
#include <string>

#include "astro/ActiveSite.h"
#include "control/Settings.h"
#include "platform/Files.h"

namespace kov {

// The refraction in arcminutes; 0 without the setting. Throws FatalError naming the
// file and the line when the table cannot be read.
float lookUpRefraction(const Settings& settings, const ActiveSite& site, FileSystem& files,
                       const std::string& directoryPrefix);

}  // namespace kov
