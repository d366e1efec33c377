// The central directory of a zip file read without libzip: what an archive
// announces (its member count, the sizes its members unpack to and their
// names), read from the end records and the directory alone, so that an
// archive can be refused for its size or a name given twice before libzip
// opens it and checks every member.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

class QIODevice;

namespace ivora {

struct ZipDirectorySummary {
    std::uint64_t members = 0;
    std::uint64_t unpacked_size = 0;            // the members' declared sizes together
    std::optional<std::string> duplicate_name;  // the first name given twice
};

// Reads the summary of the archive on `file` (open for reading); std::nullopt
// when it has no readable end record or its directory does not lie inside the
// file, which libzip then names. Stops counting the size, and looking for
// duplicates, after `most_members`, since such an archive is refused anyway.
std::optional<ZipDirectorySummary> read_zip_directory(QIODevice& file, std::uint64_t most_members);

}  // namespace ivora
