#include "MessageBoxHelpers.h"
#include "frame/QuadroMessaggi.h"
#include "frame/State.h"
#include "frame/Startup.h"
#include "support/AppFixture.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

using namespace velpo;
using velpo::test::box;
using velpo::test::highlighted;

class MessageBoxTest : public velpo::test::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        useTestSwitches();
    }
    int answer = -1;
    std::function<void()> open(int kind, int def) {
        return [this, kind, def] { answer = ShowMessage("Domanda?", kind, def); };
    }
};

TEST_F(MessageBoxTest, KindsShowTheirButtonsCaptionsColoursAndFirstHighlight) {
    struct Case {
        int kind, def, first;
        std::vector<std::tuple<int, const char*, VbColour>> buttons;
    };
    const Case cases[] = {
        {1, 1, 102, {{102, "OK", colours::Green}}},
        {2, 3, 103, {{101, "OK", colours::Green}, {103, "Annulla", colours::Yellow}}},
        {3, 2, 103, {{101, "S I", colours::Green}, {103, "NO", colours::Red}}},
        {4, 2, 102, {{101, "S I", colours::Green}, {102, "NO", colours::Red}, {103, "Annulla", colours::Yellow}}},
    };
    S.OperatingMode = 3;
    for (const Case& c : cases) {
        auto s = script();
        s.call(open(c.kind, c.def)).call([&] {
            ASSERT_TRUE(box());
            EXPECT_EQ(box()->windowTitle(), " Programma «VELPO»  -  INFORMAZIONI  E  SCELTE");
            EXPECT_EQ(highlighted(), c.first);
            EXPECT_EQ(S.MessageAnswer, 0);
            int visible = 0;
            for (int i = 101; i <= 103; ++i) visible += box()->button(i)->isVisible();
            EXPECT_EQ(visible, int(c.buttons.size()));
            for (auto& [index, caption, colour] : c.buttons) {
                EXPECT_TRUE(box()->button(index)->isVisible());
                EXPECT_EQ(box()->button(index)->caption(), caption);
                EXPECT_EQ(box()->button(index)->backColour(), colour);
            }
        });
        s.space().enter().run();  // Space is the scan switch, Enter selects
    }
    EXPECT_EQ(beepCount(), 4);  // every opening beeps once
}

TEST_F(MessageBoxTest, KindOneNeverScansByItselfAndAnswersOk) {
    for (int mode : {1, 2}) {
        S.OperatingMode = std::int16_t(mode);
        auto s = script();
        s.call(open(1, 1)).advance(5000).call([] { EXPECT_EQ(highlighted(), 102); }).enter().run();
        EXPECT_EQ(answer, 1);
    }
}

TEST_F(MessageBoxTest, AutomaticScanSkipsTheHiddenButtonAndSelectAnswers) {
    S.OperatingMode = 1;
    auto s = script();
    s.call(open(2, 1))
        .call([] { EXPECT_EQ(highlighted(), 101); })
        .advance(1000)
        .call([] { EXPECT_EQ(highlighted(), 103); })
        .advance(1000)
        .call([] { EXPECT_EQ(highlighted(), 101); })
        .advance(1000)
        .enter()
        .run();
    EXPECT_EQ(answer, 3);
}

TEST_F(MessageBoxTest, ModeFourArrowsWrapOverVisibleButtonsAndEnterAnswers) {
    S.OperatingMode = 4;
    auto s = script();
    s.call(open(3, 1))
        .key(Qt::Key_Right)
        .call([] { EXPECT_EQ(highlighted(), 103); })
        .key(Qt::Key_Right)
        .call([] { EXPECT_EQ(highlighted(), 101); })
        .key(Qt::Key_Left)
        .call([] { EXPECT_EQ(highlighted(), 103); })
        .space()  // means nothing in mode 4
        .call([] { ASSERT_TRUE(box()); })
        .enter()
        .run();
    EXPECT_EQ(answer, 2);
}

