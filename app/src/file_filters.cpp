// File-type filters of the file dialogs.
#include "app/file_filters.h"

#include <QCoreApplication>

namespace ivora {

QString board_archive_filter() {
    return QCoreApplication::translate("t", "Архив платы UFIV (*.uzf)");
}

QString board_files_filter() {
    return QCoreApplication::translate("t", "Файлы плат (*.uzf *.json)");
}

QString picture_files_filter() {
    return QCoreApplication::translate("t", "Изображения (*.png *.jpg *.jpeg *.bmp)");
}

QString png_filter() {
    return QCoreApplication::translate("t", "Изображение PNG (*.png)");
}

QString settings_files_filter() {
    return QCoreApplication::translate("t", "Файлы настроек (*.ini);;Все файлы (*)");
}

QString design_files_filter() {
    return QCoreApplication::translate("t", "Проекты плат (*.kicad_pcb *.ipc *.d356 *.356 *.pos *.csv)") +
           ";;KiCad (*.kicad_pcb);;" + netlist_filter();
}

QString netlist_filter() {
    return "IPC-D-356 (*.ipc *.d356 *.356)";
}

}  // namespace ivora
