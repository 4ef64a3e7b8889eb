#pragma once
// Start-up: from the hourglass to the main menu.
#include <QString>

namespace velpo {

// Runs start-up. Returns when the main menu is on show (or the program is ending).
void Main();

// The message table's texts (entries 2, 4 and 5), lines joined by carriage returns.
QString startupFailureText();
QString inactiveButtonText(const QString& email, const QString& phone);
QString screenWarningText();

// Whether a screen passes the check: at least MinScreenWidthPx x MinScreenHeightPx pixels at 15
// twips per pixel.
bool screenAccepted(int widthTwips, int heightTwips, int twipsPerPixelX, int twipsPerPixelY);

// Failure exit codes: 20 the configuration database is missing; 21 it cannot be opened (wrong
// password or damaged file); 22 its configuration record is missing or unreadable; 23 and 24
// the drawings or objects database cannot be opened.
enum StartupFailure { ConfigMissing = 20, ConfigUnopenable = 21, ConfigRecordUnreadable = 22,
                      DrawingsUnopenable = 23, ObjectsUnopenable = 24 };

// Tests: release the single-instance lock held by the last start-up.
void releaseSingleInstance();

}  // namespace velpo
