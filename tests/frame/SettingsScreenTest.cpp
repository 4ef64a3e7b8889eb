#include "MessageBoxHelpers.h"
#include "SettingsScreenTexts.h"
#include "frame/ConfigurazioniGenerali.h"
#include "frame/MenuGenerale.h"
#include "frame/QuadroMessaggi.h"
#include "frame/ScreenSwitch.h"
#include "frame/State.h"
#include "platform/System.h"
#include "support/AppFixture.h"

#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>

using namespace velpo;
using velpo::test::findForm;
using velpo::test::AboveRefusal;
using velpo::test::BelowRefusal;
using velpo::test::box;
using velpo::test::Confirmation;
using velpo::test::lines;
using velpo::test::UnsavedQuestion;

namespace {
ConfigurazioniGenerali* screen() { return findForm<ConfigurazioniGenerali>(); }
const QString EmptyRefusal = lines(
    {"ATTENZIONE!", "Il «Tempo Latenza Scansione» NON", "può essere vuoto!", "Premere «OK» per continuare!"});
}  // namespace

class SettingsScreenTest : public velpo::test::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        install();
        openDatabases();
    }
    // The main menu on show (a fresh one unless one is), then Configurazioni, as the user reaches the screen.
    void openFromMenu(velpo::test::Script& s) {
        s.call([] {
             auto* menu = findForm<MenuGenerale>();
             if (!menu) {
                 menu = static_cast<MenuGenerale*>(openMainMenu());
                 menu->showFullScreenFixed();
             }
             menu->TastoMenùVelpo_Click(104);
         })
            .call([] {
                ASSERT_TRUE(screen());
                EXPECT_EQ(findForm<MenuGenerale>(), nullptr);
            });
    }
    // Records the message on show and answers it with the box's button `index`.
    std::function<void()> answer(int index) {
        return [this, index] {
            ASSERT_TRUE(box()) << "no message box";
            messages.push_back(S.MessageText);
            box()->Click(index);
        };
    }
    // The window as a PNG (the test screen is the 1024 x 768 the layouts are made for).
    QImage look(QWidget* w, const QString& name) { return snapshot(w, name); }
    std::vector<QString> messages;
};

TEST_F(SettingsScreenTest, LatencyIsCheckedBeforeAnythingIsStored) {
    struct Case {
        const char* text;
        int stored;  // 0: refused
        const QString* message;
    };
    const Case cases[] = {
        {"", 0, &EmptyRefusal},     {"    ", 0, &EmptyRefusal},   {"499", 0, &BelowRefusal},
        {"0", 0, &BelowRefusal},    {"500", 500, &Confirmation},  {"5000", 5000, &Confirmation},
        {"5001", 0, &AboveRefusal}, {"9999", 0, &AboveRefusal},   {" 600", 600, &Confirmation},
        {"6 00", 600, &Confirmation}, {"0600", 600, &Confirmation}, {"60 ", 0, &BelowRefusal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        messages.clear();
        useSwitches({.mode = 1, .latencyMs = 1500});
        storeConfig("ModalitàFunzionamento", 1);
        storeConfig("TempoLatenzaScansione", 1500);
        auto s = script();
        openFromMenu(s);
        s.call([&] {
             screen()->latencyBox()->setText(QString::fromUtf8(c.text));
             screen()->OpzioneModalitàFunzionamento_Click(102);  // a second change that a refusal keeps
             screen()->TastoRegistraConfigurazioniGenerali_Click();
         })
            .call(answer(102))
            .call([&] {
                EXPECT_EQ(screen()->settingsChanged(), c.stored == 0);
                EXPECT_EQ(screen()->pendingOperatingMode(), 2);
                if (c.stored == 0) {
                    EXPECT_EQ(screen()->focusWidget(), screen()->latencyBox());
                }
                screen()->unload();
            })
            .run();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], *c.message);
        EXPECT_EQ(S.ScanLatencyMs, c.stored ? c.stored : 1500);
        EXPECT_EQ(storedConfig("TempoLatenzaScansione"), c.stored ? c.stored : 1500);
        EXPECT_EQ(storedConfig("ModalitàFunzionamento"), c.stored ? 2 : 1);
    }
}

