/*
 * Tests for QuadroScriviTesto, the on-screen text writer, driven as a user would drive it. Each
 * test fills the shared text lines with preset, opens the writer through the registered
 * showTextWriter hook, and queues script steps: switch presses, clock advances, direct key and
 * function-key clicks, and synthetic key events. Afterwards it checks the box text (with the "_"
 * mark), the cursors of both key groups, the scan state, the beeps and the lines written back on
 * confirm. Import tests put fake list choosers in place that fill the found-file variables, and
 * they check what the writer takes and what it restores.
 */
#include "dialogs/QuadroScriviTesto.h"
#include "dialogs/QuadroSettaggiFont.h"
#include "dialogs/Registration.h"
#include "frame/DialogRegistry.h"
#include "frame/ScreenSwitch.h"
#include "frame/State.h"
#include "platform/System.h"
#include "support/AppFixture.h"
#include "dialogs/DialogFixture.h"

#include <QCoreApplication>
#include <QCursor>
#include <QFile>
#include <QKeyEvent>
#include <QStringList>
#include <QTextCursor>
#include <QTextDocument>
#include <QScrollBar>
#include <cmath>

using namespace velpo;
using velpo::test::findForm;
using velpo::test::kept;
using velpo::test::ring;
using velpo::test::stepOn;

namespace {

using W = QuadroScriviTesto;
// The carriage return is the line break that the writer keeps in its text, in the lines it writes
// back and in the expected box texts below.
const QString CR = QStringLiteral("\r");

// Returns null once the writer has closed; tests rely on this after a confirm or close.
W* writer() { return velpo::test::findForm<W>(); }

// A key as the physical keyboard sends it, with the character it brings.
void typeKey(int qtKey, const QString& text) {
    // ASSERT_TRUE inside a void helper only returns from the helper, so a missing form skips the
    // key without ending the test. Only a press is sent, with no release.
    Form* top = Form::topForm();
    ASSERT_TRUE(top);
    // Sending to the focused child, or to the form when nothing has focus, puts the event where a
    // real key press would go.
    QWidget* target = top->focusWidget() ? top->focusWidget() : top;
    QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &press);
}

// Lists the keyboard keys whose highlight frame is shown. Tests expect either exactly the scanned
// key or nothing while the function keys are active.
std::vector<int> visibleKeyFrames(W* w) {
    std::vector<int> r;
    for (int i = W::FirstKey; i <= W::LastKey; ++i)
        if (w->keyFrame(i)->isVisible()) r.push_back(i);
    return r;
}

// The same for the function keys, from FirstFunctionKey to LastFunctionKey.
std::vector<int> visibleFunctionFrames(W* w) {
    std::vector<int> r;
    for (int i = W::FirstFunctionKey; i <= W::LastFunctionKey; ++i)
        if (w->functionKeyFrame(i)->isVisible()) r.push_back(i);
    return r;
}

// A small rich-text document.
QByteArray rtf(const char* body) { return QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 ") + body + "}"; }

}  // namespace

// Each test gets a new fixture, so chooserKinds starts empty and fake choosers that capture this
// cannot outlive their test.
class TextWriterTest : public velpo::test::DialogFixture {
protected:
    void SetUp() override {
        // The base setup runs first, so the dialog registry exists before the writer is registered
        // into it.
        AppFixture::SetUp();
        registerTextWriter();
        // The 1000 ms latency is the step that reach() and the advance(1000) calls assume for one
        // move of the automatic scan.
        useSwitches({.mode = 3, .select = 1, .inversion = 1, .latencyMs = 1000});  // Enter selects, Space scans
    }
    void TearDown() override {
        // The fake choosers capture this or locals of a test. Clearing the chooser first keeps
        // them from being called after the test is gone.
        registerListChooser(nullptr);
        registerWindows();  // whatever the program registers comes back
        AppFixture::TearDown();
    }

    void preset(const QStringList& lines, int maxLength = 0) {
        // Lines are stored from index 1, and index 0 is left unused. For example, preset({"AB\r",
        // "CD"}) puts "AB\r" at 1 and "CD" at 2 and sets the count to 2. A maxLength of 0 sets no
        // caller limit, so only W::HardMaxLength applies.
        redim(S.TextLines, std::size_t(lines.size()));
        for (int i = 0; i < lines.size(); ++i) S.TextLines[std::size_t(i) + 1] = lines[i];
        S.TextLineCount = std::int16_t(lines.size());
        S.TextMaxLength = std::int16_t(maxLength);
    }
    static std::function<void()> open() {
        return [] {
            // The hook is looked up only when the step runs, so a script can be built before
            // anything is shown. A missing hook fails the step.
            ASSERT_TRUE(frameDialogs().showTextWriter);
            frameDialogs().showTextWriter();
        };
    }
    static QStringList result() {
        QStringList r;
        // Reads exactly TextLineCount lines from index 1. at() throws if the count is larger than
        // the stored lines.
        for (int i = 1; i <= S.TextLineCount; ++i) r << S.TextLines.at(std::size_t(i));
        return r;
    }
    // Brings the active group's cursor to `index` by the switches of the current mode: by
    // waiting in mode 1, by the scan switch in mode 3.
    std::function<void()> reach(int index) {
        return [this, index] {
            W* w = writer();
            ASSERT_TRUE(w);
            // The active group decides both the size of the ring (70 keys or 12 function keys) and
            // which cursor is read.
            const bool keys = w->activeKeyGroup() == 1;
            const int count = keys ? 70 : 12;
            const int from = keys ? w->keyCursor() : w->functionKeyCursor();
            // This counts forward steps with wrap-around. From 170 to 101 on the keyboard it gives
            // (101 - 170 + 70) % 70 = 1, and from 101 to 103 it gives 2. It assumes that the scan
            // runs forward.
            const int steps = (index - from + count) % count;
            // Modes 1 and 2 step by themselves once per latency period, so waiting steps × 1000 ms
            // is enough. Mode 3 needs one Space press per step. Mode 4 is not served here.
            if (S.OperatingMode <= 2) clock_.advance(std::uint32_t(steps) * 1000);
            else
                for (int i = 0; i < steps; ++i) velpo::test::pressKey(Qt::Key_Space);
            EXPECT_EQ(keys ? w->keyCursor() : w->functionKeyCursor(), index);
        };
    }
    QString writeFile(const QString& name, const QByteArray& data) {
        // The file closes when f goes out of scope at the return, so its bytes are on disk before
        // the writer reads them. A failed open is reported but the path is still returned.
        const QString path = root() + "/" + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        return path;
    }
    // A list chooser that offers one rich-text file (or nothing, for an empty path).
    void fakeChooser(const QString& path) {
        registerListChooser([this, path] {
            // Records the list kind the writer set before calling, so tests can check which kind
            // the import asked for.
            chooserKinds.push_back(S.ListKind);
            S.ListRows = {QString(), QStringLiteral("stand-in")};
            S.ListRowCount = 1;
            S.FoundFiles = {QString(), path};
            S.FoundFileCount = 1;
            // The row ends in "[ 0001 ]", which the writer reads as the first entry of FoundFiles.
            // An empty path leaves ChosenListItem empty, which acts as no choice and keeps the
            // text without a message.
            S.ChosenListItem = path.isEmpty() ? QString() : QStringLiteral("doc.rtf%1[ 0001 ]").arg(QString(33, u' '));
            // Moving the pointer here lets tests see whether the writer parks the pointer again
            // after the chooser returns.
            QCursor::setPos(0, 0);  // the pointer moved meanwhile
        });
    }
    // A function key or a key of the open writer, pressed.
    static std::function<void()> pressFn(int fnKey) {
        return [fnKey] {
            ASSERT_TRUE(findForm<QuadroScriviTesto>());
            // Calls the click handler directly, with no switch or scan involved, so the result
            // does not depend on the operating mode.
            findForm<QuadroScriviTesto>()->TastoFunzTesto_Click(fnKey);
        };
    }
    static std::function<void()> typeOn(int key) {
        return [key] {
            ASSERT_TRUE(findForm<QuadroScriviTesto>());
            // The same for a keyboard key. Lengths, cases and refusals apply exactly as for a
            // selected key.
            findForm<QuadroScriviTesto>()->TastoScriviTesto_Click(key);
        };
    }
    // The list kinds seen by fake choosers, in call order. The import tests expect exactly one
    // entry, 6.
    std::vector<int> chooserKinds;
};

TEST_F(TextWriterTest, OpensEmptyOnTheKeyboardAndPresetOnConfirm) {
    // Mode 1 scans by itself, so the scan is running at once and no button is marked as default.
    S.OperatingMode = 1;
    preset({});
    auto s = script();
    s.call(open())
        .call([] {
            W* w = writer();
            ASSERT_TRUE(w);
            // The box shows the text with "_" inserted at the cursor. An empty text therefore
            // shows the mark alone.
            EXPECT_EQ(w->boxText(), "_");
            EXPECT_EQ(w->textBox()->plainTextCr(), "_");
            EXPECT_EQ(w->activeKeyGroup(), 1);
            // An empty text opens on the keyboard with only "A" (101) highlighted.
            EXPECT_EQ(visibleKeyFrames(w), std::vector<int>{101});
            EXPECT_TRUE(visibleFunctionFrames(w).empty());
            EXPECT_EQ(w->scanState().ScanRunning, 1);
            EXPECT_EQ(w->defaultButton(), nullptr);  // no mark where the scan runs by itself
            EXPECT_EQ(w->cursor().shape(), Qt::BitmapCursor);
        })
        .call([] { writer()->TastoFunzTesto_Click(W::FnClose); })
        .run();
    // Closing writes no line. Only the unused index 0 is left in TextLines.
    EXPECT_EQ(S.TextLineCount, 0);
    EXPECT_EQ(S.TextLines.size(), 1u);

    // A preset name is shown with the mark at its end and can be confirmed at once.
    preset({"AB" + CR, "CD"});
    auto t = script();
    t.call(open())
        .call([] {
            W* w = writer();
            ASSERT_TRUE(w);
            EXPECT_EQ(w->boxText(), "AB\rCD_");
            EXPECT_EQ(w->textBox()->plainTextCr(), "AB\rCD_");
            // A preset text opens on the function keys at 101, the confirm key, so a single select
            // keeps the text.
            EXPECT_EQ(w->activeKeyGroup(), 2);
            EXPECT_EQ(visibleFunctionFrames(w), std::vector<int>{101});
            EXPECT_TRUE(visibleKeyFrames(w).empty());
        })
        .enter()
        .run();
    EXPECT_EQ(result(), (QStringList{"AB" + CR, "CD"}));
    EXPECT_EQ(Form::topForm(), nullptr);
}

