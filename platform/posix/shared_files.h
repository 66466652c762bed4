// Folders and files that every local user of the sysroot writes into, as
// the system this stands for shares its spool folder, its temporary folder
// and its global names: a shared folder is open to all and sticky (each
// user's entries are that user's own to remove or replace), a shared file
// (a lock, a counter) is readable and writable by all. Such a file is taken
// only as a regular file, never through a link another user left in its
// place. The umask's cut is given back by the owner alone.
#pragma once

#include "platform/posix/unique_fd.h"

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace zk::posix {

inline constexpr mode_t kSharedFolderMode = 01777;
inline constexpr mode_t kSharedFileMode = 0666;

// Creates the folder (and those above it) when missing and, when this user
// owns it, opens it to all with the sticky bit. False when it is no folder.
bool MakeSharedFolder(const std::filesystem::path& folder);

// Gives an open regular file (a shared memory object too) its shared mode
// back when this user owns it. False when it is no regular file.
bool ShareWithAll(int fd);

// The shared file opened for reading and writing, created when missing.
// Empty with errno set when it cannot be opened or is no regular file.
// An existing file is opened as it is, never asked to be created.
UniqueFd OpenSharedFile(const std::filesystem::path& path);
// The shared memory object `name` (shm_open) likewise.
UniqueFd OpenSharedMemory(const std::string& name);
// An existing shared file opened for reading only, to probe or take its
// lock: never created, never through a link, never waiting on a FIFO left
// in its place. Empty with errno set when it cannot be opened.
UniqueFd OpenSharedFileToRead(const std::filesystem::path& path);

// A log or record of this user's own in a folder others write into, opened
// for appending (created with `mode` when missing): never through a link,
// never waiting on a FIFO, and only when the file is this user's regular
// file, so that no line goes into a file another user named or made first.
// Empty with errno set otherwise (EACCES for another user's file).
UniqueFd OpenOwnFileToAppend(const std::filesystem::path& path, mode_t mode);

// Replaces the file at `path` whole with `bytes` and `mode`: written to a
// new file of a name of its own beside it (never a name another user may
// have chosen), then renamed over it, so readers see the old or the new.
// False, nothing left behind and errno telling why, when it cannot.
bool ReplaceWholeFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes, mode_t mode);

}  // namespace zk::posix
