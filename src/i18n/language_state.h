#pragma once
// What UseLanguage set, for translate.cpp (inside the i18n folder only).
#include <string>

namespace gq {

bool TranslationsOn();
std::string& LanguageInUse();

}  // namespace gq
