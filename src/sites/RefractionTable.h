#pragma once
// The refraction table taikisa.dat: altitude (degrees) and refraction (arcminutes), one
// pair a record. Read where the other data files are read; the computations only get
// the value.
#include <string>
#include <vector>

#include "platform/Environment.h"
#include "platform/Files.h"

namespace kov {

// The folders (as DOS name prefixes) where the table is looked for, in order: $KOV (or
// the current folder when it is unset), then the installed data folder (and that of the
// Debian package, /usr/share/kov/data, when the installation's is another).
std::vector<std::string> refractionTableFolders(const Environment& env);

// The refraction in arcminutes at the pole's altitude (the latitude): the value of the
// record before the first whose altitude is not below the latitude, where that one's
// predecessor is not above it. The first folder that has the file is used; a file that
// is there but cannot be read, or a broken table, throws FatalError naming the file
// (and the line) and what is wrong.
float readPoleRefraction(float latitude, FileSystem& files, const std::vector<std::string>& folders);

}  // namespace kov
