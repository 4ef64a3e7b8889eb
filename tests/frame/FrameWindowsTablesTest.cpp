// The frame's other windows by their texts and places (loading screen, progress window,
// information screen), the information screen's keys, the screen switch, the caption that tool
// dialogs write, and every picture the frame shows.
#include "frame/BaseVuoto.h"
#include "frame/MenuGenerale.h"
#include "frame/Resources.h"
#include "frame/ScreenSwitch.h"
#include "frame/State.h"
#include "frame/ToolCaption.h"
#include "frame/VideaAvanzamento.h"
#include "frame/VisualizzaInformazioni.h"
#include "platform/Application.h"
#include "platform/Error.h"
#include "platform/System.h"
#include "platform/Twips.h"
#include "support/AppFixture.h"

#include <QFile>

using namespace velpo;
using velpo::test::findForm;

namespace {
// Children in findChildren order; the layout tests pair them by index with their tables, so that
// order matters.
std::vector<Label*> labels(QWidget* w) {
    std::vector<Label*> r;
    for (QWidget* c : w->findChildren<QWidget*>())
        if (auto* l = dynamic_cast<Label*>(c)) r.push_back(l);
    return r;
}
std::vector<PictureBox*> pictures(QWidget* w) {
    std::vector<PictureBox*> r;
    for (QWidget* c : w->findChildren<QWidget*>())
        if (auto* p = dynamic_cast<PictureBox*>(c)) r.push_back(p);
    return r;
}
// The first picture box showing the given path, or null.
PictureBox* pictureOf(QWidget* w, const QString& path) {
    for (PictureBox* p : pictures(w))
        if (p->picturePath() == path) return p;
    return nullptr;
}
// Palettes hold QColor while the tables hold VbColour; this converts for the comparison.
QColor colour(VbColour c) { return toQColor(c); }
}  // namespace

class FrameWindowsTablesTest : public velpo::test::AppFixture {};

TEST_F(FrameWindowsTablesTest, TheLoadingScreenAsLaidOut) {
    // Built without being shown, so only its layout is checked.
    BaseVuoto w;
    EXPECT_EQ(w.windowTitle(), "VELPO");
    EXPECT_FALSE(w.hasCaptionBar());
    EXPECT_EQ(w.backColour(), colours::Teal);
    EXPECT_EQ(w.cursor().shape(), Qt::WaitCursor);
    struct Picture {
        const char* path;
        double left, top, width, height;
    };
    // Left, top, width and height in twips, turned into a pixel rectangle by twipsRect.
    const Picture shown[] = {{":/pictures/title-velpo.svg", 4110, 390, 6840, 1680},
                             {":/pictures/title-velpo-2.svg", 4080, 2100, 7155, 1650},
                             {":/pictures/hourglass.svg", 6638, 4455, 1875, 1860}};
    // Exactly these three pictures, nothing more.
    EXPECT_EQ(pictures(&w).size(), 3u);
    for (const Picture& p : shown) {
        PictureBox* b = pictureOf(&w, p.path);
        ASSERT_TRUE(b) << p.path;
        EXPECT_EQ(b->geometry(), twipsRect(p.left, p.top, p.width, p.height)) << p.path;
    }
    struct Text {
        const char* text;
        double left, top, width, height, points;
        bool bold;
        VbColour fore;
    };
    const Text texts[] = {
        {"  ATTENDERE: Programma «VELPO» in caricamento!  ", 3398, 6615, 8535, 420, 15.75, true, colours::Yellow},
        {"VELPO", 3908, 7905, 7500, 400, 12, true, colours::White},
        {"Programma di disegno a scansione", 3908, 8355, 7500, 400, 12, false, colours::White},
        {"per chi usa uno o due sensori", 3908, 8805, 7500, 400, 12, false, colours::White},
        {"oppure cinque tasti.", 3908, 9255, 7500, 400, 12, false, colours::White},
    };
    const std::vector<Label*> all = labels(&w);
    // Exactly five labels, so no table row goes unchecked and no extra label slips in.
    ASSERT_EQ(all.size(), std::size(texts));
    for (std::size_t i = 0; i < all.size(); ++i) {
        const Text& t = texts[i];
        SCOPED_TRACE(t.text);
        Label* l = all[i];
        EXPECT_EQ(l->text(), QString::fromUtf8(t.text));
        EXPECT_EQ(l->geometry(), twipsRect(t.left, t.top, t.width, t.height));
        EXPECT_EQ(l->font(), classicFont("Arial", t.points, t.bold));
        EXPECT_EQ(l->alignment(), Qt::AlignCenter);
        EXPECT_EQ(l->palette().color(QPalette::WindowText), colour(t.fore));
        // No label paints its own background.
        EXPECT_FALSE(l->autoFillBackground());
    }
    // waitLabel is the first label, the yellow loading notice.
    EXPECT_EQ(w.waitLabel(), all[0]);
}