TEST_F(MessageBoxTest, ModeTwoWithStopPausesUntilTheNextScanSwitch) {
    useSwitches({.mode = 2, .inversion = 2});
    auto s = script();
    s.call(open(4, 1))
        .advance(1000)
        .call([] { EXPECT_EQ(highlighted(), 102); })
        .space()  // stop
        .advance(5000)
        .call([] { EXPECT_EQ(highlighted(), 102); })
        .space()  // backward
        .advance(1000)
        .call([] { EXPECT_EQ(highlighted(), 101); })
        .enter()
        .run();
    EXPECT_EQ(answer, 1);
}

TEST_F(MessageBoxTest, EnterAsScanSwitchInModeThreeMovesInsteadOfAnswering) {
    useSwitches({.mode = 3, .select = 2});
    auto s = script();
    s.call(open(3, 1)).enter().call([] { EXPECT_EQ(highlighted(), 103); }).space().run();
    EXPECT_EQ(answer, 2);
}

TEST_F(MessageBoxTest, LooksAsASwitchUserSeesIt) {
    S.OperatingMode = 1;
    auto s = script();
    s.call([] {
         S.MessageText = QString("ATTENZIONE!") + QChar(13) + "Non esiste alcuna Cartella Attiva!";
         S.MessageKind = 4;
         S.MessageDefaultButton = 2;
         ShowMessageBox();
     })
        .call([this] {
            const QImage img = snapshot(box(), "message-box-kind4");
            // The green frame shows around the highlighted NO button.
            const QRect b = test::placeInWindow(box()->button(102));
            EXPECT_EQ(img.pixelColor(b.left() - 2, b.center().y()), QColor(0, 255, 0));
            EXPECT_TRUE(test::captionShows(img, box(), " Programma «VELPO»  -  INFORMAZIONI  E  SCELTE"));
        })
        .enter()
        .run();
}

TEST_F(MessageBoxTest, EveryLineOfALongMessageIsSeenOnTheSmallestScreen) {
    // The screen warning is shown on screens smaller than the layout's, down to 800 x 600; the
    // box is centred there and a switch user cannot scroll its text.
    QStringList many;
    for (int i = 1; i <= 22; ++i) many << QString("Riga %1").arg(i);
    struct Case {
        const char* name;
        QString text;
        bool keepsLayout;  // the box keeps the size of its layout
    };
    const Case cases[] = {
        {"message-box-screen-warning", screenWarningText(), false},  // lines wider than the box
        {"message-box-many-lines", many.join(QChar(13)), false},      // more lines than it holds
        {"message-box-short", QString("ATTENZIONE!") + QChar(13) + "Non esiste alcuna Cartella Attiva!", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = script();
        s.call([&] { answer = ShowMessage(c.text, 2, 1); })
            .call([&] {
                QuadroMessaggi* w = box();
                ASSERT_TRUE(w);
                RichTextBox* t = w->textBox();
                EXPECT_EQ(t->verticalScrollBar()->maximum(), 0);
                EXPECT_LE(t->document()->size().height(), t->viewport()->height());
                // Every line as it was written: none is broken in two.
                for (QTextBlock b = t->document()->begin(); b.isValid(); b = b.next())
                    EXPECT_EQ(b.layout()->lineCount(), 1) << b.text().toStdString();
                EXPECT_LE(w->width(), 800);
                EXPECT_LE(w->height(), 600);
                EXPECT_EQ(w->clientArea()->size() == QSize(317, 337), c.keepsLayout);
                // The buttons stay under the text, inside the box, with their frames.
                const QRect text = test::placeInWindow(t), ok = test::placeInWindow(w->button(101));
                EXPECT_LT(text.bottom(), test::placeInWindow(w->frame(101)).top());
                EXPECT_TRUE(w->clientRect().contains(test::placeInWindow(w->frame(103))));
                const QImage img = snapshot(w, c.name);
                EXPECT_EQ(img.pixelColor(ok.center()), QColor(0, 255, 0));
                EXPECT_EQ(img.pixelColor(ok.left() - 2, ok.center().y()), QColor(0, 255, 0));  // its frame
            })
            .enter()
            .run();
        EXPECT_EQ(answer, 1);
    }
}
