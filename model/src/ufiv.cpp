// Board files: detection, validation, loading and saving of UFIV documents
// and archives, and loading of converted legacy documents.
#include "model/ufiv.h"

#include "core/atomic_file.h"
#include "core/json_schema.h"
#include "core/logging.h"
#include "core/program_paths.h"
#include "model/board_stream.h"
#include "model/vanta.h"
#include "model/zip_archive.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace ivora {

namespace {

// The legacy conversion on load always writes our version and makes the old
// curves the references of the converted board.
constexpr bool loader_forces_reference = true;

QString qt_path(const std::string& path) {
    return QString::fromStdString(path);
}

bool ends_with(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

QByteArray read_file_bytes(const std::string& path) {
    QFile file(qt_path(path));
    if (!file.open(QIODevice::ReadOnly))
        throw OsError("Cannot open file " + path + ": " + file.errorString().toStdString());
    return file.readAll();
}

bool is_regular_file(const std::string& path) {
    const QFileInfo info(qt_path(path));
    return info.exists() && info.isFile();
}

std::uint64_t document_size_limit = std::uint64_t(512) << 20;

// What an archive may unpack to: the document limit and a picture, so that
// nothing much larger is unpacked only to be refused.
std::uint64_t archive_size_limit() {
    constexpr std::uint64_t picture_allowance = std::uint64_t(64) << 20;
    if (document_size_limit >= max_extracted_size) return max_extracted_size;
    return std::min(max_extracted_size, document_size_limit + picture_allowance);
}

std::optional<ValidationError> validation_error(const std::optional<std::string>& report) {
    if (!report) return std::nullopt;
    const QString shortened = QString::fromStdString(*report).left(static_cast<int>(MAX_ERR_MSG_LEN));
    return ValidationError("The input file has invalid format: " + shortened.toStdString());
}

std::optional<ValidationError> validate_against(const Json& document, const std::string& schema_path) {
    return validation_error(schema_from_file(schema_path).validate(document));
}

Json read_board_document(const std::string& path) {
    return read_json_file(path, document_size_limit);
}

// Zip archives start with a local file header, or with the end record when empty.
bool starts_like_zip(const std::string& path) {
    QFile file(qt_path(path));
    if (!file.open(QIODevice::ReadOnly))
        throw OsError("Cannot open file " + path + ": " + file.errorString().toStdString());
    const QByteArray start = file.read(4);
    return start == QByteArray("PK\x03\x04", 4) || start == QByteArray("PK\x05\x06", 4);
}

Formats detect_document_format(const Json& document) {
    if (document.is_object() && document.contains("version")) return Formats::UFIV;
    qCInfo(ivoraLog, "Key 'version' not found, try to convert board from Vanta format...");
    qCInfo(ivoraLog, "Check normal Vanta format.");
    if (!validate_against(document, path_to_vanta_elements_schema())) return Formats::NORMAL_VANTA;
    qCInfo(ivoraLog, "Check alternative Vanta format.");
    const std::optional<ValidationError> error = validate_against(document, path_to_vanta_elements_2_schema());
    if (!error) return Formats::NEW_VANTA;
    throw *error;
}

// The file object of a board file, with the document already read when
// reading it was needed to tell the kind.
std::unique_ptr<FileUFIVFormat> open_board_file(const std::string& path, Formats& format) {
    if (starts_like_zip(path)) {
        format = Formats::UFIV_ARCHIVED;
        return formats_to_file(format, path);
    }
    Json document;
    try {
        document = read_board_document(path);
    } catch (const ValueError&) {
        // A board archive that is no zip file: the JSON reader's message would mislead.
        if (!QString::fromStdString(path).endsWith(".uzf", Qt::CaseInsensitive)) throw;
        throw OperatorError(QCoreApplication::translate("t", "Файл %1 не является архивом платы: это не zip-архив.")
                                .arg(QString::fromStdString(path))
                                .toStdString());
    }
    format = detect_document_format(document);
    std::unique_ptr<FileUFIVFormat> file = formats_to_file(format, path);
    file->use_document(std::move(document));
    return file;
}

QByteArray png_bytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.save(&buffer, "PNG")) throw ValueError("Cannot encode the board image as PNG");
    return bytes;
}

// The picture as the archive stores it: the bytes of its source file when it
// came from one, a PNG encoding otherwise.
QByteArray image_bytes_for_saving(const Board& board) {
    const QByteArray source = board.image_file_bytes();
    return source.isEmpty() ? png_bytes(*board.image) : source;
}

}  // namespace

std::string format_name(Formats format) {
    switch (format) {
        case Formats::NORMAL_VANTA:
            return "Vanta (normal variant)";
        case Formats::NEW_VANTA:
            return "Vanta (alternative variant)";
        case Formats::UFIV:
            return "UFIV";
        case Formats::UFIV_ARCHIVED:
            return "UFIV archive";
    }
    return "unknown";
}

