// Board files: the exact document text, archives and their members, images,
// legacy files on load, validation messages, and hostile or failing files.
#include "core/errors.h"
#include "fixtures.h"
#include "model/ufiv.h"
#include "model/zip_archive.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zip.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>

using namespace ivora;

namespace {

const char* const small_document = R"({
 "elements": [
  {
   "pins": [
    {
     "x": 0,
     "y": 0,
     "iv_curves": []
    }
   ]
  }
 ],
 "version": "1.1.1"
})";

struct Member {
    std::string name;
    QByteArray data;
    bool stored;
};

std::vector<Member> read_members(const std::string& path) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (!archive) throw std::runtime_error("not a zip: " + path);
    std::vector<Member> members;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, i, 0, &stat);
        QByteArray data(static_cast<int>(stat.size), '\0');
        zip_file_t* file = zip_fopen_index(archive, i, 0);
        zip_fread(file, data.data(), stat.size);
        zip_fclose(file);
        members.push_back({stat.name, data, stat.comp_method == ZIP_CM_STORE});
    }
    zip_discard(archive);
    return members;
}

// An archive with the given members, deflated, names taken as they are.
void write_zip(const QString& path, const std::vector<std::pair<std::string, QByteArray>>& members) {
    int error = 0;
    zip_t* archive = zip_open(path.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    for (const auto& [name, data] : members) {
        zip_source_t* source = zip_source_buffer(archive, data.constData(), data.size(), 0);
        ASSERT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_RAW), 0) << name;
    }
    ASSERT_EQ(zip_close(archive), 0);
}

void write_file(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray read_file(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QImage test_picture() {
    QImage picture(8, 6, QImage::Format_RGB32);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) picture.setPixel(x, y, qRgb(x * 30, y * 40, 128));
    return picture;
}

QByteArray encoded(const QImage& picture, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, format);
    return bytes;
}

Board new_board() {
    return Board({Element({Pin(0, 0)})});
}

Board measured_board() {
    const MeasurementSettings settings(100000, 4750.0, 5.0, 100, 0.001);
    Measurement reference(settings, IVCurve({0.001, 0.0, -0.001}, {1.0, 0.0, -1.0}), std::string("эталон"),
                          std::nullopt, true);
    Measurement test(settings, IVCurve({1e-05, 2e-05}, {0.5, 0.25}), std::nullopt, false, false);
    return Board({Element({Pin(12.5, 30, {test, reference}, std::string("вход, контакт 1")), Pin(1, 2)},
                          std::string("U1"), std::string("DIP-8"), Point{3, 4}, std::vector<Point>{{0, 0}, {5, 5}}),
                  Element()});
}

// Points the temporary folder elsewhere for as long as it lives.
class TemporaryFolderSetTo {
public:
    explicit TemporaryFolderSetTo(const QString& folder) : _previous(qgetenv("TMPDIR")) {
        qputenv("TMPDIR", folder.toUtf8());
    }
    ~TemporaryFolderSetTo() { qputenv("TMPDIR", _previous); }

private:
    const QByteArray _previous;
};

// What loading gives, to compare two ways of loading: the pins and the
// picture's size, or that it failed.
std::string outcome(const std::function<Board()>& load) {
    try {
        const Board board = load();
        const QSize picture = board.image ? board.image->size() : QSize();
        return dump_json(board.to_json(), -1) + " picture " + std::to_string(picture.width()) + "x" +
               std::to_string(picture.height());
    } catch (const std::exception&) {
        return "refused";
    }
}

// The board as unpacking the archive gives it.
Board unpacked_board(const std::string& archive) {
    FileArchivedUFIVFormat file(archive);
    BoardFileContent content = file.get_json_and_image();
    Board board = Board::create_from_json(content.document);
    if (content.image_bytes) board.set_image_from_file_bytes(*content.image_bytes);
    return board;
}

