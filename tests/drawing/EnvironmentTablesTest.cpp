// The drawing environment's fixed tables: its commands (descriptions, pictures, places), the
// labels of its status row, the values it opens with, the error section of each command and
// its texts.
#include "drawing/AmbienteDisegno.h"
#include "drawing/ToolDialogs.h"
#include "archive/ActionStore.h"
#include "frame/QuadroMessaggi.h"
#include "frame/State.h"
#include "platform/Controls.h"
#include "platform/Database.h"
#include "platform/PictureSurface.h"
#include "platform/Twips.h"
#include "support/AppFixture.h"

#include <QCoreApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QLabel>

using namespace velpo;

namespace {
// Every test reaches the window through this accessor. It returns whatever instance() holds, so
// each test checks it with ASSERT_TRUE after opening and before using it.
AmbienteDisegno* env() { return AmbienteDisegno::instance(); }

// One row per command button. It holds the command's index, the description the window must give
// for it, and the file stem of its picture, which the first test turns into
// ":/pictures/<stem>.svg".
struct CommandRow {
    int index;
    const char* description;
    const char* picture;
};
// The rows run from 101 to 133 with no gap, 33 in all. Indices 100 and 134 fall just outside this
// range and must give an empty description.
const CommandRow CommandRows[] = {
    {101, "Primitiva Linea", "cmd-line"},
    {102, "Primitiva Arco", "cmd-arc"},
    {103, "Primitiva Rettangolo", "cmd-rectangle"},
    {104, "Primitiva Ellisse", "cmd-ellipse"},
    {105, "Modifica Inizio Linea", "cmd-line-start"},
    {106, "Modifica Fine Linea", "cmd-line-end"},
    {107, "Modifica Inizio Arco", "cmd-arc-start"},
    {108, "Modifica Fine Arco", "cmd-arc-end"},
    {109, "Ruota Intero Arco", "cmd-arc-rotate"},
    {110, "Modifica Forma Ellisse o Arco", "cmd-ellipse-shape"},
    {111, "Modifica Grandezza 1", "cmd-resize-1"},
    {112, "Modifica Grandezza 2", "cmd-resize-2"},
    {113, "Muove l'Elemento Attivo", "cmd-move"},
    {114, "Colora Zona", "cmd-fill"},
    {115, "Scelta Colore Zona", "cmd-fill-colour"},
    {116, "Scelta Forme Piene o Vuote", "cmd-shapes-empty"},
    {117, "Fissa le modifiche sul Disegno", "cmd-commit"},
    {118, "Annulla Operazioni", "cmd-undo"},
    {119, "Nuovo Disegno", "cmd-new"},
    {120, "Seleziona un Oggetto", "cmd-select"},
    {121, "Sceglie/Cambia l'Elemento Attivo", "cmd-pick-element"},
    {122, "Duplica l'Ultima Primitiva disegnata", "cmd-duplicate"},
    {123, "Ribalta l'Oggetto Attivo", "cmd-flip"},
    {124, "Accesso ad Utilità e Settaggi", "cmd-tools"},
    {125, "Disegna l'Ultimo Oggetto Attivo", "cmd-redraw-object"},
    {126, "Sceglie fra Copia o Sposta l'Oggetto Selezionato", "cmd-object-copy"},
    {127, "Elimina Oggetto Selezionato", "cmd-delete"},
    {128, "Scrittura Testi", "cmd-text"},
    {129, "Importa Immagine Da File", "cmd-picture"},
    {130, "Leggi Disegno", "cmd-open"},
    {131, "Salva Disegno", "cmd-save"},
    {132, "Stampa Disegno", "cmd-print"},
    {133, "Chiudi l'Ambiente di Disegno", "cmd-close"},
};

// A label of the window by its text.
Label* labelWithText(const QString& text) {
    // Returns the first child label whose text matches exactly, or null when none does. The
    // status-row test asserts on the result before reading it.
    for (Label* l : env()->findChildren<Label*>())
        if (l->text() == text) return l;
    return nullptr;
}

// A label of the window by its place.
Label* labelAt(const QRect& place) {
    // Labels with no text, such as the strip beside the canvas and the divider in the button row,
    // can only be found by their exact geometry. Returns null if no label sits there.
    for (Label* l : env()->findChildren<Label*>())
        if (l->geometry() == place) return l;
    return nullptr;
}

// Reads the WindowText role of the palette and converts it with fromQColor. The status-row checks
// compare the result with the expected foreground colour.
VbColour foreOf(const QWidget* w) { return fromQColor(w->palette().color(QPalette::WindowText)); }
// Reads the Window role, the background. The test also checks autoFillBackground, since without it
// this colour would never be painted.
VbColour backOf(const QWidget* w) { return fromQColor(w->palette().color(QPalette::Window)); }
}  // namespace

class EnvironmentTablesTest : public velpo::test::AppFixture {
protected:
    // The fixture's own SetUp runs first, then install and the databases. Only after that can
    // folder 42 'Case' be inserted and made active. Every expected title shows this folder as
    // "Case   [ 0042 ]".
    void SetUp() override {
        AppFixture::SetUp();
        install();
        openDatabases();
        S.DrawingsDatabase->exec("INSERT INTO CartelleDisegni (CodiceCartella, NomeCartella) VALUES (42, 'Case')");
        S.ActiveFolderCode = 42;
        S.ActiveFolderName = "Case";
        // A switch latency of 1000 ms. Tests that time the repetition set their own value after
        // opening the window.
        useSwitches({.latencyMs = 1000});
        // The lambda counts its openings in chooserOpened, writes the choice to ChosenDirection
        // and returns the direction field. A test therefore picks the direction by setting that
        // field before clicking an edit command, and can change it between openings.
        toolDialogs().chooseDirection = [this] {
            ++chooserOpened;
            S.ChosenDirection = i16(direction);
            return direction;
        };
    }
    // OperatingMode is set before openEnvironment because the opening reads it. The tests use
    // modes 1 to 4. ASSERT_TRUE ends the test at once if no window came up.
    void open(int mode) {
        S.OperatingMode = i16(mode);
        openEnvironment();
        ASSERT_TRUE(env());
    }
    // The key tests treat 1 to 4 as left, right, up and down in steps of 50. Choices 5 and 0 give
    // no step, and choosing 5 during the repetition in modes 1 and 2 ends the edit.
    int direction = 5;
    int chooserOpened = 0;
};

// Checks, for each command, the description, the picture and the title. The title is the opening
// title followed by "  #  COMANDO: « description »".
TEST_F(EnvironmentTablesTest, EachCommandHasItsDescriptionPictureAndCaption) {
    open(3);
    const QString title = S.EnvironmentTitle;
    // The folder code 42 is shown padded to four digits inside the brackets.
    ASSERT_EQ(title, "«VELPO»  -  AMBIENTE  DI  DISEGNO  #  Cartella Attiva: « Case   [ 0042 ] » ");
    for (const CommandRow& c : CommandRows) {
        SCOPED_TRACE(c.index);
        const QString d = QString::fromUtf8(c.description);
        EXPECT_EQ(env()->description(c.index), d);
        // Buttons 116 and 126 are left out of the loop. Their pictures are checked after the loop,
        // which never clicks, so they still show their first choices.
        if (c.index != 116 && c.index != 126) {
            // these two show the picture of their current choice
            EXPECT_EQ(env()->button(c.index)->picturePath(), QStringLiteral(":/pictures/%1.svg").arg(c.picture));
        }
        // The scan is moved by hand and then highlighted, with no click, so only the caption, the
        // info label and the frames change.
        env()->scanState().ScanPosition = c.index;
        env()->HighlightCurrentButton();
        EXPECT_EQ(env()->windowTitle(), title + "  #  COMANDO: « " + d + " »");
        EXPECT_EQ(env()->infoLabel()->text(), d);
        // The scan frame is green and shown. In mode 3 the highlighted button also becomes the
        // default button, unlike modes 1 and 2.
        EXPECT_EQ(env()->frame(c.index)->colour(), colours::Green);
        EXPECT_TRUE(env()->frame(c.index)->isVisible());
        EXPECT_EQ(env()->defaultButton(), env()->button(c.index));  // mode 3 marks the highlighted button
    }
    // Indices outside 101 to 133 have no description and give an empty string rather than failing.
    EXPECT_EQ(env()->description(100), QString());
    EXPECT_EQ(env()->description(134), QString());
    // The opening shows the first choices of the two toggles.
    EXPECT_EQ(env()->button(116)->picturePath(), ":/pictures/cmd-shapes-empty.svg");
    EXPECT_EQ(env()->button(126)->picturePath(), ":/pictures/cmd-object-copy.svg");
    // The info label takes its larger letters with the first description shown.
    const QFont f = env()->infoLabel()->font();
    // These font values hold once a description has been shown, and the loop above has shown
    // several.
    EXPECT_EQ(f.family(), "Liberation Serif");
    EXPECT_EQ(f.pixelSize(), 17);
    EXPECT_TRUE(f.bold());
    EXPECT_FALSE(f.italic());
}