TEST_F(TextWriterTest, TypesAWordBySwitchInAutomaticAndManualScanning) {
    for (int mode : {1, 3}) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        S.OperatingMode = std::int16_t(mode);
        preset({});
        auto s = script();
        s.call(open());
        // 103, 109, 101 and 115 are the keys captioned C, I, A and O in the table further down.
        // Each is reached by the mode's own switches and then selected.
        for (int k : {103, 109, 101, 115}) s.call(reach(k)).enter();  // C I A O
        s.call([mode] {
            W* w = writer();
            EXPECT_EQ(w->boxText(), "CIAO_");
            // The scan goes on from the key just pressed.
            EXPECT_EQ(w->keyCursor(), 115);
            // Only mode 1 keeps stepping by itself. In mode 3 the scan moves only on Space.
            EXPECT_EQ(w->scanState().ScanRunning, mode == 1 ? 1 : 0);
        });
        // Backspace removes the character in front of the mark, so "CIAO" becomes "CIA".
        s.call(reach(W::KeyBackspace)).enter();
        s.call(reach(W::KeyFn)).enter();
        s.call([mode] {
            W* w = writer();
            EXPECT_EQ(w->boxText(), "CIA_");
            EXPECT_EQ(w->activeKeyGroup(), 2);
            // Fn opens the function keys at 101, whichever function key was used last.
            EXPECT_EQ(w->functionKeyCursor(), 101);
            EXPECT_EQ(visibleFunctionFrames(w), std::vector<int>{101});
            EXPECT_TRUE(visibleKeyFrames(w).empty());
            if (mode == 3) {
                // In manual mode the highlighted function key is also the form's default button.
                EXPECT_EQ(w->defaultButton(), w->functionKey(101));
            }
        });
        // Cursor left, then the scan goes on in the same group from the same key.
        s.call(reach(W::FnLeft)).enter().call([mode] {
            W* w = writer();
            EXPECT_EQ(w->boxText(), "CI_A");
            EXPECT_EQ(w->functionKeyCursor(), W::FnLeft);
            EXPECT_EQ(w->scanState().ScanRunning, mode == 1 ? 1 : 0);
        });
        // Back to the keyboard: its cursor is where it was.
        s.call(reach(W::FnKeyboard)).enter().call([] { EXPECT_EQ(writer()->keyCursor(), W::KeyFn); });
        // Key 135 inserts a blank at the mark, between "I" and "A", which gives "CI A".
        s.call(reach(135)).enter();  // a blank
        s.call(reach(W::KeyFn)).enter().call(reach(W::FnConfirm)).enter();
        s.run();
        // The mark is not part of the text written back, so a single line "CI A" results.
        EXPECT_EQ(result(), QStringList{"CI A"});
    }
}

TEST_F(TextWriterTest, ScanSwitchOfModeTwoReversesWithinTheActiveGroup) {
    // In mode 2 the scan runs by itself, and the Space switch reverses its direction.
    S.OperatingMode = 2;
    preset({});
    auto s = script();
    // Reversing at 101 makes the next step wrap backwards to 170, then to 169. The second reversal
    // turns forward again, so two steps go 169, 170, 101.
    s.call(open())
        .space()
        .advance(1000)
        .call([] { EXPECT_EQ(writer()->keyCursor(), 170); })
        .advance(1000)
        .call([] { EXPECT_EQ(writer()->keyCursor(), 169); })
        .space()
        .advance(2000)
        .call([] { EXPECT_EQ(writer()->keyCursor(), 101); })
        .call(reach(W::KeyFn))
        .enter()
        .space()
        .advance(1000)
        .call([] {
            // Reversing on the function keys runs them backwards from 101 to 112. The keyboard
            // cursor stays on Fn.
            EXPECT_EQ(writer()->activeKeyGroup(), 2);
            EXPECT_EQ(writer()->functionKeyCursor(), 112);
            EXPECT_EQ(writer()->keyCursor(), W::KeyFn);
        })
        .call([] { writer()->TastoFunzTesto_Click(W::FnClose); })
        .run();
}

TEST_F(TextWriterTest, EnterThatScansInManualModeMovesTheCursorDespiteTheMark) {
    // Only the switch roles change here. Space now selects and Enter steps the scan.
    useSwitches({.select = 2});  // Space selects, Enter scans
    preset({});
    auto s = script();
    s.call(open())
        .enter()
        .enter()
        .call([] {
            // Two Enters step from 101 to 103. Enter steps even though the marked default button
            // would otherwise take it as a click.
            EXPECT_EQ(writer()->keyCursor(), 103);
            EXPECT_EQ(writer()->defaultButton(), writer()->key(103));
            EXPECT_EQ(writer()->boxText(), "_");
        })
        .space()
        .call([] {
            // Space selects the marked key, which is C.
            EXPECT_EQ(writer()->boxText(), "C_");
            writer()->TastoFunzTesto_Click(W::FnClose);
        })
        .run();
}

TEST_F(TextWriterTest, CaseKeySwitchesLaterInsertionsAndItsFace) {
    preset({});
    auto s = script();
    s.call(open())
        .call([] {
            W* w = writer();
            // The case key's picture shows the case that later keys will type. Upper case comes
            // first.
            EXPECT_EQ(w->functionKey(W::FnCase)->picturePath(), ":/pictures/text-case-upper.svg");
            w->TastoScriviTesto_Click(101);  // A
            // Key 141 types À in upper case, as the key table shows.
            w->TastoScriviTesto_Click(141);  // à
            w->TastoFunzTesto_Click(W::FnCase);
            EXPECT_EQ(w->letterCase(), 2);
            EXPECT_EQ(w->functionKey(W::FnCase)->picturePath(), ":/pictures/text-case-lower.svg");
            // Changing the case does not rewrite text already typed. It affects only later
            // insertions.
            EXPECT_EQ(w->boxText(), "AÀ_");  // the text written stays as it is
            w->TastoScriviTesto_Click(101);
            w->TastoScriviTesto_Click(141);
            // The euro key types the same sign in both cases.
            w->TastoScriviTesto_Click(128);  // € has no other case
            w->TastoFunzTesto_Click(W::FnCase);
            EXPECT_EQ(w->functionKey(W::FnCase)->picturePath(), ":/pictures/text-case-upper.svg");
            w->TastoScriviTesto_Click(126);  // Z
            // After switching back to upper case, Z is typed upper while the lower-case run "aà€"
            // stays.
            EXPECT_EQ(w->boxText(), "AÀaà€Z_");
            w->TastoFunzTesto_Click(W::FnClose);
        })
        .run();
}

TEST_F(TextWriterTest, CursorMovesAndDeletionsWithTheirRefusals) {
    // Each case opens on a single preset line, with the mark at its end, and then runs the presses
    // in order. A refused move or deletion counts one beep and leaves the text and mark as they
    // were.
    struct Case {
        const char* text;
        std::vector<std::pair<bool, int>> presses;  // (function key?, index)
        const char* box;
        int beeps;
    };
    // Short names for the first member of each press pair, so the table reads as (kind, index).
    const bool F = true, K = false;
    const Case cases[] = {
        {"AB", {{F, W::FnLeft}}, "A_B", 0},
        {"AB", {{F, W::FnStart}, {F, W::FnLeft}}, "_AB", 1},
        {"AB", {{F, W::FnRight}}, "AB_", 1},
        {"AB", {{F, W::FnStart}, {F, W::FnRight}}, "A_B", 0},
        {"AB", {{F, W::FnStart}, {F, W::FnStart}, {F, W::FnEnd}, {F, W::FnEnd}}, "AB_", 0},
        {"AB", {{K, W::KeyDelete}}, "AB_", 1},
        {"AB", {{F, W::FnStart}, {K, W::KeyBackspace}}, "_AB", 1},
        {"ABC", {{F, W::FnLeft}, {F, W::FnLeft}, {K, W::KeyDelete}}, "A_C", 0},
        {"ABC", {{F, W::FnLeft}, {K, W::KeyBackspace}}, "A_C", 0},
        {"AB", {{F, W::FnLeft}, {K, W::KeyReturn}, {K, W::KeyBlank}}, "A\r _B", 0},
        // Lines: one line refuses both moves.
        {"AB", {{F, W::FnUp}}, "AB_", 1},
        {"AB", {{F, W::FnStart}, {F, W::FnDown}}, "_AB", 1},
        // Up from the last line to the start of the line before; on the first line to the
        // start of the text, with a beep.
        {"AB\rCD\rEF", {{F, W::FnUp}}, "AB\r_CD\rEF", 0},
        {"AB\rCD\rEF", {{F, W::FnUp}, {F, W::FnUp}, {F, W::FnUp}}, "_AB\rCD\rEF", 1},
        {"AB\rCD\rEF", {{F, W::FnStart}, {F, W::FnRight}, {F, W::FnUp}}, "_AB\rCD\rEF", 1},
        // Down to the start of the next line; on the last line to the end, with a beep.
        {"AB\rCD\rEF", {{F, W::FnStart}, {F, W::FnDown}}, "AB\r_CD\rEF", 0},
        {"AB\rCD\rEF", {{F, W::FnStart}, {F, W::FnDown}, {F, W::FnDown}, {F, W::FnDown}}, "AB\rCD\rEF_", 1},
        // A text that ends with a line break: the end lies on the empty last line.
        {"AB\r", {{F, W::FnUp}}, "_AB\r", 0},
        // A preset underscore is text, never the cursor.
        {"A_B", {{F, W::FnStart}, {K, W::KeyDelete}}, "__B", 0},
    };
    // Each case runs its own script from a freshly preset text, so no state carries over between
    // cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        preset({QString::fromUtf8(c.text)});
        auto s = script();
        s.call(open())
            .call([&c] {
                W* w = writer();
                // Beeps are counted as a difference, because the counter keeps running across
                // cases.
                const int before = beepCount();
                // Calling the click handlers directly keeps the expected boxes independent of the
                // scan and the mode.
                for (auto [function, index] : c.presses) {
                    if (function) w->TastoFunzTesto_Click(index);
                    else w->TastoScriviTesto_Click(index);
                }
                EXPECT_EQ(w->boxText(), QString::fromUtf8(c.box));
                EXPECT_EQ(beepCount() - before, c.beeps);
                // Closing rather than confirming leaves TextLines untouched for the next preset.
                w->TastoFunzTesto_Click(W::FnClose);
            })
            .run();
    }
}

TEST_F(TextWriterTest, ConfirmSplitsAtCarriageReturnsAndDropsOuterBlanks) {
    struct Case {
        QString text;
        QStringList lines;
    };
    // Each text is opened as one line and confirmed. Blanks are trimmed at both ends of the whole
    // text, the text is cut after each CR and the CR stays at the end of its line. "  AB\rCD  "
    // gives "AB\r" and "CD". A text of blanks alone gives no line.
    const Case cases[] = {
        {"  AB\rCD  ", {"AB\r", "CD"}},
        {"AB\r", {"AB\r"}},
        {"A \r B ", {"A \r", " B"}},
        {"AB\r\nCD", {"AB\r", "CD"}},  // a line feed behind a carriage return goes
        {"\r\r", {"\r", "\r"}},
        {"AB\r   ", {"AB\r"}},
        {"   ", {}},
        {"A_B", {"A_B"}},  // an underscore of the text stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        preset({c.text});
        auto s = script();
        // The confirm key is clicked directly, so each case needs no switch and no scan.
        s.call(open()).call([] { writer()->TastoFunzTesto_Click(W::FnConfirm); }).run();
        EXPECT_EQ(result(), c.lines);
        // TextLines is sized to the line count plus the unused index 0.
        EXPECT_EQ(S.TextLines.size(), std::size_t(c.lines.size()) + 1);
    }
    // Nothing written: confirming gives no line, as closing does.
    preset({});
    auto s = script();
    s.call(open()).call([] { writer()->TastoFunzTesto_Click(W::FnConfirm); }).run();
    // An empty text confirmed writes zero lines, the same as closing.
    EXPECT_EQ(S.TextLineCount, 0);
}