class UfivFiles : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::string path(const QString& name) const { return dir.filePath(name).toStdString(); }
};

}  // namespace

TEST_F(UfivFiles, NewBoardSavesAsTheSmallDocument) {
    const std::string written = save_board_to_ufiv(path("board"), new_board());
    EXPECT_EQ(written, path("board.uzf"));
    const std::vector<Member> members = read_members(written);
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members[0].name, "board.json");
    EXPECT_TRUE(members[0].stored);
    EXPECT_EQ(members[0].data.toStdString(), small_document);

    EXPECT_EQ(save_board_to_ufiv(path("board.UZF"), new_board()), path("board.UZF.uzf"));
    EXPECT_EQ(read_members(path("board.UZF.uzf"))[0].name, "board.UZF.json");
}

TEST_F(UfivFiles, ArchiveRoundTripKeepsBoardAndPicture) {
    Board board = measured_board();
    board.image = test_picture();
    save_board_to_ufiv(path("round.uzf"), board);

    const std::vector<Member> members = read_members(path("round.uzf"));
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[1].name, "round.png");
    EXPECT_TRUE(members[0].stored && members[1].stored);
    EXPECT_TRUE(members[0].data.contains(R"("comment": "\u0432\u0445\u043e\u0434)"));
    EXPECT_TRUE(members[1].data.startsWith("\x89PNG"));

    // Read in place: with the temporary folder a file, where nothing can be unpacked, it loads all the same.
    write_file(dir.filePath("not-a-folder"), "");
    std::optional<TemporaryFolderSetTo> unusable(dir.filePath("not-a-folder"));
    const Board loaded = load_board_from_ufiv(path("round.uzf"));
    unusable.reset();
    EXPECT_EQ(loaded.elements, board.elements);
    ASSERT_TRUE(loaded.image);
    EXPECT_EQ(loaded.image->convertToFormat(QImage::Format_RGB32), test_picture());

    // Saving the loaded board over its own archive keeps the same picture bytes.
    save_board_to_ufiv(path("round.uzf"), loaded);
    EXPECT_EQ(read_members(path("round.uzf"))[1].data, members[1].data);
}

// Reading an archive in place gives what unpacking it gives: the same board
// and picture, or a refusal.
TEST_F(UfivFiles, ArchivesReadInPlaceAsUnpacked) {
    const QByteArray document = QByteArray::fromStdString(dump_json(measured_board().to_json()));
    const QByteArray png = encoded(test_picture(), "PNG");
    const QByteArray jpeg = encoded(test_picture().scaled(5, 5), "JPG");
    const struct {
        const char* what;
        std::vector<std::pair<std::string, QByteArray>> members;
        bool damage_first_member;
    } archives[] = {
        {"document and picture", {{"a.json", document}, {"a.png", png}}, false},
        {"the picture named through ./", {{"a.json", document}, {"./a.png", png}}, false},
        {"in a folder, the picture through //", {{"s/a.json", document}, {"s//a.png", png}}, false},
        {"two pictures for the document", {{"a.json", document}, {"a.jpg", jpeg}, {"a.png", png}}, false},
        {"a damaged member beside", {{"junk.txt", QByteArray(5000, 'z')}, {"a.json", document}}, true},
        {"one name twice once unpacked", {{"a.json", document}, {"./a.json", small_document}}, false},
        {"a file where a folder must be", {{"x", "1"}, {"x/a.json", document}}, false},
    };
    for (const auto& archive : archives) {
        SCOPED_TRACE(archive.what);
        const QString file = dir.filePath("crafted.uzf");
        write_zip(file, archive.members);
        if (archive.damage_first_member) {
            QByteArray bytes = read_file(file);
            bytes[40] = char(bytes[40] ^ 0x55);  // inside the first member's compressed data
            write_file(file, bytes);
        }
        const std::string in_place = outcome([&] { return load_board_from_ufiv(file.toStdString(), false); });
        EXPECT_EQ(in_place, outcome([&] { return unpacked_board(file.toStdString()); }));
    }
}