// Walks the scan over three positions, 101, 104 and 133, while element 104 is active. At each
// position it checks which frames are visible and in which colours.
TEST_F(EnvironmentTablesTest, HighlightShowsOnlyTheCurrentFrameAndTheElementCommand) {
    open(1);
    // Making 104 the element command and showing its frame by hand reproduces the state that a
    // primitive command leaves behind.
    S.ElementButton = 104;
    env()->frame(104)->show();
    for (int pos : {101, 104, 133}) {
        SCOPED_TRACE(pos);
        env()->scanState().ScanPosition = pos;
        env()->HighlightCurrentButton();
        for (int i = 101; i <= 133; ++i) {
            // Only two frames may be visible: the scan's frame and the element's. When the scan is
            // on 104 they are the same frame, so just one shows.
            const bool shown = i == pos || i == 104;
            EXPECT_EQ(env()->frame(i)->isVisible(), shown) << i;
        }
        // The element frame turns magenta when the scan reaches it and blue otherwise. At 101 and
        // 133 the scan's own frame stays green.
        EXPECT_EQ(env()->frame(104)->colour(), pos == 104 ? colours::Magenta : colours::Blue);
        if (pos != 104) {
            EXPECT_EQ(env()->frame(pos)->colour(), colours::Green);
        }
        EXPECT_EQ(env()->defaultButton(), nullptr);  // modes 1 and 2 mark no button
    }
    // Cleared so the element command does not carry over to later checks.
    S.ElementButton = 0;
}

// Checks every button and frame against a table of places in twips. The loop compares each place
// after conversion with twipsRect.
TEST_F(EnvironmentTablesTest, ButtonsAndFramesStandInTheirPlaces) {
    open(3);
    struct Place {
        double left, top, width, height;
    };
    // The layout in twips is as follows. Buttons 101 to 104 run left to right from 90, 795 apart.
    // Buttons 105 to 118 continue from 3375 at the same spacing. Button 119 is shorter (525 high).
    // Buttons 120 to 133 stack downward from 690, 750 apart, in the column at 14505; 128 sits at
    // 14520.
    auto placeOf = [](int i) -> Place {
        if (i <= 104) return {90.0 + 795 * (i - 101), 75, 705, 660};
        if (i <= 118) return {3375.0 + 795 * (i - 105), 75, 705, 660};
        if (i == 119) return {14505, 75, 705, 525};
        return {i == 128 ? 14520.0 : 14505.0, 690.0 + 750 * (i - 120), 705, 660};
    };
    // A few places written out in pixels, 15 twips each.
    EXPECT_EQ(env()->button(101)->geometry(), QRect(6, 5, 47, 44));
    // For 104, 90 + 795 × 3 = 2475 twips, and 2475 / 15 = 165 pixels.
    EXPECT_EQ(env()->button(104)->geometry(), QRect(165, 5, 47, 44));
    EXPECT_EQ(env()->button(105)->geometry(), QRect(225, 5, 47, 44));
    // For 118, 3375 + 795 × 13 = 13710 twips, or 914 pixels.
    EXPECT_EQ(env()->button(118)->geometry(), QRect(914, 5, 47, 44));
    EXPECT_EQ(env()->button(119)->geometry(), QRect(967, 5, 47, 35));
    EXPECT_EQ(env()->button(120)->geometry(), QRect(967, 46, 47, 44));
    // For 128, 14520 / 15 = 968 and 690 + 750 × 8 = 6690 twips, or 446 pixels.
    EXPECT_EQ(env()->button(128)->geometry(), QRect(968, 446, 47, 44));
    // For 133, 690 + 750 × 13 = 10440 twips, or 696 pixels.
    EXPECT_EQ(env()->button(133)->geometry(), QRect(967, 696, 47, 44));
    for (int i = 101; i <= 133; ++i) {
        SCOPED_TRACE(i);
        const Place p = placeOf(i);
        EXPECT_EQ(env()->button(i)->geometry(), twipsRect(p.left, p.top, p.width, p.height));
        // Each frame extends 45 twips beyond its button on every side, hence a width and height 90
        // larger. Frame 128 keeps the column's left edge, 14460 = 14505 − 45, rather than
        // following its shifted button.
        if (i == 128)
            EXPECT_EQ(env()->frame(i)->geometry(), twipsRect(14460, p.top - 45, 795, 750));
        else
            EXPECT_EQ(env()->frame(i)->geometry(), twipsRect(p.left - 45, p.top - 45, p.width + 90, p.height + 90));
        const QFont f = env()->button(i)->font();
        EXPECT_EQ(f.family(), "Liberation Sans");
        // Button 119 is shorter than the others, and it alone expects a 15-pixel font.
        EXPECT_EQ(f.pixelSize(), i == 119 ? 15 : 17);
        EXPECT_TRUE(f.bold());
    }
    // The opening turns every frame green and shows only the highlighted one.
    for (int i = 101; i <= 133; ++i) {
        // Frame 101 is shown because the scan opens on the first command.
        EXPECT_EQ(env()->frame(i)->colour(), colours::Green) << i;
        EXPECT_EQ(env()->frame(i)->isVisible(), i == 101) << i;
    }
}