TEST_F(TextWriterTest, LengthLimitRefusesCharactersButNotBlankReturnOrDeletion) {
    // Mode 4 is the five-key mode, the only one where typed keys insert text.
    S.OperatingMode = 4;
    // The text already fills the caller's limit of 40.
    preset({QString(40, u'X')}, 40);
    auto s = script();
    s.call(open()).call([] {
        W* w = writer();
        int beeps = beepCount();
        // A letter at the limit is refused with one beep and the text is unchanged.
        w->TastoScriviTesto_Click(101);
        EXPECT_EQ(w->bareText(), QString(40, u'X'));
        EXPECT_EQ(beepCount() - beeps, 1);
        // The blank and the return key are not stopped by the caller's limit, so the text grows to
        // 42 characters.
        w->TastoScriviTesto_Click(W::KeyBlank);
        w->TastoScriviTesto_Click(W::KeyReturn);
        EXPECT_EQ(w->bareText(), QString(40, u'X') + " \r");
        // Three Backspaces remove the CR, the blank and one X, which leaves 39.
        w->TastoScriviTesto_Click(W::KeyBackspace);
        w->TastoScriviTesto_Click(W::KeyBackspace);
        w->TastoScriviTesto_Click(W::KeyBackspace);
        EXPECT_EQ(w->bareText(), QString(39, u'X'));
        // With 39 characters one letter still fits, which brings the text back to 40.
        w->TastoScriviTesto_Click(101);  // room for one more
        EXPECT_EQ(w->bareText(), QString(39, u'X') + "A");
        // Typed: a letter and a blank are refused at the limit, Backspace still deletes.
        beeps = beepCount();
        // A typed blank, unlike the blank key, is refused at the caller's limit.
        typeKey(Qt::Key_B, "B");
        typeKey(Qt::Key_Space, " ");
        EXPECT_EQ(w->bareText(), QString(39, u'X') + "A");
        // Every typed key beeps once by itself, and each refusal beeps once more, so two keys give
        // four beeps.
        EXPECT_EQ(beepCount() - beeps, 4);  // the key's own beep and the refusal, twice
        // Backspace typed on the physical keyboard still deletes at the limit.
        typeKey(Qt::Key_Backspace, "\b");
        EXPECT_EQ(w->bareText(), QString(39, u'X'));
        w->TastoFunzTesto_Click(W::FnConfirm);
    });
    s.run();
    EXPECT_EQ(result(), QStringList{QString(39, u'X')});
    // Confirming leaves the caller's limit as it was.
    EXPECT_EQ(S.TextMaxLength, 40);
}

TEST_F(TextWriterTest, PhysicalKeyboardTypesInFiveKeyModeOnly) {
    struct Typed {
        int qtKey;
        const char16_t* text;
    };
    // Read in order, these keys type C, then A, À, a blank and €, and 5 is typed and then removed
    // by the final Backspace. A lower-case "a" and the quotation mark are refused. Five-key mode
    // therefore shows "CAÀ €".
    const Typed typed[] = {
        {Qt::Key_C, u"C"},  {Qt::Key_A, u"a"},         // lower-case letters are not typed
        {Qt::Key_A, u"A"},  {Qt::Key_Agrave, u"à"},    // upper case by the letter case
        {Qt::Key_Space, u" "}, {Qt::Key_unknown, u"€"}, {Qt::Key_5, u"5"},
        {Qt::Key_unknown, u"\""},                      // not among the typed signs
        {Qt::Key_Backspace, u"\b"},
    };
    for (int mode : {4, 1}) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        S.OperatingMode = std::int16_t(mode);
        preset({});
        auto s = script();
        s.call(open()).call([&typed, mode] {
            W* w = writer();
            const int before = beepCount();
            // Each typed key beeps once, whether it inserts or not, as the beep count below
            // expects.
            for (const Typed& t : typed) typeKey(t.qtKey, QString::fromUtf16(t.text));
            // In mode 1 no typed key inserts anything, and the box stays with the mark alone.
            EXPECT_EQ(w->boxText(), mode == 4 ? QString::fromUtf16(u"CAÀ €_") : QStringLiteral("_"));
            EXPECT_EQ(beepCount() - before, int(std::size(typed)));  // every key beeps once
            // The case key also governs typed letters.
            w->TastoFunzTesto_Click(W::FnCase);
            typeKey(Qt::Key_E, "E");
            typeKey(Qt::Key_Egrave, "è");
            EXPECT_EQ(w->boxText(), mode == 4 ? QString::fromUtf16(u"CAÀ €eè_") : QStringLiteral("_"));
            w->TastoFunzTesto_Click(W::FnClose);
        });
        s.run();
    }
}

TEST_F(TextWriterTest, DeleteKeyDeletesBehindTheCursorInEveryMode) {
    // Delete is taken in every mode, while other typed keys act only in mode 4.
    for (int mode : {1, 2, 3, 4}) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        S.OperatingMode = std::int16_t(mode);
        preset({"AB"});
        auto s = script();
        s.call(open()).call([] {
            W* w = writer();
            int before = beepCount();
            // With the mark at the end there is nothing behind it. The key's own beep and the
            // refusal give two beeps.
            typeKey(Qt::Key_Delete, QString(QChar(127)));  // nothing behind the mark
            EXPECT_EQ(w->boxText(), "AB_");
            EXPECT_EQ(beepCount() - before, 2);
            w->TastoFunzTesto_Click(W::FnStart);
            before = beepCount();
            typeKey(Qt::Key_Delete, QString(QChar(127)));
            // At the start, Delete removes the character after the mark, "A", with only the key's
            // beep.
            EXPECT_EQ(w->boxText(), "_B");
            EXPECT_EQ(beepCount() - before, 1);
            w->TastoFunzTesto_Click(W::FnClose);
        });
        s.run();
    }
}

TEST_F(TextWriterTest, ImportReplacesTheTextAndLeavesTheListUnderneathAlone) {
    // The expected box shows the paragraph turned into a CR and the tab into a blank. The
    // underscore in "mondo_uno" is text and stays.
    const QString path = writeFile("doc.rtf", rtf("Ciao\\par mondo_uno\\tab fine"));
    fakeChooser(path);
    // A list chooser is open underneath (a new folder's name is being written).
    S.ListKind = 2;
    S.ListRows = {QString(), QStringLiteral("Animali")};
    S.ListRowCount = 1;
    preset({"old"});
    auto s = script();
    s.call(open())
        .call([] {
            W* w = writer();
            // The mark is moved to the start first, so the check below shows that an import puts
            // the mark at the end of the new text.
            w->TastoFunzTesto_Click(W::FnStart);
            w->TastoFunzTesto_Click(W::FnImport);
            EXPECT_EQ(w->boxText(), "Ciao\rmondo_uno fine_");
            // The mark lies at the end of the imported text, counted in bare characters.
            EXPECT_EQ(w->cursorPosition(), w->bareText().size());
            w->TastoFunzTesto_Click(W::FnConfirm);
        })
        .run();
    // The import called the chooser once, with kind 6.
    EXPECT_EQ(chooserKinds, std::vector<int>{6});
    // ListKind and ListRows are back to the values set before the import, even though the fake
    // chooser overwrote them.
    EXPECT_EQ(S.ListKind, 2);
    EXPECT_EQ(S.ListRows, (OneBased<QString>{QString(), QStringLiteral("Animali")}));
    // The imported text is cut at its CR like any typed text.
    EXPECT_EQ(result(), (QStringList{"Ciao\r", "mondo_uno fine"}));
}

TEST_F(TextWriterTest, ImportThatCannotBeUsedKeepsTheText) {
    struct Case {
        const char* name;
        // An empty content means no file is written, and the name decides whether a path is
        // offered at all.
        QByteArray content;  // empty: no file
        int maxLength;
        bool message;
    };
    const Case cases[] = {
        {"no choice", {}, 0, false},
        {"missing file", {}, 0, true},
        {"damaged", QByteArray("{\\rtf1 Ciao {\\b mondo"), 0, true},
        {"not rich text", QByteArray("Ciao mondo"), 0, true},
        {"longer than the limit", rtf("Un nome decisamente troppo lungo per una cartella"), 40, true},
        {"longer than any text", rtf(QByteArray(40000, 'x').constData()), 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.name);
        QString path;
        // The missing-file case offers a path that was never written. The no-choice case offers an
        // empty path, which fakeChooser turns into an empty choice.
        if (name == "missing file") path = root() + "/gone.rtf";
        else if (!c.content.isEmpty()) path = writeFile("case.rtf", c.content);
        fakeChooser(path);
        preset({"old"}, c.maxLength);
        S.MessageText.clear();
        auto s = script();
        s.call(open()).call([] { writer()->TastoFunzTesto_Click(W::FnImport); });
        // A refused import shows a message that waits for OK. Enter dismisses it before the box is
        // checked.
        if (c.message) s.enter();  // OK on the message
        s.call([] {
             // A failed import leaves the old text and the mark at its end.
             EXPECT_EQ(writer()->boxText(), "old_");
             writer()->TastoFunzTesto_Click(W::FnClose);
         }).run();
        // Only the refusal line is matched here. The exact wording is covered by
        // ImportMessagesWordForWord.
        EXPECT_EQ(S.MessageText.contains(QStringLiteral("Il File di Testo non può essere importato!")), c.message)
            << S.MessageText.toStdString();
    }
    // Without a list chooser the key only beeps.
    registerListChooser(nullptr);
    preset({"old"});
    auto s = script();
    s.call(open())
        .call([] {
            const int before = beepCount();
            writer()->TastoFunzTesto_Click(W::FnImport);
            EXPECT_EQ(beepCount() - before, 1);
            EXPECT_EQ(writer()->boxText(), "old_");
            writer()->TastoFunzTesto_Click(W::FnClose);
        })
        .run();
}

TEST_F(TextWriterTest, ImportOfADocumentAsLongAsTheWriterHoldsIsTakenWholeAndOneCharacterMoreIsRefused) {
    // A plain text of n characters, lines of 80 with their carriage returns, and its document.
    const auto text = [](int n) {
        // Builds n characters with a CR in every 80th place except the last one. For n = 81 that
        // gives 79 letters, a CR and one letter. CRs count toward the length like letters.
        QString t;
        for (int i = 0; i < n; ++i) t += (i % 80 == 79 && i != n - 1) ? QChar(13) : QChar(u'a' + i % 26);
        return t;
    };
    // Each CR becomes an RTF paragraph, which the writer reads back as a CR, so the imported text
    // should equal the plain text exactly.
    const auto document = [](QString t) { return rtf(t.replace(CR, QStringLiteral("\\par ")).toLatin1().constData()); };
    struct Case {
        int maxLength;  // the caller's limit: none for a text element, 40 for a name
        int length;
        bool taken;
    };
    // The boundaries are exactly the hard limit and the caller's limit of 40: at the limit the
    // text is taken, one character more is refused.
    const Case cases[] = {
        {0, W::HardMaxLength, true},
        {0, W::HardMaxLength + 1, false},
        {40, 40, true},
        {40, 41, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.maxLength << ", " << c.length);
        const QString wanted = text(c.length);
        fakeChooser(writeFile("doc.rtf", document(wanted)));
        preset({"old"}, c.maxLength);
        S.MessageText.clear();
        auto s = script();
        s.call(open()).call([] { writer()->TastoFunzTesto_Click(W::FnImport); });
        // Only a refusal shows a message that needs OK.
        if (!c.taken) s.enter();  // OK on the message
        s.call([&] {
             W* w = writer();
             EXPECT_EQ(w->bareText(), c.taken ? wanted : QStringLiteral("old"));
             // The mark is at the end both after a taken import and after a refused one, since the
             // preset text already opened with the mark there.
             EXPECT_EQ(w->cursorPosition(), w->bareText().size());
             w->TastoFunzTesto_Click(W::FnConfirm);
         }).run();
        EXPECT_EQ(S.MessageText.contains(QStringLiteral("Il File di Testo non può essere importato!")), !c.taken)
            << S.MessageText.toStdString();
        // Joining the written lines gives the text back, because every line keeps its CR.
        EXPECT_EQ(result().join(QString()), c.taken ? wanted : QStringLiteral("old"));
    }
}