TEST_F(UfivFiles, JpegPictureKeepsItsBytes) {
    const QByteArray jpeg = encoded(test_picture(), "JPG");
    write_file(dir.filePath("photo.jpg"), jpeg);
    Board board = new_board();
    add_image_to_ufiv(path("photo.jpg"), board);
    save_board_to_ufiv(path("photo_board"), board);

    const std::vector<Member> members = read_members(path("photo_board.uzf"));
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[1].name, "photo_board.png");
    EXPECT_EQ(members[1].data, jpeg);
    EXPECT_EQ(load_board_from_ufiv(path("photo_board.uzf")).image, QImage::fromData(jpeg));

    EXPECT_THROW(add_image_to_ufiv(path("missing.png"), board), OsError);
    write_file(dir.filePath("broken.png"), "not a picture");
    EXPECT_THROW(add_image_to_ufiv(path("broken.png"), board), ValueError);
    EXPECT_EQ(board.image_file_bytes(), jpeg);  // the previous picture stays
}

TEST_F(UfivFiles, NonFiniteValuesSurviveValidatedRoundTrip) {
    const double inf = std::numeric_limits<double>::infinity();
    Board board(
        {Element({Pin(0, 0,
                      {Measurement(MeasurementSettings(100, 475, 5, 10), IVCurve({std::nan(""), inf}, {-inf, 1.0}),
                                   std::nullopt, std::nullopt, true)})})});
    save_board_to_ufiv(path("nan"), board);
    EXPECT_TRUE(read_members(path("nan.uzf"))[0].data.contains("[\n        NaN,\n        Infinity\n"));
    const Board loaded = load_board_from_ufiv(path("nan.uzf"));
    EXPECT_EQ(dump_json(loaded.to_json()), dump_json(board.to_json()));
}

TEST_F(UfivFiles, PlainDocumentTakesThePictureBesideIt) {
    write_file(dir.filePath("x.json"), small_document);
    write_file(dir.filePath("X.PNG"), encoded(test_picture(), "PNG"));
    EXPECT_EQ(detect_format(path("x.json")), Formats::UFIV);
    EXPECT_FALSE(load_board_from_ufiv(path("x.json")).image);

    write_file(dir.filePath("x.bmp"), encoded(test_picture(), "BMP"));
    const Board board = load_board_from_ufiv(path("x.json"));
    ASSERT_TRUE(board.image);
    EXPECT_EQ(board.image->convertToFormat(QImage::Format_RGB32), test_picture());
    EXPECT_EQ(board.elements, new_board().elements);
}

TEST_F(UfivFiles, LegacyFilesConvertOnLoad) {
    QFile::copy(QString::fromStdString(fixture_path("vanta_normal.json")), dir.filePath("elements.json"));
    write_file(dir.filePath("image.png"), encoded(test_picture(), "PNG"));
    EXPECT_EQ(detect_format(path("elements.json")), Formats::NORMAL_VANTA);
    const Board board = load_board_from_ufiv(path("elements.json"));
    EXPECT_TRUE(board.image);
    ASSERT_EQ(board.elements.size(), 2u);
    const Pin& pin = board.elements[0].pins[1];
    ASSERT_TRUE(pin.get_reference_measurement());
    EXPECT_EQ(pin.get_reference_measurement()->settings, MeasurementSettings(100000, 475.0, 12, 1000, 0.5));
    EXPECT_EQ(board.to_json()["version"], "1.1.1");
    EXPECT_EQ(board.elements[0].pins[0].measurements.size(), 2u);

    // Without conversion the legacy document is no board.
    EXPECT_THROW(load_board_from_ufiv(path("elements.json"), true, false), ValidationError);

    EXPECT_EQ(detect_format(fixture_path("vanta_alternative.json")), Formats::NEW_VANTA);
    EXPECT_EQ(load_board_from_ufiv(fixture_path("vanta_alternative.json")).elements[0].pins.size(), 1u);

    write_file(dir.filePath("other.json"), R"({"elements": [{"pins": "none"}]})");
    try {
        detect_format(path("other.json"));
        FAIL();
    } catch (const ValidationError& error) {
        EXPECT_EQ(std::string(error.what()).rfind("The input file has invalid format: ", 0), 0u) << error.what();
    }
}