// Checks the window's size, colours and font, then the canvas, then every label of the status row,
// the pointer and the hidden crosshair.
TEST_F(EnvironmentTablesTest, WindowCanvasAndStatusRow) {
    open(3);
    EXPECT_EQ(env()->windowTitle().left(1), "«");
    EXPECT_EQ(env()->clientRect().size(), QSize(1018, 743));
    EXPECT_EQ(env()->backColour(), 0x808080);
    EXPECT_EQ(env()->font().family(), "Liberation Sans");
    EXPECT_EQ(env()->font().pixelSize(), 17);
    EXPECT_TRUE(env()->font().bold());

    PictureSurface* canvas = env()->canvas();
    // The canvas uses its own scale of 14144 by 10000 units over 943 by 667 pixels. Every drawing
    // coordinate in these tests is in these units.
    EXPECT_EQ(canvas->geometry(), QRect(1, 52, 943, 667));
    EXPECT_EQ(canvas->scaleWidth(), 14144);
    EXPECT_EQ(canvas->scaleHeight(), 10000);
    EXPECT_EQ(canvas->backColour(), colours::LightGrey);

    struct LabelRow {
        const char* what;
        Label* label;
        QRect place;
        VbColour fore, back;
        const char* family;
        int pixelSize;
        bool border;
        Qt::Alignment alignment;
    };
    // One expected row per label. A null family skips the font checks, and an empty alignment
    // skips the alignment check. The two swatches have the same fore and back colour, so they show
    // as solid blocks of the line and zone colours.
    const std::vector<LabelRow> rows{
        {"line swatch", env()->lineColourSwatch(), QRect(2, 720, 168, 23), colours::Black, colours::Black, nullptr, 0, false, {}},
        {"zone swatch", env()->zoneColourSwatch(), QRect(186, 720, 168, 23), colours::White, colours::White, nullptr, 0, false, {}},
        {"line caption", labelWithText("Colore Linea"), QRect(48, 720, 72, 15), colours::Black, colours::White,
         "Liberation Serif", 11, false, Qt::AlignCenter},
        {"zone caption", labelWithText("Colore Zona"), QRect(227, 720, 88, 15), colours::Black, colours::White,
         "Liberation Serif", 11, false, Qt::AlignCenter},
        {"drawing name", env()->drawingNameLabel(), QRect(363, 720, 318, 23), colours::Black, colours::LightGrey,
         "Liberation Serif", 11, true, Qt::AlignCenter},
        {"info", env()->infoLabel(), QRect(690, 720, 273, 23), colours::Black, 0xC0FFFF, "Liberation Serif", 17, true, {}},
        {"strip", labelAt(QRect(944, 52, 19, 667)), QRect(944, 52, 19, 667), colours::Black, colours::LightGrey, nullptr, 0,
         true, {}},
        {"divider", labelAt(QRect(217, 0, 3, 53)), QRect(217, 0, 3, 53), colours::White, colours::White, nullptr, 0, false, {}},
    };
    for (const LabelRow& r : rows) {
        SCOPED_TRACE(r.what);
        // A missing label stops this row at once, because every check after it would dereference
        // null.
        ASSERT_TRUE(r.label);
        EXPECT_EQ(r.label->geometry(), r.place);
        EXPECT_EQ(foreOf(r.label), r.fore);
        EXPECT_EQ(backOf(r.label), r.back);
        EXPECT_TRUE(r.label->autoFillBackground());
        // The border is read as a Box frame shape, so a label without a border must have some
        // other shape.
        EXPECT_EQ(r.label->frameShape() == QFrame::Box, r.border);
        if (r.family) {
            EXPECT_EQ(r.label->font().family(), r.family);
            EXPECT_EQ(r.label->font().pixelSize(), r.pixelSize);
            EXPECT_TRUE(r.label->font().bold());
        }
        if (r.alignment) {
            EXPECT_EQ(r.label->alignment(), r.alignment);
        }
    }
    // No drawing is loaded yet, so the name label is empty.
    EXPECT_EQ(env()->drawingNameLabel()->text(), QString());
    // The pointer: the arrow picture with its tip as the hot spot, on the window and the canvas.
    for (const QWidget* w : {static_cast<const QWidget*>(env()), static_cast<const QWidget*>(canvas)}) {
        EXPECT_EQ(w->cursor().shape(), Qt::BitmapCursor);
        // The hot spot (5, 3) is the arrow's tip inside the bitmap, and the window and the canvas
        // share it.
        EXPECT_EQ(w->cursor().hotSpot(), QPoint(5, 3));
    }
    // The crosshair waits hidden at the top right of the canvas.
    EXPECT_FALSE(env()->crosshairVisible());
    // The crosshair is parked at canvas units (10575, 45), which is pixel (705, 3), as the
    // crosshair test further down also checks.
    EXPECT_EQ(env()->crosshairPlace(), QPointF(10575, 45));
}

// Gives each setting a value that differs from its opening value, then opens the window in mode 2.
// Every checked value must come from the opening itself and not from what was left behind.
TEST_F(EnvironmentTablesTest, OpeningValues) {
    // Whatever the last drawing left behind, the opening sets its own values.
    S.ResizeFactorStep = 0.5f;
    S.AngleStep = 1;
    S.ObjectCopyOrMove = 2;
    S.PaperFormat = 2;
    S.MoveStepLevel = 5;
    S.MoveStep = 7;
    S.LineWidthLevel = 5;
    S.LineWidth = 9;
    S.LineColour = colours::Red;
    S.ZoneColour = colours::Red;
    S.BackgroundColour = colours::Red;
    S.FontName = "Arial";
    S.FontSize = 30;
    S.FontItalic = 1;
    S.FontBold = 1;
    S.TextLineSpacing = 99;
    S.ObjectMode = 1;
    S.ModifyButton = 113;
    S.ElementButton = 101;
    S.ActionCount = 3;
    // Lists are kept 1-based: redim to 3 means three actions past the unused slot 0.
    redim(S.ActionList, 3);
    S.ActiveObjectActionCount = 2;
    redim(S.ActiveObjectActions, 2);
    open(2);
    const auto& f = env()->fields();
    // The factor for converting degrees to radians, using pi to eight decimals.
    EXPECT_DOUBLE_EQ(f.DegreeToRadian, 3.14159265 / 180);
    // The canvas centre is half the scale: 14144 / 2 = 7072 and 10000 / 2 = 5000.
    EXPECT_EQ(f.CanvasCentreX, 7072);
    EXPECT_EQ(f.CanvasCentreY, 5000);
    // The default box is the centre plus or minus 1500 in both directions: 7072 − 1500 = 5572, and
    // 5000 + 1500 = 6500.
    EXPECT_EQ(f.DefaultBoxLeft, 5572);
    EXPECT_EQ(f.DefaultBoxTop, 3500);
    EXPECT_EQ(f.DefaultBoxRight, 8572);
    EXPECT_EQ(f.DefaultBoxBottom, 6500);
    EXPECT_EQ(f.DefaultRadius, 2000);
    EXPECT_EQ(f.DefaultArcStart, 0);
    EXPECT_EQ(f.DefaultArcEnd, 2);
    EXPECT_FLOAT_EQ(f.FillPointX, 7072);
    EXPECT_FLOAT_EQ(f.FillPointY, 5000);
    EXPECT_EQ(f.ShapeFillFlag, 1);
    EXPECT_EQ(f.ReEditedAction, 0);
    EXPECT_EQ(f.Selection.SelectedActionCount, 0);
    // After the reset the selection holds no actions, but its array keeps size 1: only the unused
    // slot 0 remains.
    EXPECT_EQ(f.Selection.SelectedActionNumbers.size(), 1u);
    EXPECT_FLOAT_EQ(S.ResizeFactorStep, 0.025f);
    EXPECT_FLOAT_EQ(S.AngleStep, 0.02f);
    EXPECT_EQ(S.ObjectCopyOrMove, 1);
    EXPECT_EQ(S.PaperFormat, 1);
    EXPECT_EQ(S.MoveStepLevel, 2);
    EXPECT_EQ(S.MoveStep, 50);
    EXPECT_EQ(S.LineWidthLevel, 2);
    EXPECT_EQ(S.LineWidth, 2);
    EXPECT_EQ(S.LineColour, colours::Black);
    EXPECT_EQ(S.ZoneColour, colours::White);
    EXPECT_EQ(S.BackgroundColour, colours::LightGrey);
    EXPECT_EQ(S.FontName, "Times New Roman");
    EXPECT_EQ(S.FontSize, 12);
    EXPECT_EQ(S.FontItalic, 2);
    EXPECT_EQ(S.FontBold, 2);
    EXPECT_EQ(S.TextLineSpacing, 18);
    EXPECT_EQ(S.ObjectMode, 0);
    EXPECT_EQ(S.ModifyButton, 0);
    EXPECT_EQ(S.ElementButton, 0);
    EXPECT_EQ(S.ActionCount, 0);
    // Size 1 means the action lists are emptied down to slot 0, not cleared completely.
    EXPECT_EQ(S.ActionList.size(), 1u);
    EXPECT_EQ(S.ActiveObjectActionCount, 0);
    EXPECT_EQ(S.ActiveObjectActions.size(), 1u);
    EXPECT_EQ(foreOf(env()->lineColourSwatch()), colours::Black);
    EXPECT_EQ(backOf(env()->lineColourSwatch()), colours::Black);
    EXPECT_EQ(foreOf(env()->zoneColourSwatch()), colours::White);
    EXPECT_EQ(backOf(env()->zoneColourSwatch()), colours::White);
    // The scan restarts at the first command. Mode 2 marks no default button.
    EXPECT_EQ(env()->scanState().ScanPosition, 101);
    EXPECT_EQ(env()->defaultButton(), nullptr);
    EXPECT_EQ(S.ErrorSection, 1090);  // the opening's normal end
}

