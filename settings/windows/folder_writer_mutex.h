#pragma once

#include "settings/windows/unique_handle.h"

#include <string>

// Serialises the writers of this machine in one folder with a named mutex. The lock on the
// file itself (file_replace.cpp) cannot cover the moment a file is created, nor a
// replacement that leaves the name missing for an instant (Wine's ReplaceFileW does):
// another writer would then create a new file beside the change. The mutex is named after
// the folder's identity (volume and file index), not its spelling, so every path to it
// meets the same mutex; a writer that dies holding it hands it on (WAIT_ABANDONED), its
// file being whole either way.
class FolderWriterMutex {
public:
    // Waits for the mutex of the folder of `path` (UTF-8); takes none where the folder cannot
    // be opened, since the write then fails anyway.
    explicit FolderWriterMutex(const std::string& path);
    ~FolderWriterMutex();
    FolderWriterMutex(const FolderWriterMutex&) = delete;
    FolderWriterMutex& operator=(const FolderWriterMutex&) = delete;

private:
    UniqueHandle mutex_;
    bool owned_ = false;
};