TEST_F(TextWriterTest, FontKeyOpensTheFontPanelBesideTheWriterAndTheScanGoesOn) {
    S.OperatingMode = 1;
    preset({"AB"});
    auto s = script();
    s.call(open())
        .call(reach(W::FnFont))
        .enter()
        .call([] {
            // The font panel opens over the writer and becomes the top form.
            auto* panel = velpo::test::findForm<QuadroSettaggiFont>();
            ASSERT_TRUE(panel);
            EXPECT_EQ(Form::topForm(), panel);
            // Positions are compared in twips, 15 to a pixel. The panel stands 820 twips left of
            // the writer at the same height.
            EXPECT_EQ(panel->placedAtTwips(), QPoint(writer()->x() * 15 - 820, writer()->y() * 15));
            // The automatic scan pauses while the font panel is open.
            EXPECT_EQ(writer()->scanState().ScanRunning, 0);
            panel->TastoSettaFont_Click(QuadroSettaggiFont::CloseButton);
        })
        .call([] {
            // After the panel closes the scan runs again from the font key, and the text is
            // untouched.
            EXPECT_EQ(writer()->scanState().ScanRunning, 1);
            EXPECT_EQ(writer()->functionKeyCursor(), W::FnFont);
            EXPECT_EQ(writer()->boxText(), "AB_");
        })
        .advance(1000)
        .call([] { EXPECT_EQ(writer()->functionKeyCursor(), W::FnImport); })
        .call([] { writer()->TastoFunzTesto_Click(W::FnClose); })
        .run();
    // No beep occurs during this sequence.
    EXPECT_EQ(beepCount(), 0);
}

TEST_F(TextWriterTest, Snapshot) {
    S.OperatingMode = 3;
    preset({"Casa sul" + CR, "lago_blu"});
    auto s = script();
    s.call(open())
        .call([] { writer()->TastoFunzTesto_Click(W::FnLeft); })
        .call([this] {
            QTextCursor c(writer()->textBox()->document());
            // QTextCursor::charFormat gives the format of the character before the position, so
            // position + 1 reads the mark itself.
            c.setPosition(writer()->cursorPosition() + 1);
            EXPECT_EQ(c.charFormat().foreground().color(), QColor(Qt::red));  // the mark
            c.setPosition(writer()->cursorPosition());
            // The character before the mark carries no foreground of its own, only the box's
            // colour.
            EXPECT_FALSE(c.charFormat().hasProperty(QTextFormat::ForegroundBrush));  // the box's own colour
            const QImage img = snapshot(writer(), "text-writer");
            // The expected size adds the caption bar and border to the 371 × 576 client area.
            EXPECT_EQ(img.size(), QSize(377, 601));  // 371 x 576 and the caption bar and border
            EXPECT_TRUE(test::captionShows(img, writer(), "Programma «VELPO»  -  Scrittura Testi"));
            writer()->TastoFunzTesto_Click(W::FnClose);
        })
        .run();
}

// ---- The keyboard, key by key

namespace {

struct KeyRow {
    int index;
    const char16_t* caption;
    // A null upper means the key types nothing, such as Del, BS and Fn, and the case loop below
    // skips it.
    const char16_t* upper;  // what it types in upper case (nullptr: a key that types nothing)
    const char16_t* lower;  // and in lower case
};

// Every key of the on-screen keyboard, row by row.
const KeyRow AllKeys[70] = {
    {101, u"A", u"A", u"a"},   {102, u"B", u"B", u"b"},   {103, u"C", u"C", u"c"},   {104, u"D", u"D", u"d"},
    {105, u"E", u"E", u"e"},   {106, u"F", u"F", u"f"},   {107, u"G", u"G", u"g"},   {108, u"H", u"H", u"h"},
    {109, u"I", u"I", u"i"},   {110, u"J", u"J", u"j"},   {111, u"K", u"K", u"k"},   {112, u"L", u"L", u"l"},
    {113, u"M", u"M", u"m"},   {114, u"N", u"N", u"n"},   {115, u"O", u"O", u"o"},   {116, u"P", u"P", u"p"},
    {117, u"Q", u"Q", u"q"},   {118, u"R", u"R", u"r"},   {119, u"S", u"S", u"s"},   {120, u"T", u"T", u"t"},
    {121, u"U", u"U", u"u"},   {122, u"V", u"V", u"v"},   {123, u"W", u"W", u"w"},   {124, u"X", u"X", u"x"},
    {125, u"Y", u"Y", u"y"},   {126, u"Z", u"Z", u"z"},   {127, u"@", u"@", u"@"},   {128, u"€", u"€", u"€"},
    {129, u"«", u"«", u"«"},   {130, u"»", u"»", u"»"},   {131, u"!", u"!", u"!"},   {132, u"?", u"?", u"?"},
    {133, u"'", u"'", u"'"},   {134, u"Del", nullptr, nullptr}, {135, u"__", u" ", u" "}, {136, u"Ret", u"\r", u"\r"},
    {137, u"BS", nullptr, nullptr}, {138, u"%", u"%", u"%"}, {139, u"(", u"(", u"("}, {140, u")", u")", u")"},
    {141, u"à", u"À", u"à"},   {142, u"è", u"È", u"è"},   {143, u"ì", u"Ì", u"ì"},   {144, u"ò", u"Ò", u"ò"},
    {145, u"ù", u"Ù", u"ù"},   {146, u".", u".", u"."},   {147, u",", u",", u","},   {148, u";", u";", u";"},
    {149, u":", u":", u":"},   {150, u"°", u"°", u"°"},   {151, u"1", u"1", u"1"},   {152, u"2", u"2", u"2"},
    {153, u"3", u"3", u"3"},   {154, u"4", u"4", u"4"},   {155, u"5", u"5", u"5"},   {156, u"6", u"6", u"6"},
    {157, u"7", u"7", u"7"},   {158, u"8", u"8", u"8"},   {159, u"9", u"9", u"9"},   {160, u"0", u"0", u"0"},
    {161, u"+", u"+", u"+"},   {162, u"-", u"-", u"-"},   {163, u"*", u"*", u"*"},   {164, u"/", u"/", u"/"},
    {165, u"=", u"=", u"="},   {166, u"Fn", nullptr, nullptr}, {167, u">", u">", u">"}, {168, u"<", u"<", u"<"},
    {169, u"[", u"[", u"["},   {170, u"]", u"]", u"]"},
};

// Maps a null pointer to an empty string, so keys that type nothing compare equal to an empty
// caption.
QString str(const char16_t* s) { return s ? QString::fromUtf16(s) : QString(); }

}  // namespace

TEST_F(TextWriterTest, EveryKeyShowsItsCaptionAndTypesItInBothCases) {
    // Indexes just outside 101..170 give no caption.
    EXPECT_EQ(W::keyCaption(100), QString());
    EXPECT_EQ(W::keyCaption(171), QString());
    preset({});
    auto s = script();
    s.call(open()).call([] {
        W* w = writer();
        for (const KeyRow& k : AllKeys) {
            SCOPED_TRACE(k.index);
            EXPECT_EQ(W::keyCaption(k.index), str(k.caption));
            // The caption comes from keyCaption and is shown on the key itself.
            EXPECT_EQ(w->key(k.index)->caption(), str(k.caption));
            // The special keys in small letters, "?" in large ones.
            const QFont f = w->key(k.index)->font();
            EXPECT_EQ(f.family(), "Liberation Sans");  // Arial
            EXPECT_TRUE(f.bold());
            // 14.25, 9.75 and 12.75 points at 96 dots per inch.
            EXPECT_EQ(f.pixelSize(), k.index == 132 ? 19 : str(k.caption).size() > 1 ? 13 : 17);
            // Only the Fn key has a tooltip.
            EXPECT_EQ(w->key(k.index)->toolTip(), k.index == W::KeyFn ? "Accesso a Tasti Funzione" : "");
        }
        for (int letterCase : {1, 2}) {
            if (letterCase == 2) w->TastoFunzTesto_Click(W::FnCase);
            for (const KeyRow& k : AllKeys) {
                // Keys that type nothing are skipped. Del, BS and Fn would change the mark, the
                // text or the group.
                if (!k.upper) continue;
                SCOPED_TRACE(testing::Message() << k.index << " case " << letterCase);
                const int before = beepCount();
                w->TastoScriviTesto_Click(k.index);
                // Each key types its case's character into an empty box, with no beep, and the
                // keyboard stays active.
                EXPECT_EQ(w->boxText(), str(letterCase == 1 ? k.upper : k.lower) + "_");
                EXPECT_EQ(beepCount(), before);
                EXPECT_EQ(w->activeKeyGroup(), 1);
                w->TastoScriviTesto_Click(W::KeyBackspace);
                // ASSERT stops the loop if Backspace left something behind, because every later
                // key expects an empty box.
                ASSERT_EQ(w->boxText(), "_");
            }
        }
        // Keys outside the keyboard do nothing.
        const int before = beepCount();
        // Indexes outside 101..170, and the form's own click, change nothing and do not beep.
        w->TastoScriviTesto_Click(100);
        w->TastoScriviTesto_Click(171);
        w->Click(100);
        EXPECT_EQ(w->boxText(), "_");
        EXPECT_EQ(beepCount(), before);
        w->TastoFunzTesto_Click(W::FnClose);
    });
    s.run();
}

TEST_F(TextWriterTest, FunctionKeysCarryTheirDescriptionsAndPictures) {
    struct Row {
        int index;
        const char16_t* description;
        const char* picture;
    };
    // 101 has no description. The description of 104 ends with a blank, and the comparison is
    // exact, so that blank matters.
    const Row rows[] = {
        {101, u"", "text-confirm"},
        {102, u"Accesso alla Scrittura Testi", "text-keyboard"},
        {103, u"Sposta Cursore a Sinistra", "text-cursor-left"},
        {104, u"Sposta Cursore a Destra ", "text-cursor-right"},
        {105, u"Sposta Cursore ad Inizio Testo", "text-cursor-start"},
        {106, u"Sposta Cursore a Fine Testo", "text-cursor-end"},
        {107, u"Chiudi", "text-close"},
        {108, u"Maiuscolo / Minuscolo", "text-case-upper"},
        {109, u"Settaggio Font, Dimensioni, Corsivo, Grassetto.", "text-font"},
        {110, u"Importa Testo Da File", "text-import"},
        {111, u"Sposta Cursore in Alto", "text-cursor-up"},
        {112, u"Sposta Cursore in Basso", "text-cursor-down"},
    };
    EXPECT_EQ(W::functionKeyDescription(100), QString());
    EXPECT_EQ(W::functionKeyDescription(113), QString());
    preset({});
    auto s = script();
    s.call(open()).call([&rows] {
        W* w = writer();
        for (const Row& r : rows) {
            SCOPED_TRACE(r.index);
            EXPECT_EQ(W::functionKeyDescription(r.index), QString::fromUtf16(r.description));
            EXPECT_EQ(w->functionKey(r.index)->toolTip(), QString::fromUtf16(r.description));
            EXPECT_EQ(w->functionKey(r.index)->picturePath(), QStringLiteral(":/pictures/%1.svg").arg(r.picture));
            // Each function key's picture resource renders at the key's 47 × 44 size.
            EXPECT_FALSE(renderPicture(w->functionKey(r.index)->picturePath(), QSize(47, 44)).isNull());
        }
        // Function keys outside the panel do nothing.
        const int before = beepCount();
        // Function-key indexes outside 101..112 do nothing. They do not beep and the writer stays
        // open.
        w->TastoFunzTesto_Click(100);
        w->TastoFunzTesto_Click(113);
        EXPECT_EQ(beepCount(), before);
        EXPECT_TRUE(writer());
        EXPECT_EQ(w->activeKeyGroup(), 1);
        w->TastoFunzTesto_Click(W::FnClose);
    });
    s.run();
}

