#pragma once
// What UseLanguage set, for translate.cpp (inside the i18n folder only).
#include <string>
#include <unordered_map>
#include <vector>

namespace gq {

bool TranslationsOn();
std::string& LanguageInUse();

// The browser's catalog UseTable set: each English text's forms (one, or the two of a count), and
// whether the plural form is taken for n > 1 (French) or for n != 1.
struct TextTable {
  bool on = false;
  bool pluralAboveOne = false;
  std::unordered_map<std::string, std::vector<std::string>> texts;
};
TextTable& TableInUse();

}  // namespace gq
