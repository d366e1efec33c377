// Board files: the UFIV document (plain ".json" with an optional picture
// beside it, or a ".uzf" zip archive holding document and picture), legacy
// Vanta documents converted on load, format detection and schema validation.
#pragma once

#include "core/errors.h"
#include "core/json_io.h"
#include "model/board.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace ivora {

// Validator messages are cut to this many characters.
constexpr std::size_t MAX_ERR_MSG_LEN = 256;

// A document that does not fit its schema. The message is "The input file has
// invalid format: " and the start of the validator's report.
IVORA_ERROR_KIND(ValidationError, ValueError);

enum class Formats { NORMAL_VANTA = 0, NEW_VANTA = 1, UFIV = 2, UFIV_ARCHIVED = 3 };

// Name of a format for people ("UFIV", "UFIV archive", ...).
std::string format_name(Formats format);

std::string path_to_ufiv_schema();
std::string path_to_vanta_elements_schema();
std::string path_to_vanta_elements_2_schema();

// (true, nothing) when `document` fits `schema`, otherwise (false, the error).
std::pair<bool, std::optional<ValidationError>> _validate_json_with_schema(const Json& document, const Json& schema);

// What a board file holds once read: the document and the bytes of its
// picture file, when there is one.
struct BoardFileContent {
    Json document;
    std::optional<QByteArray> image_bytes;
};

// A plain UFIV document with its picture file beside it.
class FileUFIVFormat {
public:
    FileUFIVFormat() = default;
    explicit FileUFIVFormat(const std::string& json_path);
    virtual ~FileUFIVFormat() = default;
    FileUFIVFormat(const FileUFIVFormat&) = delete;
    FileUFIVFormat& operator=(const FileUFIVFormat&) = delete;

    std::string json_pth;
    std::string img_pth;

    void add_img_pth(const std::string& path) { img_pth = path; }
    // Looks for NAME.png, NAME.jpg or NAME.bmp beside NAME.json (exact case).
    virtual void find_img();
    // Reads the document and, when img_pth names a regular file, its bytes.
    // Legacy kinds convert the document when `vanta_convert_flag` is true;
    // UFIV kinds ignore the flag.
    virtual BoardFileContent get_json_and_image(bool vanta_convert_flag = true);
    // The bytes of the picture file, when img_pth names a regular file.
    std::optional<QByteArray> image_bytes() const;

    // Hands over a document already read from json_pth, so that the next
    // get_json_and_image does not read and parse the file again.
    void use_document(Json document) { _document = std::move(document); }

protected:
    // Construction work that calls the virtual find_img of the final class.
    void _attach(const std::string& json_path);

private:
    std::optional<Json> _document;
};

// A legacy document of the normal variant; its picture is "image.png" beside it.
class FileVantaNormalFormat : public FileUFIVFormat {
public:
    explicit FileVantaNormalFormat(const std::string& json_path);
    void find_img() override;
    BoardFileContent get_json_and_image(bool vanta_convert_flag = true) override;

protected:
    FileVantaNormalFormat() = default;
    virtual Json _convert(Json& document) const;
};

// A legacy document of the alternative variant.
class FileVantaNewFormat : public FileVantaNormalFormat {
public:
    explicit FileVantaNewFormat(const std::string& json_path);

protected:
    Json _convert(Json& document) const override;
};

// A ".uzf" archive, extracted on construction into a temporary directory that
// lives as long as this object.
class FileArchivedUFIVFormat : public FileUFIVFormat {
public:
    explicit FileArchivedUFIVFormat(const std::string& archive_path);

    // Extracts every member of the archive into `directory` and returns the
    // path of the first member whose name ends in ".json", or nothing. Unsafe
    // member names and archives that unpack to more than `size_limit` bytes
    // are refused with ValueError.
    static std::optional<std::string> convert_to_ufiv(const std::string& archive_path, const std::string& directory,
                                                      std::uint64_t size_limit);

private:
    std::unique_ptr<QTemporaryDir> _extraction_dir;
};

// Upper bound of the bytes an archive may unpack to.
constexpr std::uint64_t max_extracted_size = std::uint64_t(1) << 30;

// The file-format object of a kind, built on `path` (an archive is extracted).
std::unique_ptr<FileUFIVFormat> formats_to_file(Formats format, const std::string& path);

// Board documents larger than this many bytes of text are refused before
// they are read; the default is 512 MB. Archives are limited by the same
// figure for the document they hold.
std::uint64_t max_document_size();
void set_max_document_size(std::uint64_t bytes);

// Detects the kind of a board file: a zip archive by its first bytes,
// otherwise by the document. A document without "version" that fits neither
// legacy schema raises the ValidationError of the alternative one.
Formats detect_format(const std::string& path);

// A board file once read: its detected kind and the board.
struct BoardFile {
    Formats format;
    Board board;
};

// Loads a board with its picture from any supported file, reading and
// parsing the document once.
BoardFile read_board_file(const std::string& path, bool validate_input = true, bool auto_convert_vanta = true);
Board load_board_from_ufiv(const std::string& path, bool validate_input = true, bool auto_convert_vanta = true);

// Saves the board as a ".uzf" archive (".uzf" is appended when the path does
// not end in it) and returns the path written. The previous file is replaced
// only once the new archive is complete; on failure it stays as it was.
std::string save_board_to_ufiv(const std::string& path, const Board& board);

// Reads a PNG, JPEG or BMP file and makes it the board's image; the file's
// bytes are what a later save stores. On failure the board keeps its image.
Board& add_image_to_ufiv(const std::string& path, Board& board);

}  // namespace ivora
