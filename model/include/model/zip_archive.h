// Zip archives of board files: writing stored (uncompressed) archives in
// memory, and extracting archives safely into a directory.
#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ivora {

struct ArchiveMember {
    std::string name;
    const char* data;
    std::size_t size;
};

// A complete zip archive holding the members, in order, without compression.
QByteArray build_stored_archive(const std::vector<ArchiveMember>& members);

// Extracts every file member of the archive into `directory` as a regular
// file and returns their names in archive order. Members whose names would
// land outside the directory are refused, and so is an archive that unpacks
// to more than `size_limit` bytes (counted as written); both raise ValueError.
std::vector<std::string> extract_archive(const std::string& archive_path, const std::string& directory,
                                         std::uint64_t size_limit);

}  // namespace ivora
