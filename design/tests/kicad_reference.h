// What KiCad's own reader (its Python module, from Debian's kicad package)
// says about a demo board, for the importer tests to compare with.
#pragma once

#include <nlohmann/json.hpp>

#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

#include <string>
#include <vector>

inline std::string demo_board(const std::string& relative) {
    return "/usr/share/kicad/demos/" + relative;
}

// Runs pcbnew_pads.py beside this file on `board` with the extra `options`
// (such as {"--d356", path}); the JSON it prints, or a failed assertion.
inline nlohmann::json pcbnew_reading(const std::string& board, const std::vector<std::string>& options = {}) {
    const std::string here = __FILE__;
    const QString script = QString::fromStdString(here.substr(0, here.find_last_of('/') + 1) + "pcbnew_pads.py");
    QStringList arguments{script, QString::fromStdString(board)};
    for (const std::string& option : options) arguments << QString::fromStdString(option);
    QProcess python;
    python.start("/usr/bin/python3", arguments);
    EXPECT_TRUE(python.waitForFinished(120000));
    const QByteArray errors = python.readAllStandardError();
    EXPECT_EQ(python.exitCode(), 0) << "pcbnew could not read " << board << " (install Debian's kicad and kicad-demos "
                                    << "with scripts/install-deps.sh): " << errors.toStdString();
    return nlohmann::json::parse(python.readAllStandardOutput().toStdString(), nullptr, false);
}
