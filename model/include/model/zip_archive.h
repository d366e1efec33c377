// Zip archives of board files: writing stored (uncompressed) archives in
// memory, and extracting archives safely into a directory.
#pragma once

#include <QByteArray>
#include <QIODevice>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct zip;  // libzip's archive

namespace ivora {

struct ArchiveMember {
    std::string name;
    const char* data;
    std::size_t size;
};

// A complete zip archive holding the members, in order, without compression.
QByteArray build_stored_archive(const std::vector<ArchiveMember>& members);

// A zip archive read in place: members are read from the file when asked
// for, and nothing is unpacked to the disk.
class ArchiveReader {
public:
    // OsError when the file cannot be opened, ValueError when it is not a zip
    // archive, holds too many members or a member name that extract_archive
    // would refuse.
    explicit ArchiveReader(const std::string& path);
    ~ArchiveReader();
    ArchiveReader(const ArchiveReader&) = delete;
    ArchiveReader& operator=(const ArchiveReader&) = delete;

    // The file members' names as extract_archive gives them, in archive order.
    const std::vector<std::string>& file_names() const { return _names; }
    // The size the archive's directory gives the member.
    std::uint64_t declared_size(const std::string& name) const;
    // The member's bytes as a sequential device that lives no longer than
    // this reader. Reading past `size_limit` bytes fails, since declared
    // sizes may lie. ValueError when there is no such member.
    std::unique_ptr<QIODevice> open(const std::string& name, std::uint64_t size_limit) const;

private:
    std::uint64_t _index(const std::string& name) const;

    ::zip* _archive = nullptr;
    std::vector<std::string> _names;
    std::vector<std::uint64_t> _indexes;
};

// Extracts every file member of the archive into `directory` as a regular
// file and returns their names in archive order. Members whose names would
// land outside the directory are refused, and so is an archive that unpacks
// to more than `size_limit` bytes (counted as written); both raise ValueError.
std::vector<std::string> extract_archive(const std::string& archive_path, const std::string& directory,
                                         std::uint64_t size_limit);

}  // namespace ivora
