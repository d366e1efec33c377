// Fuzzing the board loader with JSON text and archive bytes. Whatever loads
// must save, and the saved archive must load back as the same board: the
// loader failing on our own output, or the board changing, is a finding.
#include "model/ufiv.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

QTemporaryDir* work_dir = nullptr;

void write_input(const QString& path, const uint8_t* data, size_t size) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
}

[[noreturn]] void finding(const char* what, const std::string& detail) {
    std::fprintf(stderr, "FINDING: %s: %s\n", what, detail.c_str());
    std::abort();
}

void check_round_trip(const ivora::Board& board) {
    const std::string saved = ivora::save_board_to_ufiv(work_dir->filePath("saved").toStdString(), board);
    ivora::Board again;
    try {
        again = ivora::load_board_from_ufiv(saved);
    } catch (const ivora::Error& error) {
        finding("our own archive does not load", error.what());
    }
    // Compared as text: NaN curves are equal to themselves only there.
    const std::string before = ivora::dump_json(board.to_json());
    const std::string after = ivora::dump_json(again.to_json());
    if (before != after)
        finding("board changed in a round trip", before.substr(0, 2000) + "\n----\n" + after.substr(0, 2000));
    if (board.image.has_value() != again.image.has_value() || (board.image && *board.image != *again.image))
        finding("image changed in a round trip", "");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Image plug-ins (JPEG) are found through the application object.
    static QCoreApplication application(*argc, *argv);
    work_dir = new QTemporaryDir();
    return 0;
}

// The first byte chooses the kind of file the rest becomes: a plain document
// (even) or an archive (odd).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const QString path = work_dir->filePath(data[0] % 2 ? "input.uzf" : "input.json");
    write_input(path, data + 1, size - 1);
    std::unique_ptr<ivora::Board> board;
    try {
        board = std::make_unique<ivora::Board>(ivora::load_board_from_ufiv(path.toStdString()));
    } catch (const ivora::Error&) {
        return 0;  // refused cleanly
    }
    check_round_trip(*board);
    return 0;
}
