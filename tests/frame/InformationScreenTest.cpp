/*
 * Tests the information screen that button 103 of the main menu opens. The screen shows a
 * formatted document, leaves on a few keys or on Chiudi, and hands back to a main menu that is
 * scanning again. A document that cannot be loaded is reported through the system messages. The
 * fixture installs the program, opens the databases and sets folder 7, "Animali", before each
 * test, and expectScanningMenu reads that folder back from the menu caption. Most steps are queued
 * on a script with call, key or advance and only happen when run() is called.
 */
#include "LabelLookup.h"
#include "frame/BaseVuoto.h"
#include "frame/ConfigurazioniGenerali.h"
#include "frame/MenuGenerale.h"
#include "frame/QuadroMessaggi.h"
#include "frame/Resources.h"
#include "frame/ScreenSwitch.h"
#include "frame/Startup.h"
#include "frame/State.h"
#include "frame/ToolCaption.h"
#include "frame/VideaAvanzamento.h"
#include "frame/VisualizzaInformazioni.h"
#include "platform/Application.h"
#include "platform/Database.h"
#include "platform/Error.h"
#include "platform/System.h"
#include "platform/Twips.h"
#include "support/AppFixture.h"
#include "support/WindowInventory.h"

#include <QApplication>
#include <QFile>
#include <QTextBlock>
#include <QTextDocument>

using namespace velpo;
using velpo::test::findForm;
using velpo::test::labels;
using velpo::test::pictureOf;
using velpo::test::pictures;
using velpo::test::matchesGolden;

namespace {
// Returns null once the screen has closed; the tests compare against nullptr to tell that the
// screen has left.
VisualizzaInformazioni* screen() { return findForm<VisualizzaInformazioni>(); }
// Information screens that still exist, loaded or not.
int informationScreensAlive() {
    int n = 0;
    // qobject_cast gives null for any other kind of widget, so each top-level widget adds 0 or 1
    // to the count.
    for (QWidget* w : QApplication::topLevelWidgets()) n += qobject_cast<VisualizzaInformazioni*>(w) != nullptr;
    return n;
}
// Converts a colours constant so it can be compared with the QColor held in a widget palette.
QColor colour(VbColour c) { return toQColor(c); }
}  // namespace

class InformationScreenTest : public velpo::test::AppFixture {
protected:
    // The base fixture must run first. Folder code 7 and its name then produce the caption
    // "Animali   [ 0007 ] ", with the code padded to four digits.
    void SetUp() override {
        AppFixture::SetUp();
        install();
        openDatabases();
        S.ActiveFolderCode = 7;
        S.ActiveFolderName = "Animali";
    }
    // Queues the opening as a script step, so it happens when the script runs and not now. It
    // reuses a menu that is already open and makes a full-screen one only if none exists.
    void openFromMenu(velpo::test::Script& s) {
        s.call([] {
            auto* menu = findForm<MenuGenerale>();
            if (!menu) {
                menu = static_cast<MenuGenerale*>(openMainMenu());
                menu->showFullScreenFixed();
            }
            menu->TastoMenùVelpo_Click(103);
        });
    }
    // Checks the state after the screen has left: the screen is gone, the menu is the top form, it
    // shows the same folder, it is scanning, and the pointer is back to default.
    void expectScanningMenu() {
        EXPECT_EQ(screen(), nullptr);
        auto* menu = findForm<MenuGenerale>();
        ASSERT_TRUE(menu);
        EXPECT_EQ(Form::topForm(), menu);
        EXPECT_EQ(menu->activeFolderCaption()->text(), "Animali   [ 0007 ] ");
        EXPECT_EQ(menu->scanState().ScanRunning, 1);
        EXPECT_EQ(mousePointer(), MousePointer::Default);
    }
    // Opens the screen from a main menu made for it.
    static void open() {
        // Unlike openFromMenu, this acts at once and always builds a new menu, so callers wrap it
        // in a script call.
        auto* menu = static_cast<MenuGenerale*>(openMainMenu());
        menu->showFullScreenFixed();
        menu->TastoMenùVelpo_Click(103);
    }
};