TEST_F(SettingsScreenTest, WithThePaceHiddenAValidTypedPaceIsStoredAndAnyOtherKeepsTheStoredOne) {
    struct Case {
        const char* text;
        int stored;
    };
    const Case cases[] = {{"12", 1500}, {"", 1500},    {"    ", 1500}, {"9999", 1500},
                          {"800", 800}, {"6 00", 600},  {"5000", 5000}, {"499", 1500}};
    for (int mode : {103, 104}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << mode << " \"" << c.text << "\"");
            messages.clear();
            useSwitches({.mode = 1, .latencyMs = 1500});
            storeConfig("TempoLatenzaScansione", 1500);
            auto s = script();
            openFromMenu(s);
            s.call([&] {
                 screen()->latencyBox()->setText(QString::fromUtf8(c.text));
                 screen()->OpzioneModalitàFunzionamento_Click(mode);
                 screen()->TastoRegistraConfigurazioniGenerali_Click();
             })
                .call(answer(102))
                .call([] { screen()->unload(); })
                .run();
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0], Confirmation);
            EXPECT_EQ(S.OperatingMode, mode - 100);
            EXPECT_EQ(S.ScanLatencyMs, c.stored);
            EXPECT_EQ(storedConfig("TempoLatenzaScansione"), c.stored);
        }
    }
}

TEST_F(SettingsScreenTest, FramesAndChosenOptionFollowTheMode) {
    struct Case {
        int mode;
        bool keys, inversion, latency;
    };
    const Case cases[] = {{1, false, false, true}, {2, true, true, true}, {3, true, false, false}, {4, false, false, false}};
    auto check = [](const Case& c) {
        auto* w = screen();
        EXPECT_EQ(w->keyFrame()->isVisible(), c.keys) << c.mode;
        EXPECT_EQ(w->inversionFrame()->isVisible(), c.inversion) << c.mode;
        EXPECT_EQ(w->latencyFrame()->isVisible(), c.latency) << c.mode;
        for (int i = 101; i <= 104; ++i) {
            EXPECT_EQ(w->modeOption(i)->isChecked(), i == 100 + c.mode);
            EXPECT_EQ(w->modeOption(i)->foreColour(), i == 100 + c.mode ? colours::Red : colours::Black);
        }
    };
    // Filled from the stored mode, with nothing changed...
    for (const Case& c : cases) {
        S.OperatingMode = std::int16_t(c.mode);
        auto s = script();
        openFromMenu(s);
        s.call([&] {
             check(c);
             EXPECT_FALSE(screen()->settingsChanged());
             screen()->unload();
         })
            .run();
    }
    // ...and chosen on the screen.
    S.OperatingMode = 1;
    auto s = script();
    openFromMenu(s);
    s.call([&] {
         for (const Case& c : {cases[3], cases[1], cases[2], cases[0]}) {
             screen()->modeOption(100 + c.mode)->click();
             check(c);
         }
         EXPECT_TRUE(screen()->settingsChanged());
         screen()->unload();
     })
        .run();
}

