// Drawings and objects whose stored rows hold values that do not fit the program's fields, read
// through the real list chooser: the reading command reports them in its own section, changes
// nothing, and the window in front scans on.
#include "archive/ActionStore.h"
#include "archive/ChoiceLists.h"
#include "archive/QuadroMostraLista.h"
#include "dialogs/QuadroSettaggi.h"
#include "drawing/AmbienteDisegno.h"
#include "frame/QuadroMessaggi.h"
#include "frame/State.h"
#include "platform/Database.h"
#include "platform/PictureSurface.h"
#include "support/AppFixture.h"
#include "support/EnvironmentFixture.h"
#include "support/Fixtures.h"

#include <limits>

using namespace velpo;
using velpo::test::env;
using velpo::test::findForm;
using velpo::test::shape;
using velpo::test::twoPoint;

namespace {

const QChar CR(13);

QuadroSettaggi* panel() { return findForm<QuadroSettaggi>(); }
QuadroMostraLista* chooser() { return findForm<QuadroMostraLista>(); }

// Picks the row of that name on the open list chooser and confirms it, by its buttons.
void choose(const QString& name) {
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

QString overflowReport(int section) {
    return QStringLiteral("ERRORE 6/%1: ").arg(section) + CR + "Overflow" + CR + CR +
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

std::vector<StoredValue> storedValues() {
    QString lines;
    for (int i = 0; i < 100000; ++i) lines += QStringLiteral("riga") + CR;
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

}  // namespace

class StoredValuesTest : public velpo::test::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        install();
        openDatabases();
        S.DrawingsDatabase->exec("INSERT INTO Disegni (CodiceDisegno, NomeDisegno, CodiceCartella) VALUES (7, 'Rotto', 1)");
        S.ObjectsDatabase->exec("INSERT INTO CartelleOggetti (CodiceCartellaObj, NomeCartellaObj) VALUES (3, 'Case')");
        S.ObjectsDatabase->exec("INSERT INTO Oggetti (CodiceOggetto, NomeOggetto, CodiceCartellaObj) VALUES (9, 'Rotto', 3)");
    }
    // A new run of the program with the environment open in the mode.
    void openIn(int mode) {
        startAnotherRun();
        openDatabases();
        S.ActiveFolderCode = 1;
        useSwitches({.mode = mode, .latencyMs = 1000});
        openEnvironment();
        ASSERT_TRUE(env());
    }
    // The single action row of drawing 7 (or object 9), with the value from outside.
    void store(Database& db, const QString& table, const QString& owner, int code, const StoredValue& v) {
        db.exec(QStringLiteral("DELETE FROM %1").arg(table));
        ActionArray list;
        redim(list, 1);
        list[1] = v.action;
        writeActions(db, table, owner, code, list, 1);
        db.exec(QStringLiteral("UPDATE %1 SET %2 = ?").arg(table, QString::fromLatin1(v.column)), {v.value});
    }
    // A stored drawing "Prato" on a yellow background: a blue box filled red.
    void drawPrato() {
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
        env()->drawingNameLabel()->setText("« Prato »");
        S.BackgroundColour = colours::Yellow;
        env()->canvas()->setBackColour(S.BackgroundColour);
        env()->redrawWholeDrawing();
    }
    // Moves the environment's highlight to a command, with its scan stopped, as the select
    // switch leaves it before the command runs.
    static void stopOn(ScanningWindow* w, int index) {
        w->StopScanning();
        w->scanState().ScanPosition = i16(index);
        w->HighlightCurrentButton();
    }
    // The window scans on: in mode 1 by itself, in mode 4 by the arrow keys.
    void expectScanGoesOn(velpo::test::Script& s, std::function<ScanningWindow*()> window, int from) {
        if (S.OperatingMode == 1) {
            s.call([window] { ASSERT_EQ(window()->scanState().ScanRunning, 1); }).advance(1000);
        } else {
            s.key(Qt::Key_Down);
        }
        s.call([window, from] { EXPECT_NE(window()->scanState().ScanPosition, from); });
    }
};

TEST_F(StoredValuesTest, LeggiDisegnoReportsADrawingThatCannotBeReadAndKeepsTheOneOnTheCanvas) {
    for (int mode : {4, 1}) {
        SCOPED_TRACE(mode);
        openIn(mode);
        for (const StoredValue& v : storedValues()) {
            SCOPED_TRACE(v.what);
            store(*S.DrawingsDatabase, "AzioniDisegni", "CodiceDisegno", 7, v);
            drawPrato();
            const QImage before = env()->canvas()->persistentImage().copy();
            const auto undoCode = S.UndoCode;
            systemMessages_.clear();

            auto s = script();
            s.call([] {
                stopOn(env(), 130);
                env()->TastoDisegno_Click(130);
            });
            s.call([] {
                ASSERT_TRUE(findForm<QuadroMessaggi>());
                findForm<QuadroMessaggi>()->Click(101);  // OK to losing "Prato"
            });
            s.call([] { choose("Rotto"); });
            s.call([&] {
                EXPECT_EQ(chooser(), nullptr);
                if (v.drawingLoads) {
                    EXPECT_TRUE(systemMessages_.empty());
                    EXPECT_EQ(S.ActiveDrawingName, "Rotto");
                    EXPECT_EQ(S.ActionCount, 1);
                    EXPECT_EQ(S.UndoCode, 1000001);
                    return;
                }
                ASSERT_EQ(systemMessages_.size(), 1u);
                EXPECT_EQ(systemMessages_[0].text, overflowReport(1268));
                // Nothing of the drawing changed, on the canvas or behind it.
                EXPECT_EQ(env()->canvas()->persistentImage(), before);
                EXPECT_EQ(S.ActiveDrawingName, "Prato");
                EXPECT_EQ(env()->drawingNameLabel()->text(), "« Prato »");
                EXPECT_EQ(S.ActiveDrawingCode, 5);
                EXPECT_EQ(S.DrawingState, 1);
                EXPECT_EQ(S.ActionCount, 1);
                EXPECT_EQ(S.ActionList[1].ColZona, colours::Red);
                EXPECT_EQ(S.BackgroundColour, colours::Yellow);
                EXPECT_EQ(S.UndoCode, undoCode);
                EXPECT_EQ(S.ModifyButton, 0);
            });
            expectScanGoesOn(s, [] { return env(); }, 130);
            s.run();
        }
    }
}

TEST_F(StoredValuesTest, LeggiOggettoReportsAnObjectThatCannotBeReadAndThePanelScansOn) {
    for (int mode : {4, 1}) {
        SCOPED_TRACE(mode);
        openIn(mode);
        for (const StoredValue& v : storedValues()) {
            SCOPED_TRACE(v.what);
            store(*S.ObjectsDatabase, "AzioniOggetti", "CodiceOggetto", 9, v);
            S.ObjectMode = 0;
            redim(S.ActiveObjectActions, 1);
            S.ActiveObjectActions[1] = twoPoint(KindLine, 10, 10, 20, 20);
            S.ActiveObjectActionCount = 1;
            S.ObjectName = "Prima";
            systemMessages_.clear();

            auto s = script();
            s.call([] {
                stopOn(env(), 124);
                env()->TastoDisegno_Click(124);
            });
            s.call([] {
                ASSERT_TRUE(panel());
                stopOn(panel(), QuadroSettaggi::ReadObjectButton);
                panel()->Click(QuadroSettaggi::ReadObjectButton);
            });
            s.call([] { choose("Case"); });
            s.call([] { choose("Rotto"); });
            if (v.objectLoads) {
                // Read, but it cannot be drawn: reported where the environment shows it, and no
                // object stays active that nothing shows.
                s.call([&] {
                    EXPECT_EQ(panel(), nullptr);
                    EXPECT_EQ(S.ObjectName, "Rotto");
                    ASSERT_EQ(systemMessages_.size(), 1u);
                    EXPECT_TRUE(systemMessages_[0].text.startsWith(QStringLiteral("ERRORE 6/1255: ")))
                        << systemMessages_[0].text.toStdString();
                    EXPECT_EQ(S.ObjectMode, 0);
                });
                expectScanGoesOn(s, [] { return env(); }, 124);
                s.run();
                continue;
            }
            s.call([&] {
                ASSERT_TRUE(panel());
                ASSERT_EQ(systemMessages_.size(), 1u);
                EXPECT_EQ(systemMessages_[0].text, overflowReport(1348));
                EXPECT_EQ(S.ObjectMode, 0);
                EXPECT_EQ(S.ActiveObjectActionCount, 1);
                EXPECT_EQ(S.ActiveObjectActions[1].XFine, 20);
            });
            expectScanGoesOn(s, [] { return panel(); }, QuadroSettaggi::ReadObjectButton);
            s.call([] { panel()->Click(QuadroSettaggi::CloseButton); });
            s.run();
        }
    }
}

TEST_F(StoredValuesTest, LeggiDisegnoThatCannotBeReadKeepsTheCanvasBackColourForTheNextFullRedraw) {
    // "Prato" lies on yellow; the drawing read fails, some cases only once the canvas has been
    // made grey for it. A full redraw afterwards still lays "Prato" on yellow.
    openIn(4);
    for (const StoredValue& v : storedValues()) {
        if (v.drawingLoads) continue;
        SCOPED_TRACE(v.what);
        store(*S.DrawingsDatabase, "AzioniDisegni", "CodiceDisegno", 7, v);
        drawPrato();
        const QImage before = env()->canvas()->persistentImage().copy();
        ASSERT_EQ(velpo::test::pixelAt(before, 5, 5), colours::Yellow);
        systemMessages_.clear();

        auto s = script();
        s.call([] {
            stopOn(env(), 130);
            env()->TastoDisegno_Click(130);
        });
        s.call([] { findForm<QuadroMessaggi>()->Click(101); });  // OK to losing "Prato"
        s.call([] { choose("Rotto"); });
        s.run();
        ASSERT_EQ(systemMessages_.size(), 1u);
        EXPECT_EQ(env()->canvas()->backColour(), colours::Yellow);
        env()->redrawWholeDrawing();
        EXPECT_TRUE(env()->canvas()->persistentImage() == before) << "the full redraw lays \"Prato\" on another colour";
    }
}

TEST_F(StoredValuesTest, LeggiOggettoWhoseLaterRecordCannotBeDrawnLeavesNothingOfItOnTheCanvas) {
    // The records before the one that fails are drawn already when it fails.
    QString lines;
    for (int i = 0; i < 100000; ++i) lines += QStringLiteral("riga") + CR;
    DrawingAction text = twoPoint(KindText, 1000, 1000, 3000, 2000);
    text.Testo = lines;
    text.NomeFont = "Arial";
    text.SizeFont = 12;
    text.InterlineaTesto = 10;
    DrawingAction line = twoPoint(KindLine, 500, 500, 9000, 7000);
    DrawingAction box = twoPoint(KindRectangle, 4000, 1000, 8000, 6000);
    DrawingAction ellipse = shape(KindEllipse, 6000, 4000, 1500, 1000);
    ellipse.FlagPienoVuoto = 1;
    struct Case {
        const char* what;
        std::vector<DrawingAction> records;
    };
    const Case cases[] = {
        {"a line, then the text", {line, text}},
        {"a box and an ellipse, then the text", {box, ellipse, text}},
    };
    openIn(4);
    drawPrato();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        S.ObjectsDatabase->exec("DELETE FROM AzioniOggetti");
        ActionArray list;
        redim(list, c.records.size());
        for (std::size_t i = 0; i < c.records.size(); ++i) list[i + 1] = c.records[i];
        writeActions(*S.ObjectsDatabase, "AzioniOggetti", "CodiceOggetto", 9, list, i32(c.records.size()));
        S.ObjectMode = 0;
        env()->canvas()->refresh();
        const QImage before = env()->canvas()->composedImage();
        systemMessages_.clear();

        auto s = script();
        s.call([] {
            stopOn(env(), 124);
            env()->TastoDisegno_Click(124);
        });
        s.call([] {
            stopOn(panel(), QuadroSettaggi::ReadObjectButton);
            panel()->Click(QuadroSettaggi::ReadObjectButton);
        });
        s.call([] { choose("Case"); });
        s.call([] { choose("Rotto"); });
        s.call([&] {
            EXPECT_EQ(panel(), nullptr);
            ASSERT_EQ(systemMessages_.size(), 1u);
            EXPECT_TRUE(systemMessages_[0].text.startsWith(QStringLiteral("ERRORE 6/1255: ")))
                << systemMessages_[0].text.toStdString();
            EXPECT_EQ(S.ObjectMode, 0);
            EXPECT_FALSE(env()->canvas()->hasTemporary());
            EXPECT_TRUE(env()->canvas()->composedImage() == before) << "the canvas shows part of the object";
        });
        expectScanGoesOn(s, [] { return env(); }, 124);
        s.run();
    }
}