TEST_F(UfivFiles, ValidationMessagesAreCut) {
    Json document = new_board().to_json();
    document["elements"] = Json::array();
    for (int i = 0; i < 40; ++i) document["elements"].push_back(Json{{"pins", "not pins"}});
    const auto [valid, error] = _validate_json_with_schema(document, read_json_file(path_to_ufiv_schema()));
    EXPECT_FALSE(valid);
    ASSERT_TRUE(error);
    EXPECT_EQ(std::string(error->what()).size(), std::string("The input file has invalid format: ").size() + 256);
    EXPECT_TRUE(_validate_json_with_schema(new_board().to_json(), read_json_file(path_to_ufiv_schema())).first);
}

TEST_F(UfivFiles, UnsafeArchiveMembersAreRefused) {
    const char* const names[] = {"../evil.json",        "/tmp/evil.json", "..\\evil.json",
                                 "sub/../../evil.json", "C:\\evil.json",  "sub\\..\\..\\evil.json"};
    for (const char* name : names) {
        const QString archive = dir.filePath("unsafe.uzf");
        write_zip(archive, {{"ok.json", small_document}, {name, "{}"}});
        QTemporaryDir target(dir.filePath("extract-XXXXXX"));
        try {
            FileArchivedUFIVFormat::convert_to_ufiv(archive.toStdString(), target.path().toStdString(),
                                                    max_extracted_size);
            ADD_FAILURE() << name;
        } catch (const ValueError& error) {
            EXPECT_NE(std::string(error.what()).find("Refusing archive member"), std::string::npos) << error.what();
        }
        EXPECT_FALSE(QFile::exists(dir.filePath("evil.json"))) << name;
        EXPECT_THROW(load_board_from_ufiv(archive.toStdString()), ValueError) << name;
    }
    EXPECT_FALSE(QFile::exists("/tmp/evil.json"));
}

TEST_F(UfivFiles, ExtractionIsBoundedByWrittenBytes) {
    const QString archive = dir.filePath("bomb.uzf");
    write_zip(archive, {{"a.json", QByteArray(600000, ' ')}, {"b.png", QByteArray(600000, '\0')}});
    QTemporaryDir target(dir.filePath("extract-XXXXXX"));
    EXPECT_THROW(FileArchivedUFIVFormat::convert_to_ufiv(archive.toStdString(), target.path().toStdString(), 1000000),
                 ValueError);
    EXPECT_FALSE(QFile::exists(target.filePath("a.json")));  // refused on the announced sizes already
    EXPECT_EQ(
        FileArchivedUFIVFormat::convert_to_ufiv(archive.toStdString(), dir.filePath("all").toStdString(), 2000000),
        dir.filePath("all/a.json").toStdString());
}

TEST_F(UfivFiles, ExtractionCountsBytesWhenSizesLie) {
    // One deflated member of 2 MB whose headers claim 100 bytes.
    const QString archive = dir.filePath("liar.uzf");
    write_zip(archive, {{"a.json", QByteArray(2000000, ' ')}});
    QByteArray bytes = read_file(archive);
    const auto put32 = [&](int at, quint32 value) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = char((value >> (8 * i)) & 0xff);
    };
    const auto get32 = [&](int at) {
        quint32 value = 0;
        for (int i = 3; i >= 0; --i) value = (value << 8) | quint8(bytes[at + i]);
        return value;
    };
    const int central = int(get32(bytes.size() - 22 + 16));
    put32(22, 100);            // local header: uncompressed size
    put32(central + 24, 100);  // central directory: uncompressed size
    write_file(archive, bytes);

    QTemporaryDir target(dir.filePath("extract-XXXXXX"));
    try {
        FileArchivedUFIVFormat::convert_to_ufiv(archive.toStdString(), target.path().toStdString(), 1000000);
        FAIL();
    } catch (const ValueError& error) {
        EXPECT_NE(std::string(error.what()).find("unpacks to more than 1000000 bytes"), std::string::npos)
            << error.what();
    }
    EXPECT_LE(QFileInfo(target.filePath("a.json")).size(), 1000000);
}