TEST_F(FrameWindowsTablesTest, TheProgressWindowAsLaidOutAndFilled) {
    // Made on the heap; unload below ends it.
    auto* w = new VideaAvanzamento;
    EXPECT_EQ(w->windowTitle(), " Programma «VELPO» - Visualizzazione avanzamento procedura");
    EXPECT_EQ(w->backColour(), colours::LightGrey);
    EXPECT_EQ(w->font(), classicFont("Arial", 12, true));
    Label* m = w->message();
    EXPECT_EQ(m->text(), "ATTENDERE !");
    EXPECT_EQ(m->geometry(), twipsRect(240, 345, 8415, 360));
    EXPECT_EQ(m->alignment(), Qt::AlignCenter);
    EXPECT_EQ(m->font(), classicFont("Times New Roman", 15, true));
    EXPECT_EQ(m->palette().color(QPalette::WindowText), colour(colours::Black));
    EXPECT_EQ(m->palette().color(QPalette::Window), colour(colours::LightGrey));
    EXPECT_EQ(m->frameStyle(), QFrame::Box | QFrame::Plain);
    EXPECT_EQ(w->progressBox()->geometry(), twipsRect(240, 720, 8412, 420));
    EXPECT_EQ(w->cancelButton()->caption(), "Annulla");
    EXPECT_EQ(w->cancelButton()->picturePath(), ":/pictures/progress-cancel.svg");
    EXPECT_EQ(w->cancelButton()->geometry(), twipsRect(8835, 135, 1440, 1005));
    EXPECT_EQ(w->cancelButton()->font(), classicFont("Arial", 12, true));
    // Only the text form fills the window; any other leaves it as loaded.
    w->showModeless();
    // At this scale 15 twips make one pixel: 10425 × 1305 twips is 695 × 87.
    EXPECT_EQ(w->clientArea()->size(), QSize(10425 / 15, 1305 / 15));
    S.ProgressTextOnly = 0;
    S.ProgressText = "Ricerca";
    // With ProgressTextOnly at 0 the call leaves the text, the bar and the colours as loaded.
    w->AvanzamentoProcesso();
    EXPECT_EQ(m->text(), "ATTENDERE !");
    EXPECT_TRUE(w->progressBox()->isVisible());
    EXPECT_EQ(m->palette().color(QPalette::Window), colour(colours::LightGrey));
    S.ProgressTextOnly = 1;
    // With 1 the message shows ProgressText on a yellow filled background and the bar hides.
    w->AvanzamentoProcesso();
    EXPECT_EQ(m->text(), "Ricerca");
    EXPECT_FALSE(w->progressBox()->isVisible());
    EXPECT_EQ(m->palette().color(QPalette::Window), colour(colours::Yellow));
    EXPECT_EQ(m->palette().color(QPalette::WindowText), colour(colours::Black));
    EXPECT_TRUE(m->autoFillBackground());
    EXPECT_EQ(m->frameStyle(), QFrame::Box | QFrame::Plain);
    w->unload();
    // The notice sets the call variables and takes the window away at its end.
    S.ProgressStep = 9;
    S.ProgressTextOnly = 0;
    {
        // The notice shows the window modally for as long as it lives; its destructor at the
        // block's end takes it away.
        ProgressNotice n("ATTENDERE: prova");
        EXPECT_EQ(S.ProgressTextOnly, 1);
        EXPECT_EQ(S.ProgressText, "ATTENDERE: prova");
        EXPECT_EQ(S.ProgressStep, 0);
        EXPECT_EQ(Form::topForm(), n.window());
        EXPECT_EQ(n.window()->windowModality(), Qt::ApplicationModal);
        EXPECT_TRUE(n.window()->isVisible());
        // The notice hides Annulla.
        EXPECT_TRUE(n.window()->cancelButton()->isHidden());
        EXPECT_EQ(n.window()->focusWidget(), n.window());  // the keys go to the window, which takes them all
    }
    EXPECT_EQ(Form::topForm(), nullptr);
}

