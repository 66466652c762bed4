// The copy sequence's file work: folders made level by level, one file
// copied with the overwrite rule, the tree below the base folder listed,
// and the free space of the install folder's drive.
#pragma once

#include "setup/installer/installer_session.h"

#include <cstdint>
#include <string_view>

namespace zk::installer {

// One folder (a final separator ignored): a root or an existing folder is
// fine; an existing file shows text 5, a failed creation text 6.
bool MakeOneDirectory(Session& session, std::string_view path);

// "X:\..." : every level up to the last separator, in turn; any other path
// as a whole. A path that ends without a separator does not get its last
// component made.
bool MakeDirectoryChain(Session& session, std::string_view path);

// Whether the source's last-write time is not earlier than the
// destination's.
bool SourceNotOlder(Session& session, std::string_view source, std::string_view destination);

// Copies plan.sourceName (relative to the base folder) to plan.destPath.
// An existing destination is overwritten when forced or not newer than the
// source, else kept silently; a sharing violation shows text 18, another
// failure text 21, and gives false. With `keepReplaced` a file that was
// there before the install is kept in the record before it is overwritten
// (and stays when it cannot be); a system-folder file is shared and is not.
bool CopyOneFile(Session& session, bool force, bool keepReplaced = true);

// Lists every file below the base folder into plan.sourceList (relative
// paths); the count, or -1 past kMaxSourceFiles files or on a failed
// search.
int EnumSourceTree(Session& session);

// Free megabytes on the install folder's drive; the largest 32-bit number
// when more, 0 without a root or when the query fails.
std::uint32_t FreeSpaceMegabytes(Session& session);

}  // namespace zk::installer
