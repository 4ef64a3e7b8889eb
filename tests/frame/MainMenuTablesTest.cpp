// The main menu as a user sees and works it: its buttons, labels and places, the active folder's
// caption and file, and what each button does with each answer of the windows it opens.
#include "LabelLookup.h"
#include "frame/MenuGenerale.h"
#include "frame/QuadroMessaggi.h"
#include "frame/ScreenSwitch.h"
#include "frame/State.h"
#include "platform/Application.h"
#include "platform/Database.h"
#include "platform/Error.h"
#include "platform/Twips.h"
#include "support/AppFixture.h"

#include <QCoreApplication>
#include <QCursor>
#include <QFile>
#include <QMouseEvent>

using namespace velpo;
using velpo::test::findForm;
using velpo::test::labelWithText;

namespace {
// Character 13, used to join the lines of a message text in the form the program builds them.
const QChar CR(13);
// Null when the topmost form is not a message box.
QuadroMessaggi* box() { return qobject_cast<QuadroMessaggi*>(Form::topForm()); }
// Returns the one visible frame among 101..105. With none visible it returns 0, and with two
// visible it returns -2, so a broken highlight never matches a button index.
int highlighted(const MenuGenerale* m) {
    int shown = 0, count = 0;
    for (int i = 101; i <= 105; ++i)
        if (m->frame(i)->isVisible()) shown = i, ++count;
    return count == 1 ? shown : -count;
}
// The warning that Disegno shows when no folder is active: five lines joined by CR.
const QString NoFolderMessage = QStringList{"ATTENZIONE!", "Non esiste alcuna Cartella Attiva!", "E' impossibile disegnare!",
                                            "E' necessario scegliere prima una Cartella!", "Premere «OK» per proseguire!"}
                                    .join(CR);
}  // namespace

class MainMenuTablesTest : public velpo::test::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        installWithTestSwitches();
    }
    // The mode is set before openMainMenu because the opening depends on it; for example, only
    // mode 4 marks a default button.
    MenuGenerale* openMenu(int mode) {
        S.OperatingMode = std::int16_t(mode);
        auto* m = static_cast<MenuGenerale*>(openMainMenu());
        m->showFullScreenFixed();
        return m;
    }
    // Inserts a row into CartelleDisegni of the open drawings database, with the code and name
    // bound as parameters.
    void addFolder(int code, const char* name) {
        S.DrawingsDatabase->exec("INSERT INTO CartelleDisegni (CodiceCartella, NomeCartella) VALUES (?, ?)",
                                 {code, QString::fromUtf8(name)});
    }
    // Truncates the active-folder file and writes the bytes as given. A failed open stops only
    // this helper.
    void writeFolderFile(const QByteArray& content) {
        QFile f(activeFolderFilePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }
};