// folderTitle(true) adds the "Programma " prefix and folderTitle(false) leaves it off. The folder
// name "  Mare  " appears trimmed to "Mare".
TEST_F(EnvironmentTablesTest, TitleAfterTheSettingsPanelStartsWithProgramma) {
    S.ActiveFolderName = "  Mare  ";
    S.ActiveFolderCode = 123;
    EXPECT_EQ(AmbienteDisegno::folderTitle(true),
              "Programma «VELPO»  -  AMBIENTE  DI  DISEGNO  #  Cartella Attiva: « Mare   [ 0123 ] » ");
    // A code wider than four digits is shown in full. Padding only fills up to four digits: 123
    // becomes 0123, but 12345 is not cut.
    S.ActiveFolderCode = 12345;
    EXPECT_EQ(AmbienteDisegno::folderTitle(false),
              "«VELPO»  -  AMBIENTE  DI  DISEGNO  #  Cartella Attiva: « Mare   [ 12345 ] » ");
}

// Clicks each command with no element, edit or object active, and checks the error section left
// afterwards. For the commands registered below, it also checks that the block ran under that same
// section.
TEST_F(EnvironmentTablesTest, EachCommandRunsUnderItsOwnErrorSection) {
    open(3);
    // The commands another layer provides: stand-ins that note the section they run under.
    int seen = 0;
    for (int i : {115, 116, 119, 121, 122, 123, 124, 125, 126, 127, 128, 129, 130, 131, 132})
        AmbienteDisegno::registerCommandBlock(i, [&seen](AmbienteDisegno&) { seen = S.ErrorSection; });
    struct Case {
        int index, section;
    };
    const Case cases[] = {
        {101, 1204}, {102, 1206}, {103, 1208}, {104, 1210}, {105, 1212}, {106, 1214}, {107, 1216},
        {108, 1218}, {109, 1220}, {110, 1222}, {111, 1224}, {112, 1226}, {113, 1228}, {114, 1230},
        {115, 1232}, {116, 1234}, {117, 1202}, {118, 1240}, {119, 1242}, {120, 1244}, {121, 1246},
        {122, 1248}, {123, 1250}, {124, 1254}, {125, 1258}, {126, 1260}, {127, 1262}, {128, 1264},
        {129, 1266}, {130, 1268}, {131, 1270}, {132, 1276}, {133, 1278},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // Each case starts clean, so a command refused for lack of an element still records its
        // own section.
        S.ElementButton = S.ModifyButton = S.ObjectMode = 0;
        S.ErrorSection = 0;
        seen = 0;
        // Command 133 opens a confirmation that the script must answer. The window must still
        // exist afterwards.
        if (c.index == 133) {
            auto s = script();
            s.call([] { env()->TastoDisegno_Click(133); }).enter();  // Annulla
            s.run();
            ASSERT_TRUE(env());
        } else {
            env()->TastoDisegno_Click(c.index);
        }
        EXPECT_EQ(S.ErrorSection, c.section);
        // Exactly these fifteen indices were registered above. Every other command must leave seen
        // at 0.
        const bool provided = c.index == 115 || c.index == 116 || c.index == 119 || (c.index >= 121 && c.index <= 132);
        EXPECT_EQ(seen, provided ? c.section : 0);
        // Primitives leave their element frame shown, so it is hidden before the next case.
        if (S.ElementButton > 0) env()->frame(S.ElementButton)->hide();
    }
    S.ElementButton = S.ModifyButton = 0;
    // The command's own button pressed again while it runs ends it under the dispatcher's section.
    S.ElementButton = 101;
    env()->TastoDisegno_Click(113);
    ASSERT_EQ(S.ModifyButton, 113);  // mode 3: the edit waits for the switches
    S.ErrorSection = 0;
    env()->TastoDisegno_Click(113);
    // The second press ends the move. This happens under section 1200 rather than 113's own 1228,
    // and ModifyButton returns to 0.
    EXPECT_EQ(S.ErrorSection, 1200);
    EXPECT_EQ(S.ModifyButton, 0);
}

// In mode 4, checks that the new element built by the fill and by the selection rectangle equals a
// complete expected record, field by field.
TEST_F(EnvironmentTablesTest, TheFillAndTheSelectionRectangleStartWithTheirWholeRecords) {
    open(4);
    DrawingAction line;
    line.TipoAzione = KindLine;
    line.XFine = line.YFine = 10;
    // The list holds a single line. Without any action in it the fill command would have nothing
    // to act on.
    redim(S.ActionList, 1);
    S.ActionList[1] = line;
    S.ActionCount = 1;
    S.LineColour = 0x123456;
    S.ZoneColour = 0x654321;
    env()->TastoDisegno_Click(114);
    DrawingAction fill;
    fill.TipoAzione = KindFill;
    fill.ColLinea = 0x123456;
    fill.ColZona = 0x654321;
    // The fill element starts at the canvas centre, (7072, 5000), with FlagPienoVuoto 2 and the
    // current line and zone colours.
    fill.FlagPienoVuoto = 2;
    fill.XCentro = 7072;
    fill.YCentro = 5000;
    EXPECT_EQ(env()->fields().NewElement, fill);
    EXPECT_TRUE(env()->frame(114)->isVisible());
    EXPECT_EQ(env()->frame(114)->colour(), colours::Blue);
    // Command 118 drops the pending fill, so the element command is 0 before 120 is tested.
    env()->TastoDisegno_Click(118);  // dropped
    ASSERT_EQ(S.ElementButton, 0);

    env()->TastoDisegno_Click(120);
    DrawingAction box;
    box.TipoAzione = KindSelectionRectangle;
    // The selection rectangle starts on the default box and has a line width of 1.
    box.XInizio = 5572, box.YInizio = 3500, box.XFine = 8572, box.YFine = 6500;
    box.FlagPienoVuoto = 2;
    box.SpessLinea = 1;
    EXPECT_EQ(env()->fields().NewElement, box);
    // The selection rectangle starts the move edit at once. Frame 113 turns red for the running
    // edit, while 120 stays blue as the element.
    EXPECT_EQ(S.ModifyButton, 113);
    EXPECT_TRUE(env()->frame(120)->isVisible());
    EXPECT_EQ(env()->frame(120)->colour(), colours::Blue);
    EXPECT_TRUE(env()->frame(113)->isVisible());
    EXPECT_EQ(env()->frame(113)->colour(), colours::Red);
}

// For each mode, starts a line, opens the start-point edit 105 with a given chosen direction,
// sends one key, and checks how far the start point moved. Each step is the opening move step of
// 50.
TEST_F(EnvironmentTablesTest, KeysThatStepTheStartOfALineInEachMode) {
    struct Case {
        int mode, chosen;
        Qt::Key key;
        int dx, dy;
    };
    const Case cases[] = {
        // Mode 3: the scan switch steps in the chosen direction; arrows step on their own.
        {3, 1, Qt::Key_Space, -50, 0},
        {3, 2, Qt::Key_Space, 50, 0},
        {3, 3, Qt::Key_Space, 0, -50},
        {3, 4, Qt::Key_Space, 0, 50},
        {3, 5, Qt::Key_Space, 0, 0},
        {3, 0, Qt::Key_Space, 0, 0},
        {3, 5, Qt::Key_Left, -50, 0},
        {3, 5, Qt::Key_Down, 0, 50},
        {3, 1, Qt::Key_Home, 0, 0},
        // Mode 4: the arrows.
        {4, 0, Qt::Key_Left, -50, 0},
        {4, 0, Qt::Key_Right, 50, 0},
        {4, 0, Qt::Key_Up, 0, -50},
        {4, 0, Qt::Key_Down, 0, 50},
        {4, 0, Qt::Key_Space, 0, 0},
        {4, 0, Qt::Key_PageUp, 0, 0},
        // Modes 1 and 2: an arrow steps at once besides the repetition; the scan switch does not.
        {1, 2, Qt::Key_Up, 0, -50},
        {1, 2, Qt::Key_Space, 0, 0},
        {2, 2, Qt::Key_Right, 50, 0},
        {2, 2, Qt::Key_Space, 0, 0},
    };
    int openMode = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " chosen " << c.chosen << " key " << c.key);
        // Moving to a different mode requires a new run and fresh databases before opening. Cases
        // of the same mode reuse the open window.
        if (c.mode != openMode) {
            if (openMode) {
                startAnotherRun();
                openDatabases();
            }
            open(c.mode);
            openMode = c.mode;
        }
        // Ends whatever edit the previous case left running before starting a new line. Otherwise
        // the click on 105 would act on the old state.
        env()->endEditInProgress();
        S.ElementButton = 0;
        env()->TastoDisegno_Click(101);
        // Set before clicking 105, because the chooser lambda reads it when the edit opens.
        direction = c.chosen;
        env()->TastoDisegno_Click(105);
        ASSERT_EQ(S.ModifyButton, 105);
        auto s = script();
        s.key(c.key);
        s.run();
        EXPECT_EQ(env()->fields().NewElement.XInizio, 5572 + c.dx);
        EXPECT_EQ(env()->fields().NewElement.YInizio, 3500 + c.dy);
        // Only the start point may move. The end point stays at the default box corner (8572,
        // 6500), and the edit is still running after the key.
        EXPECT_EQ(env()->fields().NewElement.XFine, 8572);
        EXPECT_EQ(env()->fields().NewElement.YFine, 6500);
        EXPECT_EQ(env()->fields().NewElement.TipoAzione, KindLine);
        EXPECT_EQ(S.ModifyButton, 105);
    }
}

