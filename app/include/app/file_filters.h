// The file-type filters of the window's file dialogs, in the operator's
// language: one text per kind of file, whichever command asks.
#pragma once

#include <QString>

namespace ivora {

QString board_archive_filter();  // a board written: "Архив платы UFIV (*.uzf)"
QString board_files_filter();    // a board read: archives and plain documents
QString picture_files_filter();  // a board picture read
QString png_filter();            // a screenshot written
QString settings_files_filter();
QString design_files_filter();
QString netlist_filter();

}  // namespace ivora