TEST_F(MainMenuTablesTest, ButtonsLabelsAndPlacesAsLaidOut) {
    MenuGenerale* m = openMenu(3);
    EXPECT_EQ(m->windowTitle(), "VELPO - Menù Generale");
    // Sizes are given in twips: 15270 by 11145 twips divided by 15 gives 1018 by 743 pixels.
    EXPECT_EQ(m->clientArea()->size(), QSize(15270 / 15, 11145 / 15));
    EXPECT_EQ(m->backColour(), colours::Teal);
    EXPECT_EQ(m->font(), classicFont("Times New Roman", 12));
    struct Button {
        int index;
        double left;
        const char *caption, *picture;
    };
    const Button buttons[] = {
        {101, 405, "Disegno", ":/pictures/menu-draw.svg"},
        {102, 3495, "Cartelle", ":/pictures/menu-folders.svg"},
        {103, 6585, "Informazioni", ":/pictures/menu-info.svg"},
        {104, 9690, "Configurazioni", ":/pictures/menu-settings.svg"},
        {105, 12780, "Esci", ":/pictures/menu-exit.svg"},
    };
    for (const Button& b : buttons) {
        SCOPED_TRACE(b.caption);
        PictureButton* pb = m->button(b.index);
        ASSERT_TRUE(pb);
        EXPECT_EQ(pb->caption(), QString::fromUtf8(b.caption));
        EXPECT_EQ(pb->picturePath(), b.picture);
        // Each frame starts 45 twips left of and above its button and is 90 twips wider and
        // taller, leaving a 45-twip border on every side. For Disegno, the button is at 405,270
        // and 2070x1050, and its frame is at 360,225 and 2160x1140.
        EXPECT_EQ(pb->geometry(), twipsRect(b.left, 270, 2070, 1050));
        EXPECT_EQ(m->frame(b.index)->geometry(), twipsRect(b.left - 45, 225, 2160, 1140));
        EXPECT_EQ(pb->font(), classicFont("Arial", 12.75, true));
        EXPECT_EQ(pb->index(), b.index);
    }
    // Only indices 101..105 have a button.
    EXPECT_EQ(m->button(100), nullptr);
    EXPECT_EQ(m->button(106), nullptr);

    Label* heading = labelWithText(m, "CARTELLA ATTIVA:");
    ASSERT_TRUE(heading);
    EXPECT_EQ(heading->geometry(), twipsRect(375, 1575, 3075, 375));
    EXPECT_EQ(heading->palette().color(QPalette::WindowText), QColor(255, 255, 0));
    // The heading fills no background, so its yellow text is drawn on the menu's teal.
    EXPECT_FALSE(heading->autoFillBackground());
    EXPECT_EQ(heading->alignment(), Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_EQ(heading->font(), classicFont("Times New Roman", 15.75, true));

    Label* folder = m->activeFolderCaption();
    EXPECT_EQ(folder->geometry(), twipsRect(3480, 1575, 11430, 375));
    EXPECT_EQ(folder->palette().color(QPalette::WindowText), QColor(0, 0, 0));
    EXPECT_EQ(folder->palette().color(QPalette::Window), QColor(255, 255, 255));
    EXPECT_TRUE(folder->autoFillBackground());
    // Unlike the heading, the caption is a boxed white field with black text.
    EXPECT_EQ(folder->frameStyle(), QFrame::Box | QFrame::Plain);
    EXPECT_EQ(folder->font(), classicFont("Times New Roman", 12.75, true));

    // The title is found by its resource path. Any other picture that takes strong focus is taken
    // to be the top strip, and both must be found.
    bool title = false, strip = false;
    for (QWidget* c : m->findChildren<QWidget*>()) {
        auto* p = dynamic_cast<PictureBox*>(c);
        if (!p) continue;
        if (p->picturePath() == ":/pictures/title-velpo.svg") {
            title = true;
            EXPECT_EQ(p->geometry(), twipsRect(3525, 3075, 8220, 2040));
        } else if (p->focusPolicy() == Qt::StrongFocus) {
            strip = true;
            EXPECT_EQ(p->geometry(), twipsRect(0, 0, 15360, 75));
        }
    }
    EXPECT_TRUE(title);
    EXPECT_TRUE(strip);
}

TEST_F(MainMenuTablesTest, TheActiveFolderCaptionShowsTheNameAndAtLeastFourDigits) {
    // Codes are padded with zeros to at least four digits, and wider codes are shown in full: 7
    // gives "[ 0007 ]" and 12345 gives "[ 12345 ]". Three blanks separate the name from the
    // bracket, and an empty name leaves only those blanks.
    const std::tuple<const char*, int, const char*> cases[] = {
        {"Animali", 7, "Animali   [ 0007 ] "},   {"Case", 12, "Case   [ 0012 ] "},
        {"Mare", 1, "Mare   [ 0001 ] "},        {"X", 999, "X   [ 0999 ] "},
        {"Y", 9999, "Y   [ 9999 ] "},           {"Zoo", 12345, "Zoo   [ 12345 ] "},
        {"", 3, "   [ 0003 ] "},                {"·Disegni Generale", 1, "·Disegni Generale   [ 0001 ] "},
    };
    for (const auto& [name, code, caption] : cases)
        EXPECT_EQ(activeFolderCaption(QString::fromUtf8(name), code), QString::fromUtf8(caption)) << code;
    // The file lives in the Stato folder under the installation root.
    EXPECT_EQ(activeFolderFilePath(), root() + "/Stato/CartellaVelpo.Crt");
}

TEST_F(MainMenuTablesTest, TheFirstNumberOfTheFileIsRead) {
    struct Case {
        QByteArray content;
        std::optional<int> value;
    };
    // At most nine digits are accepted after an optional sign, and leading zeros count towards
    // that limit. So "123456789" and "000000001" parse, while "1234567890" and "0000000001" give
    // nothing. Letters after the digits end the number ("12abc" gives 12), but letters before them
    // refuse it ("x12").
    const Case cases[] = {
        {"12", 12},          {" 12 \r\n", 12},     {"+5", 5},          {"-3", -3},
        {"12abc", 12},       {"abc", std::nullopt}, {"", std::nullopt}, {"-", std::nullopt},
        {"+", std::nullopt}, {"123456789", 123456789}, {"1234567890", std::nullopt},
        {"000000001", 1},    {"0000000001", std::nullopt}, {"\t7\n", 7}, {"0", 0},
        {"-123456789", -123456789}, {"-1234567890", std::nullopt}, {"x12", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content.toStdString());
        // Every content is checked twice: parsed from memory, then read back from the written
        // file.
        EXPECT_EQ(parseActiveFolderFile(c.content), c.value);
        writeFolderFile(c.content);
        EXPECT_EQ(readActiveFolderFile(activeFolderFilePath()), c.value);
    }
    // In a file only the first word counts, whatever blank parts it from the next.
    const std::pair<QByteArray, std::optional<int>> files[] = {
        {"5 6", 5},   {"5\t6", 5}, {"\f\v\r\n 8\n9", 8}, {"  \n  ", std::nullopt},
        {"12345678901234567", std::nullopt}, {"4\r\n", 4},
    };
    // A file of 17 digits gives nothing, the same limit that applies in memory.
    for (const auto& [content, value] : files) {
        SCOPED_TRACE(content.toStdString());
        writeFolderFile(content);
        EXPECT_EQ(readActiveFolderFile(activeFolderFilePath()), value);
    }
    // Any run of blanks of each kind before the number is skipped, however long.
    for (char blank : {' ', '\t', '\r', '\n', '\f', '\v'}) {
        SCOPED_TRACE(int(blank));
        // For example, twenty tabs, then "7", a tab and "8" gives 7.
        writeFolderFile(QByteArray(20, blank) + "7" + blank + "8");
        EXPECT_EQ(readActiveFolderFile(activeFolderFilePath()), 7);
    }
    QFile::remove(activeFolderFilePath());
    // A missing file is not read as empty. readActiveFolderFile throws VbError 53, with the path
    // in the description.
    try {
        readActiveFolderFile(activeFolderFilePath());
        ADD_FAILURE() << "no error for a missing file";
    } catch (const VbError& e) {
        EXPECT_EQ(e.number(), 53);
        EXPECT_EQ(e.description(), "File non trovato: " + activeFolderFilePath());
    }
}

TEST_F(MainMenuTablesTest, OpeningHighlightsDisegnoAndRestoresTheFolder) {
    addFolder(12, "Animali");
    struct Case {
        const char* name;
        int activeBefore;  // a folder already active: the file is not read
        QByteArray file;   // empty: no file
        int code;
        const char* caption;
    };
    // Folder 12 exists and folder 7 does not. A code read from the file is kept only when the
    // drawings database holds it, and 0 or a negative code leaves no folder active.
    const Case cases[] = {
        {"active already", 12, " 7 \r\n", 12, "Animali   [ 0012 ] "},
        {"file naming a folder", 0, " 12 \r\n", 12, "Animali   [ 0012 ] "},
        {"file naming no folder", 0, " 7 \r\n", 0, ""},
        {"file holding 0", 0, " 0 \r\n", 0, ""},
        {"file holding a negative code", 0, "-12", 0, ""},
        {"no file", 0, "", 0, ""},
    };
    // Each case runs in all four modes, so opening behaves the same in every mode apart from mode
    // 4's default button.
    for (int mode = 1; mode <= 4; ++mode)
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << ", " << c.name);
            Form::unloadAll();
            S.ActiveFolderCode = c.activeBefore;
            S.ActiveFolderName = c.activeBefore ? "Animali" : "";
            if (c.file.isEmpty()) QFile::remove(activeFolderFilePath());
            else writeFolderFile(c.file);
            S.OperatingMode = std::int16_t(mode);
            auto* m = new MenuGenerale;
            // Showing all five frames and setting the position to 104 beforehand proves that
            // AttivaMenùGenerale resets both to Disegno, rather than finding them that way.
            for (int i = 101; i <= 105; ++i) m->frame(i)->show();
            m->scanState().ScanPosition = 104;
            m->AttivaMenùGenerale();
            // Opening ends with ErrorSection at 2790.
            EXPECT_EQ(S.ErrorSection, 2790);
            m->show();
            EXPECT_EQ(highlighted(m), 101);
            EXPECT_EQ(m->scanState().ScanPosition, 101);
            EXPECT_EQ(m->frame(101)->colour(), colours::Green);
            EXPECT_EQ(m->defaultButton(), mode == 4 ? m->button(101) : nullptr);
            EXPECT_EQ(S.ActiveFolderCode, c.code);
            EXPECT_EQ(m->activeFolderCaption()->text(), QString::fromUtf8(c.caption));
            if (c.code) {
                EXPECT_EQ(S.ActiveFolderName, "Animali");
            }
            EXPECT_TRUE(systemMessages_.empty());
            m->unload();
        }
}

