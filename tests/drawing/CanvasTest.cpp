// What the drawing environment's canvas shows, pixel for pixel, after sequences of commands: the
// committed drawing with the element in progress and the active object over it, as the user
// sees them (both layers), and the two dialogs that show a drawing of their own, the undo
// timeline's preview and the element selector's. Each sequence of the table runs on a fresh
// environment in operating mode 4 (commands chosen directly, arrows step the edits, Enter answers
// the dialogs) and holds the canvas at the states it names, as tests/golden/drawing/canvas/*.png.
#include "archive/ChoiceLists.h"
#include "archive/FolderCreation.h"
#include "dialogs/QuadroSceltaColore.h"
#include "dialogs/QuadroSceltaRibaltamenti.h"
#include "dialogs/QuadroSelectPrimitiva.h"
#include "dialogs/QuadroSettaggi.h"
#include "dialogs/QuadroUndo.h"
#include "drawing/AmbienteDisegno.h"
#include "drawing/Printing.h"
#include "drawing/UndoSnapshots.h"
#include "frame/DialogRegistry.h"
#include "frame/QuadroMessaggi.h"
#include "frame/ScreenSwitch.h"
#include "frame/State.h"
#include "platform/PictureSurface.h"
#include "platform/Printer.h"
#include "support/EnvironmentFixture.h"
#include "support/Fixtures.h"
#include "support/PictureGolden.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QCoreApplication>
#include <functional>
#include <span>
#include <vector>

using namespace velpo;
using velpo::test::env;
using velpo::test::findForm;
using velpo::test::shape;
using velpo::test::twoPoint;

namespace {

const QChar CR(13);

// Colours that no default of the environment uses.
constexpr VbColour Red = 0x0000FF, Blue = 0xFF0000, DarkGreen = 0x008000, Purple = 0x800080, Orange = 0x0080FF;

// ---- The material the sequences draw with

// The picture file of the picture elements: four coloured quarters, 60 x 40 pixels.
QString g_pictureFile;
// The lines the fake text writer answers with.
QStringList g_writerLines;
// The canvas as a sequence kept it.
QImage g_kept;

void fakeTextWriter() {
    S.TextLineCount = i16(g_writerLines.size());
    redim(S.TextLines, std::size_t(g_writerLines.size()));
    for (int i = 0; i < g_writerLines.size(); ++i) S.TextLines[std::size_t(i) + 1] = g_writerLines[i];
}

// The row the list chooser takes: the one picture file, for the picture command, unless a
// sequence names another.
QString g_listRow;
QString pictureRow() { return QStringLiteral("quarti.bmp") + QString(30, QLatin1Char(' ')) + QStringLiteral("[ 0001 ]"); }

// The list chooser: the one picture file found, and the row taken.
void fakeList() {
    redim(S.FoundFiles, 1);
    S.FoundFiles[1] = g_pictureFile;
    S.FoundFileCount = 1;
    S.ChosenListItem = g_listRow;
}

DrawingAction inColour(DrawingAction a, VbColour line, int width = 1) {
    a.ColLinea = line;
    a.SpessLinea = width;
    return a;
}

DrawingAction filled(DrawingAction a, VbColour zone) {
    a.ColZona = zone;
    a.FlagPienoVuoto = 2;
    return a;
}

DrawingAction emptyShape(DrawingAction a) {
    a.FlagPienoVuoto = 1;
    return a;
}

DrawingAction flood(float x, float y, VbColour zone) {
    DrawingAction a = shape(KindFill, x, y, 0, 0);
    a.ColZona = zone;
    a.FlagPienoVuoto = 2;
    return a;
}

DrawingAction text(int x, int y, const QString& lines, VbColour colour, const char* font, int size, int italic,
                   int bold, int spacing = 0) {
    DrawingAction a = twoPoint(KindText, x, y, x + 2600, y + 1000);
    a.ColLinea = colour;
    a.SpessLinea = 1;
    a.Testo = lines;
    a.NomeFont = QString::fromLatin1(font);
    a.SizeFont = size;
    a.Corsivo = italic;
    a.Grassetto = bold;
    a.InterlineaTesto = i16(spacing);
    return a;
}

DrawingAction picture(int x1, int y1, int x2, int y2, const QString& file) {
    DrawingAction a = inColour(twoPoint(KindImage, x1, y1, x2, y2), Purple);
    a.NomeFileImmagine = file;
    return a;
}

// A drawing with one element of each kind, each in a place of its own, none in the default box
// (5572..8572 by 3500..6500) in the middle of the canvas:
//   1 line, 2 arc, 3 rectangle (flooded inside by 5), 4 ellipse, 5 fill, 6 text, 7 picture.
std::vector<DrawingAction> everyKind() {
    return {
        inColour(twoPoint(KindLine, 500, 500, 4000, 2500), Red, 3),
        inColour(shape(KindArc, 11500, 2000, 1500, 1000, 0.5f, 3.5f), Blue, 2),
        emptyShape(inColour(twoPoint(KindRectangle, 800, 4000, 4000, 7000), colours::Black, 2)),
        filled(inColour(shape(KindEllipse, 11500, 6000, 1200, 1500), DarkGreen, 1), Orange),
        flood(2400, 5500, Blue),
        text(4800, 8000, QStringLiteral("Casa") + CR + QStringLiteral("mia"), Red, "Liberation Sans", 14, 2, 1),
        picture(10000, 8500, 12500, 9700, g_pictureFile),
    };
}

void setDrawing(const std::vector<DrawingAction>& actions) {
    redim(S.ActionList, actions.size());
    S.ActionCount = std::int32_t(actions.size());
    for (std::size_t i = 0; i < actions.size(); ++i) S.ActionList[i + 1] = actions[i];
    env()->redrawWholeDrawing();
}

// ---- The steps of a sequence

// The steps of one sequence, queued on a script that plays them from the event loop, so that
// steps after one that opens a dialog reach the dialog.
class Steps {
public:
    Steps(test::Script& s, QString sequence) : s_(s), sequence_(std::move(sequence)) {}

