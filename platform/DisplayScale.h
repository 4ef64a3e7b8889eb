#pragma once
// The factor at which the whole program is drawn on a screen larger than the 1024 x 768 its
// layouts are fixed for.
#include <QString>

namespace velpo {

// Chooses the factor before the application object exists. `requested` is the text given with
// --scale on the command line, empty when none was given; then the installation's settings file
// decides ("auto", the default, or a number). Returns false, with one line in `error` that names
// the refused value, when a value is not a factor the program can use.
bool prepareDisplayScale(const QString& requested, QString* error);

}  // namespace velpo
