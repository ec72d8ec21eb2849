#pragma once
// The settings file: plain text a teacher can edit, one "name = value" a line, "#" starts a
// comment. A line that cannot be used is refused with its number; the rest of the file still
// applies, and a later line of the same name wins over an earlier one.
#include <string>
#include <string_view>
#include <vector>

#include "result/result.h"
#include "settings/setting_values.h"

namespace gq {

// The commented head of a settings file the program creates.
extern const char* const kSettingsFileHead;

// Reads the settings of a file's text; each refusal is added as "<name>:<line>: <message>".
SettingsLayer ParseSettingsText(std::string_view text, std::string_view name,
                                std::vector<std::string>& refusals);

// Reads a settings file. A missing file sets nothing and is no refusal; one that cannot be read
// or is too large to be a settings file is.
// unreadable (when given) is set when the file is there but could not be read.
SettingsLayer ReadSettingsFile(const std::string& path, std::vector<std::string>& refusals,
                               bool* unreadable = nullptr);

// The text with one setting changed to value: the last line that sets name gets the new value
// (its comment stays), or a line is added at the end. Every other line stays as it was. Empty
// text (no file yet) starts from kSettingsFileHead.
std::string WithSetting(std::string_view text, std::string_view name, std::string_view value);

// Saves one setting into the file at path, atomically, creating its folder when needed; fails
// with a message that names the file and the reason.
Status SaveSetting(const std::string& path, std::string_view name, std::string_view value);

}  // namespace gq