TEST_F(UfivFiles, HostileFilesFailCleanly) {
    const std::pair<QString, QByteArray> files[] = {
        {"random.json", QByteArray("\x8f\x01\xff{[\"", 7)},
        {"deep.json", QByteArray(100000, '[')},
        {"truncated.uzf", QByteArray("PK\x03\x04\x14\x00\x00\x00", 8)},
        {"empty.uzf", QByteArray()},
        {"wrong.json", R"({"version": "1.1.1", "elements": [{"pins": [{"x": "1", "y": 2, "iv_curves": []}]}]})"},
        {"huge_rate.json", R"({"version": "1.1.1", "elements": [{"pins": [{"x": 1, "y": 2, "iv_curves": [
            {"measurement_settings": {"sampling_rate": 1e300, "internal_resistance": 475, "max_voltage": 5,
             "probe_signal_frequency": NaN}, "voltages": [1, 2], "currents": [1, 2]}]}]}]})"},
    };
    for (const auto& [name, bytes] : files) {
        write_file(dir.filePath(name), bytes);
        EXPECT_THROW(load_board_from_ufiv(path(name)), Error) << name.toStdString();
    }
    // Whole-number settings outside the integer range are refused, not converted.
    for (const double value : {1e300, -3e9, std::nan("")}) {
        EXPECT_THROW(MeasurementSettings(value, 475, 5, 100), ValueError) << value;
        EXPECT_THROW(MeasurementSettings(100, 475, 5, value), ValueError) << value;
    }
    EXPECT_THROW(load_board_from_ufiv(path("wrong.json"), false), ValueError);
    EXPECT_THROW(load_board_from_ufiv(path("absent.json")), OsError);

    // The kind comes from the first bytes, not the name: a plain document in a
    // folder named like an archive, and an archive named ".json".
    QDir(dir.path()).mkdir("old.uzf.d");
    write_file(dir.filePath("old.uzf.d/board.json"), small_document);
    EXPECT_EQ(detect_format(path("old.uzf.d/board.json")), Formats::UFIV);
    EXPECT_NO_THROW(load_board_from_ufiv(path("old.uzf.d/board.json")));
    const std::string archive = save_board_to_ufiv(path("saved"), new_board());
    QFile::rename(QString::fromStdString(archive), dir.filePath("archive.json"));
    EXPECT_EQ(read_board_file(path("archive.json")).format, Formats::UFIV_ARCHIVED);

    write_zip(dir.filePath("nodoc.uzf"), {{"picture.png", encoded(test_picture(), "PNG")}});
    EXPECT_THROW(load_board_from_ufiv(path("nodoc.uzf")), OsError);
}

// The message of the error a load ends in, or "loaded".
std::string load_error(const std::string& file) {
    try {
        load_board_from_ufiv(file);
    } catch (const Error& error) {
        return error.what();
    }
    return "loaded";
}

