// The folder the window's file dialogs start in: boards, pictures and
// settings files alike, the one the last dialog chose.
#pragma once

#include <QString>

namespace ivora {

class DialogFolder {
public:
    // `first_folder` serves until a dialog chooses a path, and again once the
    // chosen folder is gone; it is made when asked for, not before.
    explicit DialogFolder(QString first_folder);

    QString folder() const;
    // `name` in folder().
    QString file_path(const QString& name) const;
    // Keeps the folder of `chosen_path` and passes the path on; an empty
    // path, a cancelled dialog, changes nothing.
    QString remember(const QString& chosen_path);

private:
    QString _first_folder;
    QString _chosen_folder;
};

}  // namespace ivora