TEST_F(FrameWindowsTablesTest, TheProgressWindowTakesEveryKey) {
    auto* w = new VideaAvanzamento;
    // Each code, down to a plain character code, is zeroed by both handlers, so no key passes the
    // window.
    for (int code : {key::Enter, key::Space, key::F6, key::Escape, key::Right, 65}) {
        int k = code;
        w->KeyDown(k, 0);
        EXPECT_EQ(k, 0) << code;
        int a = code;
        w->KeyPress(a);
        EXPECT_EQ(a, 0) << code;
    }
    w->unload();
}

class InformationScreenTablesTest : public velpo::test::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        install();
        openDatabases();
        useSwitches({.mode = 1, .latencyMs = 1000});
        // The menu's caption must then read "Animali   [ 0007 ] ", the code padded to four digits.
        S.ActiveFolderCode = 7;
        S.ActiveFolderName = "Animali";
    }
    static void open() {
        auto* menu = static_cast<MenuGenerale*>(openMainMenu());
        menu->showFullScreenFixed();
        // Button 103 of the main menu opens the information screen.
        menu->TastoMenùVelpo_Click(103);
    }
    static VisualizzaInformazioni* screen() { return findForm<VisualizzaInformazioni>(); }
};

TEST_F(InformationScreenTablesTest, TheScreenAsLaidOut) {
    script().call([] { open(); }).run();
    VisualizzaInformazioni* w = screen();
    ASSERT_TRUE(w);
    EXPECT_EQ(informationDocumentPath(), root() + "/Sistema/Informazioni.rtf");
    // 15270 × 11145 twips at 15 twips a pixel is 1018 × 743.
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
    EXPECT_EQ(heading->geometry(), twipsRect(1620, 4080, 12075, 450));
    EXPECT_EQ(heading->palette().color(QPalette::Window), colour(colours::Yellow));
    EXPECT_EQ(heading->palette().color(QPalette::WindowText), colour(colours::Black));
    EXPECT_EQ(heading->frameStyle(), QFrame::Box | QFrame::Plain);
    EXPECT_EQ(heading->alignment(), Qt::AlignCenter);
    EXPECT_EQ(heading->font(), classicFont("Times New Roman", 15.75, true));
    RichTextBox* box = w->documentBox();
    EXPECT_EQ(box->geometry(), twipsRect(1620, 4530, 12075, 6390));
    EXPECT_EQ(box->font(), classicFont("Times New Roman", 12, true));
    // The document takes focus only by click and can be selected but not edited.
    EXPECT_EQ(box->focusPolicy(), Qt::ClickFocus);
    EXPECT_EQ(box->textInteractionFlags(), Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    EXPECT_EQ(box->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    EXPECT_EQ(box->textCursor().position(), 0);  // the document shows from its start
    EXPECT_EQ(w->focusWidget(), w);  // the window holds the focus, not the document
    EXPECT_EQ(w->scanState().ScanRunning, 0);
}

TEST_F(InformationScreenTablesTest, TheKeysOfTheScreenOutsideAndInsideTheDocument) {
    struct Case {
        bool inBox;
        int key;
        bool leaves, beeps;
    };
    // On the window, Return, Enter, Space and Escape go back to the menu and other keys are
    // ignored without a beep. Inside the document only Return leaves; letters, Space and digits
    // beep without changing the text, while Tab, Escape and Down neither leave nor beep.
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
        Form::unloadAll();
        int beeps = 0;
        QString text;
        script()
            .call([] { open(); })
            .call([&] {
                ASSERT_TRUE(screen());
                // Focus goes into the document only for the inside cases.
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
                    // The text must be unchanged whatever the key.
                    EXPECT_EQ(screen()->documentBox()->toPlainText(), text);
                    EXPECT_EQ(screen()->documentBox()->hasFocus() || !c.inBox, true);
                }
            })
            .run();
    }
}

