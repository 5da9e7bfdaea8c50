#include "lang/Language.h"

namespace kov {

namespace {

// The language part of a locale name: "en" of "en_GB.UTF-8@euro".
std::string_view languagePart(std::string_view locale) {
  return locale.substr(0, locale.find_first_of("_.@"));
}

Language languageOfLocale(std::string_view locale) {
  const std::string_view part = languagePart(locale);
  if (part == "ja" || part == "C" || part == "POSIX") return Language::japanese;
  return Language::english;
}

}  // namespace

Language languageFromVariables(const LocaleVariables& v) {
  std::string_view list = v.language;
  while (!list.empty()) {
    const std::string_view first = list.substr(0, list.find(':'));
    if (!first.empty()) return languageOfLocale(first);
    list.remove_prefix(1);
  }
  for (const std::string* locale : {&v.lcAll, &v.lcMessages, &v.lang})
    if (!locale->empty()) return languageOfLocale(*locale);
  return Language::japanese;
}

std::optional<Language> parseLanguageName(std::string_view name) {
  if (name == "ja") return Language::japanese;
  if (name == "en") return Language::english;
  return std::nullopt;
}

Language chooseLanguage(std::optional<Language> option, const LocaleVariables& variables) {
  return option ? *option : languageFromVariables(variables);
}

}  // namespace kov