TEST_F(TextWriterTest, KeysFunctionKeysPanelAndBoxStandWhereTheLayoutPutsThem) {
    // Converts twips to pixels at 15 twips per pixel, rounding to nearest.
    const auto px = [](double twips) { return int(std::lround(twips / 15)); };
    const auto rect = [px](double l, double t, double w, double h) {
        // Width and height come from the rounded edges, so neighbouring rectangles meet without
        // gaps. For example, left 45 and width 465 give px(45) = 3 and px(510) = 34, a width of
        // 31.
        return QRect(px(l), px(t), px(l + w) - px(l), px(t + h) - px(t));
    };
    const double lefts[10] = {45, 600, 1155, 1710, 2265, 2820, 3375, 3930, 4485, 5040};
    const double tops[7] = {45, 600, 1140, 1695, 2250, 2805, 3360};
    const double fnLefts[6] = {90, 1035, 1980, 2925, 3870, 4815};
    const double fnTops[2] = {105, 900};
    preset({});
    auto s = script();
    s.call(open()).call([&] {
        W* w = writer();
        for (int row = 0; row < 7; ++row)
            for (int column = 0; column < 10; ++column) {
                // The keyboard is numbered row by row, 10 keys to a row, from 101.
                const int i = 101 + 10 * row + column;
                SCOPED_TRACE(i);
                EXPECT_EQ(w->key(i)->geometry(), rect(lefts[column], tops[row], 465, 465));
                // Each frame is 45 twips larger than its key on every side, so 465 + 90 = 555.
                EXPECT_EQ(w->keyFrame(i)->geometry(), rect(lefts[column] - 45, tops[row] - 45, 555, 555));
                EXPECT_EQ(w->key(i)->parentWidget(), w->clientArea());
            }
        QWidget* panel = w->functionKey(101)->parentWidget();
        EXPECT_EQ(panel->parentWidget(), w->clientArea());
        // The panel starts 30 twips left of the client area, and its keys are placed relative to
        // it.
        EXPECT_EQ(panel->geometry(), rect(-30, 3930, 5610, 1635));
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 6; ++column) {
                // Function keys are numbered row by row, 6 to a row, from 101.
                const int i = 101 + 6 * row + column;
                SCOPED_TRACE(i);
                EXPECT_EQ(w->functionKey(i)->parentWidget(), panel);
                EXPECT_EQ(w->functionKey(i)->geometry(), rect(fnLefts[column], fnTops[row], 705, 660));
                EXPECT_EQ(w->functionKeyFrame(i)->geometry(), rect(fnLefts[column] - 45, fnTops[row] - 45, 795, 750));
            }
        EXPECT_EQ(w->textBox()->geometry(), rect(15, 5565, 5520, 3075));
        EXPECT_EQ(w->textBox()->font().family(), "Liberation Sans");
        // 12 points at 96 dots per inch are 16 pixels.
        EXPECT_EQ(w->textBox()->font().pixelSize(), 16);  // 12 points
        EXPECT_TRUE(w->textBox()->font().bold());
        // The box wraps long lines at its own width rather than scrolling sideways.
        EXPECT_EQ(w->textBox()->lineWrapMode(), QTextEdit::WidgetWidth);
        // The colours: the window's grey between the keys, the panel's light grey between the
        // function keys, the black strip that holds the focus above the panel.
        const QImage img = w->grab().toImage();
        const QPoint client = w->clientRect().topLeft();
        // This point lies in the gap between the first two keys of the top row, where the window
        // colour shows.
        EXPECT_EQ(fromArgb32(img.pixel(client + QPoint(38, 20))), 0x808080);
        EXPECT_EQ(fromArgb32(img.pixel(client + QPoint(60, 292))), colours::LightGrey);
        EXPECT_EQ(fromArgb32(img.pixel(client + QPoint(200, 260))), colours::Black);
        EXPECT_EQ(w->backColour(), 0x808080);
        w->TastoFunzTesto_Click(W::FnClose);
    });
    s.run();
}

TEST_F(TextWriterTest, ArrowsOfFiveKeyModeWrapInEveryRowAndColumnOfBothGrids) {
    S.OperatingMode = 4;
    preset({});
    auto s = script();
    s.call(open()).call([] {
        W* w = writer();
        // KeyDown takes the code by reference, and the arrows are expected to consume it by
        // setting it to 0.
        const auto press = [w](int code) {
            int k = code;
            w->KeyDown(k, 0);
            EXPECT_EQ(k, 0);
        };
        struct Grid {
            int group, columns, rows;
        };
        for (const Grid g : {Grid{1, 10, 7}, Grid{2, 6, 2}}) {
            SCOPED_TRACE(g.group);
            if (g.group == 2) {
                // To "Fn" by the arrow keys (up from "A" into the last row, then right), and
                // Enter takes the function keys.
                for (int k : {Qt::Key_Up, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right})
                    velpo::test::pressKey(k);
                EXPECT_EQ(w->keyCursor(), W::KeyFn);
                EXPECT_EQ(w->defaultButton(), w->key(W::KeyFn));
                // Return selects Fn, which switches to the function-key group.
                velpo::test::pressKey(Qt::Key_Return);
                EXPECT_EQ(w->activeKeyGroup(), 2);
            }
            // Reads the cursor of the group under test.
            const auto cursor = [w, g] { return g.group == 1 ? w->keyCursor() : w->functionKeyCursor(); };
            const int before = beepCount();
            for (int r = 0; r < g.rows; ++r)
                for (int c = 0; c < g.columns; ++c) {
                    // Cells are visited row by row, so here is always the cell that the walk has
                    // reached.
                    const int here = 101 + r * g.columns + c;
                    ASSERT_EQ(cursor(), here);
                    struct Move {
                        int code, back, row, column;
                    };
                    // Each arrow wraps within its row or column. On the keyboard, Right from 110
                    // goes to 101 and Up from 101 goes to 161. On the function keys, Down from 101
                    // goes to 107. Each move is undone by its opposite before the next.
                    const Move moves[] = {
                        {key::Right, key::Left, r, (c + 1) % g.columns},
                        {key::Left, key::Right, r, (c + g.columns - 1) % g.columns},
                        {key::Down, key::Up, (r + 1) % g.rows, c},
                        {key::Up, key::Down, (r + g.rows - 1) % g.rows, c},
                    };
                    for (const Move& m : moves) {
                        press(m.code);
                        const int expected = 101 + m.row * g.columns + m.column;
                        EXPECT_EQ(cursor(), expected) << "from " << here << " by " << m.code;
                        if (g.group == 1) {
                            EXPECT_EQ(visibleKeyFrames(w), std::vector<int>{expected});
                            EXPECT_EQ(w->defaultButton(), w->key(expected));
                        } else {
                            EXPECT_EQ(visibleFunctionFrames(w), std::vector<int>{expected});
                            EXPECT_EQ(w->defaultButton(), w->functionKey(expected));
                        }
                        // The scan position follows the arrow cursor, so a later scan would start
                        // from the same key.
                        EXPECT_EQ(w->scanState().ScanPosition, expected);
                        press(m.back);
                        ASSERT_EQ(cursor(), here);
                    }
                    // Right moves to the next cell. At the end of a row it wraps to the row's
                    // start, and Down then reaches the next row's first cell, or 101 after the
                    // last row.
                    press(key::Right);
                    if (c == g.columns - 1) press(key::Down);
                }
            EXPECT_EQ(cursor(), 101);
            EXPECT_EQ(beepCount(), before);  // the arrows never beep in five-key mode
        }
        EXPECT_EQ(w->boxText(), "_");
        // Down to "Chiudi", and Enter closes the writer without a text.
        velpo::test::pressKey(Qt::Key_Down);
        EXPECT_EQ(w->functionKeyCursor(), W::FnClose);
        EXPECT_EQ(w->defaultButton(), w->functionKey(W::FnClose));
        velpo::test::pressKey(Qt::Key_Return);
    });
    s.run();
    EXPECT_EQ(Form::topForm(), nullptr);
    EXPECT_EQ(S.TextLineCount, 0);
}

TEST_F(TextWriterTest, SwitchesAndKeysOfEachModeWithTheSwitchesEitherWay) {
    // What one key does to a writer opened empty on the keyboard: the text, the highlighted
    // key, the scan's step and the beeps.
    struct Case {
        int mode, selectKey;
        int qtKey;
        const char16_t* text;  // the character the key brings
        const char16_t* box;
        int cursor, step, beeps;
    };
    // Each row gives the mode, the select switch, the key, the text it brings, and then the
    // expected box, keyboard cursor, scan step and beeps. In mode 1 the non-select switch beeps.
    // In mode 2 it sets the step to -1, which reverses. In mode 3 it moves to 102. In mode 4 Space
    // types a blank with the key's beep.
    const Case cases[] = {
        {1, 1, Qt::Key_Return, u"\r", u"A_", 101, 1, 0},
        {1, 1, Qt::Key_Space, u" ", u"_", 101, 1, 1},
        {1, 2, Qt::Key_Space, u" ", u"A_", 101, 1, 0},
        {1, 2, Qt::Key_Return, u"\r", u"_", 101, 1, 1},
        {2, 1, Qt::Key_Return, u"\r", u"A_", 101, 1, 0},
        {2, 1, Qt::Key_Space, u" ", u"_", 101, -1, 0},
        {2, 2, Qt::Key_Space, u" ", u"A_", 101, 1, 0},
        {2, 2, Qt::Key_Return, u"\r", u"_", 101, -1, 0},
        {3, 1, Qt::Key_Return, u"\r", u"A_", 101, 0, 0},
        {3, 1, Qt::Key_Space, u" ", u"_", 102, 0, 0},
        {3, 2, Qt::Key_Space, u" ", u"A_", 101, 0, 0},
        {3, 2, Qt::Key_Return, u"\r", u"_", 102, 0, 0},
        {4, 1, Qt::Key_Return, u"\r", u"A_", 101, 0, 0},
        {4, 2, Qt::Key_Return, u"\r", u"A_", 101, 0, 0},
        {4, 1, Qt::Key_Enter, u"\r", u"A_", 101, 0, 0},
        {4, 1, Qt::Key_Space, u" ", u" _", 101, 0, 1},
        {4, 1, Qt::Key_Right, u"", u"_", 102, 0, 0},
        {4, 1, Qt::Key_Down, u"", u"_", 111, 0, 0},
        // The arrows act in five-key mode only.
        {1, 1, Qt::Key_Right, u"", u"_", 101, 1, 1},
        {2, 1, Qt::Key_Left, u"", u"_", 101, 1, 1},
        {3, 1, Qt::Key_Down, u"", u"_", 101, 0, 1},
        {3, 1, Qt::Key_Up, u"", u"_", 101, 0, 1},
        // Letters and digits type in five-key mode only.
        {1, 1, Qt::Key_B, u"B", u"_", 101, 1, 1},
        {3, 1, Qt::Key_7, u"7", u"_", 101, 0, 1},
        {4, 1, Qt::Key_B, u"B", u"B_", 101, 0, 1},
        // No key of the quick mode changes, and no other key, acts here.
        {1, 1, Qt::Key_F6, u"", u"_", 101, 1, 1},
        {3, 1, Qt::Key_F12, u"", u"_", 101, 0, 1},
        {4, 1, Qt::Key_F11, u"", u"_", 101, 0, 1},
        {2, 1, Qt::Key_F5, u"", u"_", 101, 1, 1},
        {4, 1, Qt::Key_Tab, u"\t", u"_", 101, 0, 1},
        {4, 1, Qt::Key_Escape, u"\x1b", u"_", 101, 0, 1},
        {4, 1, Qt::Key_Home, u"", u"_", 101, 0, 1},
        {4, 1, Qt::Key_End, u"", u"_", 101, 0, 1},
        {3, 1, Qt::Key_Insert, u"", u"_", 101, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", select " << c.selectKey << ", key " << std::hex
                                        << c.qtKey);
        // Mode and select key are set per case, so every combination starts from the same empty
        // keyboard.
        useSwitches({.mode = c.mode, .select = c.selectKey});
        preset({});
        auto s = script();
        s.call(open()).call([&c] {
            W* w = writer();
            const int before = beepCount();
            typeKey(c.qtKey, QString::fromUtf16(c.text));
            EXPECT_EQ(w->boxText(), QString::fromUtf16(c.box));
            EXPECT_EQ(w->keyCursor(), c.cursor);
            EXPECT_EQ(w->activeKeyGroup(), 1);
            EXPECT_EQ(w->scanState().ScanStep, c.step);
            EXPECT_EQ(beepCount() - before, c.beeps);
            // No key changes the operating mode or the select switch. The function keys listed in
            // the table only beep.
            EXPECT_EQ(S.OperatingMode, c.mode);
            EXPECT_EQ(S.SelectKey, c.selectKey);
            // The scan goes on by itself in the automatic modes, after a key or without one.
            EXPECT_EQ(w->scanState().ScanRunning, c.mode <= 2 ? 1 : 0);
            w->TastoFunzTesto_Click(W::FnClose);
        });
        s.run();
    }
}

