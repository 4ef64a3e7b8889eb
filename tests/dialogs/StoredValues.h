#pragma once
// Drawings and objects whose stored rows hold values that do not fit the program's fields, read
// through the real list chooser by Leggi Disegno (LoadSaveTest) and by the settings panel's
// Leggi Oggetto (SettingsPanelTest): the rows, the values from outside, and the steps both read
// them by.
#include "archive/ActionStore.h"
#include "archive/ChoiceLists.h"
#include "archive/QuadroMostraLista.h"
#include "drawing/AmbienteDisegno.h"
#include "frame/State.h"
#include "platform/Database.h"
#include "platform/PictureSurface.h"
#include "support/AppFixture.h"
#include "support/Fixtures.h"

#include <limits>

namespace velpo::test {

inline QuadroMostraLista* chooser() { return findForm<QuadroMostraLista>(); }

// Picks the row of that name on the open list chooser and confirms it, by its buttons.
inline void choose(const QString& name) {
    QuadroMostraLista* c = chooser();
    ASSERT_TRUE(c);
    int button = 0;
    for (int i = 1; i <= S.ListRowCount && i <= 20; ++i) {
        const auto parts = readListEntry(S.ListRows[std::size_t(i)]);
        if (parts && parts->name == name) button = 100 + i;
    }
    ASSERT_GT(button, 0) << name.toStdString();
    c->Click(button);
    c->Click(122);  // OK
}

inline QString overflowReport(int section) {
    const QChar cr(13);
    return QStringLiteral("ERRORE 6/%1: ").arg(section) + cr + "Overflow" + cr + cr +
           "Premere il Tasto «OK» per CONTINUARE! ";
}

// One stored action with one column set to a value from outside.
struct StoredValue {
    const char* what;
    DrawingAction action;
    const char* column;
    QVariant value;
    bool drawingLoads;  // the drawing can be read and drawn all the same
    bool objectLoads;   // the object can be read and placed all the same
};

inline std::vector<StoredValue> storedValues() {
    QString lines;
    for (int i = 0; i < 100000; ++i) lines += QStringLiteral("riga") + QChar(13);
    DrawingAction text = twoPoint(KindText, 1000, 1000, 3000, 2000);
    text.Testo = "Ciao";
    text.NomeFont = "Arial";
    text.SizeFont = 12;
    text.InterlineaTesto = 10;
    DrawingAction ellipse = shape(KindEllipse, 5000, 5000, 500, 300);
    ellipse.FlagPienoVuoto = 1;
    DrawingAction fill = shape(KindFill, 5000, 5000, 0, 0);
    fill.FlagPienoVuoto = 2;
    const double infinity = std::numeric_limits<double>::infinity();
    return {
        {"a coordinate of 2^31", twoPoint(KindLine, 100, 100, 2000, 2000), "XInizio", qint64(1) << 31, false, false},
        {"a line spacing of 40,000", text, "InterlineaTesto", 40000, false, false},
        // Read into its field, but no drawing can split it into lines.
        {"a text of 100,000 lines", text, "Testo", lines, false, true},
        // Read into their fields and drawn where they fall; an object's box cannot hold them.
        {"an ellipse at 1e30", ellipse, "XCentro", 1e30, true, false},
        {"an ellipse at infinity", ellipse, "YCentro", infinity, true, false},
        {"a fill at 1e9", fill, "XCentro", 1e9, true, false},
    };
}

// The rows the values go into: the drawing "Rotto" (7) of the general folder, and the object
// "Rotto" (9) of the object folder "Case" (3).
inline void storeTheRowsOfRotto() {
    S.DrawingsDatabase->exec("INSERT INTO Disegni (CodiceDisegno, NomeDisegno, CodiceCartella) VALUES (7, 'Rotto', 1)");
    S.ObjectsDatabase->exec(
        "INSERT OR IGNORE INTO CartelleOggetti (CodiceCartellaObj, NomeCartellaObj) VALUES (3, 'Case')");
    S.ObjectsDatabase->exec("INSERT INTO Oggetti (CodiceOggetto, NomeOggetto, CodiceCartellaObj) VALUES (9, 'Rotto', 3)");
}

// The single action row of drawing 7 (or object 9), with the value from outside.
inline void storeValue(Database& db, const QString& table, const QString& owner, int code, const StoredValue& v) {
    db.exec(QStringLiteral("DELETE FROM %1").arg(table));
    ActionArray list;
    redim(list, 1);
    list[1] = v.action;
    writeActions(db, table, owner, code, list, 1);
    db.exec(QStringLiteral("UPDATE %1 SET %2 = ?").arg(table, QString::fromLatin1(v.column)), {v.value});
}

// A stored drawing "Prato" on a yellow background: a blue box filled red.
inline void drawPrato() {
    AmbienteDisegno* e = AmbienteDisegno::instance();
    DrawingAction box = twoPoint(KindRectangle, 2000, 2000, 6000, 5000);
    box.ColLinea = colours::Blue;
    box.ColZona = colours::Red;
    box.FlagPienoVuoto = 2;
    box.SpessLinea = 1;
    redim(S.ActionList, 1);
    S.ActionList[1] = box;
    S.ActionCount = 1;
    S.ActiveDrawingName = "Prato";
    S.ActiveDrawingCode = 5;
    S.DrawingState = 1;
    e->drawingNameLabel()->setText("« Prato »");
    S.BackgroundColour = colours::Yellow;
    e->canvas()->setBackColour(S.BackgroundColour);
    e->redrawWholeDrawing();
}

// Moves a window's highlight to a command, with its scan stopped, as the select switch leaves
// it before the command runs.
inline void stopOn(ScanningWindow* w, int index) {
    w->StopScanning();
    w->scanState().ScanPosition = i16(index);
    w->HighlightCurrentButton();
}

// The window scans on from `from` to the next command: in mode 1 by itself, in mode 4 by the
// arrow key Down.
inline void expectScanGoesOn(Script& s, std::function<ScanningWindow*()> window, int from) {
    if (S.OperatingMode == 1) {
        s.call([window] { ASSERT_EQ(window()->scanState().ScanRunning, 1); }).advance(1000);
    } else {
        s.key(Qt::Key_Down);
    }
    s.call([window, from] { EXPECT_EQ(window()->scanState().ScanPosition, from + 1); });
}

}  // namespace velpo::test