TEST_F(SettingsScreenTest, ScreenIsFilledFromTheProgramSettings) {
    useSwitches({.mode = 2, .select = 2, .inversion = 2, .latencyMs = 2750});
    auto s = script();
    openFromMenu(s);
    s.call([this] {
         auto* w = screen();
         EXPECT_EQ(w->windowTitle(), " Programma «VELPO» - CONFIGURAZIONI GENERALI");
         EXPECT_EQ(w->latencyBox()->text(), "2750");
         EXPECT_TRUE(w->keyOption(102)->isChecked());
         EXPECT_EQ(w->keyOption(102)->foreColour(), colours::Red);
         EXPECT_EQ(w->keyOption(101)->foreColour(), colours::Black);
         EXPECT_TRUE(w->inversionOption(102)->isChecked());
         EXPECT_EQ(w->inversionOption(101)->foreColour(), colours::Black);
         EXPECT_EQ(w->modeOption(102)->text(),
                   "SCANSIONE AUTOMATICA  a  2 Tasti     (Tasto Inversione Scansione + Tasto Scelta) ");
         EXPECT_EQ(w->focusWidget(), w->latencyBox());
         EXPECT_EQ(QCursor::pos(), QPoint(512, 384));  // the middle of the 1024 x 768 screen
         EXPECT_EQ(S.SettingsFilling, 0);
         EXPECT_FALSE(w->settingsChanged());
         const QImage img = look(w, "settings-screen-mode2");
         EXPECT_TRUE(test::captionShows(img, w, " Programma «VELPO» - CONFIGURAZIONI GENERALI"));
         // The chosen mode's text shows red on white.
         const QRect chosen = test::placeInWindow(w->modeOption(102));
         bool red = false;
         for (int x = chosen.left(); x < chosen.right() && !red; ++x)
             for (int y = chosen.top(); y < chosen.bottom() && !red; ++y) red = img.pixelColor(x, y) == QColor(255, 0, 0);
         EXPECT_TRUE(red);
         // Every option of a group changes only its own pending choice.
         w->keyOption(101)->click();
         w->inversionOption(101)->click();
         EXPECT_TRUE(w->settingsChanged());
         EXPECT_EQ(w->keyOption(101)->foreColour(), colours::Red);
         EXPECT_EQ(w->keyOption(102)->foreColour(), colours::Black);
         w->TastoRegistraConfigurazioniGenerali_Click();
     })
        .call(answer(102))
        .call([] { screen()->unload(); })
        .run();
    EXPECT_EQ(S.SelectKey, 1);
    EXPECT_EQ(S.ScanKey, 2);
    EXPECT_EQ(S.ScanInversionMode, 1);
    EXPECT_EQ(storedConfig("TastoScelta"), 1);
    EXPECT_EQ(storedConfig("TastoScansione"), 2);
    EXPECT_EQ(storedConfig("TipoInversioneScansione"), 1);
    EXPECT_EQ(storedConfig("TempoLatenzaScansione"), 2750);
}

TEST_F(SettingsScreenTest, ChiudiAsksOnlyAboutUnstoredChanges) {
    // Right after opening: straight back to the scanning main menu.
    auto s = script();
    openFromMenu(s);
    s.call([] { screen()->chiudiButton()->click(); }).call([] {
        EXPECT_EQ(screen(), nullptr);
        auto* menu = findForm<MenuGenerale>();
        ASSERT_TRUE(menu);
        EXPECT_EQ(menu->scanState().ScanRunning, 1);
        EXPECT_EQ(menu->scanState().ScanPosition, 101);
    });
    // A refused Registra leaves the change unstored: Chiudi asks, Annulla keeps the screen with it.
    openFromMenu(s);
    s.call([] {
         screen()->latencyBox()->setText("");
         screen()->TastoRegistraConfigurazioniGenerali_Click();
     })
        .call(answer(102))
        .call([] { screen()->TastoChiudiConfigurazioniGenerali_Click(); })
        .call([] { EXPECT_EQ(S.MessageDefaultButton, 3); })
        .call(answer(103))
        .call([] {
            ASSERT_TRUE(screen());
            EXPECT_TRUE(screen()->settingsChanged());
            EXPECT_EQ(screen()->latencyBox()->text(), "");
            screen()->OpzioneModalitàFunzionamento_Click(104);
            screen()->TastoChiudiConfigurazioniGenerali_Click();
        })
        .call(answer(101))  // OK: the changes are lost
        .call([] { EXPECT_EQ(screen(), nullptr); });
    // After a successful Registra no question.
    openFromMenu(s);
    s.call([] {
         screen()->latencyBox()->setText("700");
         screen()->registraButton()->click();
     })
        .call(answer(102))
        .call([] { screen()->TastoChiudiConfigurazioniGenerali_Click(); })
        .call([] {
            EXPECT_EQ(screen(), nullptr);
            EXPECT_TRUE(findForm<MenuGenerale>());
        })
        .run();
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[0], EmptyRefusal);
    EXPECT_EQ(messages[1], UnsavedQuestion);
    EXPECT_EQ(messages[2], UnsavedQuestion);
    EXPECT_EQ(messages[3], Confirmation);
    EXPECT_EQ(S.OperatingMode, 1);
    EXPECT_EQ(storedConfig("ModalitàFunzionamento"), 1);
    EXPECT_EQ(S.ScanLatencyMs, 700);
}