std::string path_to_ufiv_schema() {
    return data_path("model/schema/ufiv.schema.json");
}
std::string path_to_vanta_elements_schema() {
    return data_path("model/schema/vanta_elements.schema.json");
}
std::string path_to_vanta_elements_2_schema() {
    return data_path("model/schema/vanta_elements_2.schema.json");
}

std::pair<bool, std::optional<ValidationError>> _validate_json_with_schema(const Json& document, const Json& schema) {
    std::optional<ValidationError> error = validation_error(validate_json(document, schema));
    return {!error, std::move(error)};
}

FileUFIVFormat::FileUFIVFormat(const std::string& json_path) {
    _attach(json_path);
}

void FileUFIVFormat::_attach(const std::string& json_path) {
    json_pth = json_path;
    find_img();
}

void FileUFIVFormat::find_img() {
    const QFileInfo document(qt_path(json_pth));
    const QString stem = document.fileName().chopped(std::min(5, document.fileName().size()));
    const QStringList wanted = {stem + ".png", stem + ".jpg", stem + ".bmp"};
    // Compared by exact name from the listing, so that case matters on every system.
    for (const QString& name : document.dir().entryList(QDir::Files | QDir::Hidden, QDir::Unsorted)) {
        if (wanted.contains(name)) img_pth = document.dir().filePath(name).toStdString();
    }
}

BoardFileContent FileUFIVFormat::get_json_and_image(bool) {
    BoardFileContent content{_document ? std::move(*_document) : read_board_document(json_pth), image_bytes()};
    _document.reset();
    return content;
}

std::optional<QByteArray> FileUFIVFormat::image_bytes() const {
    if (img_pth.empty() || !is_regular_file(img_pth)) return std::nullopt;
    return read_file_bytes(img_pth);
}

FileVantaNormalFormat::FileVantaNormalFormat(const std::string& json_path) {
    _attach(json_path);
}

void FileVantaNormalFormat::find_img() {
    const QString image = QFileInfo(qt_path(json_pth)).dir().filePath("image.png");
    if (is_regular_file(image.toStdString())) img_pth = image.toStdString();
}

BoardFileContent FileVantaNormalFormat::get_json_and_image(bool vanta_convert_flag) {
    BoardFileContent content = FileUFIVFormat::get_json_and_image();
    if (vanta_convert_flag) content.document = _convert(content.document);
    return content;
}

Json FileVantaNormalFormat::_convert(Json& document) const {
    return convert_vanta(document, Board::version, loader_forces_reference);
}

FileVantaNewFormat::FileVantaNewFormat(const std::string& json_path) {
    _attach(json_path);
}

Json FileVantaNewFormat::_convert(Json& document) const {
    return convert_vanta_2(document, Board::version, loader_forces_reference);
}

FileArchivedUFIVFormat::FileArchivedUFIVFormat(const std::string& archive_path)
    : _extraction_dir(std::make_unique<QTemporaryDir>()) {
    if (!_extraction_dir->isValid())
        throw OsError("Cannot create a temporary directory: " + _extraction_dir->errorString().toStdString());
    const std::optional<std::string> document =
        convert_to_ufiv(archive_path, _extraction_dir->path().toStdString(), archive_size_limit());
    if (!document) throw OsError("The archive " + archive_path + " holds no board document (no .json member)");
    _attach(*document);
}

std::optional<std::string> FileArchivedUFIVFormat::convert_to_ufiv(const std::string& archive_path,
                                                                   const std::string& directory,
                                                                   std::uint64_t size_limit) {
    for (const std::string& name : extract_archive(archive_path, directory, size_limit)) {
        if (ends_with(name, ".json")) return QDir(qt_path(directory)).filePath(qt_path(name)).toStdString();
    }
    return std::nullopt;
}

std::unique_ptr<FileUFIVFormat> formats_to_file(Formats format, const std::string& path) {
    switch (format) {
        case Formats::NORMAL_VANTA:
            return std::make_unique<FileVantaNormalFormat>(path);
        case Formats::NEW_VANTA:
            return std::make_unique<FileVantaNewFormat>(path);
        case Formats::UFIV:
            return std::make_unique<FileUFIVFormat>(path);
        case Formats::UFIV_ARCHIVED:
            return std::make_unique<FileArchivedUFIVFormat>(path);
    }
    throw ValueError("Unknown board file format");
}

std::uint64_t max_document_size() {
    return document_size_limit;
}

void set_max_document_size(std::uint64_t bytes) {
    document_size_limit = bytes;
}