// In mode 1 with a latency of 700 ms, the end-point edit 106 steps once after each full period. At
// 699 ms nothing has moved. At 700 ms there is one step. After 1400 ms more there are three steps,
// 3 × 50 = 150 units, while the start point never moves.
TEST_F(EnvironmentTablesTest, TheRepetitionStepsInTheChosenDirectionEachPeriod) {
    open(1);
    // Set after opening, so that the repetition reads 700 ms rather than the 1000 ms set in SetUp.
    useSwitches({.latencyMs = 700});
    struct Case {
        int chosen;
        int dx, dy;
    };
    const Case cases[] = {{1, -50, 0}, {2, 50, 0}, {3, 0, -50}, {4, 0, 50}, {0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        env()->endEditInProgress();
        S.ElementButton = 0;
        env()->TastoDisegno_Click(101);
        direction = c.chosen;
        env()->TastoDisegno_Click(106);
        ASSERT_EQ(S.ModifyButton, 106);
        auto s = script();
        s.advance(699).call([] {
            EXPECT_EQ(env()->fields().NewElement.XFine, 8572);
            EXPECT_EQ(env()->fields().NewElement.YFine, 6500);
        });
        s.advance(1).call([&] {
            EXPECT_EQ(env()->fields().NewElement.XFine, 8572 + c.dx);
            EXPECT_EQ(env()->fields().NewElement.YFine, 6500 + c.dy);
        });
        s.advance(1400).call([&] {
            EXPECT_EQ(env()->fields().NewElement.XFine, 8572 + 3 * c.dx);
            EXPECT_EQ(env()->fields().NewElement.YFine, 6500 + 3 * c.dy);
            EXPECT_EQ(env()->fields().NewElement.XInizio, 5572);
            EXPECT_EQ(env()->fields().NewElement.YInizio, 3500);
        });
        s.run();
    }
    // Ends the last repetition so that no timer keeps running after the test.
    env()->endEditInProgress();
}

namespace {
// Builds a line record with a line width of 1 and every other field at its default value, so that
// tests can compare whole records.
DrawingAction lineAt(int x1, int y1, int x2, int y2) {
    DrawingAction a;
    a.TipoAzione = KindLine;
    a.XInizio = x1, a.YInizio = y1, a.XFine = x2, a.YFine = y2;
    a.SpessLinea = 1;
    return a;
}
// DrawingCodeToLoad must be set before LoadDrawingActions is called, since the load reads it. The
// stored actions then come back in LoadedActions.
ActionArray storedSnapshot(std::int32_t code) {
    S.DrawingCodeToLoad = code;
    LoadDrawingActions();
    return S.LoadedActions;
}
}  // namespace

// Runs once as a copy (1) and once as a move (2). Each run selects line b with a rectangle, shifts
// the active object's copy of it by 50, and commits with command 117.
TEST_F(EnvironmentTablesTest, CommittingTheObjectAppendsItAndAMoveRemovesWhatWasSelected) {
    open(3);
    for (int copyOrMove : {1, 2}) {
        SCOPED_TRACE(copyOrMove == 1 ? "copy" : "move");
        DrawingAction spot;
        spot.TipoAzione = KindFill;
        spot.XCentro = spot.YCentro = 7000;
        spot.FlagPienoVuoto = 2;
        const DrawingAction a = lineAt(100, 100, 200, 200), b = lineAt(1000, 1000, 2000, 2000),
                            c = lineAt(5000, 5000, 6000, 6000);
        // Four actions follow the unused slot 0; the fill called spot is the fourth.
        S.ActionList = {DrawingAction{}, a, b, c, spot};
        S.ActionCount = 4;
        // The rectangle from 900 to 2100 encloses only b, which runs from 1000 to 2000. Line a
        // lies below it and c above it.
        ASSERT_TRUE(SelectByRectangle(env()->fields().Selection, 900, 900, 2100, 2100));
        S.ActiveObjectActions[1].XInizio += 50;
        S.ActiveObjectActions[1].XFine += 50;
        DrawingAction moved = b;
        moved.XInizio += 50, moved.XFine += 50;
        S.ObjectCopyOrMove = i16(copyOrMove);
        const std::int32_t code = S.UndoCode;
        env()->TastoDisegno_Click(117);
        DrawingAction marker = spot;
        marker.FlagPienoVuoto = 1;  // a move takes every fill as its marker
        // A copy appends the moved line and keeps everything else: 5 actions. A move removes b,
        // turns the fill into its one-pixel marker and appends the moved line: 4 actions.
        const ActionArray want = copyOrMove == 1 ? ActionArray{DrawingAction{}, a, b, c, spot, moved}
                                                 : ActionArray{DrawingAction{}, a, c, marker, moved};
        EXPECT_EQ(S.ActionCount, i32(want.size() - 1));
        EXPECT_EQ(S.ActionList, want);
        EXPECT_EQ(S.ObjectMode, 0);
        // The streamed text reads front() and is only evaluated when the check fails, which
        // happens only when the list is not empty.
        EXPECT_TRUE(systemMessages_.empty()) << systemMessages_.front().text.toStdString();
        // Each successful commit stores one snapshot under the next undo code. Reading that
        // snapshot back must give exactly the list in memory.
        EXPECT_EQ(S.UndoCode, code + 1);
        EXPECT_EQ(storedSnapshot(code + 1), want);
        // After a copy the object stays selected; after a move it does not.
        EXPECT_EQ(env()->fields().Selection.SelectedActionCount, copyOrMove == 1 ? 1 : 0);
        EXPECT_EQ(env()->scanState().ScanPosition, 117);
        EXPECT_EQ(env()->windowTitle(), S.EnvironmentTitle + "  #  COMANDO: « Fissa le modifiche sul Disegno »");
    }
}

// Starts a line and a move on it, then commits while the move is still running. The commit ends
// the move, stores the element and clears both the element and the edit commands.
TEST_F(EnvironmentTablesTest, CommitEndsAMoveStillRunningOnTheElement) {
    open(3);
    env()->TastoDisegno_Click(101);
    env()->TastoDisegno_Click(113);
    ASSERT_EQ(S.ModifyButton, 113);
    ASSERT_TRUE(env()->frame(113)->isVisible());
    env()->TastoDisegno_Click(117);
    EXPECT_EQ(S.ModifyButton, 0);
    EXPECT_EQ(S.ElementButton, 0);
    EXPECT_FALSE(env()->frame(113)->isVisible());
    EXPECT_EQ(env()->frame(113)->colour(), colours::Green);
    EXPECT_EQ(S.ActionCount, 1);
    DrawingAction stored = lineAt(5572, 3500, 8572, 6500);
    // The opening's line width of 2 and its white zone colour are stored with the element. The
    // test's lineAt helper uses width 1, so these fields are overwritten.
    stored.SpessLinea = 2;  // the line width and zone colour of the opening
    stored.ColZona = colours::White;
    EXPECT_EQ(S.ActionList[1], stored);
    EXPECT_EQ(env()->scanState().ScanPosition, 117);
}

// Checks the limit of 32767 actions, the largest 16-bit number. When the limit would be passed,
// the commit reports an error, leaves the list unchanged, and stores no snapshot: UndoCode stays
// at 1000000.
TEST_F(EnvironmentTablesTest, NoElementIsAddedBeyondTheLast16BitNumber) {
    open(3);
    // Slot 0 plus 32767 actions, so the list is already full.
    S.ActionList.assign(32768, lineAt(1, 1, 2, 2));
    S.ActionCount = 32767;
    env()->TastoDisegno_Click(101);
    env()->TastoDisegno_Click(117);
    ASSERT_EQ(systemMessages_.size(), 1u);
    // The message names section 1490, the one that refuses the new element.
    EXPECT_TRUE(systemMessages_[0].text.startsWith("ERRORE 6/1490")) << systemMessages_[0].text.toStdString();
    EXPECT_EQ(S.ActionCount, 32767);
    EXPECT_EQ(S.ActionList.size(), 32768u);
    EXPECT_EQ(S.UndoCode, 1000000);

    // The object part counts the actions it would add.
    systemMessages_.clear();
    S.ElementButton = 0;
    S.ActionList.assign(32767, lineAt(1, 1, 2, 2));
    // 32766 actions plus the two in the object would come to 32768. The commit is refused under
    // its own section, 1202, before anything is added.
    S.ActionCount = 32766;
    S.ObjectMode = 1;
    S.ActiveObjectActions = {DrawingAction{}, lineAt(3, 3, 4, 4), lineAt(5, 5, 6, 6)};
    S.ActiveObjectActionCount = 2;
    S.ObjectCopyOrMove = 1;
    env()->TastoDisegno_Click(117);
    ASSERT_EQ(systemMessages_.size(), 1u);
    EXPECT_TRUE(systemMessages_[0].text.startsWith("ERRORE 6/1202")) << systemMessages_[0].text.toStdString();
    EXPECT_EQ(S.ActionCount, 32766);
    EXPECT_EQ(S.UndoCode, 1000000);
}

// Two commits store snapshots 1000001 and 1000002. The undo timeline then picks a step. The step
// is confirmed in a message box, and the snapshot for that step is loaded in place of the current
// list.
TEST_F(EnvironmentTablesTest, UndoAsksAndLoadsTheChosenSnapshotExactly) {
    open(3);
    env()->TastoDisegno_Click(101);
    env()->TastoDisegno_Click(117);
    const ActionArray first = S.ActionList;
    env()->TastoDisegno_Click(103);
    env()->TastoDisegno_Click(117);
    ASSERT_EQ(S.ActionCount, 2);
    ASSERT_EQ(S.UndoCode, 1000002);
    // The timeline returns step 1, which maps to code 1000001, the first commit.
    toolDialogs().showUndoTimeline = [] { return 1; };
    auto s = script();
    // The click blocks on the question. The scripted space and enter keys answer it, and the check
    // on the message runs before they do.
    s.call([] { env()->TastoDisegno_Click(118); })
        .call([] {
            EXPECT_EQ(S.MessageText, "Recupero precedente Disegno?");
            EXPECT_EQ(S.MessageKind, 2);
            EXPECT_EQ(S.MessageDefaultButton, 3);
        })
        .space()
        .enter();
    s.run();
    EXPECT_EQ(S.UndoStep, 1);
    EXPECT_EQ(S.DrawingCodeToLoad, 1000001);
    EXPECT_EQ(S.ActionCount, 1);
    EXPECT_EQ(S.ActionList, first);
    EXPECT_EQ(S.UndoCode, 1000002);  // the later snapshot stays
    // Without the timeline, undo beeps.
    toolDialogs().showUndoTimeline = nullptr;
    const int beeps = beepCount();
    env()->TastoDisegno_Click(118);
    EXPECT_EQ(beepCount(), beeps + 1);
    EXPECT_EQ(S.ActionCount, 1);
    // Step 0: the empty drawing, its list emptied.
    toolDialogs().showUndoTimeline = [] { return 0; };
    // Step 0 loads nothing. It empties the list down to slot 0 and still keeps the latest undo
    // code.
    script().call([] { env()->TastoDisegno_Click(118); }).space().enter().run();
    EXPECT_EQ(S.ActionCount, 0);
    EXPECT_EQ(S.ActionList.size(), 1u);
    EXPECT_EQ(S.UndoCode, 1000002);
}

// An arc is drawn, and its shape edit 110 is opened as a re-edit of action 1. The cancel command
// 118 then clears the element, the edit and both re-edit markers.
TEST_F(EnvironmentTablesTest, CancelOfAnEditOnAnElementReturnsTheScanToTheEditCommand) {
    open(3);
    env()->TastoDisegno_Click(102);
    // The scan is moved by hand to 110 before clicking, so that the scan is on the edit's button
    // when the cancel runs.
    env()->scanState().ScanPosition = 110;
    env()->HighlightCurrentButton();
    env()->TastoDisegno_Click(110);
    ASSERT_EQ(S.ModifyButton, 110);
    S.ReEditFlag = 1;
    env()->fields().ReEditedAction = 1;
    env()->TastoDisegno_Click(118);
    EXPECT_EQ(S.ElementButton, 0);
    EXPECT_EQ(S.ModifyButton, 0);
    EXPECT_EQ(S.ReEditFlag, 0);
    EXPECT_EQ(env()->fields().ReEditedAction, 0);
    EXPECT_EQ(env()->scanState().ScanPosition, 110);
    EXPECT_EQ(env()->defaultButton(), env()->button(110));
    EXPECT_TRUE(env()->frame(110)->isVisible());
    EXPECT_EQ(env()->frame(110)->colour(), colours::Green);
    EXPECT_FALSE(env()->frame(102)->isVisible());  // the element's command gives way to the edit's
    // The temporary picture of the cancelled element is removed from the canvas.
    EXPECT_FALSE(env()->canvas()->hasTemporary());
}

// The script presses enter on the confirmation. The window must still exist afterwards, and the
// error section must be close's own, 1278.
TEST_F(EnvironmentTablesTest, CloseAsksWithItsWholeText) {
    open(3);
    auto s = script();
    s.call([] { env()->TastoDisegno_Click(133); })
        .call([] {
            // The lines of the message are separated by carriage returns, not newlines.
            EXPECT_EQ(S.MessageText,
                      "E' stata richiesta l'USCITA dal Disegno Attivo.\rATTENZIONE!\rTutte le modifiche finora "
                      "effettuate saranno\rPERSE se non sono state salvate!\rPremere «OK» per continuare o "
                      "«Annulla»\rper abbandonare!");
            EXPECT_EQ(S.MessageKind, 2);
            EXPECT_EQ(S.MessageDefaultButton, 3);
        })
        .enter();
    s.run();
    ASSERT_TRUE(env());
    EXPECT_EQ(S.ErrorSection, 1278);
}

// A line from (1000, 1000) to (2000, 2000) is selected as the object, in mode 4. One key step runs
// under each object edit. The saved bounds change only when the command is pressed again to end
// the edit. Command 111 moves the minimum corner, 112 moves the maximum corner, and 113 moves
// both.
TEST_F(EnvironmentTablesTest, EndingAnObjectEditTakesTheObjectsNewBoxAsTheAnchor) {
    struct Case {
        int button;
        Qt::Key key;
        int minX, minY, maxX, maxY;
    };
    const Case cases[] = {
        {111, Qt::Key_Right, 1050, 1000, 2000, 2000},
        {111, Qt::Key_Up, 1000, 950, 2000, 2000},
        {112, Qt::Key_Right, 1000, 1000, 2050, 2000},
        {112, Qt::Key_Up, 1000, 1000, 2000, 1950},
        {113, Qt::Key_Right, 1050, 1000, 2050, 2000},
        {113, Qt::Key_Down, 1000, 1050, 2000, 2050},
    };
    open(4);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.button << " key " << c.key);
        S.ActionList = {DrawingAction{}, lineAt(1000, 1000, 2000, 2000)};
        S.ActionCount = 1;
        // The rectangle from 0 to 3000 encloses the whole line.
        ASSERT_TRUE(SelectByRectangle(env()->fields().Selection, 0, 0, 3000, 3000));
        // Cleared before each case, so a key left from an earlier case does not change how this
        // one is handled.
        env()->fields().RefusedKeyCode = 0;
        env()->TastoDisegno_Click(c.button);
        ASSERT_EQ(S.ModifyButton, c.button);
        auto s = script();
        s.key(c.key);
        s.run();
        EXPECT_EQ(S.SavedBoundsMinX, 1000);  // not yet
        EXPECT_EQ(S.SavedBoundsMaxY, 2000);
        env()->TastoDisegno_Click(c.button);  // the command again ends it
        EXPECT_EQ(S.ModifyButton, 0);
        EXPECT_EQ(S.SavedBoundsMinX, c.minX);
        EXPECT_EQ(S.SavedBoundsMinY, c.minY);
        EXPECT_EQ(S.SavedBoundsMaxX, c.maxX);
        EXPECT_EQ(S.SavedBoundsMaxY, c.maxY);
        // Ending the edit also sets the object's step to 100 on both axes.
        EXPECT_EQ(env()->fields().Selection.ObjectStepX, 100);
        EXPECT_EQ(env()->fields().Selection.ObjectStepY, 100);
        // Leaves object mode so that the next case selects afresh.
        S.ObjectMode = 0;
    }
}