TEST_F(SettingsScreenTest, QuickKeysActThroughTheScreen) {
    storeConfig("TastoScelta", 2);
    storeConfig("TastoScansione", 1);
    useSwitches({.select = 2});
    auto s = script();
    openFromMenu(s);
    int beeps = 0;
    s.call([&] {
         screen()->latencyBox()->setText("");
         beeps = beepCount();
     })
        // F7 with an empty box: mode 2 chosen, refused, nothing stored.
        .key(Qt::Key_F7)
        .call(answer(102))
        .call([&] {
            EXPECT_EQ(screen()->pendingOperatingMode(), 2);
            EXPECT_EQ(screen()->modeOption(102)->foreColour(), colours::Red);
            EXPECT_EQ(storedConfig("ModalitàFunzionamento"), 1);
            EXPECT_EQ(S.OperatingMode, 1);
            screen()->latencyBox()->setText("800");
            screen()->TastoRegistraConfigurazioniGenerali_Click();  // not quiet any more
        })
        .call(answer(102))
        .call([&] {
            EXPECT_EQ(storedConfig("ModalitàFunzionamento"), 2);
            EXPECT_EQ(storedConfig("TempoLatenzaScansione"), 800);
            screen()->OpzioneModalitàFunzionamento_Click(101);
            beeps = beepCount();
        })
        // F8 in mode 1: on to the focused box, which ignores it; nothing is stored.
        .key(Qt::Key_F8)
        .key(Qt::Key_Tab)  // dropped: the focus stays
        .key(Qt::Key_Backtab, Qt::ShiftModifier)  // Shift+Tab too
        .call([&] {
            EXPECT_EQ(beepCount(), beeps);  // no message box opened
            EXPECT_EQ(storedConfig("ModalitàFunzionamento"), 2);
            EXPECT_EQ(screen()->focusWidget(), screen()->latencyBox());
        })
        // F4 in mode 1: chosen in the hidden key frame, everything stored without confirmation.
        .key(Qt::Key_F4)
        .call([&] {
            EXPECT_EQ(beepCount(), beeps);
            EXPECT_TRUE(screen()->keyOption(101)->isChecked());
            EXPECT_FALSE(screen()->keyFrame()->isVisible());
            EXPECT_EQ(storedConfig("ModalitàFunzionamento"), 1);
            EXPECT_EQ(storedConfig("TastoScelta"), 1);
            EXPECT_EQ(storedConfig("TastoScansione"), 2);
            EXPECT_FALSE(screen()->settingsChanged());
        })
        // F9 counts only in mode 2, and then stores quietly.
        .key(Qt::Key_F9)
        .call([&] { EXPECT_EQ(storedConfig("TipoInversioneScansione"), 1); })
        .key(Qt::Key_F7)
        .key(Qt::Key_F9)
        .call([&] {
            EXPECT_EQ(beepCount(), beeps);
            EXPECT_EQ(storedConfig("ModalitàFunzionamento"), 2);
            EXPECT_EQ(storedConfig("TipoInversioneScansione"), 2);
            // With a bad pace in a mode that has none, F12 stores quietly all the same.
            screen()->latencyBox()->setText("1");
        })
        .key(Qt::Key_F12)
        .call([&] {
            EXPECT_EQ(beepCount(), beeps);
            EXPECT_EQ(storedConfig("ModalitàFunzionamento"), 4);
            EXPECT_EQ(storedConfig("TempoLatenzaScansione"), 800);
            EXPECT_FALSE(screen()->latencyFrame()->isVisible());
        })
        // F5 does not count in mode 4: it goes on to the focused control.
        .key(Qt::Key_F5)
        .call([&] {
            EXPECT_EQ(storedConfig("TastoScelta"), 1);
            screen()->unload();
        })
        .run();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], EmptyRefusal);
    EXPECT_EQ(messages[1], Confirmation);
}

