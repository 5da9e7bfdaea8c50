#include "control/LanguageOption.h"

namespace kov {

namespace {

LocaleVariables localeVariables(const Environment& environment) {
  return LocaleVariables{environment.get("LANGUAGE"), environment.get("LC_ALL"), environment.get("LC_MESSAGES"),
                         environment.get("LANG")};
}

}  // namespace

Catalogue catalogueInForce(std::optional<Language> option, const Environment& environment) {
  return Catalogue::of(chooseLanguage(option, localeVariables(environment)));
}

}  // namespace kov