namespace {
// The smallest rectangle of the picture holding the colour.
QRect extentOf(const QImage& image, VbColour colour, const QRect& within) {
    // Each matching pixel is merged into r as a 1-by-1 rectangle. The result is the bounding box,
    // and an empty QRect when the colour never occurs within the area.
    QRect r;
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x)
            if (fromArgb32(image.pixel(x, y)) == colour) r |= QRect(x, y, 1, 1);
    return r;
}
// Counts runs of consecutive rows that contain the colour. Two lines of text separated by blank
// rows give 2, however many pixel rows each line fills.
int rowsWith(const QImage& image, VbColour colour) {
    int runs = 0;
    bool inside = false;
    for (int y = 0; y < image.height(); ++y) {
        bool ink = false;
        // Stops at the first matching pixel, since one is enough to mark the row.
        for (int x = 0; x < image.width() && !ink; ++x) ink = fromArgb32(image.pixel(x, y)) == colour;
        if (ink && !inside) ++runs;
        inside = ink;
    }
    return runs;
}
}  // namespace

// Draws a text element while it is still being written. The text shows on the composed image
// inside a dotted black frame, and the drawing's persistent image stays unchanged.
TEST_F(EnvironmentTablesTest, ATextInProgressShowsItsLinesInsideADottedBlackFrame) {
    open(3);
    DrawingAction t;
    t.TipoAzione = KindText;
    t.XInizio = 1500, t.YInizio = 1000, t.XFine = 9000, t.YFine = 4000;
    t.ColLinea = colours::Blue;
    t.NomeFont = "Arial";
    t.SizeFont = 20;
    t.Corsivo = 2;
    t.Grassetto = 2;
    // The lines are 1-based with an empty slot 0. Each line but the last ends in a carriage
    // return.
    S.TextLines = {QString(), QString("Ab") + QChar(13), QString("Cd") + QChar(13), QString("Ef")};
    S.TextLineCount = 2;  // the third line is not part of the text
    S.TextLineSpacing = 300;
    S.ElementButton = 128;
    env()->fields().NewElement = t;
    env()->TracciaElementoAttivo();
    PictureSurface* c = env()->canvas();
    const QImage shown = c->composedImage();
    // The frame's bottom edge sits at row 3700, not at YFine 4000.
    const QRect frame(QPoint(c->pixelColumn(1500), c->pixelRow(1000)), QPoint(c->pixelColumn(9000), c->pixelRow(3700)));
    EXPECT_EQ(extentOf(shown, colours::Black, shown.rect()), frame);
    // Dotted: about every other pixel of its top edge is black.
    int black = 0;
    for (int x = frame.left(); x <= frame.right(); ++x) black += fromArgb32(shown.pixel(x, frame.top())) == colours::Black;
    // Between one third and two thirds of the top edge is black. This accepts a dotted line and
    // rejects both a solid line and a missing one.
    EXPECT_GT(black, frame.width() / 3);
    EXPECT_LT(black, frame.width() * 2 / 3);
    // Two lines of blue text from the frame's top-left corner, nothing of the third.
    EXPECT_EQ(rowsWith(shown, colours::Blue), 2);
    const QRect ink = extentOf(shown, colours::Blue, shown.rect());
    EXPECT_GE(ink.left(), frame.left());
    // The text begins within a few pixels of the frame's top-left corner.
    EXPECT_LT(ink.left(), frame.left() + 4);
    EXPECT_GE(ink.top(), frame.top());
    EXPECT_LT(ink.top(), frame.top() + 8);
    // The drawing itself is untouched.
    EXPECT_EQ(extentOf(c->persistentImage(), colours::Blue, shown.rect()), QRect());
    S.ElementButton = 0;
}