TEST_F(InformationScreenTablesTest, ADocumentOfAnotherFormatIsReportedWithItsPath) {
    // A document that starts as RTF but does not complete.
    writeFileAtomically(informationDocumentPath(), "{\\rtf1 incompleto");
    script().call([] { open(); }).run();
    ASSERT_EQ(systemMessages_.size(), 1u);
    const QString text = systemMessages_[0].text;
    // Reported as error 321 in section 2400 with the standard heading, followed by the file's
    // path.
    EXPECT_TRUE(text.startsWith("ERRORE 321/2400: " + QString(QChar(13)) + "Formato di file non valido: " +
                                informationDocumentPath()))
        << text.toStdString();
    // The screen is not left open and the menu stays.
    EXPECT_EQ(screen(), nullptr);
    EXPECT_TRUE(findForm<MenuGenerale>());
}

class ScreenSwitchTablesTest : public velpo::test::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        install();
        openDatabases();
        useSwitches({.latencyMs = 1000});
    }
};

TEST_F(ScreenSwitchTablesTest, AScreenThatIsNotThereBeepsAndTheAutomaticScanGoesOn) {
    // No screen is registered under 99.
    const auto missing = static_cast<ScreenKind>(99);
    EXPECT_FALSE(screenAvailable(missing));
    EXPECT_TRUE(screenAvailable(ScreenKind::MainMenu));
    for (int mode = 1; mode <= 4; ++mode) {
        SCOPED_TRACE(mode);
        Form::unloadAll();
        S.OperatingMode = std::int16_t(mode);
        auto* menu = static_cast<MenuGenerale*>(openMainMenu());
        script()
            .call([&] {
                menu->showFullScreenFixed();
                menu->StopScanning();
                const int beeps = beepCount();
                switchScreen(menu, missing);
                EXPECT_EQ(beepCount(), beeps + 1);
                EXPECT_FALSE(menu->isUnloaded());
                // The failed switch beeps, keeps the menu and restarts the automatic scan in modes
                // 1 and 2 only.
                EXPECT_EQ(menu->scanState().ScanRunning, mode <= 2 ? 1 : 0);
                // From no screen there is nothing to restart or keep.
                switchScreen(nullptr, missing);  // from nowhere: the beep alone
                EXPECT_EQ(beepCount(), beeps + 2);
            })
            .run();
    }
}

TEST_F(ScreenSwitchTablesTest, TheSwitchShowsTheNewScreenUnderTheHourglassThenUnloadsTheOld) {
    S.OperatingMode = 1;
    MousePointer during = MousePointer::Default;
    Form* made = nullptr;
    // The factory records the pointer while it runs, to show the hourglass is on during the build.
    registerScreen(static_cast<ScreenKind>(98), [&] {
        during = mousePointer();
        made = openMainMenu();
        return made;
    });
    auto* menu = static_cast<MenuGenerale*>(openMainMenu());
    script()
        .call([&] {
            menu->showFullScreenFixed();
            switchScreen(menu, static_cast<ScreenKind>(98));
            EXPECT_EQ(during, MousePointer::Hourglass);
            EXPECT_EQ(mousePointer(), MousePointer::Default);
            // The old menu goes only after the new screen is built and shown, with its scan
            // stopped.
            EXPECT_TRUE(menu->isUnloaded());
            EXPECT_EQ(menu->scanState().ScanRunning, 0);
            EXPECT_EQ(Form::topForm(), made);
            EXPECT_TRUE(made->isVisible());
        })
        .run();
    // A screen that fails to open leaves the pointer as it was before and the old screen on show.
    registerScreen(static_cast<ScreenKind>(97), [] () -> Form* { throw VbError(53, "File non trovato"); });
    Form::unloadAll();
    auto* second = static_cast<MenuGenerale*>(openMainMenu());
    script()
        .call([&] {
            second->showFullScreenFixed();
            // The opening error is not reported here but passes out of switchScreen to the caller.
            EXPECT_THROW(switchScreen(second, static_cast<ScreenKind>(97)), VbError);
            EXPECT_EQ(mousePointer(), MousePointer::Default);
            EXPECT_FALSE(second->isUnloaded());
            EXPECT_EQ(Form::topForm(), second);
        })
        .run();
}

TEST_F(ScreenSwitchTablesTest, TheListChooserIsCalledWhereThereIsOne) {
    registerListChooser(nullptr);
    const int beeps = beepCount();
    // With no chooser the call returns false and beeps once.
    EXPECT_FALSE(chooseFromList());
    EXPECT_EQ(beepCount(), beeps + 1);
    int calls = 0;
    registerListChooser([&] { ++calls; });
    // With a chooser it is called once, returns true and adds no beep.
    EXPECT_TRUE(chooseFromList());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(beepCount(), beeps + 1);
}

