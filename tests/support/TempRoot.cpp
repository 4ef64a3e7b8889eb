/*
 * Makes a uniquely named folder under the system's temporary folder with mkdtemp and removes it,
 * with everything in it, on destruction.
 */
#include "support/TempRoot.h"

#include <QByteArray>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace velpo::test {

TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "velpo-test-XXXXXX").string();
    // mkdtemp overwrites the XXXXXX in the buffer, so the string's own writable data is passed.
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing.
    std::filesystem::remove_all(path_, ec);
}

std::filesystem::path outputDir() {
    const QByteArray env = qgetenv("VELPO_TEST_OUTPUT");
    std::filesystem::path p = env.isEmpty() ? std::filesystem::temp_directory_path() / "velpo-test-output"
                                            : std::filesystem::path(env.toStdString());
    std::filesystem::create_directories(p);
    return p;
}

}  // namespace velpo::test
