#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <windows.h>

// Reads and writes of an open file at given offsets, whole or failing loudly.
namespace file_io {

// The file's bytes from its start to its end, however it grows or shrinks meanwhile.
std::string ReadAll(HANDLE file);

// Writes the parts one after another from `offset`; throws std::system_error on failure.
void WriteAt(HANDLE file, std::initializer_list<std::string_view> parts, std::size_t offset);

// The same, giving false instead of throwing.
bool TryWriteAt(HANDLE file, std::initializer_list<std::string_view> parts,
                std::size_t offset) noexcept;

// Sets the end of the file at `size` bytes; false on failure.
bool SetSize(HANDLE file, std::size_t size) noexcept;

} // namespace file_io