TEST_F(SettingsScreenTest, LatencyBoxTakesOnlyDigitsAndBlanksFromAnySource) {
    auto s = script();
    openFromMenu(s);
    int beeps = 0;
    s.call([&] {
         screen()->latencyBox()->clear();
         screen()->latencyBox()->setFocus();
         beeps = beepCount();
     })
        .key(Qt::Key_6)
        .key(Qt::Key_A)  // beeps, does not appear
        .space()
        .key(Qt::Key_Tab)
        .key(Qt::Key_0)
        .key(Qt::Key_0)
        .key(Qt::Key_9)  // a fifth character does not fit
        .call([&] {
            auto* b = screen()->latencyBox();
            EXPECT_EQ(b->text(), "6 00");
            EXPECT_EQ(beepCount(), beeps + 1);
            EXPECT_TRUE(screen()->settingsChanged());
            // Pasted or dropped text passes the same filter.
            b->clear();
            b->insert("12a4");
            EXPECT_EQ(b->text(), "");
            b->insert("7 5");
            EXPECT_EQ(b->text(), "7 5");
            b->clear();
            QGuiApplication::clipboard()->setText("-900");
            b->paste();
            EXPECT_EQ(b->text(), "");
            QGuiApplication::clipboard()->setText("900");
            b->paste();
            EXPECT_EQ(b->text(), "900");
        })
        .key(Qt::Key_Backspace)
        .call([] {
            EXPECT_EQ(screen()->latencyBox()->text(), "90");
            screen()->unload();
        })
        .run();
}

TEST_F(SettingsScreenTest, EnterAndTheSelectSwitchLeaveByChiudiInEveryMode) {
    struct Case {
        int mode, selectKey, key;
        bool changed;  // a change on the screen: Chiudi asks first, and OK leaves
    };
    const Case cases[] = {
        {1, 1, Qt::Key_Return, false}, {1, 2, Qt::Key_Space, false}, {1, 2, Qt::Key_Return, false},
        {2, 1, Qt::Key_Return, true},  {2, 2, Qt::Key_Space, false}, {3, 1, Qt::Key_Return, false},
        {3, 2, Qt::Key_Space, true},   {4, 1, Qt::Key_Return, false}, {4, 2, Qt::Key_Return, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " select " << c.selectKey << " key " << c.key);
        Form::unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        useSwitches({.mode = c.mode, .select = c.selectKey});
        messages.clear();
        auto s = script();
        openFromMenu(s);
        if (c.changed) s.call([] { screen()->OpzioneInversioneScan_Click(102); });
        s.key(c.key);
        if (c.changed) s.call(answer(101));
        s.call([] {
            EXPECT_EQ(screen(), nullptr);
            EXPECT_TRUE(findForm<MenuGenerale>());
        });
        s.run();
        EXPECT_EQ(messages, c.changed ? std::vector<QString>{UnsavedQuestion} : std::vector<QString>{});
    }
}
