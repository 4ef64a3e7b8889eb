/*
 * Turns system failures into VbError exceptions with the classic numbers: errno values map through
 * one switch, and a filesystem error code is reduced to an errno first.
 */
#include "platform/Error.h"

#include <cerrno>
#include <cstring>

namespace velpo {

void raise(int number, const QString& description) { throw VbError(number, description); }

int errorNumberForErrno(int e) {
    switch (e) {
    case ENOENT: return err::FileNotFound;
    case ENOTDIR: return err::PathNotFound;
    case EACCES:
    case EPERM:
    case EROFS: return err::PermissionDenied;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return err::DiskFull;
    case EMFILE:
    case ENFILE: return err::TooManyFiles;
    case ENXIO:
    case ENODEV: return err::DeviceUnavailable;
    default: return err::DeviceIO;
    }
}

void raiseErrno(int e, const QString& what) {
    throw VbError(errorNumberForErrno(e), what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(e)));
}

void raiseFs(const std::error_code& ec, const QString& what) {
    // A code of any other category is treated as EIO, which the default case maps to 57.
    const int e = (ec.category() == std::generic_category() || ec.category() == std::system_category()) ? ec.value() : EIO;
    throw VbError(errorNumberForErrno(e), what + QStringLiteral(": ") + QString::fromStdString(ec.message()));
}

}  // namespace velpo
