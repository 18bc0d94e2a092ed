#pragma once

#include "settings/common/piece_scan.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <windows.h>

// Reads and writes of an open file at given offsets, whole or failing loudly.
namespace file_io {

// Up to `size` bytes at `offset` into `buffer`, fewer only where the file ends; throws
// std::system_error on failure.
std::size_t ReadAt(HANDLE file, char* buffer, std::size_t size, std::uint64_t offset);

// Runs `scan` over the file's bytes from its start until it knows its answer, keeping only
// what it still needs; false on a read error.
bool ScanFile(HANDLE file, PieceScan& scan);

// Copies the bytes [begin, end) of `from` to `to` at `at`, a piece at a time; stops early
// where `from` ends first. Throws std::system_error on failure.
void Copy(HANDLE from, HANDLE to, std::uint64_t begin, std::uint64_t end, std::uint64_t at);

// Writes the parts one after another from `offset`; throws std::system_error on failure.
void WriteAt(HANDLE file, std::initializer_list<std::string_view> parts, std::uint64_t offset);

// The same, giving false instead of throwing.
bool TryWriteAt(HANDLE file, std::initializer_list<std::string_view> parts,
                std::uint64_t offset) noexcept;

// Sets the end of the file at `size` bytes; false on failure.
bool SetSize(HANDLE file, std::uint64_t size) noexcept;

} // namespace file_io
