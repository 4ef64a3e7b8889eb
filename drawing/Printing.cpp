/*
 * Prints the active drawing after two confirmations, writing a header line and the canvas's
 * persistent picture to a printer opened on the path from printPdfFilePath. When the background is
 * not to be printed, the canvas is first erased to white and every action is replayed onto it.
 * restoreCanvas then replays onto the drawing's own background and redraws the element in
 * progress. All the work runs under an error trap of section 1500.
 */
#include "drawing/Printing.h"

#include "drawing/AmbienteDisegno.h"
#include "drawing/Rendering.h"
#include "frame/ErrorReporting.h"
#include "frame/Installation.h"
#include "frame/QuadroMessaggi.h"
#include "frame/State.h"
#include "platform/PictureSurface.h"
#include "platform/Printer.h"
#include "platform/System.h"

#include <QStringList>

namespace velpo {

namespace {
const QChar CR(13);

// Page layout, in twips from the top-left corner of the printable area.
constexpr double HeaderX = 1200;
constexpr double HeaderY = 400;
constexpr double PictureX = 1200;
constexpr double PictureY = 800;

// The canvas erased to a colour and the whole drawing replayed onto it.
void replayOn(PictureSurface& canvas, VbColour background) {
    // Persistent drawing is on only for the replay, so the actions land on the persistent picture
    // that paintPicture later reads.
    canvas.setPersistent(true);
    canvas.setBackColour(background);
    S.ReplayFrom = 1;
    // ReplayTo is 16-bit, so the count is capped at 32767: a drawing of 40000 actions replays only
    // its first 32767.
    S.ReplayTo = i16(std::min<i32>(S.ActionCount, 32767));
    replayActions(canvas);
    canvas.setPersistent(false);
}
}  // namespace

QString printHeaderLine(const QString& drawingName, const QString& folderName) {
    // An empty name, or one of blanks alone, prints as "Non Assegnato"; the folder name is printed
    // as given.
    const QString name = drawingName.trimmed().isEmpty() ? QStringLiteral("Non Assegnato") : drawingName;
    return QStringLiteral("NOME DISEGNO:  « ") + name + QStringLiteral(" »  #   CARTELLA:  « ") + folderName +
           QStringLiteral(" ».");
}

QString printPdfFilePath() {
    // An empty SystemDrive falls back to the installation root, and the settings read from that
    // root give the file path appended to it.
    const QString root = S.SystemDrive.isEmpty() ? installationRoot() : S.SystemDrive;
    return root + readInstallationSettings(root).printPdfFile;
}

void PrintActiveDrawing() {
    AmbienteDisegno* w = AmbienteDisegno::instance();
    if (!w) return;
    PictureSurface& canvas = *w->canvas();
    ErrorTrap trap(1500);
    bool onWhite = false;     // the canvas shows the drawing on white for the page
    bool completed = false;

    // The canvas back on the drawing's own background, with the work in progress over it.
    auto restoreCanvas = [&] {
        // The flag is cleared before the replay, so a restore that fails is not attempted again.
        if (!onWhite) return;
        onWhite = false;
        replayOn(canvas, S.BackgroundColour);
        w->TracciaElementoAttivo();
    };

    trap.run([&] {
        setMousePointer(MousePointer::Default);
        parkPointer();
        const int go = ShowMessage(QStringList{QStringLiteral("E' stata richiesta la STAMPA"),
                                               QStringLiteral("del Disegno Attivo."),
                                               QStringLiteral("Premere «OK» per Stampare o"),
                                               QStringLiteral("«Annulla» per abbandonare!")}
                                       .join(CR),
                                   2, 1);
        if (go != 1 || !AmbienteDisegno::instance()) return;  // Annulla, or the box went away
        int printBackgroundAnswer = 0;
        parkPointer();
        const int answer = ShowMessage(QStringList{QStringLiteral("Stampare il Colore di Sfondo del Disegno?"),
                                                   QStringLiteral("Premere «SI» per Stampare o"),
                                                   QStringLiteral("«NO» per Sfondo Bianco!")}
                                           .join(CR),
                                       4, 2);
        // Answer 1 prints the background and 2 prints on white; any other answer, or the window
        // gone while the box was shown, ends without printing.
        if ((answer != 1 && answer != 2) || !AmbienteDisegno::instance()) return;
        if (answer == 1) printBackgroundAnswer = 1;
        setMousePointer(MousePointer::Hourglass);

        Printer printer(printPdfFilePath());
        if (S.PaperFormat == 1) {
            printer.setPaperSize(paper::A4);
            printer.setOrientation(orientation::Landscape);
        }
        printer.print(QStringLiteral(" "));
        printer.setFont(QStringLiteral("Times New Roman"), 11, true, false);
        printer.setForeColour(colours::Black);
        printer.setCurrentX(HeaderX);
        printer.setCurrentY(HeaderY);
        printer.print(printHeaderLine(S.ActiveDrawingName, S.ActiveFolderName));

        try {
            if (printBackgroundAnswer == 0) {
                onWhite = true;
                replayOn(canvas, colours::White);
            }
            printer.paintPicture(canvas.persistentImage(), PictureX, PictureY);
        } catch (...) {
            restoreCanvas();
            throw;
        }
        restoreCanvas();
        printer.endDoc();
        completed = true;
    });
    // A failure during the replay's own restore is reported too; the canvas is never left
    // on white.
    if (onWhite) trap.run(restoreCanvas);
    setMousePointer(MousePointer::Default);
    // A cancelled or failed print leaves the trap without calling end().
    if (completed) trap.end();
}

}  // namespace velpo
