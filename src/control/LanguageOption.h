#pragma once
// The catalogue of the run: --lang, or else the locale variables of the environment.
#include <optional>

#include "lang/Catalogue.h"
#include "lang/Language.h"
#include "platform/Environment.h"

namespace kov {

Catalogue catalogueInForce(std::optional<Language> option, const Environment& environment);

}  // namespace kov
