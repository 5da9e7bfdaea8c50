#pragma once
// The language of the screens, chosen once at start-up: from --lang, or else from the
// locale variables alone, so that a locale the machine lacks (an SSH session bringing
// LANG=en_US.UTF-8 to a board without it) still chooses its language.
#include <optional>
#include <string>
#include <string_view>

namespace kov {

enum class Language { japanese, english };

// The locale variables as the environment has them; empty is unset, as the C library reads them.
struct LocaleVariables {
  std::string language;    // LANGUAGE (a list: "en_GB:en"; its first member counts)
  std::string lcAll;       // LC_ALL
  std::string lcMessages;  // LC_MESSAGES
  std::string lang;        // LANG
};

// The first set variable of LANGUAGE, LC_ALL, LC_MESSAGES, LANG: "ja..." (ja, ja_JP.UTF-8,
// ja_JP.eucJP), C, POSIX (with or without a code set) or none is Japanese, anything else English.
Language languageFromVariables(const LocaleVariables& variables);
// --lang=ja|en; nothing for any other value.
std::optional<Language> parseLanguageName(std::string_view name);
// --lang wins over the variables.
Language chooseLanguage(std::optional<Language> option, const LocaleVariables& variables);

}  // namespace kov
