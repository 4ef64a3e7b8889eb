#pragma once
// The drawing environment's 33 commands, one row each: the button's index, the description that
// the caption shows, the button's picture, the error section that its handler runs under, the
// file that provides the handler, and the handler.
#include <QString>
#include <functional>
#include <initializer_list>
#include <span>
#include <utility>
#include <vector>

namespace velpo {

class AmbienteDisegno;

// What a command does: it runs inside the dispatcher's error trap, after its row's section is
// set, and ends with its own step R or refusal.
using CommandHandler = std::function<void(AmbienteDisegno&)>;

// Where a command's handler is written, by concern. The environment's own handlers are in the
// table from the start; every other provider fills its rows when it registers.
enum class CommandProvider {
    Environment,       // drawing/AmbienteDisegno.cpp: the shapes, the edits, the fill, the commit,
                       // Annulla, the selection rectangle and the closing
    FileCommands,      // drawing/FileCommands.cpp: a new drawing, the print
    LoadSaveCommands,  // drawing/LoadSaveCommands.cpp: load and save
    ObjectCommands,    // dialogs/ObjectCommands.cpp: the zone colour, filled or empty shapes, the
                       // flip, copy or move, the deletion
    ElementCommands,   // dialogs/ElementCommands.cpp: take an element, duplicate, the last object
                       // again, a text, a picture
    SettingsPanel,     // dialogs/QuadroSettaggi.cpp: the settings panel
};

struct DrawingCommand {
    int index;
    const char* description;  // UTF-8
    const char* picture;      // the button's picture, :/pictures/<picture>.svg
    int section;              // the error section of its handler
    CommandProvider provider;
    CommandHandler handler;

    QString descriptionText() const { return QString::fromUtf8(description); }
    QString picturePath() const { return QStringLiteral(":/pictures/%1.svg").arg(QString::fromLatin1(picture)); }
};

constexpr int FirstDrawingCommand = 101, LastDrawingCommand = 133;
// The section of a click on an index that is no command.
constexpr int NoCommandSection = 1290;

// The rows in index order, FirstDrawingCommand to LastDrawingCommand.
std::span<const DrawingCommand> drawingCommands();
// The row of a command; nullptr for an index that is none.
const DrawingCommand* drawingCommand(int index);

// Fills the handlers of the rows that `provider` owns. The handlers must name each of those rows
// once and no other row: a provider that misses a row or claims another's stops the program here,
// so that no button is ever left without its work or given two.
void provideCommandHandlers(CommandProvider provider,
                            std::initializer_list<std::pair<int, CommandHandler>> handlers);
// Puts `handler` in the place of one row's handler (a test's stand-in; an empty one leaves the row
// without a handler, and its button only beeps). The provider's next registration puts its own
// back.
void replaceCommandHandler(int index, CommandHandler handler);
// The rows without a handler.
std::vector<int> commandsWithoutHandler();
// Stops the program when a row has no handler: run once every provider has registered.
void requireEveryCommandHandler();

// An element or an edit command in progress.
bool editInProgress();
// An element or an edit command in progress, or an active object: the commands that start
// something new refuse then.
bool busy();

}  // namespace velpo
