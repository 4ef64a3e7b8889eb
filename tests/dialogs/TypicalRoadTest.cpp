// A switch user's road through the program, with one switch in mode 1: from start-up to the
// main menu, into the drawing environment, a line drawn and reshaped by direction scanning,
// committed with its snapshot, and back to the main menu.
#include "dialogs/QuadroSceltaDirezione.h"
#include "drawing/AmbienteDisegno.h"
#include "frame/MenuGenerale.h"
#include "frame/QuadroMessaggi.h"
#include "frame/Startup.h"
#include "frame/State.h"
#include "platform/Form.h"
#include "support/AppFixture.h"

using namespace velpo;

namespace {
template <class T>
T* top() {
    return qobject_cast<T*>(Form::topForm());
}
}  // namespace

class TypicalRoadTest : public velpo::test::AppFixture {};

TEST_F(TypicalRoadTest, DrawALineByOneSwitch) {
    install();
    const std::uint32_t pace = 1500;  // the installation's pace
    auto s = script();
    s.call([] { Main(); })
        .call([] { ASSERT_TRUE(top<MenuGenerale>()); })
        .enter()  // Disegno, the system folder being active
        .call([] {
            ASSERT_TRUE(top<AmbienteDisegno>());
            EXPECT_EQ(top<AmbienteDisegno>()->scanState().ScanPosition, 101);
        })
        .enter()  // Primitiva Linea
        .call([] { EXPECT_EQ(S.ElementButton, 101); })
        .advance(5 * pace)  // the scan goes on from 101 to 106
        .call([] { EXPECT_EQ(AmbienteDisegno::instance()->scanState().ScanPosition, 106); })
        .enter()  // Modifica Fine Linea: the direction chooser opens
        .call([] { ASSERT_TRUE(top<QuadroSceltaDirezione>()); })
        .advance(pace)  // Sinistra -> Destra
        .enter()
        .call([] {
            EXPECT_FALSE(top<QuadroSceltaDirezione>());
            EXPECT_EQ(S.ChosenDirection, 2);
        })
        .advance(3 * pace)  // three steps to the right
        .call([] { EXPECT_EQ(AmbienteDisegno::instance()->fields().NewElement.XFine, 8572 + 150); })
        .enter()  // pause: the chooser opens on Destra
        .call([] { ASSERT_TRUE(top<QuadroSceltaDirezione>()); })
        .advance(3 * pace)  // Destra -> Alto -> Basso -> Chiudi
        .enter()
        .call([] {
            EXPECT_EQ(S.ModifyButton, 0);
            EXPECT_EQ(AmbienteDisegno::instance()->scanState().ScanRunning, 1);
        })
        .advance(11 * pace)  // from 106 to 117
        .call([] { EXPECT_EQ(AmbienteDisegno::instance()->scanState().ScanPosition, 117); })
        .enter()  // Fissa le modifiche sul Disegno
        .call([] {
            EXPECT_EQ(S.ActionCount, 1);
            EXPECT_EQ(S.ActionList[1].XFine, 8722);
            EXPECT_EQ(S.UndoCode, 1000001);
        })
        .advance(16 * pace)  // from 117 to 133
        .enter()             // Chiudi l'Ambiente di Disegno: the question opens on Annulla
        .advance(pace)
        .enter()  // OK
        .call([] {
            ASSERT_TRUE(top<MenuGenerale>());
            EXPECT_EQ(top<MenuGenerale>()->scanState().ScanRunning, 1);
            EXPECT_EQ(AmbienteDisegno::instance(), nullptr);
        });
    s.run();
    EXPECT_FALSE(ended_);
    EXPECT_TRUE(systemMessages_.empty());
}