    // A committed drawing, placed directly.
    Steps& drawing(std::vector<DrawingAction> actions) {
        s_.call([actions = std::move(actions)] { setDrawing(actions); });
        return *this;
    }
    Steps& everyKindDrawn() { return drawing(everyKind()); }
    // A command button of the environment.
    Steps& cmd(int index) {
        s_.call([index] { env()->TastoDisegno_Click(index); });
        return *this;
    }
    // Arrow keys on the environment: the steps of the edit in progress.
    Steps& arrows(int keyCode, int times) {
        s_.call([keyCode, times] {
            for (int i = 0; i < times; ++i) {
                int k = keyCode;
                env()->KeyDown(k, 0);
            }
        });
        return *this;
    }
    Steps& left(int n) { return arrows(key::Left, n); }
    Steps& right(int n) { return arrows(key::Right, n); }
    Steps& up(int n) { return arrows(key::Up, n); }
    Steps& down(int n) { return arrows(key::Down, n); }
    // The selection rectangle in progress set to these corners.
    Steps& selectionCorners(int x1, int y1, int x2, int y2) {
        s_.call([=] {
            ASSERT_EQ(S.ElementButton, 120);
            auto& r = env()->fields().NewElement;
            r.XInizio = x1, r.YInizio = y1, r.XFine = x2, r.YFine = y2;
            env()->TracciaElementoAttivo();
        });
        return *this;
    }
    // A whole selection of what lies inside these corners, taken as the active object.
    Steps& select(int x1, int y1, int x2, int y2) { return cmd(120).selectionCorners(x1, y1, x2, y2).cmd(117); }
    // A key to the window in front (a dialog).
    Steps& key(int qtKey, int times = 1) {
        for (int i = 0; i < times; ++i) s_.key(qtKey);
        return *this;
    }
    // The question in front answered with its first button (OK, S I), or its default.
    Steps& answerFirst() { return key(Qt::Key_Left).key(Qt::Key_Return); }
    Steps& answerDefault() { return key(Qt::Key_Return); }
    // A button of the element selector in front.
    Steps& selector(int index) {
        s_.call([index] {
            auto* w = findForm<QuadroSelectPrimitiva>();
            ASSERT_TRUE(w);
            w->Click(index);
        });
        return *this;
    }
    // A button of the colour chooser or the flip chooser in front.
    template <class Dialog>
    Steps& choose(int index) {
        s_.call([index] {
            auto* w = findForm<Dialog>();
            ASSERT_TRUE(w);
            w->Click(index);
        });
        return *this;
    }
    // The background colour chosen on the settings panel.
    Steps& background(int colourButton) {
        return cmd(124)
            .choose<QuadroSettaggi>(QuadroSettaggi::BackgroundButton)
            .choose<QuadroSceltaColore1>(colourButton)
            .choose<QuadroSettaggi>(QuadroSettaggi::CloseButton);
    }
    // The canvas as the user sees it now is kept, for sameAsKept() to compare.
    Steps& keep() {
        s_.call([] { g_kept = env() ? env()->canvas()->composedImage() : QImage(); });
        return *this;
    }
    // The canvas shows, pixel for pixel, what it showed when it was kept.
    Steps& sameAsKept() {
        s_.call([] {
            ASSERT_TRUE(env());
            EXPECT_TRUE(env()->canvas()->composedImage() == g_kept) << "the canvas shows another picture than before";
        });
        return *this;
    }
    // Anything else the sequence sets.
    Steps& set(std::function<void()> f) {
        s_.call(std::move(f));
        return *this;
    }

