#pragma once
// Run-time failures. Every failure the program reports travels as a VbError carrying the
// classic error number that the error reporter tells apart, and a description.
#include <QString>
#include <exception>
#include <string>
#include <system_error>

namespace velpo {

namespace err {
constexpr int Overflow = 6;
constexpr int SubscriptOutOfRange = 9;
constexpr int TypeMismatch = 13;
constexpr int FileNotFound = 53;
constexpr int FileAlreadyOpen = 55;
constexpr int DeviceIO = 57;
constexpr int DiskFull = 61;
constexpr int TooManyFiles = 67;
constexpr int DeviceUnavailable = 68;
constexpr int PermissionDenied = 70;
constexpr int DiskNotReady = 71;
constexpr int PathNotFound = 76;
constexpr int InvalidPicture = 481;
constexpr int PrinterError = 482;       // 482..486: printer failures
constexpr int NoCurrentRecord = 3021;
constexpr int DatabaseNotOpened = 3024; // the database file could not be opened
constexpr int NotADatabase = 3031;      // wrong password or not a database
constexpr int DatabaseError = 3146;     // any other failure of the database engine
}  // namespace err

class VbError : public std::exception {
public:
    VbError(int number, QString description)
        : number_(number), description_(std::move(description)), what_(description_.toStdString()) {}
    int number() const noexcept { return number_; }
    const QString& description() const noexcept { return description_; }
    const char* what() const noexcept override { return what_.c_str(); }

private:
    int number_;
    QString description_;
    std::string what_;
};

[[noreturn]] void raise(int number, const QString& description);

// Maps an errno value (or a std::error_code of the generic/system category) onto the
// classic numbers: ENOENT 53, ENOTDIR 76, EACCES/EPERM/EROFS 70, ENOSPC/EDQUOT 61,
// EMFILE/ENFILE 67, EIO 57, ENXIO/ENODEV 68; anything else 57.
int errorNumberForErrno(int e);
[[noreturn]] void raiseErrno(int e, const QString& what);
[[noreturn]] void raiseFs(const std::error_code& ec, const QString& what);

// Thrown to end the program from anywhere; event entry points catch it and close the
// program cleanly (see Program::end).
struct ProgramEnding {};

}  // namespace velpo