TEST_F(TextWriterTest, PhysicalKeyboardTypesExactlyItsSetOfCharacters) {
    // Every character that the physical keyboard types in five-key mode.
    const QString accepted = QString::fromUtf16(u" !%'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[]«»àèìòù€");
    std::vector<int> codes;
    for (int c = 1; c <= 300; ++c)
        if (c != 8) codes.push_back(c);  // Backspace deletes
    // The three listed code points above 300 are added to the codes 1 to 300.
    for (int c : {0x20AC, 0x2022, 0x00B0}) codes.push_back(c);
    S.OperatingMode = 4;
    preset({});
    auto s = script();
    s.call(open()).call([&] {
        W* w = writer();
        for (int letterCase : {1, 2}) {
            if (letterCase == 2) w->TastoFunzTesto_Click(W::FnCase);
            for (int c : codes) {
                const QChar ch(c);
                SCOPED_TRACE(testing::Message() << "code " << c << ", case " << letterCase);
                const int before = beepCount();
                typeKey(Qt::Key_unknown, QString(ch));
                const bool typed = accepted.contains(ch);
                // Accepted characters come in the current case: upper for case 1, lower after the
                // case key. Any other character leaves the box empty.
                const QString expected = !typed ? QString() : letterCase == 1 ? QString(ch).toUpper() : QString(ch).toLower();
                EXPECT_EQ(w->bareText(), expected);
                // Every typed character beeps once, whether it is taken or refused.
                EXPECT_EQ(beepCount() - before, 1);
                // Removing a taken character keeps the box empty for the next code.
                if (typed) w->TastoScriviTesto_Click(W::KeyBackspace);
                ASSERT_EQ(w->bareText(), QString());
            }
        }
        // The keys with a key code of their own that bring their character.
        w->TastoFunzTesto_Click(W::FnCase);
        const int before = beepCount();
        for (int k = Qt::Key_A; k <= Qt::Key_Z; ++k) typeKey(k, QString(QChar(u'A' + (k - Qt::Key_A))));
        for (int k = Qt::Key_0; k <= Qt::Key_9; ++k) typeKey(k, QString(QChar(u'0' + (k - Qt::Key_0))));
        EXPECT_EQ(w->bareText(), "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
        // The 26 letters and 10 digits, each taken and each beeping once.
        EXPECT_EQ(beepCount() - before, 36);
        w->TastoFunzTesto_Click(W::FnClose);
    });
    s.run();
}

TEST_F(TextWriterTest, HighlightOfEachGroupIsGreenAndMarkedInTheManualModesOnly) {
    for (int mode : {1, 2, 3, 4}) {
        SCOPED_TRACE(mode);
        S.OperatingMode = i16(mode);
        // Only the manual modes 3 and 4 mark the highlighted key as the default button.
        const bool marked = mode >= 3;
        preset({});
        auto s = script();
        s.call(open()).call([marked] {
            W* w = writer();
            EXPECT_EQ(w->keyFrame(101)->colour(), colours::Green);
            EXPECT_EQ(w->defaultButton(), marked ? w->key(101) : nullptr);
            EXPECT_EQ(w->scanState().ScanPosition, 101);
            w->TastoScriviTesto_Click(W::KeyFn);
            EXPECT_EQ(visibleKeyFrames(w), std::vector<int>{});
            EXPECT_EQ(visibleFunctionFrames(w), std::vector<int>{101});
            EXPECT_EQ(w->functionKeyFrame(101)->colour(), colours::Green);
            EXPECT_EQ(w->defaultButton(), marked ? w->functionKey(101) : nullptr);
            // The mark is already at the end, so this press only beeps and the function keys stay
            // active.
            w->TastoFunzTesto_Click(W::FnRight);  // a beep at the end, and the group stays
            // Going back to the keyboard shows its highlight again at 101, where it was left.
            w->TastoFunzTesto_Click(W::FnKeyboard);
            EXPECT_EQ(visibleFunctionFrames(w), std::vector<int>{});
            EXPECT_EQ(visibleKeyFrames(w), std::vector<int>{101});
            EXPECT_EQ(w->defaultButton(), marked ? w->key(101) : nullptr);
            w->TastoFunzTesto_Click(W::FnClose);
        });
        s.run();
    }
}

TEST_F(TextWriterTest, FnAlwaysStartsTheFunctionKeysAtConfirm) {
    S.OperatingMode = 3;
    preset({});
    auto s = script();
    // The function-key cursor is left on FnKeyboard on purpose, to show that the next Fn does not
    // resume from there.
    s.call(open())
        .call(reach(W::KeyFn))
        .enter()
        .call(reach(W::FnStart))
        .enter()
        .call(reach(W::FnKeyboard))
        .enter()
        .call([] {
            // After FnKeyboard the keyboard cursor is still on Fn, so the next Enter selects Fn
            // again.
            EXPECT_EQ(writer()->activeKeyGroup(), 1);
            EXPECT_EQ(writer()->functionKeyCursor(), W::FnKeyboard);
        })
        .enter()  // "Fn" again
        .call([] {
            EXPECT_EQ(writer()->activeKeyGroup(), 2);
            // Fn restarts the function keys at the confirm key, and the scan position with them.
            EXPECT_EQ(writer()->functionKeyCursor(), W::FnConfirm);
            EXPECT_EQ(writer()->scanState().ScanPosition, W::FnConfirm);
        })
        // The scan switch wraps each group at its end.
        .call(reach(112))
        .space()
        .call([] { EXPECT_EQ(writer()->functionKeyCursor(), 101); })
        .call(reach(W::FnKeyboard))
        .enter()
        .call(reach(170))
        .space()
        .call([] { EXPECT_EQ(writer()->keyCursor(), 101); })
        .call([] { writer()->TastoFunzTesto_Click(W::FnClose); })
        .run();
    // And so does the automatic scan.
    S.OperatingMode = 1;
    preset({});
    auto t = script();
    t.call(open())
        .advance(69 * 1000)
        .call([] { EXPECT_EQ(writer()->keyCursor(), 170); })
        .advance(1000)
        .call([] { EXPECT_EQ(writer()->keyCursor(), 101); })
        .call([] { writer()->TastoScriviTesto_Click(W::KeyFn); })
        .advance(11 * 1000)
        .call([] { EXPECT_EQ(writer()->functionKeyCursor(), 112); })
        .advance(1000)
        .call([] { EXPECT_EQ(writer()->functionKeyCursor(), 101); })
        .call([] { writer()->TastoFunzTesto_Click(W::FnClose); })
        .run();
}

TEST_F(TextWriterTest, LimitsOnBothSidesForKeysBlankReturnAndTypedCharacters) {
    // (caller's limit, preset length, what is pressed, whether it inserted).
    enum Press { Letter, Blank, Return, Typed, TypedBlank };
    struct Case {
        int maxLength, length;
        Press press;
        bool inserted;
    };
    const int hard = W::HardMaxLength;
    // A letter is refused once the text is at or above the caller's limit. With a limit of 0 only
    // the hard limit counts. Blank and return keys get past the caller's limit but not the hard
    // one. A typed blank is allowed at 39 and 45 characters and refused at the hard limit.
    const Case cases[] = {
        {40, 39, Letter, true},       {40, 40, Letter, false},     {40, 41, Letter, false},
        {1, 0, Letter, true},         {1, 1, Letter, false},       {0, 40, Letter, true},
        {0, 41, Letter, true},        {40, 39, Typed, true},       {40, 40, Typed, false},
        {0, 45, Typed, true},         {0, 45, TypedBlank, true},   {40, 39, TypedBlank, true},
        {0, hard - 1, Letter, true},  {0, hard, Letter, false},    {0, hard - 1, Blank, true},
        {0, hard, Blank, false},      {0, hard - 1, Return, true}, {0, hard, Return, false},
        {0, hard - 1, Typed, true},   {0, hard, Typed, false},     {0, hard, TypedBlank, false},
        {40, 40, Blank, true},        {40, 40, Return, true},
    };
    // Mode 4 is needed so that typed keys insert at all.
    S.OperatingMode = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.maxLength << ", " << c.length << ", press " << c.press);
        preset({QString(c.length, u'x')}, c.maxLength);
        auto s = script();
        s.call(open()).call([&c] {
            W* w = writer();
            const int before = beepCount();
            QString added;
            switch (c.press) {
            case Letter: w->TastoScriviTesto_Click(102), added = "B"; break;
            case Blank: w->TastoScriviTesto_Click(W::KeyBlank), added = " "; break;
            case Return: w->TastoScriviTesto_Click(W::KeyReturn), added = CR; break;
            case Typed: typeKey(Qt::Key_unknown, "Q"), added = "Q"; break;
            case TypedBlank: typeKey(Qt::Key_Space, " "), added = " "; break;
            }
            const bool typed = c.press == Typed || c.press == TypedBlank;
            EXPECT_EQ(w->bareText(), QString(c.length, u'x') + (c.inserted ? added : QString()));
            // A typed key always adds its own beep. A refusal adds one more.
            EXPECT_EQ(beepCount() - before, (typed ? 1 : 0) + (c.inserted ? 0 : 1));
            w->TastoFunzTesto_Click(W::FnClose);
        });
        s.run();
    }
}

TEST_F(TextWriterTest, OpeningTakesAsManyLinesAsTheCountSays) {
    struct Case {
        QStringList lines;
        int count;
        const char* box;
        int group;
    };
    // TextLineCount decides how many stored lines are read. A count of 2 takes the first two, and
    // a count above the stored lines takes only those there are. A count of 0 or below opens empty
    // on the keyboard.
    const Case cases[] = {
        {{"AB\r", "CD\r", "EF"}, 3, "AB\rCD\rEF_", 2},
        {{"AB\r", "CD\r", "EF"}, 2, "AB\rCD\r_", 2},
        {{"AB\r", "CD\r", "EF"}, 1, "AB\r_", 2},
        {{"AB\r", "CD"}, 5, "AB\rCD_", 2},  // no more than the lines there are
        {{"AB"}, 0, "_", 1},
        {{"AB"}, -1, "_", 1},
    };
    S.OperatingMode = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        preset(c.lines);
        // Set after preset on purpose, so that the count can differ from the number of stored
        // lines.
        S.TextLineCount = i16(c.count);
        auto s = script();
        s.call(open()).call([&c] {
            W* w = writer();
            EXPECT_EQ(w->boxText(), QString::fromUtf8(c.box));
            EXPECT_EQ(w->cursorPosition(), w->bareText().size());
            EXPECT_EQ(w->activeKeyGroup(), c.group);
            // The letter case starts at upper on every opening.
            EXPECT_EQ(w->letterCase(), 1);
            if (c.group == 1) {
                EXPECT_EQ(w->keyCursor(), 101);
                EXPECT_EQ(w->defaultButton(), w->key(101));
            } else {
                EXPECT_EQ(w->functionKeyCursor(), 101);
                EXPECT_EQ(w->defaultButton(), w->functionKey(101));
            }
            // Both the box and its viewport carry the bitmap cursor, so the pointer looks the same
            // over the whole box.
            EXPECT_EQ(w->textBox()->cursor().shape(), Qt::BitmapCursor);
            EXPECT_EQ(w->textBox()->viewport()->cursor().shape(), Qt::BitmapCursor);
            w->TastoFunzTesto_Click(W::FnClose);
        });
        s.run();
    }
}

