#pragma once

#include <optional>
#include <string>
#include <vector>

// The VAT rate of one settings file, as the user sees it. The window and the command-line
// companion both go through here, so that the rate crosses between the file's bytes and
// the user's text (UTF-8) in one place only: an 8-bit file's bytes in the Windows ANSI
// code page of the user's language, as Veltrane reads them, a UTF-16LE file's text as it is.
namespace rate_file {

// The rate stored in the settings file, as UTF-8 text, or nullopt where it holds none or
// cannot be read. Never writes.
[[nodiscard]] std::optional<std::string> ReadStoredRate(const std::string& settingsFile);

// A write of a rate: what it found and did, as planned under the write's lock from the
// file as it was, and what a read gives back afterwards.
struct RateWrite {
    std::optional<std::string> before; // the rate the file held; nullopt where it held none
    bool changesBytes = false;         // false where the file held these very bytes already
    std::string readBack;              // the rate a read gives afterwards
    bool readsBackSame = false;        // the file holds exactly the bytes that stand for it
    std::string diff; // the lines changed with their neighbours, as `diff -u` shows them
    // What the user should know of a write that succeeded, a sentence each: another name of
    // the file (a hard link) that still holds the old rate, since overlayfs gave the file
    // written a copy of its own.
    std::vector<std::string> warnings;
};

// Stores the UTF-8 text `rate` in the settings file, reads it back and tells whether the
// file now holds exactly the bytes that stand for it. A rate the file cannot hold (a
// character its code page lacks, or text that is not UTF-8) and a failed write throw
// EIniFileException and leave the file as it was. A lone surrogate (see text_encoding.h)
// is taken only where the UTF-16LE file holds that very value already.
// With `describe`, the result tells `before` and `diff` too.
[[nodiscard]] RateWrite StoreRate(const std::string& settingsFile, const std::string& rate,
                                  bool describe);

// What StoreRate(settingsFile, rate, true) would do now, found by the very steps it takes
// short of writing: it throws what StoreRate would throw, else tells what StoreRate would
// find and do, `readBack` being what the read would give. Writes nothing.
[[nodiscard]] RateWrite PlanRate(const std::string& settingsFile, const std::string& rate);

// What a write that changes nothing does beyond that, for a caller that need not write:
// removes the temporary files that killed writers left beside the file.
void Tidy(const std::string& settingsFile) noexcept;

} // namespace rate_file