    // The canvas as the user sees it matches the kept picture <sequence>-<state>.
    Steps& canvas(const char* state) {
        return hold(state, [] { return env() ? env()->canvas()->composedImage() : QImage(); });
    }
    // The canvas as the user sees it matches the kept picture <name>, shared by sequences.
    Steps& canvasAs(const char* name) {
        return holdAs(QStringLiteral("drawing/canvas/") + QString::fromLatin1(name),
                      [] { return env() ? env()->canvas()->composedImage() : QImage(); });
    }
    // The canvas shows the drawing of every kind as it was drawn, and nothing else.
    Steps& drawingAlone() {
        return holdAs(QStringLiteral("drawing/canvas/every-kind"),
                      [] { return env() ? env()->canvas()->composedImage() : QImage(); });
    }
    // The undo timeline's preview.
    Steps& timeline(const char* state) {
        return hold(state, [] {
            auto* w = findForm<QuadroUndo>();
            return w ? w->preview()->composedImage() : QImage();
        });
    }
    // The element selector's preview.
    Steps& selectorPreview(const char* state) {
        return hold(state, [] {
            auto* w = findForm<QuadroSelectPrimitiva>();
            return w ? w->preview()->composedImage() : QImage();
        });
    }

private:
    Steps& hold(const char* state, std::function<QImage()> picture) {
        return holdAs(QStringLiteral("drawing/canvas/") + sequence_ + QLatin1Char('-') + QString::fromLatin1(state),
                      std::move(picture));
    }
    Steps& holdAs(const QString& name, std::function<QImage()> picture) {
        s_.call([name, picture = std::move(picture)] { EXPECT_TRUE(test::matchesPicture(picture(), name)); });
        return *this;
    }
    test::Script& s_;
    QString sequence_;
};

struct Sequence {
    const char* name;
    std::function<void(Steps&)> steps;
};

// Undo to step k of the timeline (opened at its newest step n), confirmed.
void undoTo(Steps& t, int newest, int k) {
    t.cmd(118).key(Qt::Key_Left, newest - k).key(Qt::Key_Return).answerFirst();
}

// ---- Each command, then Annulla: the committed drawing alone again.
const Sequence Cancels[] = {
    {"cancel-line", [](Steps& t) { t.everyKindDrawn().cmd(101).canvas("preview").cmd(118).drawingAlone(); }},
    {"cancel-arc", [](Steps& t) { t.everyKindDrawn().cmd(102).canvas("preview").cmd(118).drawingAlone(); }},
    {"cancel-rectangle", [](Steps& t) { t.everyKindDrawn().cmd(103).canvas("preview").cmd(118).drawingAlone(); }},
    {"cancel-ellipse", [](Steps& t) { t.everyKindDrawn().cmd(104).canvas("preview").cmd(118).drawingAlone(); }},
    {"cancel-edit",
     [](Steps& t) {
         t.everyKindDrawn().cmd(101).cmd(106).right(20).canvas("edited").cmd(118).drawingAlone();
     }},
    {"cancel-fill", [](Steps& t) { t.everyKindDrawn().cmd(114).left(30).cmd(118).drawingAlone(); }},
    {"cancel-selection",
     [](Steps& t) { t.everyKindDrawn().cmd(120).down(10).canvas("preview").cmd(118).drawingAlone(); }},
    {"cancel-object",
     [](Steps& t) {
         t.everyKindDrawn().select(0, 0, 14144, 10000).canvas("object").cmd(113).right(10).canvas("moved");
         t.cmd(113).cmd(118).drawingAlone();
     }},
    {"cancel-text",
     [](Steps& t) { t.everyKindDrawn().cmd(128).canvas("preview").down(10).canvas("moved").cmd(118).drawingAlone(); }},
    {"cancel-picture",
     [](Steps& t) { t.everyKindDrawn().cmd(129).canvas("preview").up(10).canvas("moved").cmd(118).drawingAlone(); }},
    {"cancel-duplicate", [](Steps& t) { t.everyKindDrawn().cmd(122).canvas("preview").cmd(118).drawingAlone(); }},
    {"cancel-redrawn-object",
     [](Steps& t) {
         t.everyKindDrawn().select(0, 0, 5000, 7500).cmd(117).canvas("committed");
         t.cmd(125).canvas("again").cmd(118).canvas("cancelled");
     }},
    {"cancel-taken-element",
     [](Steps& t) {
         // Taking an element turns the drawing's fills into their markers, for good.
         t.everyKindDrawn().cmd(121).selector(105).selector(104).selector(101).canvas("taken").cmd(118).canvas("cancelled");
     }},
};

// ---- Each command, then the commit.
const Sequence Commits[] = {
    {"commit-line", [](Steps& t) { t.everyKindDrawn().cmd(101).cmd(117).canvas("committed"); }},
    {"commit-arc", [](Steps& t) { t.everyKindDrawn().cmd(102).cmd(117).canvas("committed"); }},
    {"commit-rectangle", [](Steps& t) { t.everyKindDrawn().cmd(103).cmd(117).canvas("committed"); }},
    {"commit-ellipse", [](Steps& t) { t.everyKindDrawn().cmd(104).cmd(117).canvas("committed"); }},
    {"commit-fill",
     [](Steps& t) {
         // The rectangle's inside, already flooded blue, is flooded again from a point moved into it.
         t.everyKindDrawn().cmd(114).left(95).up(5).cmd(117).canvas("committed");
     }},
    {"commit-text", [](Steps& t) { t.everyKindDrawn().cmd(128).cmd(117).canvas("committed"); }},
    {"commit-picture", [](Steps& t) { t.everyKindDrawn().cmd(129).cmd(117).canvas("committed"); }},
    {"commit-duplicate", [](Steps& t) { t.everyKindDrawn().cmd(122).cmd(117).canvas("committed"); }},
    {"commit-object-copied",
     [](Steps& t) {
         t.everyKindDrawn().select(0, 0, 5000, 7500).cmd(113).right(60).cmd(113).canvas("moved").cmd(117).canvas("committed");
     }},
    {"commit-object-moved",
     [](Steps& t) {
         t.everyKindDrawn().cmd(126).select(0, 0, 5000, 7500).cmd(113).right(60).cmd(113).cmd(117).canvas("committed");
     }},
};

// ---- Undo to each step, through the timeline's preview at each step.
const Sequence Undos[] = {
    {"undo",
     [](Steps& t) {
         // 1 a rectangle, 2 an ellipse, 3 a fill inside both, 4 a line.
         t.cmd(103).cmd(111).left(10).cmd(111).cmd(117);
         t.cmd(104).cmd(117);
         t.cmd(114).up(10).cmd(117);
         t.cmd(101).cmd(117).canvas("step-4");
         t.cmd(118);
         for (const char* step : {"timeline-4", "timeline-3", "timeline-2", "timeline-1", "timeline-0"})
             t.timeline(step).key(Qt::Key_Left);
         t.key(Qt::Key_Right, 3).timeline("timeline-3-again").key(Qt::Key_Return).answerDefault().canvas("annulla-kept");
         undoTo(t, 4, 1);
         t.canvas("undone-to-1");
         undoTo(t, 4, 3);
         t.canvas("undone-to-3");
         undoTo(t, 4, 2);
         t.canvas("undone-to-2");
         undoTo(t, 4, 0);
         t.canvas("undone-to-0");
         undoTo(t, 4, 4);
         t.canvas("undone-to-4");
     }},
};

// ---- "Nuovo Disegno", then the commands that read what it keeps.
const Sequence NewDrawings[] = {
    {"new-then-last-object",
     [](Steps& t) {
         t.everyKindDrawn().select(0, 0, 5000, 7500).cmd(117).cmd(119).answerFirst().canvas("new");
         t.cmd(125).canvas("object-again").cmd(117).canvas("committed");
     }},
    {"new-then-fill",
     [](Steps& t) {
         // The fill point, moved left of the default box by a committed fill, stays there.
         t.cmd(115).choose<QuadroSceltaColore1>(109).cmd(103).cmd(117).cmd(114).left(40).cmd(117).canvas("before");
         t.cmd(119).answerFirst().cmd(103).cmd(117).cmd(114).cmd(117).canvas("filled");
     }},
    {"new-answered-no", [](Steps& t) { t.everyKindDrawn().cmd(119).answerDefault().drawingAlone(); }},
    // Saved, emptied, and read back by Leggi Disegno: the drawing as it was drawn.
    {"saved-then-read",
     [](Steps& t) {
         t.everyKindDrawn().set([] {
             g_writerLines = {QStringLiteral("Casa")};
             ASSERT_TRUE(QDir().mkpath(drawingFolderDirectory(S.ActiveFolderName)));  // as Cartelle makes it
         });
         t.cmd(131).answerDefault();  // S I; the writer names it
         t.set([] {
             ASSERT_EQ(S.ActiveDrawingName, "Casa");
             EXPECT_TRUE(S.MessageText.startsWith("Il Disegno è stato correttamente salvato"));
             g_listRow = listEntry(ListDrawings, S.ActiveDrawingName, S.ActiveDrawingCode);
         });
         t.answerDefault().cmd(119).answerFirst().set([] { ASSERT_EQ(S.ActionCount, 0); });
         t.cmd(130).set([] { EXPECT_EQ(S.ActiveDrawingName, "Casa"); }).drawingAlone();
     }},
};

// ---- "Stampa Disegno", answered NO (the page on white) and S I (on the background colour): the
// canvas shows afterwards what it showed before, its own background, the drawing and the active
// object's outlines and handle dots, pixel for pixel.
void printShows(Steps& t, bool backgroundPrinted) {
    // The object moved off the drawing, so that its outlines show apart from what it was taken from.
    t.everyKindDrawn().background(112).select(0, 0, 5000, 7500).cmd(113).right(40).down(20).cmd(113);
    t.canvasAs("print-shown").keep().set([] { QFile::remove(printPdfFilePath()); });
    t.cmd(132).answerDefault();  // OK
    backgroundPrinted ? t.answerFirst() : t.answerDefault();
    t.set([] { EXPECT_TRUE(QFile::exists(printPdfFilePath())) << "nothing was printed"; });
    t.canvasAs("print-shown").sameAsKept();
}
const Sequence Prints[] = {
    {"print-answered-no", [](Steps& t) { printShows(t, false); }},
    {"print-answered-si", [](Steps& t) { printShows(t, true); }},
};

// ---- Selections.
const Sequence Selections[] = {
    {"select-nothing",
     [](Steps& t) {
         t.everyKindDrawn().cmd(120).canvas("rectangle").cmd(117).canvas("asking").answerDefault().drawingAlone();
     }},
    {"select-each-kind",
     [](Steps& t) {
         t.everyKindDrawn();
         t.select(400, 400, 4100, 2600).canvas("line").cmd(118);
         t.select(9000, 1000, 14000, 3000).canvas("arc").cmd(118);
         t.select(700, 3900, 4100, 7100).canvas("rectangle-and-fill").cmd(118);
         t.select(10000, 4400, 13000, 7600).canvas("ellipse").cmd(118);
         t.select(2300, 5400, 2500, 5600).canvas("fill").cmd(118);
         t.select(4700, 7900, 7500, 9100).canvas("text").cmd(118);
         t.select(9900, 8400, 12600, 9800).canvas("picture").cmd(118).drawingAlone();
     }},
};

// ---- Each kind in a colour, a width, a fill and a font other than the defaults.
const Sequence Settings[] = {
    {"settings",
     [](Steps& t) {
         t.set([] {
             S.LineColour = Red;
             S.LineWidth = 6;
             S.FontName = QStringLiteral("Liberation Sans");
             S.FontSize = 20;
             S.FontItalic = 1;
             S.FontBold = 1;
         });
         t.cmd(115).choose<QuadroSceltaColore1>(118).cmd(116);
         t.cmd(101).canvas("line-preview").cmd(117).canvas("line");
         t.cmd(102).cmd(110).up(10).cmd(110).canvas("arc-preview").cmd(117).canvas("arc");
         t.cmd(103).cmd(111).left(20).cmd(111).canvas("rectangle-preview").cmd(117).canvas("rectangle");
         t.cmd(116).cmd(104).cmd(110).right(10).cmd(110).canvas("ellipse-preview").cmd(117).canvas("ellipse");
         t.cmd(115).choose<QuadroSceltaColore1>(106).cmd(114).up(25).cmd(117).canvas("fill");
         t.cmd(128).down(45).canvas("text-preview").cmd(117).canvas("text");
         t.cmd(129).left(90).up(40).canvas("picture-preview").cmd(117).canvas("picture");
     }},
    // A line colour chosen on the settings panel while an element is in progress: the element
    // takes it, in its preview and once committed.
    {"panel-colour",
     [](Steps& t) {
         const auto recolour = [&t](int colourButton) {
             t.cmd(124).choose<QuadroSettaggi>(QuadroSettaggi::LineColourButton);
             t.choose<QuadroSceltaColore1>(colourButton).choose<QuadroSettaggi>(QuadroSettaggi::CloseButton);
         };
         t.cmd(101);
         recolour(118);
         t.canvas("line-preview").cmd(117).canvas("line");
         t.cmd(103).cmd(111).left(20).cmd(111);
         recolour(106);
         t.canvas("rectangle-preview").cmd(117).canvas("rectangle");
     }},
};

// ---- Each edit of the element in progress, as its preview shows it.
const Sequence Edits[] = {
    {"edit-line",
     [](Steps& t) {
         t.cmd(101).cmd(105).left(20).up(10).canvas("start").cmd(105);
         t.cmd(106).right(20).canvas("end").cmd(106).cmd(113).down(20).canvas("moved").cmd(113).cmd(117).canvas("committed");
     }},
    {"edit-arc",
     [](Steps& t) {
         t.cmd(102).cmd(107).up(40).canvas("start").cmd(107).cmd(108).up(60).canvas("end").cmd(108);
         t.cmd(109).down(30).canvas("rotated").cmd(109).cmd(110).left(10).up(5).canvas("shape").cmd(110);
         t.cmd(111).right(8).canvas("size-1").cmd(111).cmd(112).left(8).canvas("size-2").cmd(112);
         t.cmd(113).left(40).canvas("moved").cmd(113).cmd(117).canvas("committed");
     }},
    {"edit-rectangle",
     [](Steps& t) {
         t.cmd(103).cmd(111).left(20).up(10).canvas("size-1").cmd(111).cmd(112).right(10).down(20).canvas("size-2");
         t.cmd(112).cmd(113).right(30).canvas("moved").cmd(113).cmd(117).canvas("committed");
     }},
    {"edit-ellipse",
     [](Steps& t) {
         t.cmd(104).cmd(110).left(15).down(5).canvas("shape").cmd(110).cmd(111).up(10).canvas("size-1").cmd(111);
         t.cmd(112).right(10).canvas("size-2").cmd(112).cmd(113).down(30).canvas("moved").cmd(113).cmd(117).canvas("committed");
     }},
    {"edit-text",
     [](Steps& t) { t.everyKindDrawn().cmd(128).right(40).up(30).canvas("moved").cmd(117).canvas("committed"); }},
    {"edit-picture",
     [](Steps& t) { t.everyKindDrawn().cmd(129).left(40).down(20).canvas("moved").cmd(117).canvas("committed"); }},

    // ---- Each edit of the active object, as its outlines and handle dots show it.
    {"edit-object",
     [](Steps& t) {
         t.everyKindDrawn().select(0, 0, 14144, 10000).canvas("selected");
         t.cmd(113).right(5).down(5).canvas("moved").cmd(113);
         t.cmd(111).right(10).canvas("size-1").cmd(111);
         t.cmd(112).up(10).canvas("size-2").cmd(112);
         t.cmd(117).canvas("committed");
     }},
    {"flip-object",
     [](Steps& t) {
         // The line, the rectangle and its fill about the box's right side; then the line and the
         // arc about the lower side of theirs.
         t.everyKindDrawn().select(0, 0, 5000, 7500).cmd(123).choose<QuadroSceltaRibaltamenti>(101).canvas("right");
         t.cmd(117).select(0, 0, 14144, 3000).cmd(123).choose<QuadroSceltaRibaltamenti>(103).canvas("lower");
         t.cmd(117).canvas("committed");
     }},
};

// ---- A fill after a cancelled fill starts where the last committed fill ended.
const Sequence Fills[] = {
    {"fill-after-cancelled-fill",
     [](Steps& t) {
         t.cmd(103).cmd(117).cmd(114).left(40).cmd(118).cmd(114).cmd(117).canvas("filled");
     }},
};

// ---- The redrawn object and the re-edited element.
const Sequence Reuses[] = {
    {"redrawn-object",
     [](Steps& t) {
         t.everyKindDrawn().select(0, 0, 5000, 7500).cmd(117).cmd(125).canvas("again").cmd(113).right(60).down(20);
         t.canvas("moved").cmd(113).cmd(117).canvas("committed");
     }},
    {"re-edited-element",
     [](Steps& t) {
         t.everyKindDrawn().cmd(121).selector(105).selector(104).selector(104).selector(101).canvas("taken");
         t.cmd(112).right(20).down(10).canvas("resized").cmd(112).cmd(117).canvas("committed");
     }},
    {"re-edited-text",
     [](Steps& t) {
         t.everyKindDrawn().cmd(121).selector(106).selector(103).selector(101).canvas("taken");
         t.set([] { g_writerLines = {QStringLiteral("Nuovo") + CR, QStringLiteral("testo")}; });
         t.cmd(128).canvas("rewritten").left(30).cmd(117).canvas("committed");
     }},
};

// ---- The element selector's preview with each kind active, and what it changes.
const Sequence Selectors[] = {
    {"selector",
     [](Steps& t) {
         t.drawing([] {
             std::vector<DrawingAction> all = everyKind();
             all.push_back(picture(6000, 1000, 8000, 2500, QStringLiteral("/nessuna/cartella/manca.bmp")));
             return all;
         }());
         t.cmd(121).selectorPreview("active-8");
         for (const char* state : {"active-7", "active-6", "active-5", "active-4", "active-3", "active-2", "active-1"})
             t.selector(103).selectorPreview(state);
         t.selector(108).selectorPreview("moved-later").canvas("canvas-moved-later");
         t.selector(102).selectorPreview("deleted").canvas("canvas-deleted");
         t.selector(109).canvas("canvas-closed");
     }},
};

// The sequences of one kind share one installation: each starts on a freshly opened environment.
struct Group {
    const char* name;
    std::span<const Sequence> sequences;
};
void PrintTo(const Group& g, std::ostream* os) { *os << g.name; }

const Group Groups[] = {
    {"Cancel", Cancels}, {"Commit", Commits},   {"Undo", Undos},   {"NewDrawing", NewDrawings},
    {"Selection", Selections}, {"Settings", Settings}, {"Edits", Edits}, {"Fills", Fills},
    {"Reuse", Reuses},   {"Selector", Selectors}, {"Print", Prints},
};

}  // namespace

