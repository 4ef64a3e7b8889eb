#pragma once
// Where an installation of Velpo lives: its root folder (the classic drive) and, in its fixed
// system folder, the settings file. The program reads them also before its application object
// exists (the display factor is one of the settings).
#include <QString>

namespace velpo {

// $VELPO_ROOT, else $XDG_DATA_HOME/velpo, else ~/.local/share/velpo.
QString installationRoot();

// The system folder is fixed: the settings file is found in it.
inline constexpr const char* SystemFolderName = "/Sistema";
inline constexpr const char* SettingsFileName = "Impostazioni.ini";
QString settingsFilePath(const QString& root);

}  // namespace velpo