TEST_F(MainMenuTablesTest, AFolderThatCannotBeLookedUpIsReportedInItsSection) {
    writeFolderFile(" 12 \r\n");
    // Dropping the folder table makes the lookup of code 12 fail.
    S.DrawingsDatabase->exec("DROP TABLE CartelleDisegni");
    auto* m = new MenuGenerale;
    m->AttivaMenùGenerale();
    ASSERT_EQ(systemMessages_.size(), 1u);
    // The message carries the section after a slash, as in "/2710: ".
    EXPECT_TRUE(systemMessages_[0].text.contains("/2710: ")) << systemMessages_[0].text.toStdString();
    EXPECT_TRUE(systemMessages_[0].text.endsWith("Premere il Tasto «OK» per CONTINUARE! "));
    EXPECT_EQ(S.ErrorSection, 2710);  // left at the failing step
    EXPECT_EQ(S.ActiveFolderCode, 0);
    EXPECT_EQ(m->activeFolderCaption()->text(), "");
    m->unload();
}

TEST_F(MainMenuTablesTest, DisegnoWithoutAFolderWarnsAndResumesTheScanInTheAutomaticModes) {
    for (int mode = 1; mode <= 4; ++mode) {
        SCOPED_TRACE(mode);
        Form::unloadAll();
        QFile::remove(activeFolderFilePath());
        MenuGenerale* m = openMenu(mode);
        // Beeps are counted inside the first step, once the menu is up, so the opening's own
        // sounds are excluded.
        int beeps = 0;
        script()
            .call([&] {
                beeps = beepCount();
                QCursor::setPos(300, 300);
                // The scan is stopped before the click, as the select switch would stop it.
                m->StopScanning();
                m->TastoMenùVelpo_Click(101);
            })
            .call([&] {
                ASSERT_TRUE(box());
                EXPECT_EQ(S.MessageText, NoFolderMessage);
                EXPECT_EQ(S.MessageKind, 1);
                EXPECT_EQ(S.MessageDefaultButton, 1);
                EXPECT_EQ(QCursor::pos(), QPoint(10000, 10000));  // parked off the screen
                EXPECT_EQ(beepCount(), beeps + 2);                // the menu's own and the box's
                // Answering through the box's button 102 closes it and returns to the menu.
                box()->Click(102);
            })
            .call([&] {
                EXPECT_EQ(Form::topForm(), m);
                // Only the automatic modes 1 and 2 restart the scan after the warning.
                EXPECT_EQ(m->scanState().ScanRunning, mode <= 2 ? 1 : 0);
                EXPECT_EQ(S.ErrorSection, 2490);
            })
            .run();
    }
}

