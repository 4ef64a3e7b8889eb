/*
 * Finds the installation's root folder from the environment, falling back to a folder under the
 * home directory, and joins a root with the fixed system folder to give the settings file's path.
 */
#include "platform/InstallationPaths.h"

#include <QDir>

namespace velpo {

QString installationRoot() {
    const QString env = qEnvironmentVariable("VELPO_ROOT");
    if (!env.isEmpty()) return QDir::cleanPath(env);
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    if (!xdg.isEmpty()) return QDir::cleanPath(xdg + QStringLiteral("/velpo"));
    return QDir::homePath() + QStringLiteral("/.local/share/velpo");
}

QString settingsFilePath(const QString& root) {
    // SystemFolderName begins with a slash, so the root is expected without a trailing one;
    // cleanPath removes a trailing slash from the environment values.
    return root + QString::fromUtf8(SystemFolderName) + QLatin1Char('/') + QString::fromUtf8(SettingsFileName);
}

}  // namespace velpo