TEST_F(EnvironmentTablesTest, ALongFolderNameGivesWayInTheCaptionAndTheCommandStaysWhole) {
    // "Cartella dei disegni della classe terza" repeated four times and trimmed: a name too long
    // for the caption.
    const QString name = QString("Cartella dei disegni della classe terza ").repeated(4).trimmed();
    S.ActiveFolderName = name;
    open(3);
    const QString head = "«VELPO»  -  AMBIENTE  DI  DISEGNO  #  Cartella Attiva: « ";
    const QString tail = "   [ 0042 ] »   #  COMANDO: « Primitiva Linea »";
    ASSERT_EQ(env()->windowTitle(), head + name + tail);
    // The window draws its caption with the span of the folder name given: it starts at the length
    // of head and runs for the length of the name. This is the only part of the caption allowed to
    // give way. The caption must therefore differ from one drawn without that span.
    EXPECT_EQ(env()->captionImage(),
              Form::captionImage(env()->windowTitle(), env()->captionRect().size(), head.size(), name.size()));
    EXPECT_NE(env()->captionImage(), Form::captionImage(env()->windowTitle(), env()->captionRect().size()));
    const QImage img = snapshot(env(), "drawing-environment-long-folder");
    // The command part and the folder code must both appear in full in the rendered caption.
    EXPECT_TRUE(test::captionHoldsWhole(img, env(), "  #  COMANDO: « Primitiva Linea »"));
    EXPECT_TRUE(test::captionHoldsWhole(img, env(), "[ 0042 ] »"));
}

// The scan is stopped in each mode and the edit 105 is clicked with no element. The click beeps
// and is refused. The scan starts again only in modes 1 and 2.
TEST_F(EnvironmentTablesTest, ARefusalStartsTheScanAgainOnlyInTheAutomaticModes) {
    for (int mode : {1, 2, 3, 4}) {
        SCOPED_TRACE(mode);
        if (mode > 1) {
            startAnotherRun();
            openDatabases();
        }
        open(mode);
        env()->StopScanning();
        ASSERT_EQ(env()->scanState().ScanRunning, 0);
        const int beeps = beepCount();
        env()->TastoDisegno_Click(105);  // nothing to edit
        EXPECT_EQ(beepCount(), beeps + 1);
        EXPECT_EQ(env()->scanState().ScanRunning, mode <= 2 ? 1 : 0);
    }
}

// With the chooser cleared, the start-point edit cannot open. It reports the error under section
// 1212, 105's own section, ends the edit, keeps the line as the element and leaves the scan
// running.
TEST_F(EnvironmentTablesTest, WithoutTheDirectionChooserAnEditIsReportedAndEnds) {
    open(1);
    toolDialogs().chooseDirection = nullptr;
    env()->TastoDisegno_Click(101);
    env()->TastoDisegno_Click(105);
    ASSERT_EQ(systemMessages_.size(), 1u);
    EXPECT_EQ(systemMessages_[0].text, "ERRORE: Assenza di un FILE necessario sul DISCO  in USO! (53/1212)");
    EXPECT_EQ(S.ModifyButton, 0);
    EXPECT_EQ(S.ElementButton, 101);
    EXPECT_EQ(env()->scanState().ScanRunning, 1);
}

