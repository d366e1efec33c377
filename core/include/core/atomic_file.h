// The one way the program writes a file: the new content goes to a
// temporary file beside the target, every write is checked, the data is
// synced to the disk, and only then does it replace the target, whose folder
// is synced last. Any failure raises OsError with the system's reason
// ("Cannot write /x/board.uzf: No space left on device") and leaves the
// previous file exactly as it was. A chain of links is followed to the file
// at its end, which keeps its owner, group and permissions where the system
// allows; what could not be kept, and a hard link the replacement split, is
// logged as a warning and returned as notes.
#pragma once

#include <QByteArray>

#include <string>
#include <string_view>
#include <vector>

namespace ivora {

std::vector<std::string> write_file_atomically(const std::string& path, std::string_view bytes);
std::vector<std::string> write_file_atomically(const std::string& path, const QByteArray& bytes);

// Makes the data of an open descriptor (a file or a folder) durable and
// returns 0 or the errno value of the failure.
using FileSync = int (*)(int descriptor);

// Replaces the sync call and returns the previous one; tests use it to
// inject failures that real disks give only rarely (EIO).
FileSync set_file_sync(FileSync sync);

}  // namespace ivora
