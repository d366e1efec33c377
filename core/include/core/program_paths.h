// Where the program's own files are, found from the executable's folder so
// that the program starts from any working directory. Two layouts:
// - the staging folder of a build: data and private libraries beside the
//   executable (gui/, media/, product/, model/schema/, measurers/, ...);
// - an installed program: <prefix>/bin, private libraries in
//   <prefix>/<libdir>/ivora and data in <prefix>/share/ivora, under the same
//   relative names as in the staging folder.
#pragma once

#include <QString>

#include <string>

namespace ivora {

struct ProgramLayout {
    QString data_folder;
    QString library_folder;
    bool installed = false;

    // The layout of a program whose executable lies in `executable_folder`.
    // Test and benchmark programs are built outside the staging folder and
    // run from it: when the executable's folder holds neither layout, the
    // working folder is taken as the staging folder.
    static ProgramLayout find(const QString& executable_folder, const QString& working_folder);

    // The device configuration "cur.ini": the one in the working directory if
    // there is one; for an installed program, else the user's own
    // (<config>/ivora/cur.ini); else the one shipped with the program.
    std::string device_config() const;
    // The folder of boards and screenshots: "Ivora-Files" beside the staging
    // folder, or the user's data folder (<data>/ivora) for an installed program.
    QString boards() const;
};

// The layout of the running program (the working directory stands in for the
// executable's folder until an application object exists).
ProgramLayout program_layout();

// Absolute path of a data file, e.g. data_path("model/schema/ufiv.schema.json").
std::string data_path(const std::string& relative);
// Absolute path of a private library, e.g. library_path("measurement/tensa-debian/libtensa.so").
std::string library_path(const std::string& relative);

// program_layout().device_config() and program_layout().boards().
std::string device_config_path();
QString boards_folder();

}  // namespace ivora
