#pragma once
// A fresh temporary folder for one test, removed when the test ends.
#include <QString>
#include <filesystem>

namespace velpo::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    QString qpath() const { return QString::fromStdString(path_.string()); }
    std::filesystem::path operator/(const std::string& rel) const { return path_ / rel; }

private:
    std::filesystem::path path_;
};

// Folder where tests may leave pictures of windows for people to look at.
std::filesystem::path outputDir();

}  // namespace velpo::test