TEST_F(InformationScreenTest, ShowsTheFormattedDocumentAndEnterSpaceEscapeOrChiudiReturn) {
    // Each of the four passes closes the screen a different way, and 0 stands for a click on
    // Chiudi.
    for (int key : {int(Qt::Key_Return), int(Qt::Key_Space), int(Qt::Key_Escape), 0}) {  // 0: a click on Chiudi
        // A new script for each pass, so the open, check and close steps of one pass cannot mix
        // with those of another.
        auto s = script();
        openFromMenu(s);
        s.call([&] {
             auto* w = screen();
             ASSERT_TRUE(w);
             EXPECT_EQ(w->windowTitle(), " Progetto «VELPO» - Informazioni Programma");
             // The menu is gone while the information screen is open.
             EXPECT_EQ(findForm<MenuGenerale>(), nullptr);
             QTextDocument* doc = w->documentBox()->document();
             EXPECT_TRUE(doc->toPlainText().startsWith("VELPO – disegnare con uno o due sensori"));
             // The formatting of the document shows: a centred bold heading over left-aligned text.
             const QTextBlock heading = doc->firstBlock();
             EXPECT_TRUE(heading.blockFormat().alignment() & Qt::AlignHCenter);
             EXPECT_TRUE(heading.begin().fragment().charFormat().font().bold());
             // Block 2 is taken as body text, to show that the bold of the heading does not run
             // on.
             EXPECT_FALSE(doc->findBlockByNumber(2).begin().fragment().charFormat().font().bold());
             // The snapshot is taken in one pass only, since the screen looks the same in all
             // four.
             if (key == Qt::Key_Return) {
                 EXPECT_TRUE(test::captionShows(snapshot(w, "information-screen"), w,
                                                " Progetto «VELPO» - Informazioni Programma"));
             }
         })
            .call([key] {
                // A key of 0 is false, so this branch clicks the button instead of pressing a key.
                if (key) velpo::test::pressKey(key);
                else screen()->chiudiButton()->click();
            })
            .call([this] { expectScanningMenu(); })
            .run();
    }
}

TEST_F(InformationScreenTest, InTheDocumentLettersBeepAndEnterReturns) {
    auto s = script();
    openFromMenu(s);
    QString text;
    int beeps = 0;
    s.call([&] {
         screen()->documentBox()->setFocus();
         text = screen()->documentBox()->toPlainText();
         beeps = beepCount();
     })
        .key(Qt::Key_A)
        .space()
        .key(Qt::Key_Down)  // moves, types nothing
        .call([&] {
            ASSERT_TRUE(screen());
            // The letter and the space each beep once, and Down does not beep, which gives two
            // beeps in all.
            EXPECT_EQ(beepCount(), beeps + 2);
            // The document is read-only: neither the typed keys nor the movement change its text.
            EXPECT_EQ(screen()->documentBox()->toPlainText(), text);
        })
        .enter()
        .call([this] { expectScanningMenu(); })
        .run();
}

