#pragma once

#include <filesystem>
#include <string>

namespace backends::detail {

struct MoveAsideResult {
    // Where the file now is; empty when it could not be moved and is still in its place.
    std::filesystem::path movedTo;
    // What went wrong; empty when the file and all its companions were moved.
    std::string error;
};

// Moves a save file that cannot be used out of the way, to "<file>.damaged-YYYYMMDD-HHMMSS" in the same
// folder ("-2", "-3"... appended when that name is taken), together with the companion files SQLite
// keeps next to it ("-wal", "-shm", "-journal"), so that a new database can start in its place. Nothing
// is ever deleted or overwritten.
MoveAsideResult moveAside(const std::filesystem::path& file);

} // namespace backends::detail