// What the archive's directory announces is checked before libzip opens it;
// a name given twice and a ".uzf" that is no zip are told in plain words.
TEST_F(UfivFiles, ArchiveDirectoryIsCheckedFirstAndFaultsAreNamed) {
    std::vector<std::pair<std::string, QByteArray>> many;
    for (int k = 0; k <= 10000; ++k) many.emplace_back("m" + std::to_string(k), QByteArray());
    write_zip(dir.filePath("many.uzf"), many);
    // A local header, then only end records announcing 300,000 members (in their ZIP64 form).
    QByteArray announced = QByteArray("PK\x03\x04", 4) + QByteArray(26, '\0');
    announced += QByteArray("PK\x06\x06", 4) + QByteArray(20, '\0');
    for (int k = 0; k < 2; ++k) announced += QByteArray::fromHex("e093040000000000");  // 300000
    announced += QByteArray(16, '\0');
    announced += QByteArray("PK\x06\x07\0\0\0\0\x1e\0\0\0\0\0\0\0\x01\0\0\0", 20);
    announced += QByteArray("PK\x05\x06", 4) + QByteArray(4, '\0') + QByteArray(12, '\xff') + QByteArray(2, '\0');
    write_file(dir.filePath("announced.uzf"), announced);
    write_zip(dir.filePath("twice.uzf"), {{"board.json", small_document}, {"board.jsoo", small_document}});
    write_file(dir.filePath("twice.uzf"), read_file(dir.filePath("twice.uzf")).replace("board.jsoo", "board.json"));
    QByteArray cut = read_file(QString::fromStdString(save_board_to_ufiv(path("cut"), new_board())));
    write_file(dir.filePath("cut.uzf"), cut.left(cut.size() - 30));
    write_file(dir.filePath("text.uzf"), "not a board at all");
    const std::pair<const char*, std::string> cases[] = {
        {"many.uzf", "The archive has 10001 members; refusing to extract it"},
        {"announced.uzf", "The archive has 300000 members; refusing to extract it"},
        {"twice.uzf", "В архиве два файла с именем «board.json»: архив повреждён или собран не программой."},
        {"cut.uzf", "Файл " + path("cut.uzf") + " не является zip-архивом или повреждён."},
        {"text.uzf", "Файл " + path("text.uzf") + " не является архивом платы: это не zip-архив."},
    };
    for (const auto& [name, message] : cases) EXPECT_EQ(load_error(path(name)), message) << name;

    // A zip file nobody here wrote: its members and sizes as its directory gives them.
    const std::string jar = "/usr/share/maven-repo/javax/inject/javax.inject/debian/javax.inject-debian.jar";
    if (!QFile::exists(QString::fromStdString(jar))) GTEST_SKIP() << "libatinject-jsr330-api-java is not installed";
    const std::vector<Member> members = read_members(jar);
    std::uint64_t unpacked = 0;
    std::size_t files = 0;
    for (const Member& member : members) {
        unpacked += static_cast<std::uint64_t>(member.data.size());
        if (member.name.back() != '/') ++files;
    }
    EXPECT_EQ(members.size(), 11u);
    EXPECT_EQ(ArchiveReader(jar, unpacked).file_names().size(), files);
    EXPECT_THROW(ArchiveReader(jar, unpacked - 1), ValueError);
}

TEST_F(UfivFiles, DocumentsOverTheSizeLimitAreRefused) {
    const std::string archive = save_board_to_ufiv(path("limit"), measured_board());
    write_file(dir.filePath("limit.json"), dump_json(measured_board().to_json()).c_str());
    const std::uint64_t limit = max_document_size();
    set_max_document_size(64);
    for (const char* name : {"limit.uzf", "limit.json"}) {
        try {
            load_board_from_ufiv(path(name));
            ADD_FAILURE() << name << " loaded";
        } catch (const ValueError& error) {
            EXPECT_NE(std::string(error.what()).find("more than the limit"), std::string::npos) << error.what();
        }
    }
    set_max_document_size(limit);
    EXPECT_NO_THROW(load_board_from_ufiv(archive));
}