TEST_F(MainMenuTablesTest, CartelleTakesTheChosenRowsCodeAndTheStoredName) {
    addFolder(12, "Animali");
    addFolder(5, "Stored");
    struct Case {
        const char* row;
        int code;
        const char* name;
        const char* report;  // an error's start, or nothing
    };
    // The code comes from the last bracketed number in the row. For code 5, which is stored, the
    // expected name is the stored "Stored", not the row's text. An unknown code takes the row's
    // text before the bracket with its outer blanks trimmed, keeping inner ones ("Nuova
    // cartella"). A row without a valid number raises error 13 in section 2400 and keeps folder 7
    // "Prima".
    const Case cases[] = {
        {"Animali                                 [0012]", 12, "Animali", nullptr},
        {"Shown                                   [0005]", 5, "Stored", nullptr},  // the row's name wins
        {"  Nuova   cartella                      [0033]", 33, "Nuova   cartella", nullptr},
        {"A [1] B                                 [0012]", 12, "Animali", nullptr},  // the last bracket
        {"Tre                                     [ 0003 ] ", 3, "Tre", nullptr},
        {"", 7, "Prima", nullptr},  // left without a choice: the folder stays
        {"Senza numero", 7, "Prima", "ERRORE 13/2400: "},
        {"Lettere                                 [00a1]", 7, "Prima", "ERRORE 13/2400: "},
    };
    // Clears any chooser left registered before each case registers its own.
    registerListChooser(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        Form::unloadAll();
        systemMessages_.clear();
        S.ActiveFolderCode = 7;
        S.ActiveFolderName = "Prima";
        int kind = 0, subMode = 0, calls = 0;
        // The chooser records the list kind and sub-mode it was asked for, and answers with the
        // case's row.
        registerListChooser([&] {
            kind = S.ListKind;
            subMode = S.ListSubMode;
            ++calls;
            S.ChosenListItem = QString::fromUtf8(c.row);
        });
        MenuGenerale* m = openMenu(3);
        script().call([m] { m->TastoMenùVelpo_Click(102); }).run();
        // One click shows the list exactly once, asking for kind 2 and sub-mode 2.
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(kind, 2);
        EXPECT_EQ(subMode, 2);
        EXPECT_EQ(S.ActiveFolderCode, c.code);
        EXPECT_EQ(S.ActiveFolderName, QString::fromUtf8(c.name));
        // The caption is rebuilt from whatever is active afterwards, even when nothing changed.
        EXPECT_EQ(m->activeFolderCaption()->text(), activeFolderCaption(QString::fromUtf8(c.name), c.code));
        if (c.report) {
            ASSERT_EQ(systemMessages_.size(), 1u);
            EXPECT_EQ(systemMessages_[0].text, QString::fromUtf8(c.report) + CR + "Tipo non corrispondente" + CR + CR +
                                                   "Premere il Tasto «OK» per CONTINUARE! ");
            EXPECT_EQ(S.ErrorSection, 2400);
        } else {
            EXPECT_TRUE(systemMessages_.empty());
            EXPECT_EQ(S.ErrorSection, 2490);
        }
    }
}