TEST_F(TextWriterTest, LineMovesFromEveryPlaceOfAThreeLineText) {
    // "AB\rCD\rEF": where Up and Down take the mark from each place, and whether they beep.
    struct Case {
        int at;  // characters in front of the mark
        int up, upBeeps, down, downBeeps;
    };
    const Case cases[] = {
        {0, 0, 1, 3, 0}, {1, 0, 1, 3, 0}, {2, 0, 1, 3, 0},  // line 1, its carriage return included
        {3, 0, 0, 6, 0}, {4, 0, 0, 6, 0}, {5, 0, 0, 6, 0},  // line 2
        {6, 3, 0, 8, 1}, {7, 3, 0, 8, 1}, {8, 3, 0, 8, 1},  // line 3
    };
    preset({"AB\r", "CD\r", "EF"});
    auto s = script();
    s.call(open()).call([&cases] {
        W* w = writer();
        const auto placeAt = [w](int at) {
            w->TastoFunzTesto_Click(W::FnStart);
            // The mark is placed by Start and Rights only. ASSERT_EQ here ends just this lambda if
            // the place is wrong.
            for (int i = 0; i < at; ++i) w->TastoFunzTesto_Click(W::FnRight);
            ASSERT_EQ(w->cursorPosition(), at);
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.at);
            placeAt(c.at);
            int before = beepCount();
            w->TastoFunzTesto_Click(W::FnUp);
            EXPECT_EQ(w->cursorPosition(), c.up);
            EXPECT_EQ(beepCount() - before, c.upBeeps);
            placeAt(c.at);
            before = beepCount();
            w->TastoFunzTesto_Click(W::FnDown);
            EXPECT_EQ(w->cursorPosition(), c.down);
            EXPECT_EQ(beepCount() - before, c.downBeeps);
        }
        // Line moves never change the text.
        EXPECT_EQ(w->bareText(), "AB\rCD\rEF");
        w->TastoFunzTesto_Click(W::FnClose);
    });
    s.run();
}