TEST_F(UfivFiles, FailedSaveKeepsThePreviousFile) {
    const std::string target = save_board_to_ufiv(path("keep"), measured_board());
    const QByteArray before = read_file(QString::fromStdString(target));

    Board broken = new_board();
    broken.image = QImage();  // cannot be encoded
    EXPECT_THROW(save_board_to_ufiv(target, broken), ValueError);
    EXPECT_EQ(read_file(QString::fromStdString(target)), before);

    QDir(dir.path()).mkdir("taken.uzf");
    EXPECT_THROW(save_board_to_ufiv(path("taken.uzf"), new_board()), OsError);
    EXPECT_THROW(save_board_to_ufiv(path("missing/dir/board"), new_board()), OsError);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"keep.uzf"});
}

// Plans imported from design files carry a pin's net and an element's side,
// walked ones the net check's flag; every other board is read and written to
// the byte as before, and so is a plan with nets whose pins are not flagged.
TEST_F(UfivFiles, DesignKeysRoundTripAndOtherFilesKeepTheirBytes) {
    const QByteArray document = QByteArray::fromStdString(dump_json(measured_board().to_json()));
    write_file(dir.filePath("old.json"), document);
    save_board_to_ufiv(path("again"), load_board_from_ufiv(path("old.json")));
    EXPECT_EQ(read_members(path("again.uzf"))[0].data, document);
    EXPECT_FALSE(document.contains("\"net\"") || document.contains("\"side\"") ||
                 document.contains("differs_from_net"));

    Board imported = measured_board();
    imported.elements[0].side = "bottom";
    imported.elements[0].pins[0].net = "GND";
    const QByteArray with_nets = QByteArray::fromStdString(dump_json(imported.to_json()));
    write_file(dir.filePath("nets.json"), with_nets);
    save_board_to_ufiv(path("nets"), load_board_from_ufiv(path("nets.json")));
    EXPECT_EQ(read_members(path("nets.uzf"))[0].data, with_nets);
    EXPECT_FALSE(with_nets.contains("differs_from_net"));

    imported.elements[0].pins[0].differs_from_net = true;
    imported.pixels_per_mm = 11.8;
    const Json json = imported.to_json();
    EXPECT_EQ(json["pixels_per_mm"], 11.8);
    EXPECT_EQ(json["elements"][0]["side"], "bottom");
    EXPECT_EQ(json["elements"][0]["pins"][0]["net"], "GND");
    EXPECT_EQ(json["elements"][0]["pins"][0]["differs_from_net"], true);
    save_board_to_ufiv(path("imported"), imported);
    EXPECT_EQ(load_board_from_ufiv(path("imported.uzf")), imported);
    // A reader whose schema does not know the flag still takes the pin.
    Json older_schema = read_json_file(path_to_ufiv_schema());
    older_schema["definitions"]["pin"]["properties"].erase("differs_from_net");
    older_schema["properties"].erase("pixels_per_mm");
    EXPECT_TRUE(_validate_json_with_schema(json, older_schema).first);

    Json worded_flag = json;
    worded_flag["elements"][0]["pins"][0]["differs_from_net"] = "yes";
    EXPECT_TRUE(_validate_json_with_schema(worded_flag, read_json_file(path_to_ufiv_schema())).second);
    EXPECT_THROW(Board::create_from_json(worded_flag), ValueError);
    Json no_scale = json;
    no_scale["pixels_per_mm"] = 0;
    EXPECT_TRUE(_validate_json_with_schema(no_scale, read_json_file(path_to_ufiv_schema())).second);

    Json wrong_side = json;
    wrong_side["elements"][0]["side"] = "left";
    EXPECT_TRUE(_validate_json_with_schema(wrong_side, read_json_file(path_to_ufiv_schema())).second);
    EXPECT_THROW(Board::create_from_json(wrong_side), ValueError);
    Json numbered_net = json;
    numbered_net["elements"][0]["pins"][0]["net"] = 3;
    EXPECT_TRUE(_validate_json_with_schema(numbered_net, read_json_file(path_to_ufiv_schema())).second);
}