// A left press on the window beeps and starts nothing.
TEST_F(EnvironmentTablesTest, AMouseClickOnTheWindowOnlyBeeps) {
    open(3);
    const int beeps = beepCount();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(500, 300), QPointF(500, 300), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(env(), &press);
    EXPECT_EQ(beepCount(), beeps + 1);
    EXPECT_EQ(S.ElementButton, 0);
}

// Finds the crosshair picture among the canvas's children, checks where it starts, then follows it
// through a fill and two arrow keys.
TEST_F(EnvironmentTablesTest, TheCrosshairIsAPictureOfSixteenHundredthsOfTheCanvasAroundItsPoint) {
    open(4);
    PictureBox* cross = nullptr;
    for (PictureBox* p : env()->canvas()->findChildren<PictureBox*>())
        if (p->picturePath() == ":/pictures/crosshair.svg") cross = p;
    ASSERT_TRUE(cross);
    // It passes mouse events through, so clicks reach whatever lies beneath it.
    EXPECT_EQ(cross->geometry(), QRect(705, 3, 32, 32));  // (10575, 45) in canvas units
    EXPECT_TRUE(cross->testAttribute(Qt::WA_TransparentForMouseEvents));
    DrawingAction line;
    line.TipoAzione = KindLine;
    S.ActionList = {DrawingAction{}, line};
    S.ActionCount = 1;
    // The crosshair is shown around the fill point. Its picture is placed with its corner at
    // (6842, 4770) in canvas units, which is 230 less than the centre on each axis.
    env()->TastoDisegno_Click(114);
    EXPECT_TRUE(cross->isVisible());
    EXPECT_EQ(cross->geometry(), QRect(456, 318, 32, 32));  // (6842, 4770)
    script().key(Qt::Key_Right).key(Qt::Key_Down).run();
    // Each arrow adds the move step of 50 to the fill point.
    EXPECT_EQ(env()->crosshairPlace(), QPointF(6892, 4820));
    // 6892 × 943 / 14144 is about 459.5, shown at pixel column 459, and 4820 × 667 / 10000 is
    // about 321.5, shown at pixel row 321.
    EXPECT_EQ(cross->geometry(), QRect(459, 321, 32, 32));
}

// In modes 1 and 2 the repetition of the end-point edit steps right once. The select switch
// (enter) then reopens the chooser. Choosing 4 steps down on the next period; choosing 5 ends the
// edit, turns its frame green and resumes the scan.
TEST_F(EnvironmentTablesTest, TheSelectSwitchPausesTheRepetitionAndAsksAgainInModesOneAndTwo) {
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        if (mode > 1) {
            startAnotherRun();
            openDatabases();
        }
        chooserOpened = 0;
        useSwitches({.latencyMs = 1000});
        open(mode);
        env()->TastoDisegno_Click(101);
        direction = 2;
        env()->TastoDisegno_Click(106);
        ASSERT_EQ(chooserOpened, 1);
        auto s = script();
        // One period of 1000 ms moves the end point right by 50, from 8572 to 8622.
        s.advance(1000).call([] { EXPECT_EQ(env()->fields().NewElement.XFine, 8622); });
        s.call([this] { direction = 4; }).enter().call([this] {
            EXPECT_EQ(chooserOpened, 2);
            EXPECT_EQ(S.ModifyButton, 106);
        });
        s.advance(1000).call([] {
            // XFine stays at 8622 while YFine moves down by 50, from 6500 to 6550.
            EXPECT_EQ(env()->fields().NewElement.XFine, 8622);
            EXPECT_EQ(env()->fields().NewElement.YFine, 6550);
        });
        s.call([this] { direction = 5; }).enter().call([this] {
            EXPECT_EQ(chooserOpened, 3);
            EXPECT_EQ(S.ModifyButton, 0);
            EXPECT_EQ(env()->frame(106)->colour(), colours::Green);
            EXPECT_EQ(env()->scanState().ScanRunning, 1);
        });
        s.run();
    }
}

// Tries every edit command from 105 to 113 against each element, both with and without an active
// object. An edit the element accepts becomes the running edit and its frame turns red; a refused
// edit beeps and sets nothing.
TEST_F(EnvironmentTablesTest, EachEditCommandAcceptsTheElementsItWorksOn) {
    open(4);
    // Element 0 stands for no element; the rest are command indices of element kinds.
    const int elements[] = {0, 101, 102, 103, 104, 114, 120, 128, 129};
    // The rule being checked, in short: the line ends (105, 106) need a line; the arc edits (107
    // to 109) need an arc; the shape edit (110) takes an arc or an ellipse; the size edits (111,
    // 112) take the object, an arc, a rectangle, an ellipse or the selection rectangle; the move
    // (113) takes the object or any element.
    auto accepts = [](int button, int element, bool object) {
        switch (button) {
        case 105:
        case 106: return element == 101;
        case 107:
        case 108:
        case 109: return element == 102;
        case 110: return element == 102 || element == 104;
        case 111:
        case 112: return object || element == 102 || element == 103 || element == 104 || element == 120;
        default: return object || element != 0;  // 113
        }
    };
    for (int button = 105; button <= 113; ++button) {
        for (int element : elements) {
            for (bool object : {false, true}) {
                SCOPED_TRACE(testing::Message() << button << " on " << element << (object ? " with the object" : ""));
                S.ModifyButton = 0;
                S.ElementButton = i16(element);
                S.ObjectMode = object ? 1 : 0;
                const int beeps = beepCount();
                env()->TastoDisegno_Click(button);
                const bool accepted = accepts(button, element, object);
                EXPECT_EQ(S.ModifyButton, accepted ? button : 0);
                EXPECT_EQ(beepCount(), beeps + (accepted ? 0 : 1));
                if (accepted) {
                    EXPECT_EQ(env()->frame(button)->colour(), colours::Red);
                }
                // Hides the frame so the next case starts with no visible edit frame.
                env()->frame(button)->hide();
            }
        }
    }
    S.ModifyButton = S.ElementButton = S.ObjectMode = 0;
}

// An object's fill is drawn with the canvas draw width set to 1 and then to 6. Both times the
// marker is an 8-by-8 blue outline around the point's pixel, filled with red one pixel inside, so
// the width left behind has no effect.
TEST_F(EnvironmentTablesTest, AnActiveObjectsFillIsShownAsAOnePixelMarkerWhateverWidthTheCanvasWasLeftWith) {
    open(3);
    PictureSurface* c = env()->canvas();
    DrawingAction fill;
    fill.TipoAzione = KindFill;
    fill.XCentro = 6000, fill.YCentro = 4500;
    fill.ColLinea = colours::Blue;
    fill.ColZona = colours::Red;
    fill.FlagPienoVuoto = 1;
    S.ObjectMode = 1;
    S.ActiveObjectActions = {DrawingAction{}, fill};
    S.ActiveObjectActionCount = 1;
    for (int width : {1, 6}) {
        SCOPED_TRACE(width);
        c->setDrawWidth(width);  // as the last element drawn left it
        env()->TracciaElementoAttivo();
        const QImage shown = c->composedImage();
        // A disc of 3.3 pixels round the point's pixel, its outline one pixel wide.
        const QRect disc(QPoint(c->pixelColumn(6000) - 4, c->pixelRow(4500) - 4),
                         QPoint(c->pixelColumn(6000) + 3, c->pixelRow(4500) + 3));
        EXPECT_EQ(extentOf(shown, colours::Blue, shown.rect()), disc);
        // The red fill lies exactly one pixel inside the blue outline.
        EXPECT_EQ(extentOf(shown, colours::Red, shown.rect()), disc.adjusted(1, 1, -1, -1));
    }
}
