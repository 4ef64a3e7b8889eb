#pragma once
// Creates a new installation root: folders, the settings file with a new database password,
// the three databases with their first rows, the active-folder file, the information document
// and a few sample pictures and rich-text files. An existing installation is never touched.
#include <QString>

namespace velpo {

// Returns false when the root already holds an installation (nothing is changed then).
bool installVelpo(const QString& root);

// The information document's rich text.
QByteArray informationDocumentRtf();

}  // namespace velpo