namespace {
// A tool dialog that closes when told.
class ToolProbe : public Form {
public:
    // A client area of 1500 × 1500 twips, 100 × 100 pixels at 15 twips each.
    ToolProbe() { setClientSizeTwips(1500, 1500); }
};
}  // namespace

TEST_F(FrameWindowsTablesTest, TheCaptionNamesTheCommandOfTheWindowInFront) {
    std::vector<QString> shown;
    setToolCommandDescriptionHandler(nullptr);
    showToolCommandDescription("nessuno");  // no environment: nothing happens
    // The second callable gives the environment's own command.
    setToolCommandDescriptionHandler([&](const QString& d) { shown.push_back(d); }, [] { return QString("Ambiente"); });
    showToolCommandDescription("Primitiva Linea");
    EXPECT_EQ(shown, std::vector<QString>{"Primitiva Linea"});
    shown.clear();
    auto* outer = new ToolProbe;
    auto* inner = new ToolProbe;
    script()
        .call([&] { showCaptionToolModal(*outer, [] { return QString("Esterno"); }); })
        .call([&] { showCaptionToolModal(*inner, [] { return QString("Interno"); }); })
        .call([&] {
            // While the dialogs are open, nothing is pushed for them.
            EXPECT_TRUE(shown.empty());
            inner->unload();
        })
        .call([&] {
            // Closing the inner dialog names the outer one's command.
            EXPECT_EQ(shown, std::vector<QString>{"Esterno"});
            outer->unload();
        })
        .run();
    // Closing the last dialog names the environment's command.
    EXPECT_EQ(shown, (std::vector<QString>{"Esterno", "Ambiente"}));
    // Without an environment's own command the caption keeps what it shows.
    shown.clear();
    setToolCommandDescriptionHandler([&](const QString& d) { shown.push_back(d); });
    auto* alone = new ToolProbe;
    script().call([&] { showCaptionToolModal(*alone, [] { return QString("Solo"); }); }).call([&] { alone->unload(); }).run();
    // With no environment callable, closing the dialog pushes nothing.
    EXPECT_TRUE(shown.empty());
    // Cleared because the handler captures the local vector by reference.
    setToolCommandDescriptionHandler(nullptr);
}

TEST_F(FrameWindowsTablesTest, EveryPictureOfTheFrameIsThere) {
    initResources();
    initResources();  // a second call changes nothing
    // Each picture must render to a non-null 64 × 64 image.
    for (const char* path : {":/pictures/menu-draw.svg", ":/pictures/menu-folders.svg", ":/pictures/menu-info.svg",
                             ":/pictures/menu-settings.svg", ":/pictures/menu-exit.svg", ":/pictures/title-velpo.svg",
                             ":/pictures/title-velpo-2.svg", ":/pictures/hourglass.svg", ":/pictures/settings-save.svg",
                             ":/pictures/settings-close.svg", ":/pictures/info-close.svg",
                             ":/pictures/progress-cancel.svg"})
        EXPECT_FALSE(renderPicture(QString::fromLatin1(path), QSize(64, 64)).isNull()) << path;
}

TEST_F(FrameWindowsTablesTest, AToolDialogOpenWhenTheProgramEndsNamesNothingAfterwards) {
    std::vector<QString> shown;
    setToolCommandDescriptionHandler([&](const QString& d) { shown.push_back(d); }, [] { return QString("Ambiente"); });
    auto* first = new ToolProbe;
    script()
        .call([&] { showCaptionToolModal(*first, [] { return QString("Primo"); }); })
        .call([] { endProgram(); })
        .run();
    EXPECT_TRUE(ended_);
    // Ending the program with a dialog open pushes no description, neither the dialog's nor the
    // environment's.
    EXPECT_TRUE(shown.empty());
    resetProgramEnding();
    // ended_ is the fixture's flag and has to be reset by hand along with the program ending.
    ended_ = false;
    auto* second = new ToolProbe;
    script()
        .call([&] { showCaptionToolModal(*second, [] { return QString("Secondo"); }); })
        .call([&] { second->unload(); })
        .run();
    // The later dialog's close names only the environment, nothing of "Primo".
    EXPECT_EQ(shown, std::vector<QString>{"Ambiente"});
    setToolCommandDescriptionHandler(nullptr);
}