TEST_F(TextWriterTest, ConfirmDropsTheLineFeedThatBeginsALineOfTwoOrMore) {
    struct Case {
        QString text;
        QStringList lines;
    };
    // A line feed right after a CR begins the next line. It is dropped when that line has more
    // characters, and kept when it is the whole line. Tabs are not trimmed, only blanks at the two
    // ends of the text.
    const Case cases[] = {
        {"AB\r\nC", {"AB\r", "C"}},
        {"AB\r\n", {"AB\r", "\n"}},
        {"A\r\n\rB", {"A\r", "\r", "B"}},
        {"\nAB", {"AB"}},
        {"\n", {"\n"}},
        {"\tAB\t", {"\tAB\t"}},  // only blanks are outer blanks
        {" \r ", {"\r"}},
        {"AB\r ", {"AB\r"}},
        {"AB\r x ", {"AB\r", " x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        preset({c.text});
        auto s = script();
        s.call(open()).call([] { writer()->TastoFunzTesto_Click(W::FnConfirm); }).run();
        EXPECT_EQ(result(), c.lines);
        EXPECT_EQ(S.TextLineCount, c.lines.size());
        // Confirming closes the writer.
        EXPECT_EQ(writer(), nullptr);
    }
}

TEST_F(TextWriterTest, TheMarkIsRedOnYellowWhereverItStands) {
    struct Case {
        QStringList lines;
        int lefts;  // cursor-left presses after the opening
        int markAt;  // the mark's place in the box's document
    };
    // markAt counts places in the box's document, where each CR becomes a paragraph break. A CR
    // followed by a line feed makes one break. With the mark between them, "AB\r\nCD" reads A, B,
    // break, _, break, C, D, so the mark is at 3.
    const Case cases[] = {
        {{"AB"}, 0, 2},
        {{"AB"}, 2, 0},
        {{"AB\r", "CD"}, 0, 5},
        {{"AB\r\nCD"}, 0, 5},  // a carriage return and a line feed make one break in the box
        {{"AB\r\nCD"}, 3, 3},  // between the two: two breaks
        {{"AB\r\nCD"}, 4, 2},
        {{"A\r\nB\r\nC"}, 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.lines.join(QString())));
        preset(c.lines);
        auto s = script();
        s.call(open()).call([&c] {
            W* w = writer();
            for (int i = 0; i < c.lefts; ++i) w->TastoFunzTesto_Click(W::FnLeft);
            QTextDocument* d = w->textBox()->document();
            EXPECT_EQ(d->characterAt(c.markAt), QChar(u'_'));
            QTextCursor mark(d);
            // charFormat reads the character before the position, so position + 1 reads the mark.
            mark.setPosition(c.markAt + 1);  // the format of the character in front
            EXPECT_EQ(mark.charFormat().foreground().color(), QColor(Qt::red));
            EXPECT_EQ(mark.charFormat().background().color(), QColor(Qt::yellow));
            // Every other character keeps the box's own look.
            for (int p = 1; p <= d->characterCount() - 1; ++p) {
                if (p == c.markAt + 1) continue;
                QTextCursor other(d);
                other.setPosition(p);
                // Places that follow a paragraph separator are skipped, since the format read
                // there belongs to the break and not to a character.
                if (d->characterAt(p - 1) == QChar(QChar::ParagraphSeparator)) continue;
                EXPECT_FALSE(other.charFormat().hasProperty(QTextFormat::ForegroundBrush)) << p;
                EXPECT_FALSE(other.charFormat().hasProperty(QTextFormat::BackgroundBrush)) << p;
                
            }
            // The box's own text cursor sits on the mark, with nothing selected.
            EXPECT_EQ(w->textBox()->textCursor().position(), c.markAt);
            EXPECT_FALSE(w->textBox()->textCursor().hasSelection());
            w->TastoFunzTesto_Click(W::FnClose);
        });
        s.run();
    }
}

TEST_F(TextWriterTest, TheBoxFollowsTheMarkThroughALongText) {
    QStringList lines;
    // 40 lines are more than the box shows at once, so it has to scroll.
    for (int i = 1; i < 40; ++i) lines << QStringLiteral("Riga %1").arg(i) + CR;
    lines << QStringLiteral("Riga 40");
    preset(lines);
    auto s = script();
    s.call(open()).call([] {
        W* w = writer();
        QScrollBar* bar = w->textBox()->verticalScrollBar();
        // The mark counts as shown when the box's cursor rectangle lies inside the visible
        // viewport.
        const auto markShown = [w] { return w->textBox()->viewport()->rect().contains(w->textBox()->cursorRect()); };
        ASSERT_GT(bar->maximum(), 0);
        // Opening puts the mark at the end, so the box is already scrolled down.
        EXPECT_GT(bar->value(), 0);
        EXPECT_TRUE(markShown());
        w->TastoFunzTesto_Click(W::FnStart);
        EXPECT_EQ(bar->value(), 0);
        EXPECT_TRUE(markShown());
        w->TastoFunzTesto_Click(W::FnEnd);
        EXPECT_GT(bar->value(), 0);
        EXPECT_TRUE(markShown());
        w->TastoFunzTesto_Click(W::FnClose);
    });
    s.run();
}

TEST_F(TextWriterTest, ImportReadsTheFileNumberFromTheRowsLastBracket) {
    const QString first = writeFile("uno.rtf", rtf("Uno")), second = writeFile("due.rtf", rtf("Due"));
    struct Case {
        QString row;
        int foundCount;
        QStringList files;  // FoundFiles from 1
        const char* box;
        int beeps;
    };
    // The file number is read from the last bracket of the chosen row, and a closing bracket is
    // not needed. A number beyond FoundFileCount, beyond the stored files, zero, non-numeric or
    // absent makes the import only beep and keep the old text.
    const Case cases[] = {
        {"uno.rtf [ 0001 ]", 2, {first, second}, "Uno_", 0},
        {"due.rtf [ 0002 ]", 2, {first, second}, "Due_", 0},
        {"a [ 0001 ] b [ 0002 ]", 2, {first, second}, "Due_", 0},
        {"uno.rtf [ 0001", 2, {first, second}, "Uno_", 0},
        {"due.rtf [ 0002 ]", 1, {first, second}, "old_", 1},  // beyond the files found
        {"due.rtf [ 0002 ]", 2, {first}, "old_", 1},
        {"nessuno [ 0000 ]", 2, {first, second}, "old_", 1},
        {"nessuno [ x ]", 2, {first, second}, "old_", 1},
        {"nessuno", 2, {first, second}, "old_", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row.toStdString());
        // The chooser captures the case by reference. The case outlives the script, which runs
        // within the same iteration.
        registerListChooser([&c] {
            // FoundFiles is filled from index 1, after the unused index 0.
            S.FoundFiles = {QString()};
            for (const QString& f : c.files) S.FoundFiles.push_back(f);
            S.FoundFileCount = i16(c.foundCount);
            S.ChosenListItem = c.row;
        });
        preset({"old"});
        S.MessageText.clear();
        auto s = script();
        s.call(open()).call([&c] {
            const int before = beepCount();
            writer()->TastoFunzTesto_Click(W::FnImport);
            EXPECT_EQ(writer()->boxText(), QString::fromUtf8(c.box));
            EXPECT_EQ(beepCount() - before, c.beeps);
            writer()->TastoFunzTesto_Click(W::FnClose);
        });
        s.run();
        // None of these rows leads to a message, not even a refused number.
        EXPECT_EQ(S.MessageText, QString());
    }
}

TEST_F(TextWriterTest, ImportLeavesEveryVariableOfTheListUnderneathAsItWas) {
    const QString path = writeFile("doc.rtf", rtf("Nuovo"));
    for (bool chosen : {true, false}) {
        SCOPED_TRACE(chosen);
        // A chooser that, as the program's does, writes every variable of its call.
        registerListChooser([this, chosen, path] {
            chooserKinds.push_back(S.ListKind);
            S.ListSubMode = 0;
            S.ListTitle = "Programma «VELPO» - Scelta Testo";
            S.ListButtonFlags = {2, 2, 2, 2};
            S.ListRows = {QString(), QStringLiteral("doc.rtf")};
            S.ListRowCount = 1;
            S.FoundFiles = {QString(), path};
            S.FoundFileCount = 1;
            S.ChosenListItem = chosen ? QStringLiteral("doc.rtf [ 0001 ]") : QString();
        });
        // The state of the list underneath, with values that differ from what the chooser writes
        // in every variable.
        S.ListKind = 2;
        S.ListSubMode = 2;
        S.ChosenListItem = "Animali          [ 0007 ]";
        S.ListTitle = "Programma «VELPO» - Scelta Cartella";
        S.ListRows = {QString(), QStringLiteral("Animali"), QStringLiteral("Case")};
        S.ListRowCount = 2;
        S.ListButtonFlags = {1, 2, 1, 2};
        S.FoundFiles = {QString(), QStringLiteral("/a.jpg"), QStringLiteral("/b.jpg"), QStringLiteral("/c.jpg")};
        S.FoundFileCount = 3;
        preset({"old"});
        chooserKinds.clear();
        auto s = script();
        s.call(open()).call([chosen] {
            QCursor::setPos(0, 0);
            writer()->TastoFunzTesto_Click(W::FnImport);
            // The pointer is parked at 10000, 10000 before the chooser is called, even though it
            // was at 0, 0 just before.
            EXPECT_EQ(QCursor::pos(), QPoint(10000, 10000));  // parked off the screen before the chooser
            EXPECT_EQ(writer()->boxText(), chosen ? "Nuovo_" : "old_");
            writer()->TastoFunzTesto_Click(W::FnClose);
        });
        s.run();
        // The writer saves and restores the list variables whether a file was chosen or not.
        EXPECT_EQ(chooserKinds, std::vector<int>{6});
        EXPECT_EQ(S.ListKind, 2);
        EXPECT_EQ(S.ListSubMode, 2);
        EXPECT_EQ(S.ChosenListItem, "Animali          [ 0007 ]");
        EXPECT_EQ(S.ListTitle, "Programma «VELPO» - Scelta Cartella");
        EXPECT_EQ(S.ListRows, (OneBased<QString>{QString(), QStringLiteral("Animali"), QStringLiteral("Case")}));
        EXPECT_EQ(S.ListRowCount, 2);
        EXPECT_EQ(S.ListButtonFlags, (std::array<i16, 4>{1, 2, 1, 2}));
        EXPECT_EQ(S.FoundFiles, (OneBased<QString>{QString(), QStringLiteral("/a.jpg"), QStringLiteral("/b.jpg"),
                                                   QStringLiteral("/c.jpg")}));
        EXPECT_EQ(S.FoundFileCount, 3);
    }
}

TEST_F(TextWriterTest, ImportMessagesWordForWord) {
    const auto message = [](const QString& reason) {
        // The message has five lines joined by CR. Only the third line, the reason, changes from
        // case to case.
        return QStringList{"ATTENZIONE!", "Il File di Testo non può essere importato!", reason,
                           "Il Testo scritto resta invariato.", "Premere «OK» per proseguire!"}
            .join(CR);
    };
    struct Case {
        QByteArray content;  // empty: no file
        int maxLength;
        QString reason;  // empty: any reason the reader gives
    };
    // The limit named in the reason is the caller's limit when one is set, and W::HardMaxLength
    // when it is 0. This gives 40, then 32766 (HardMaxLength + 1 is 32767), then 50. The damaged
    // and missing files take whatever reason the reader gives.
    const Case cases[] = {
        {rtf(QByteArray(41, 'x').constData()), 40, "Il testo del documento ha 41 caratteri: ne sono ammessi al massimo 40."},
        {rtf(QByteArray(W::HardMaxLength + 1, 'x').constData()), 0,
         "Il testo del documento ha 32767 caratteri: ne sono ammessi al massimo 32766."},
        {rtf(QByteArray(W::HardMaxLength + 5, 'x').constData()), 50,
         "Il testo del documento ha 32771 caratteri: ne sono ammessi al massimo 50."},
        {QByteArray("{\\rtf1 Ciao {\\b mondo"), 0, {}},
        {{}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason.toStdString());
        fakeChooser(c.content.isEmpty() ? root() + "/gone.rtf" : writeFile("case.rtf", c.content));
        preset({"old"}, c.maxLength);
        S.MessageText.clear();
        auto s = script();
        s.call(open())
            .call([] {
                QCursor::setPos(0, 0);
                writer()->TastoFunzTesto_Click(W::FnImport);
            })
            .call([] {
                EXPECT_EQ(S.MessageKind, 1);
                EXPECT_EQ(S.MessageDefaultButton, 1);
                // The message is shown with the pointer parked off the screen.
                EXPECT_EQ(QCursor::pos(), QPoint(10000, 10000));
            })
            .enter()
            .call([] {
                EXPECT_EQ(writer()->boxText(), "old_");
                writer()->TastoFunzTesto_Click(W::FnClose);
            })
            .run();
        const QStringList lines = S.MessageText.split(CR);
        ASSERT_EQ(lines.size(), 5) << S.MessageText.toStdString();
        // Cases with a reason are compared word for word. The others only need a non-blank third
        // line in the fixed frame.
        if (!c.reason.isEmpty()) EXPECT_EQ(S.MessageText, message(c.reason));
        else {
            EXPECT_FALSE(lines[2].trimmed().isEmpty());
            EXPECT_EQ(S.MessageText, message(lines[2]));
        }
    }
}

TEST_F(TextWriterTest, TheScanWaitsWhileTheImportChooserIsOpenAndGoesOnAfterIt) {
    S.OperatingMode = 1;
    const QString path = writeFile("doc.rtf", rtf("Nuovo"));
    int runningInChooser = -1;
    // The chooser records whether the scan was running at the moment it was called.
    registerListChooser([&] {
        runningInChooser = writer()->scanState().ScanRunning;
        S.FoundFiles = {QString(), path};
        S.FoundFileCount = 1;
        S.ChosenListItem = QStringLiteral("doc.rtf [ 0001 ]");
    });
    preset({"old"});
    auto s = script();
    s.call(open()).call([&] {
        writer()->TastoFunzTesto_Click(W::FnImport);
        // The automatic scan is stopped while the chooser is open.
        EXPECT_EQ(runningInChooser, 0);
        EXPECT_EQ(writer()->boxText(), "Nuovo_");
        EXPECT_EQ(writer()->scanState().ScanRunning, 1);
        // After a taken import the scan runs again from the confirm key.
        EXPECT_EQ(writer()->functionKeyCursor(), W::FnConfirm);
        writer()->TastoFunzTesto_Click(W::FnClose);
    });
    s.run();
}

TEST_F(TextWriterTest, OpeningParksThePointerAndTheKeysRecordTheShiftState) {
    preset({});
    QCursor::setPos(0, 0);
    auto s = script();
    s.call(open()).call([] {
        W* w = writer();
        // Opening parks the pointer off the screen.
        EXPECT_EQ(QCursor::pos(), QPoint(10000, 10000));
        EXPECT_EQ(w->font().family(), "Liberation Serif");  // Times New Roman 11.25, bold
        EXPECT_EQ(w->font().pixelSize(), 15);
        EXPECT_TRUE(w->font().bold());
        struct Case {
            int shift;
            int shiftDown, ctrlDown, altDown;
        };
        // ShiftMask, CtrlMask and AltMask each set only their own flag, to -1. No mask leaves all
        // three at 0.
        const Case cases[] = {{key::ShiftMask, -1, 0, 0}, {key::CtrlMask, 0, -1, 0}, {key::AltMask, 0, 0, -1}, {0, 0, 0, 0}};
        for (const Case& c : cases) {
            int code = key::Tab;
            // Tab is consumed, with the code set to 0, and types nothing, while the modifier flags
            // are still recorded.
            w->KeyDown(code, c.shift);
            EXPECT_EQ(code, 0);
            EXPECT_EQ(w->scanState().ShiftDown, c.shiftDown) << c.shift;
            EXPECT_EQ(w->scanState().CtrlDown, c.ctrlDown) << c.shift;
            EXPECT_EQ(w->scanState().AltDown, c.altDown) << c.shift;
        }
        EXPECT_EQ(w->boxText(), "_");
        w->TastoFunzTesto_Click(W::FnClose);
    });
    s.run();
}

TEST_F(TextWriterTest, EachKeyAndEachFunctionKeyInEachMode) {
    for (int mode = 1; mode <= 4; ++mode) {
        SCOPED_TRACE(mode);
        begin(mode);
        preset({}, 40);
        auto s = script();
        s.call(open());
        // Each key of the keyboard is visited by the mode's switches, with 10 keys to a row. The
        // "%1" left in the name is filled per key.
        ring<QuadroScriviTesto>(s, mode, QuadroScriviTesto::FirstKey, QuadroScriviTesto::LastKey, 10,
             QStringLiteral("text-mode%1-key%2").arg(mode).arg(QLatin1String("%1")));
        // To "Fn" by the mode's own switches, and selected.
        if (mode == 4) {
            // Six Downs from "A" reach 161 in the last row, and five Rights reach 166, the Fn key.
            for (int i = 0; i < 6; ++i) s.key(Qt::Key_Down);
            for (int i = 0; i < 5; ++i) s.key(Qt::Key_Right);
        } else {
            // Other modes step forward from 101 to 166, which is 65 steps.
            for (int i = 0; i < QuadroScriviTesto::KeyFn - QuadroScriviTesto::FirstKey; ++i) stepOn(s, mode);
        }
        s.call([] { EXPECT_EQ(findForm<QuadroScriviTesto>()->keyCursor(), QuadroScriviTesto::KeyFn); });
        s.enter();
        ring<QuadroScriviTesto>(s, mode, QuadroScriviTesto::FirstFunctionKey, QuadroScriviTesto::LastFunctionKey, 6,
             QStringLiteral("text-mode%1-fn%2").arg(mode).arg(QLatin1String("%1")));
        // The writer is still open when the script ends, so a modal form has to be allowed at that
        // point.
        s.allowModalAtEnd().run();
    }
}

TEST_F(TextWriterTest, EmptyShortAndFullTextsAndEachKeyboardPage) {
    begin(3);
    {
        // Empty: the keyboard from "A"; a letter typed; the function keys; lower case; the
        // keyboard again in lower case.
        preset({}, 40);
        auto s = script();
        // Each kept step records the writer's look at that point under the given name.
        s.call(open()).call(kept<QuadroScriviTesto>("text-empty"));
        s.call(typeOn(101)).call(kept<QuadroScriviTesto>("text-typed-one"));
        s.call(typeOn(QuadroScriviTesto::KeyFn)).call(kept<QuadroScriviTesto>("text-typed-one-functions"));
        s.call(pressFn(QuadroScriviTesto::FnCase)).call(kept<QuadroScriviTesto>("text-typed-one-lower-case"));
        s.call(pressFn(QuadroScriviTesto::FnKeyboard)).call(kept<QuadroScriviTesto>("text-typed-one-lower-keys"));
        s.call(typeOn(101)).call(kept<QuadroScriviTesto>("text-typed-two-lower"));
        // Fn, then the case key again, gives back upper case before the next picture.
        s.call(typeOn(QuadroScriviTesto::KeyFn)).call(pressFn(QuadroScriviTesto::FnCase));
        s.call(kept<QuadroScriviTesto>("text-typed-two-upper-again"));
        s.call(pressFn(QuadroScriviTesto::FnStart)).call(kept<QuadroScriviTesto>("text-typed-two-mark-at-start"));
        s.call(pressFn(QuadroScriviTesto::FnRight)).call(kept<QuadroScriviTesto>("text-typed-two-mark-between"));
        s.call(pressFn(QuadroScriviTesto::FnClose));
        s.run();
    }
    {
        // A short preset: the function keys on "Conferma".
        preset({QStringLiteral("Casa Blu")}, 40);
        auto s = script();
        s.call(open()).call(kept<QuadroScriviTesto>("text-short"));
        s.call(pressFn(QuadroScriviTesto::FnClose));
        s.run();
    }
    {
        // At its limit: a further letter adds nothing.
        const QString full = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ABCD");
        ASSERT_EQ(full.size(), 40);
        preset({full}, 40);
        auto s = script();
        s.call(open()).call(kept<QuadroScriviTesto>("text-full"));
        // At the limit of 40 the letter is refused, as the check of the bare text that follows
        // confirms.
        s.call(pressFn(QuadroScriviTesto::FnKeyboard)).call(typeOn(101)).call(kept<QuadroScriviTesto>("text-full-keys"));
        s.call([full] { EXPECT_EQ(findForm<QuadroScriviTesto>()->bareText(), full); });
        s.call(typeOn(QuadroScriviTesto::KeyFn)).call(pressFn(QuadroScriviTesto::FnClose));
        s.run();
    }
    {
        // Several lines, as a long text with returns shows them.
        preset({QStringLiteral("UNO\rDUE\rTRE\rQUATTRO\rCINQUE\rSEI\rSETTE\rOTTO")}, 0);
        auto s = script();
        s.call(open()).call(kept<QuadroScriviTesto>("text-eight-lines"));
        s.call(pressFn(QuadroScriviTesto::FnUp)).call(kept<QuadroScriviTesto>("text-eight-lines-up"));
        s.call(pressFn(QuadroScriviTesto::FnClose));
        s.run();
    }
}

// Where the writer stands on the 1024 x 768 screen, its frame included, opened over the
// environment: in the middle of the screen.
TEST_F(TextWriterTest, StandsWhereItsOpenerPutsIt) {
    // Centred on 1024 × 768, the 377 × 601 window gives (1024 - 377) / 2 = 323.5 and (768 - 601) /
    // 2 = 83.5, which the expected rectangle places at 323, 83.
    expectStandsAt({[] {
                        S.TextLineCount = 0;
                        S.TextMaxLength = 40;
                        frameDialogs().showTextWriter();
                    }},
                   QRect(323, 83, 377, 601));
}
