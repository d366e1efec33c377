// Reading a zip file's end records and central directory for the checks that
// come before libzip opens the archive.
#include "zip_directory.h"

#include <QByteArray>
#include <QIODevice>
#include <QSet>

#include <algorithm>
#include <limits>

namespace ivora {

namespace {

constexpr std::uint64_t end_signature = 0x06054b50;
constexpr std::uint64_t zip64_locator_signature = 0x07064b50;
constexpr std::uint64_t zip64_end_signature = 0x06064b50;
constexpr std::uint64_t entry_signature = 0x02014b50;
constexpr int end_size = 22;
constexpr int longest_comment = 0xFFFF;
constexpr int zip64_locator_size = 20;
constexpr int zip64_end_size = 56;
constexpr int entry_size = 46;
constexpr std::uint64_t zip64_size_field = 0x0001;  // the id of the extra field with 64-bit sizes

std::uint64_t little_endian(const char* bytes, int count) {
    std::uint64_t value = 0;
    for (int k = count - 1; k >= 0; --k) value = (value << 8) | static_cast<unsigned char>(bytes[k]);
    return value;
}

bool read_at(QIODevice& file, std::uint64_t offset, char* buffer, qint64 size) {
    return offset <= static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()) &&
           file.seek(static_cast<qint64>(offset)) && file.read(buffer, size) == size;
}

// The uncompressed size of an entry whose 32-bit field says "see the extra field".
std::uint64_t zip64_size(const QByteArray& extra, std::uint64_t fallback) {
    for (int at = 0; at + 4 <= extra.size();) {
        const std::uint64_t id = little_endian(extra.constData() + at, 2);
        const int length = static_cast<int>(little_endian(extra.constData() + at + 2, 2));
        if (id == zip64_size_field && length >= 8 && at + 4 + 8 <= extra.size())
            return little_endian(extra.constData() + at + 4, 8);
        at += 4 + length;
    }
    return fallback;
}

struct DirectoryPlace {
    std::uint64_t members, size, offset;
};

// The directory's place from the end record (and the ZIP64 one where the end
// record's fields overflow); std::nullopt without an end record.
std::optional<DirectoryPlace> directory_place(QIODevice& file) {
    const qint64 file_size = file.size();
    if (file_size < end_size) return std::nullopt;
    const qint64 tail_size = std::min<qint64>(file_size, end_size + longest_comment);
    QByteArray tail(static_cast<int>(tail_size), Qt::Uninitialized);
    const std::uint64_t tail_offset = static_cast<std::uint64_t>(file_size - tail_size);
    if (!read_at(file, tail_offset, tail.data(), tail_size)) return std::nullopt;
    // The last end record whose comment fits in the file: a comment may hold the signature too.
    for (int at = static_cast<int>(tail_size) - end_size; at >= 0; --at) {
        const char* end = tail.constData() + at;
        if (little_endian(end, 4) != end_signature ||
            static_cast<qint64>(at + end_size + little_endian(end + 20, 2)) > tail_size)
            continue;
        DirectoryPlace place{little_endian(end + 10, 2), little_endian(end + 12, 4), little_endian(end + 16, 4)};
        if (place.members != 0xFFFF && place.size != 0xFFFFFFFF && place.offset != 0xFFFFFFFF) return place;
        char locator[zip64_locator_size];
        char record[zip64_end_size];
        const std::uint64_t end_offset = tail_offset + static_cast<std::uint64_t>(at);
        if (end_offset >= zip64_locator_size &&
            read_at(file, end_offset - zip64_locator_size, locator, zip64_locator_size) &&
            little_endian(locator, 4) == zip64_locator_signature &&
            read_at(file, little_endian(locator + 8, 8), record, zip64_end_size) &&
            little_endian(record, 4) == zip64_end_signature) {
            place = {little_endian(record + 32, 8), little_endian(record + 40, 8), little_endian(record + 48, 8)};
        }
        return place;
    }
    return std::nullopt;
}

}  // namespace

std::optional<ZipDirectorySummary> read_zip_directory(QIODevice& file, std::uint64_t most_members) {
    const std::optional<DirectoryPlace> place = directory_place(file);
    if (!place) return std::nullopt;
    ZipDirectorySummary summary;
    summary.members = place->members;
    if (place->members > most_members) return summary;
    const auto file_size = static_cast<std::uint64_t>(file.size());
    if (place->offset > file_size || place->size > file_size - place->offset) return std::nullopt;
    if (!file.seek(static_cast<qint64>(place->offset))) return std::nullopt;
    QSet<QByteArray> names;
    for (std::uint64_t member = 0; member < place->members; ++member) {
        char entry[entry_size];
        if (file.read(entry, entry_size) != entry_size || little_endian(entry, 4) != entry_signature)
            return std::nullopt;
        const int name_length = static_cast<int>(little_endian(entry + 28, 2));
        const int extra_length = static_cast<int>(little_endian(entry + 30, 2));
        const int comment_length = static_cast<int>(little_endian(entry + 32, 2));
        const QByteArray name = file.read(name_length);
        const QByteArray extra = file.read(extra_length);
        if (name.size() != name_length || extra.size() != extra_length || !file.seek(file.pos() + comment_length))
            return std::nullopt;
        std::uint64_t size = little_endian(entry + 24, 4);
        if (size == 0xFFFFFFFF) size = zip64_size(extra, size);
        summary.unpacked_size = size > std::numeric_limits<std::uint64_t>::max() - summary.unpacked_size
                                    ? std::numeric_limits<std::uint64_t>::max()
                                    : summary.unpacked_size + size;
        if (!summary.duplicate_name && names.contains(name)) summary.duplicate_name = name.toStdString();
        names.insert(name);
    }
    return summary;
}

}  // namespace ivora
