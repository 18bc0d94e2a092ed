#pragma once

#include "settings/common/piece_scan.h"
#include "settings/ini_file.h"

#include <optional>
#include <string>
#include <string_view>
#include <system_error>

// Reading one value out of a settings file, as the platform's file calls allow.
namespace stored_value {

// The value of `key` in `section` of the file at `fileName`, as the profile API reads it
// (cut to `maxBytes`), with how the file stores text, read only as far into the file as it
// takes to know it; nullopt where the file cannot be read or holds no such value.
std::optional<TStoredString> Read(const std::string& fileName, std::string_view section,
                                  std::string_view key, std::size_t maxBytes);

// Runs `scan` over the file at `fileName`, opened as Read opens it, until it knows its
// answer (say ini_document::ValueScan, whose Change() then plans a write without making
// it); false where the file cannot be opened or read.
bool Scan(const std::string& fileName, PieceScan& scan);

// Why the file at `fileName` cannot be opened as Read opens it, in the system's code; no
// error where it can be, and none where a link on the way is one that is never followed
// (see file_replace::UntrustedLink), since that reads as nothing by design.
std::error_code OpenFailure(const std::string& fileName);

} // namespace stored_value
