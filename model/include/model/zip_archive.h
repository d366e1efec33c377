// Zip archives of board files: writing stored (uncompressed) archives in
// memory, and extracting archives safely into a directory.
#pragma once

#include <QByteArray>
#include <QIODevice>

#include <cstddef>
#include <cstdint>
#include <functional>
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
// for. Its checks are those of unpacking, which goes through it: a size limit
// over the file, the declared sizes and the bytes read from all members
// together (declared sizes may lie), safe member names, and no two names
// that would land on one file (or a file where a folder must be) once
// unpacked.
class ArchiveReader {
public:
    // OsError when the file cannot be opened, ValueError when it is not a
    // zip archive or fails a check that needs no member read.
    ArchiveReader(const std::string& path, std::uint64_t size_limit);
    ~ArchiveReader();
    ArchiveReader(const ArchiveReader&) = delete;
    ArchiveReader& operator=(const ArchiveReader&) = delete;

    // The file members' paths as they would lie once unpacked (separators
    // '/', no "." or empty parts), in archive order.
    const std::vector<std::string>& file_names() const { return _names; }
    // The member's bytes as a sequential device that lives no longer than
    // this reader; a read fails once the reader's members together have given
    // more bytes than the limit, since declared sizes may lie, and at a
    // damaged or unreadable member. ValueError when there is no such member.
    std::unique_ptr<QIODevice> open(const std::string& name);
    // Reads a whole member; ValueError when it cannot be read.
    QByteArray read(const std::string& name);
    // Reads a member through as unpacking would, keeping nothing; ValueError
    // when it cannot be read.
    void check(const std::string& name);
    // Hands the member's bytes to `take` a block at a time; ValueError when it cannot be read.
    void read_through(const std::string& name, const std::function<void(const char*, int)>& take);

private:
    struct Closer {
        void operator()(::zip* archive) const;
    };
    std::uint64_t _index(const std::string& name) const;

    std::unique_ptr<::zip, Closer> _archive;
    const std::uint64_t _size_limit;
    std::uint64_t _bytes_read = 0;
    std::vector<std::string> _names;
    std::vector<std::uint64_t> _indexes;
};

// Extracts every file member of the archive into `directory` as a regular
// file and returns their paths (ArchiveReader::file_names) in archive order. Members whose names would
// land outside the directory are refused, and so is an archive that unpacks
// to more than `size_limit` bytes (counted as written); both raise ValueError.
std::vector<std::string> extract_archive(const std::string& archive_path, const std::string& directory,
                                         std::uint64_t size_limit);

}  // namespace ivora