TEST_F(InformationScreenTest, AnUnloadableDocumentIsReportedAndTheMenuScansOn) {
    struct Case {
        const char* name;
        // The file is removed in every case and written again only when the content is not empty.
        QByteArray content;  // empty: no file at all
        QString report;
    };
    // Only the start of each report is compared. A missing file gives error 53, and text that is
    // not RTF gives error 321.
    const Case cases[] = {
        {"missing", {}, "ERRORE: Assenza di un FILE necessario sul DISCO  in USO! (53/2400)"},
        {"not rich text", "solo testo", "ERRORE 321/2400: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so the one-message check below counts only this case.
        systemMessages_.clear();
        const QString path = informationDocumentPath();
        QFile::remove(path);
        if (!c.content.isEmpty()) writeFileAtomically(path, c.content);
        auto s = script();
        openFromMenu(s);
        // A failed load shows no screen, and the menu goes straight back to scanning.
        s.call([this] { expectScanningMenu(); })
            .advance(1500)
            .call([] {
                // After the script clock advances by 1500 the scan has moved on to position 102.
                EXPECT_EQ(findForm<MenuGenerale>()->scanState().ScanPosition, 102);
                // The menu is unloaded so that the count below starts from a clean state.
                findForm<MenuGenerale>()->unload();
            })
            .run();
        // No information screen is left, not even an unloaded one.
        EXPECT_EQ(informationScreensAlive(), 0);
        ASSERT_EQ(systemMessages_.size(), 1u);
        EXPECT_TRUE(systemMessages_[0].text.startsWith(c.report)) << systemMessages_[0].text.toStdString();
    }
}

TEST_F(InformationScreenTest, TheScreenAsLaidOut) {
    useSwitches({.mode = 1, .latencyMs = 1000});
    script().call([] { open(); }).run();
    VisualizzaInformazioni* w = screen();
    ASSERT_TRUE(w);
    EXPECT_EQ(informationDocumentPath(), root() + "/Sistema/Informazioni.rtf");
    // The sizes are in twips, divided by 15 per pixel: 15270 × 11145 twips gives 1018 × 743
    // pixels.
    EXPECT_EQ(w->clientArea()->size(), QSize(15270 / 15, 11145 / 15));
    EXPECT_EQ(w->backColour(), colours::Teal);
    EXPECT_EQ(w->font(), classicFont("Times New Roman", 12, true));
    EXPECT_EQ(w->chiudiButton()->caption(), "Chiudi");
    EXPECT_EQ(w->chiudiButton()->picturePath(), ":/pictures/info-close.svg");
    EXPECT_EQ(w->chiudiButton()->geometry(), twipsRect(13830, 120, 1245, 1080));
    EXPECT_EQ(w->chiudiButton()->font(), classicFont("Arial", 12, true));
    PictureBox* title = pictureOf(w, ":/pictures/title-velpo.svg");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->geometry(), twipsRect(4020, 285, 8220, 2040));
    const std::vector<Label*> all = labels(w);
    ASSERT_EQ(all.size(), 1u);
    Label* heading = all[0];
    EXPECT_EQ(heading->text(), "I N F O R M A Z I O N I    G E N E R A L I");
    // The heading ends at y 4530 (4080 + 450), which is where the document box begins, with the
    // same left edge and width.
    EXPECT_EQ(heading->geometry(), twipsRect(1620, 4080, 12075, 450));
    EXPECT_EQ(heading->palette().color(QPalette::Window), colour(colours::Yellow));
    EXPECT_EQ(heading->palette().color(QPalette::WindowText), colour(colours::Black));
    EXPECT_EQ(heading->frameStyle(), QFrame::Box | QFrame::Plain);
    EXPECT_EQ(heading->alignment(), Qt::AlignCenter);
    EXPECT_EQ(heading->font(), classicFont("Times New Roman", 15.75, true));
    RichTextBox* box = w->documentBox();
    EXPECT_EQ(box->geometry(), twipsRect(1620, 4530, 12075, 6390));
    EXPECT_EQ(box->font(), classicFont("Times New Roman", 12, true));
    // The box can take focus only by a click, which is why the window keeps the focus at first.
    EXPECT_EQ(box->focusPolicy(), Qt::ClickFocus);
    EXPECT_EQ(box->textInteractionFlags(), Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    EXPECT_EQ(box->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    EXPECT_EQ(box->textCursor().position(), 0);  // the document shows from its start
    EXPECT_EQ(w->focusWidget(), w);  // the window holds the focus, not the document
    // The screen itself does not scan, unlike the menu it came from.
    EXPECT_EQ(w->scanState().ScanRunning, 0);
}

TEST_F(InformationScreenTest, TheKeysOfTheScreenOutsideAndInsideTheDocument) {
    useSwitches({.mode = 1, .latencyMs = 1000});
    struct Case {
        bool inBox;
        int key;
        // leaves: the screen closes back to the menu. beeps: the key sounds one beep.
        bool leaves, beeps;
    };
    const Case cases[] = {
        {false, Qt::Key_Return, true, false}, {false, Qt::Key_Enter, true, false}, {false, Qt::Key_Space, true, false},
        {false, Qt::Key_Escape, true, false}, {false, Qt::Key_A, false, false},    {false, Qt::Key_Tab, false, false},
        {false, Qt::Key_F6, false, false},    {false, Qt::Key_Right, false, false}, {false, Qt::Key_1, false, false},
        {true, Qt::Key_Return, true, false},  {true, Qt::Key_A, false, true},      {true, Qt::Key_Space, false, true},
        {true, Qt::Key_1, false, true},       {true, Qt::Key_Tab, false, false},   {true, Qt::Key_Escape, false, false},
        {true, Qt::Key_Down, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.inBox ? "in the document " : "on the window ") << c.key);
        // Unloads all forms, so each case starts from a new menu and screen.
        Form::unloadAll();
        int beeps = 0;
        QString text;
        script()
            .call([] { open(); })
            .call([&] {
                ASSERT_TRUE(screen());
                if (c.inBox) screen()->documentBox()->setFocus();
                text = screen()->documentBox()->toPlainText();
                beeps = beepCount();
            })
            .key(c.key)
            .call([&] {
                EXPECT_EQ(beepCount(), beeps + (c.beeps ? 1 : 0));
                if (c.leaves) {
                    EXPECT_EQ(screen(), nullptr);
                    ASSERT_TRUE(findForm<MenuGenerale>());
                    EXPECT_EQ(findForm<MenuGenerale>()->activeFolderCaption()->text(), "Animali   [ 0007 ] ");
                } else {
                    ASSERT_TRUE(screen());
                    EXPECT_EQ(screen()->documentBox()->toPlainText(), text);
                    // In the document the focus has to stay in the box. On the window, this check
                    // passes whatever has the focus.
                    EXPECT_EQ(screen()->documentBox()->hasFocus() || !c.inBox, true);
                }
            })
            .run();
    }
}

TEST_F(InformationScreenTest, ADocumentOfAnotherFormatIsReportedWithItsPath) {
    useSwitches({.mode = 1, .latencyMs = 1000});
    // One group is opened and never closed, which the report below counts as one missing group
    // closure.
    writeFileAtomically(informationDocumentPath(), "{\\rtf1 incompleto");
    script().call([] { open(); }).run();
    ASSERT_EQ(systemMessages_.size(), 1u);
    const QString text = systemMessages_[0].text;
    // The path, and why the reader refused the document, in brackets.
    EXPECT_EQ(text, "ERRORE 321/2400: \rFormato di file non valido: " + informationDocumentPath() +
                        " (Il documento RTF è incompleto: mancano 1 chiusure di gruppo.)\r\rPremere il Tasto «OK» "
                        "per CONTINUARE! ");
    EXPECT_EQ(screen(), nullptr);
    EXPECT_TRUE(findForm<MenuGenerale>());
}

TEST_F(InformationScreenTest, AClosedInformationScreenOpensNoSecondMenu) {
    useSwitches({.select = 1, .latencyMs = 1000});
    S.OperatingMode = 3;
    script()
        .call([] {
            auto* menu = static_cast<MenuGenerale*>(openMainMenu());
            menu->showFullScreenFixed();
            menu->TastoMenùVelpo_Click(103);
        })
        .call([] {
            auto* w = findForm<VisualizzaInformazioni>();
            ASSERT_TRUE(w);
            // Button 2 does not exist, so the screen stays loaded and no menu opens.
            w->Click(2);  // no such button
            EXPECT_FALSE(w->isUnloaded());
            EXPECT_EQ(findForm<MenuGenerale>(), nullptr);
            w->Click(1);
            EXPECT_TRUE(w->isUnloaded());
            MenuGenerale* first = findForm<MenuGenerale>();
            ASSERT_TRUE(first);
            // A second click on the unloaded screen must not open a second menu; the loop below
            // counts the loaded menus to check this.
            w->Click(1);  // gone: nothing
            EXPECT_EQ(Form::topForm(), first);
            int menus = 0;
            for (Form* f : Form::loadedForms()) menus += qobject_cast<MenuGenerale*>(f) && !f->isUnloaded();
            EXPECT_EQ(menus, 1);
        })
        .run();
}

TEST_F(InformationScreenTest, TheInformationWindow) {
    useTestSwitches();
    S.OperatingMode = 3;
    auto s = script();
    s.call([] { open(); }).call([] {
        auto* w = findForm<VisualizzaInformazioni>();
        ASSERT_TRUE(w);
        // Compares the window with the stored image "frame/information" and then closes it through
        // its return button.
        EXPECT_TRUE(matchesGolden(w, "frame/information"));
        w->TastoRitornoMenùGenerale_Click();
    });
    s.run();
}