class CanvasTest : public velpo::test::EnvironmentFixture, public ::testing::WithParamInterface<Group> {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        installWithAnimaliActive();
        // Four coloured quarters, so that a picture shows how it is stretched and placed.
        const QString folder = S.DataDrive + S.MediaFolder;
        QDir().mkpath(folder);
        g_pictureFile = folder + QStringLiteral("/quarti.bmp");
        QImage quarters(60, 40, QImage::Format_RGB32);
        {
            QPainter p(&quarters);
            p.fillRect(0, 0, 30, 20, QColor(255, 0, 0));
            p.fillRect(30, 0, 30, 20, QColor(0, 160, 0));
            p.fillRect(0, 20, 30, 20, QColor(0, 0, 255));
            p.fillRect(30, 20, 30, 20, QColor(255, 220, 0));
        }
        ASSERT_TRUE(quarters.save(g_pictureFile, "BMP"));
        frameDialogs().showTextWriter = fakeTextWriter;
        registerListChooser(fakeList);
        // A print goes to the PDF file of the installation, never to paper.
        Printer::setSystemPrintingEnabled(false);
    }
    void TearDown() override {
        Printer::setSystemPrintingEnabled(true);
        velpo::test::EnvironmentFixture::TearDown();
    }
    // The environment opened afresh, as after the program's start: no snapshots, no work in
    // progress, no last object, every setting at its opening value.
    void openAfresh() {
        Form::unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DiscardUndoSnapshots();
        S.ReEditFlag = 0;
        S.ActiveAction = 0;
        S.TextLineCount = 0;
        redim(S.TextLines, 0);
        g_writerLines = {QStringLiteral("Velpo") + CR, QStringLiteral("disegna")};
        g_listRow = pictureRow();
        open(4);
    }
};

TEST_P(CanvasTest, ShowsEachStateOfEachSequence) {
    for (const Sequence& seq : GetParam().sequences) {
        SCOPED_TRACE(seq.name);
        openAfresh();
        ASSERT_TRUE(env());
        auto s = script();
        Steps steps(s, QString::fromLatin1(seq.name));
        seq.steps(steps);
        s.run();
    }
}

INSTANTIATE_TEST_SUITE_P(Sequences, CanvasTest, ::testing::ValuesIn(Groups),
                         [](const ::testing::TestParamInfo<Group>& info) { return std::string(info.param.name); });
