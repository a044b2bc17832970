#pragma once
// The text of a settings file: one "Name=value" line per value after a comment line.
// Names and values are escaped so that every byte survives: "\\" for a backslash, "\="
// for '=', "\n", "\r" and "\t", and "\xHH" for any other control byte (and for a '#'
// that starts a name, which would otherwise start a comment). Other bytes, UTF-8
// included, are written as they are.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace platform {

/// Reads settings text into `values` (name to unescaped value), which it clears first.
/// Skips empty lines and lines starting with '#'; skips, as missing, every line without
/// an unescaped '=', with a broken escape, a name over kMaxSettingNameBytes or a value
/// over kMaxSettingTextBytes. A name given twice keeps its last value. Accepts any bytes;
/// never throws except std::bad_alloc. [any thread]
void parseSettingsText(const std::string& text, std::map<std::string, std::string>& values);

/// The text that parseSettingsText reads back as `values`, lines in the given order.
/// [any thread]
std::string formatSettingsText(const std::vector<std::pair<std::string, std::string>>& values);

/// Reads a whole decimal 32-bit integer ("-12", "0", "2147483647"); false for anything
/// else (spaces, a sign without digits, a '+', out of range, trailing text). [any thread]
bool parseSettingsInt(const std::string& text, int32_t& value);

} // namespace platform
