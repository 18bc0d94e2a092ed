#pragma once

#include "temp_dir.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// What the INI benchmarks share: settings files that look like Veltrane's, in throw-away
// directories, and the bare file operations that set the floor for reading and writing them.
namespace ini_bench {

inline constexpr std::string_view kSection = "Veltrane";
inline constexpr std::string_view kKey = "VATRate";
// Two rates to alternate between, so that every timed write really changes the file.
inline constexpr std::string_view kRates[2] = {"17.5", "20.0"};

// A settings file of about `size` bytes with CRLF line endings: many ledger sections with
// comments and keys, then [Veltrane] holding VATRate = `rate`, then one small section, so
// that a lookup has to pass over nearly the whole file.
std::string MakeSettingsText(std::size_t size, std::string_view rate);

// A fresh directory under $TMPDIR (or /tmp), removed with everything in it at the end: the
// tests' own.
using test_support::TempDir;

// Writes `bytes` to `path` as a new or truncated file; throws std::system_error on failure.
void WriteWholeFile(const std::string& path, std::string_view bytes);

// The read floor: open, find the size, read every byte into a fresh buffer, close.
// Returns the number of bytes read.
std::size_t ReadFileBytes(const std::string& path);

// The write floor: a temporary file beside `path`, written, synced, renamed over `path`,
// and the directory synced so that the rename itself is durable.
void ReplaceFileBytes(const std::string& path, std::string_view bytes);

// A sparse file of `size` NUL bytes without a line break, which costs no disk: the shape of
// file that once cost a read memory and time in proportion to its size.
void MakeSparseFile(const std::string& path, std::uint64_t size);

// The floor of reading a large file: `cat path > /dev/null`, run as a process.
void CatFile(const std::string& path);

} // namespace ini_bench
