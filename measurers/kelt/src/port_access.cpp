// Checks of a device's serial port after a failed opening or a lost device.
#include "kelt/port_access.h"

#include <QCoreApplication>
#include <QString>

#if defined(__linux__)
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace ivora {

namespace {

constexpr char url_prefix[] = "com://";

std::optional<std::string> port_path(const std::string& url) {
    if (url.rfind(url_prefix, 0) != 0) return std::nullopt;
    return url.substr(sizeof url_prefix - 1);
}

#if defined(__linux__)
// The group to join for a port: its owning group, unless that is root's
// (joining root is no answer), then the usual group of serial ports.
std::string access_group(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) == 0 && status.st_gid != 0) {
        if (const group* owner = getgrgid(status.st_gid)) return owner->gr_name;
    }
    return "dialout";
}

PortCheck check_path(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == EACCES || errno == EPERM) return {PortState::no_permission, access_group(path)};
        if (errno == EBUSY) return {PortState::busy, {}};
        if (errno == ENOENT || errno == ENODEV || errno == ENXIO) return {PortState::absent, {}};
        return {};
    }
    const bool locked_elsewhere = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);  // also drops the lock just taken
    return {locked_elsewhere ? PortState::busy : PortState::usable, {}};
}
#endif

}  // namespace

PortCheck check_port(const std::string& url) {
#if defined(__linux__)
    if (const auto path = port_path(url)) return check_path(*path);
#else
    (void)url;
#endif
    return {};
}

std::optional<std::string> describe_port_state(const PortCheck& check, const std::string& url) {
    switch (check.state) {
        case PortState::usable:
            return std::nullopt;
        case PortState::absent:
            return QCoreApplication::translate("t", "Прибор не подключён").toStdString();
        case PortState::busy:
            return QCoreApplication::translate("t", "Прибор занят другой программой").toStdString();
        case PortState::no_permission:
            return QCoreApplication::translate(
                       "t",
                       "Нет доступа к порту прибора %1. Добавьте пользователя в группу %2 и войдите в систему заново")
                .arg(QString::fromStdString(port_path(url).value_or(url)), QString::fromStdString(check.group))
                .toStdString();
    }
    return std::nullopt;
}

}  // namespace ivora
