// Numbered file names in a default directory, typically on a removable drive:
// board_0.uzf, board_1.uzf, ... or another prefix and extension. Proposes the
// next name to save under and finds the latest file of the series.
#pragma once

#include "core/errors.h"

#include <QRegularExpression>

#include <optional>
#include <string>

namespace ivora {

IVORA_ERROR_KIND(DefaultPathError, OsError);

class DefaultPathManager {
public:
    // `prefix` and `postfix` are pattern text: a file belongs to the series
    // when its name starts with prefix + "_" + digits + "." + postfix.
    explicit DefaultPathManager(std::string device, std::string subdir = "", std::string prefix = "board",
                                std::string postfix = "uzf");

    // True when the root directory exists and is a directory.
    bool is_default_path_available() const;
    // The path for the next file of the series (number 0 for an empty one).
    std::string save_file_path();
    // The path of the file with the highest number, or nothing.
    std::optional<std::string> open_file_path();

private:
    struct SeriesFile {
        std::string name;
        long long number;
    };

    void _prepare_directory();
    std::optional<SeriesFile> _last_file();

    std::string _device;
    std::string _subdirs;
    std::string _directory;
    std::string _prefix;
    std::string _postfix;
    QRegularExpression _template_r;
    std::string _template_f;  // prefix + "_{0}." + postfix
};

}  // namespace ivora