Formats detect_format(const std::string& path) {
    if (starts_like_zip(path)) return Formats::UFIV_ARCHIVED;
    return detect_document_format(read_board_document(path));
}

namespace {

// The fast path of loading a plain UFIV document: pin by pin from the file.
// Nothing when the whole-document reader must decide.
std::optional<BoardFile> read_plain_board_pin_by_pin(const std::string& path, bool validate_input) {
    QFile file(qt_path(path));
    if (!file.open(QIODevice::ReadOnly) || static_cast<std::uint64_t>(file.size()) > document_size_limit)
        return std::nullopt;
    std::optional<Board> board = read_board_pin_by_pin(file, validate_input, document_size_limit);
    if (!board) return std::nullopt;
    if (const std::optional<QByteArray> image = FileUFIVFormat(path).image_bytes())
        board->set_image_from_file_bytes(*image);
    return BoardFile{Formats::UFIV, std::move(*board)};
}

// The picture member beside the archive's document, as the unpacked
// document would find it: the same name with a picture's extension. With
// more than one the unpacking reader decides (it takes whichever the folder
// lists last): ValueError.
std::optional<std::string> picture_member(const ArchiveReader& archive, const std::string& document) {
    const std::string stem = document.substr(0, document.size() - 5);
    const std::vector<std::string>& names = archive.file_names();
    std::optional<std::string> picture;
    for (const char* extension : {".png", ".jpg", ".bmp"}) {
        if (std::find(names.begin(), names.end(), stem + extension) == names.end()) continue;
        if (picture) throw ValueError("The archive holds more than one picture for " + document);
        picture = stem + extension;
    }
    return picture;
}

// The fast path of loading an archive: the document read pin by pin from its
// member in place, nothing unpacked. The archive is held to what unpacking
// checks (its limits, its names, every member readable). Nothing when the
// unpacking reader must decide: it names what is wrong.
std::optional<BoardFile> read_archived_board_pin_by_pin(const std::string& path, bool validate_input) {
    try {
        ArchiveReader archive(path, archive_size_limit());
        const std::vector<std::string>& names = archive.file_names();
        const auto document =
            std::find_if(names.begin(), names.end(), [](const std::string& name) { return ends_with(name, ".json"); });
        if (document == names.end()) return std::nullopt;
        std::optional<Board> board =
            read_board_pin_by_pin(*archive.open(*document), validate_input, document_size_limit);
        if (!board) return std::nullopt;
        const std::optional<std::string> picture = picture_member(archive, *document);
        if (picture) board->set_image_from_file_bytes(archive.read(*picture));
        for (const std::string& name : names) {
            if (name != *document && name != picture) archive.check(name);
        }
        return BoardFile{Formats::UFIV_ARCHIVED, std::move(*board)};
    } catch (const Error&) {
        return std::nullopt;
    }
}

}  // namespace

BoardFile read_board_file(const std::string& path, bool validate_input, bool auto_convert_vanta) {
    std::optional<BoardFile> streamed = starts_like_zip(path) ? read_archived_board_pin_by_pin(path, validate_input)
                                                              : read_plain_board_pin_by_pin(path, validate_input);
    if (streamed) return std::move(*streamed);
    Formats format{};
    const std::unique_ptr<FileUFIVFormat> file = open_board_file(path, format);
    BoardFileContent content = file->get_json_and_image(auto_convert_vanta);
    if (validate_input) {
        if (std::optional<ValidationError> error = validate_against(content.document, path_to_ufiv_schema()))
            throw *error;
    }
    Board board = Board::create_from_json(content.document);
    content.document = Json();  // the curves now live in the board
    if (content.image_bytes) board.set_image_from_file_bytes(*content.image_bytes);
    return {format, std::move(board)};
}

Board load_board_from_ufiv(const std::string& path, bool validate_input, bool auto_convert_vanta) {
    return read_board_file(path, validate_input, auto_convert_vanta).board;
}

std::string save_board_to_ufiv(const std::string& path, const Board& board) {
    const std::string target = ends_with(path, ".uzf") ? path : path + ".uzf";
    const std::string base_name = QFileInfo(qt_path(target)).fileName().toStdString();
    const std::string document = dump_json(board.to_json());
    std::vector<ArchiveMember> members = {{replace_all(base_name, ".uzf", ".json"), document.data(), document.size()}};
    QByteArray image;
    if (board.image) {
        image = image_bytes_for_saving(board);
        members.push_back({replace_all(base_name, ".uzf", ".png"), image.constData(), std::size_t(image.size())});
    }
    write_file_atomically(target, build_stored_archive(members));
    return target;
}

Board& add_image_to_ufiv(const std::string& path, Board& board) {
    board.set_image_from_file_bytes(read_file_bytes(path));
    return board;
}

}  // namespace ivora