TEST_F(MainMenuTablesTest, CartelleShowsWhatIsActiveAfterTheListAndRestartsOnlyTheAutomaticScan) {
    struct Case {
        int mode, select, key;
        bool restarts;
    };
    // In mode 2 the select switch is Space, because select is set to 2 for that case.
    const Case cases[] = {{1, 1, Qt::Key_Return, true}, {2, 2, Qt::Key_Space, true}, {3, 1, Qt::Key_Return, false},
                          {4, 1, Qt::Key_Return, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Form::unloadAll();
        S.ActiveFolderCode = 7;
        S.ActiveFolderName = "Prima";
        // The list deletes the active folder and is left without a choice.
        registerListChooser([] {
            S.ActiveFolderCode = 0;
            S.ActiveFolderName.clear();
            S.ChosenListItem.clear();
        });
        useSwitches({.select = c.select});
        MenuGenerale* m = openMenu(c.mode);
        auto s = script();
        // Each mode reaches button 102 its own way: one scan tick in modes 1 and 2, the scan
        // switch in mode 3, and Right in mode 4.
        if (c.mode <= 2) s.advance(1000);
        else if (c.mode == 3) s.space();
        else s.key(Qt::Key_Right);
        s.call([m] { EXPECT_EQ(highlighted(m), 102); }).key(c.key).call([&] {
            EXPECT_EQ(m->activeFolderCaption()->text(), "");
            EXPECT_EQ(m->scanState().ScanRunning, c.restarts ? 1 : 0);
        });
        // A further tick moves on to 103 only where the scan was restarted.
        if (c.restarts) s.advance(1000).call([m] { EXPECT_EQ(highlighted(m), 103); });
        s.run();
    }
}

TEST_F(MainMenuTablesTest, EsciWritesTheCodeBetweenBlanksClosesTheDatabasesAndEnds) {
    // Code 0 is written as well, as " 0 \r\n", and 12345 keeps all five digits.
    for (int code : {0, 1, 12, 12345}) {
        SCOPED_TRACE(code);
        // Esci closes the databases and ends the program, so each code starts another run and
        // reopens them.
        startAnotherRun();
        openDatabases();
        QFile::remove(activeFolderFilePath());
        S.ActiveFolderCode = code;
        MenuGenerale* m = openMenu(3);
        script().call([m] { m->TastoMenùVelpo_Click(105); }).run();
        EXPECT_TRUE(ended_);
        EXPECT_EQ(programExitStatus(), 0);
        QFile f(activeFolderFilePath());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The file holds the code between single blanks, followed by CR LF; for example, 12 gives
        // " 12 \r\n".
        EXPECT_EQ(f.readAll(), " " + QByteArray::number(code) + " \r\n");
        EXPECT_FALSE(S.DrawingsDatabase->isOpen());
        EXPECT_FALSE(S.ObjectsDatabase->isOpen());
        EXPECT_FALSE(S.ConfigDatabase->isOpen());
        EXPECT_TRUE(systemMessages_.empty());
    }
}

TEST_F(MainMenuTablesTest, AClickOnTheBackgroundOnlyBeeps) {
    MenuGenerale* m = openMenu(1);
    script()
        .call([&] {
            const int beeps = beepCount();
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(500, 500), QPointF(500, 500), Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            // A press at 500,500 lands on the background, away from every button. It gives one
            // beep, the menu stays on top and the mode-1 scan keeps running.
            QCoreApplication::sendEvent(m, &press);
            EXPECT_EQ(beepCount(), beeps + 1);
            EXPECT_EQ(Form::topForm(), m);
            EXPECT_EQ(m->scanState().ScanRunning, 1);
        })
        .run();
}

TEST_F(MainMenuTablesTest, TheOtherButtonsReplaceTheMenuWithTheirScreen) {
    struct Case {
        int index;
        const char* screen;
    };
    const Case cases[] = {{103, "velpo::VisualizzaInformazioni"}, {104, "velpo::ConfigurazioniGenerali"},
                          {101, "velpo::AmbienteDisegno"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        Form::unloadAll();
        // A folder is made active so that Disegno opens the drawing screen instead of warning.
        S.ActiveFolderCode = 1;
        S.ActiveFolderName = "·Disegni Generale";
        MenuGenerale* m = openMenu(3);
        script()
            .call([m, &c] { m->TastoMenùVelpo_Click(c.index); })
            .call([m, &c] {
                // The menu must be unloaded, not just hidden, and the new screen must be on top
                // with the default mouse pointer.
                EXPECT_TRUE(m->isUnloaded());
                ASSERT_TRUE(Form::topForm());
                EXPECT_STREQ(Form::topForm()->metaObject()->className(), c.screen);
                EXPECT_EQ(mousePointer(), MousePointer::Default);
                EXPECT_EQ(S.ErrorSection, 2490);
            })
            .run();
        EXPECT_TRUE(systemMessages_.empty());
    }
}
