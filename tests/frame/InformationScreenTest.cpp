#include "frame/MenuGenerale.h"
#include "frame/ScreenSwitch.h"
#include "frame/State.h"
#include "frame/VisualizzaInformazioni.h"
#include "platform/System.h"
#include "support/AppFixture.h"

#include <QApplication>
#include <QFile>
#include <QTextBlock>
#include <QTextDocument>

using namespace velpo;
using velpo::test::findForm;

namespace {
VisualizzaInformazioni* screen() { return findForm<VisualizzaInformazioni>(); }
// Information screens that still exist, loaded or not.
int informationScreensAlive() {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) n += qobject_cast<VisualizzaInformazioni*>(w) != nullptr;
    return n;
}
}  // namespace

class InformationScreenTest : public velpo::test::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        install();
        openDatabases();
        S.ActiveFolderCode = 7;
        S.ActiveFolderName = "Animali";
    }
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
    void expectScanningMenu() {
        EXPECT_EQ(screen(), nullptr);
        auto* menu = findForm<MenuGenerale>();
        ASSERT_TRUE(menu);
        EXPECT_EQ(Form::topForm(), menu);
        EXPECT_EQ(menu->activeFolderCaption()->text(), "Animali   [ 0007 ] ");
        EXPECT_EQ(menu->scanState().ScanRunning, 1);
        EXPECT_EQ(mousePointer(), MousePointer::Default);
    }
};

TEST_F(InformationScreenTest, ShowsTheFormattedDocumentAndEnterSpaceEscapeOrChiudiReturn) {
    for (int key : {int(Qt::Key_Return), int(Qt::Key_Space), int(Qt::Key_Escape), 0}) {  // 0: a click on Chiudi
        auto s = script();
        openFromMenu(s);
        s.call([&] {
             auto* w = screen();
             ASSERT_TRUE(w);
             EXPECT_EQ(w->windowTitle(), " Progetto «VELPO» - Informazioni Programma");
             EXPECT_EQ(findForm<MenuGenerale>(), nullptr);
             QTextDocument* doc = w->documentBox()->document();
             EXPECT_TRUE(doc->toPlainText().startsWith("VELPO – disegnare con uno o due sensori"));
             // The formatting of the document shows: a centred bold heading over left-aligned text.
             const QTextBlock heading = doc->firstBlock();
             EXPECT_TRUE(heading.blockFormat().alignment() & Qt::AlignHCenter);
             EXPECT_TRUE(heading.begin().fragment().charFormat().font().bold());
             EXPECT_FALSE(doc->findBlockByNumber(2).begin().fragment().charFormat().font().bold());
             if (key == Qt::Key_Return) {
                 EXPECT_TRUE(test::captionShows(snapshot(w, "information-screen"), w,
                                                " Progetto «VELPO» - Informazioni Programma"));
             }
         })
            .call([key] {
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
            EXPECT_EQ(beepCount(), beeps + 2);
            EXPECT_EQ(screen()->documentBox()->toPlainText(), text);
        })
        .enter()
        .call([this] { expectScanningMenu(); })
        .run();
}

TEST_F(InformationScreenTest, AnUnloadableDocumentIsReportedAndTheMenuScansOn) {
    struct Case {
        const char* name;
        QByteArray content;  // empty: no file at all
        QString report;
    };
    const Case cases[] = {
        {"missing", {}, "ERRORE: Assenza di un FILE necessario sul DISCO  in USO! (53/2400)"},
        {"not rich text", "solo testo", "ERRORE 321/2400: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        systemMessages_.clear();
        const QString path = informationDocumentPath();
        QFile::remove(path);
        if (!c.content.isEmpty()) writeFileAtomically(path, c.content);
        auto s = script();
        openFromMenu(s);
        s.call([this] { expectScanningMenu(); })
            .advance(1500)
            .call([] {
                EXPECT_EQ(findForm<MenuGenerale>()->scanState().ScanPosition, 102);
                findForm<MenuGenerale>()->unload();
            })
            .run();
        EXPECT_EQ(informationScreensAlive(), 0);
        ASSERT_EQ(systemMessages_.size(), 1u);
        EXPECT_TRUE(systemMessages_[0].text.startsWith(c.report)) << systemMessages_[0].text.toStdString();
    }
}
