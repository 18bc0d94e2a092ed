#pragma once

#include <string>

// What a file holds beyond its bytes, set up and read back by the tests: access ACLs,
// extended attributes and attribute flags (chattr).
namespace file_attributes {

// Every extended attribute of `path` (the access ACL among them, as the kernel keeps it),
// by name, its value in hex: equal for two files exactly when they carry the same.
std::string ExtendedAttributes(const std::string& path);

// Mode, owner, group, ACL and extended attributes, readable, for comparisons.
std::string Metadata(const std::string& path);

// Sets an access ACL given in the short text form ("u::rw-,u:nobody:rw-,g::r--,m::rw-,o::---");
// "" or why it could not.
std::string SetAcl(const std::string& path, const std::string& text);

// Sets an extended attribute; "" or why it could not.
std::string SetAttribute(const std::string& path, const std::string& name,
                         const std::string& value);

// Adds or clears attribute flags (FS_*_FL); "" or why it could not.
std::string ChangeFlags(const std::string& path, unsigned set, unsigned clear = 0);

// The file's attribute flags, or 0 where there are none.
unsigned Flags(const std::string& path);

// In a child process: a directory below `scratch` whose file system keeps the immutable and
// append-only flags; `scratch` itself where its own does, else a small ext4 image mounted
// below it in a mount namespace of the child's own (gone with the child). Its path, or
// "skip: " and why there is none.
std::string FlagCapableDirectory(const std::string& scratch);

} // namespace file_attributes
