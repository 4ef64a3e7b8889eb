#include "dialogs/QuadroScriviTesto.h"
#include "dialogs/QuadroSettaggiFont.h"
#include "dialogs/Registration.h"
#include "frame/DialogRegistry.h"
#include "frame/ScreenSwitch.h"
#include "frame/State.h"
#include "platform/System.h"
#include "support/AppFixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QStringList>
#include <QTextCursor>
#include <QTextDocument>

using namespace velpo;

// Readable failure messages for the texts: carriage returns shown as \r.
static void PrintTo(const QString& s, std::ostream* os) {
    QString t = s;
    t.replace(QChar(13), QStringLiteral("\\r")).replace(QChar(10), QStringLiteral("\\n"));
    *os << '"' << t.toStdString() << '"';
}

namespace {

using W = QuadroScriviTesto;
const QString CR = QStringLiteral("\r");

W* writer() { return velpo::test::findForm<W>(); }

// A key as the physical keyboard sends it, with the character it brings.
void typeKey(int qtKey, const QString& text) {
    Form* top = Form::topForm();
    ASSERT_TRUE(top);
    QWidget* target = top->focusWidget() ? top->focusWidget() : top;
    QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &press);
}

std::vector<int> visibleKeyFrames(W* w) {
    std::vector<int> r;
    for (int i = W::FirstKey; i <= W::LastKey; ++i)
        if (w->keyFrame(i)->isVisible()) r.push_back(i);
    return r;
}

std::vector<int> visibleFunctionFrames(W* w) {
    std::vector<int> r;
    for (int i = W::FirstFunctionKey; i <= W::LastFunctionKey; ++i)
        if (w->functionKeyFrame(i)->isVisible()) r.push_back(i);
    return r;
}

// A small rich-text document.
QByteArray rtf(const char* body) { return QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 ") + body + "}"; }

}  // namespace

class TextWriterTest : public velpo::test::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        registerTextWriter();
        S.SelectKey = 1;  // Enter selects, Space scans
        S.ScanKey = 2;
        S.ScanInversionMode = 1;
        S.ScanLatencyMs = 1000;
        S.OperatingMode = 3;
    }
    void TearDown() override {
        registerListChooser(nullptr);
        registerWindows();  // whatever the program registers comes back
        AppFixture::TearDown();
    }

    void preset(const QStringList& lines, int maxLength = 0) {
        redim(S.TextLines, std::size_t(lines.size()));
        for (int i = 0; i < lines.size(); ++i) S.TextLines[std::size_t(i) + 1] = lines[i];
        S.TextLineCount = std::int16_t(lines.size());
        S.TextMaxLength = std::int16_t(maxLength);
    }
    static std::function<void()> open() {
        return [] {
            ASSERT_TRUE(frameDialogs().showTextWriter);
            frameDialogs().showTextWriter();
        };
    }
    static QStringList result() {
        QStringList r;
        for (int i = 1; i <= S.TextLineCount; ++i) r << S.TextLines.at(std::size_t(i));
        return r;
    }
    // Brings the active group's cursor to `index` by the switches of the current mode: by
    // waiting in mode 1, by the scan switch in mode 3.
    std::function<void()> reach(int index) {
        return [this, index] {
            W* w = writer();
            ASSERT_TRUE(w);
            const bool keys = w->activeKeyGroup() == 1;
            const int count = keys ? 70 : 12;
            const int from = keys ? w->keyCursor() : w->functionKeyCursor();
            const int steps = (index - from + count) % count;
            if (S.OperatingMode <= 2) clock_.advance(std::uint32_t(steps) * 1000);
            else
                for (int i = 0; i < steps; ++i) velpo::test::pressKey(Qt::Key_Space);
            EXPECT_EQ(keys ? w->keyCursor() : w->functionKeyCursor(), index);
        };
    }
    QString writeFile(const QString& name, const QByteArray& data) {
        const QString path = root() + "/" + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        return path;
    }
    // A list chooser that offers one rich-text file (or nothing, for an empty path).
    void fakeChooser(const QString& path) {
        registerListChooser([this, path] {
            chooserKinds.push_back(S.ListKind);
            S.ListRows = {QString(), QStringLiteral("stand-in")};
            S.ListRowCount = 1;
            S.FoundFiles = {QString(), path};
            S.FoundFileCount = 1;
            S.ChosenListItem = path.isEmpty() ? QString() : QStringLiteral("doc.rtf%1[ 0001 ]").arg(QString(33, u' '));
        });
    }
    std::vector<int> chooserKinds;
};

TEST_F(TextWriterTest, OpensEmptyOnTheKeyboardAndPresetOnConfirm) {
    S.OperatingMode = 1;
    preset({});
    auto s = script();
    s.call(open())
        .call([] {
            W* w = writer();
            ASSERT_TRUE(w);
            EXPECT_EQ(w->boxText(), "_");
            EXPECT_EQ(w->textBox()->plainTextCr(), "_");
            EXPECT_EQ(w->activeKeyGroup(), 1);
            EXPECT_EQ(visibleKeyFrames(w), std::vector<int>{101});
            EXPECT_TRUE(visibleFunctionFrames(w).empty());
            EXPECT_EQ(w->scanState().ScanRunning, 1);
            EXPECT_EQ(w->defaultButton(), nullptr);  // no mark where the scan runs by itself
            EXPECT_EQ(w->cursor().shape(), Qt::BitmapCursor);
        })
        .call([] { writer()->TastoFunzTesto_Click(W::FnClose); })
        .run();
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
        for (int k : {103, 109, 101, 115}) s.call(reach(k)).enter();  // C I A O
        s.call([mode] {
            W* w = writer();
            EXPECT_EQ(w->boxText(), "CIAO_");
            // The scan goes on from the key just pressed.
            EXPECT_EQ(w->keyCursor(), 115);
            EXPECT_EQ(w->scanState().ScanRunning, mode == 1 ? 1 : 0);
        });
        s.call(reach(W::KeyBackspace)).enter();
        s.call(reach(W::KeyFn)).enter();
        s.call([mode] {
            W* w = writer();
            EXPECT_EQ(w->boxText(), "CIA_");
            EXPECT_EQ(w->activeKeyGroup(), 2);
            EXPECT_EQ(w->functionKeyCursor(), 101);
            EXPECT_EQ(visibleFunctionFrames(w), std::vector<int>{101});
            EXPECT_TRUE(visibleKeyFrames(w).empty());
            if (mode == 3) {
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
        s.call(reach(135)).enter();  // a blank
        s.call(reach(W::KeyFn)).enter().call(reach(W::FnConfirm)).enter();
        s.run();
        EXPECT_EQ(result(), QStringList{"CI A"});
    }
}

TEST_F(TextWriterTest, ScanSwitchOfModeTwoReversesWithinTheActiveGroup) {
    S.OperatingMode = 2;
    preset({});
    auto s = script();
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
            EXPECT_EQ(writer()->activeKeyGroup(), 2);
            EXPECT_EQ(writer()->functionKeyCursor(), 112);
            EXPECT_EQ(writer()->keyCursor(), W::KeyFn);
        })
        .call([] { writer()->TastoFunzTesto_Click(W::FnClose); })
        .run();
}

TEST_F(TextWriterTest, EnterThatScansInManualModeMovesTheCursorDespiteTheMark) {
    S.SelectKey = 2;  // Space selects, Enter scans
    S.ScanKey = 1;
    preset({});
    auto s = script();
    s.call(open())
        .enter()
        .enter()
        .call([] {
            EXPECT_EQ(writer()->keyCursor(), 103);
            EXPECT_EQ(writer()->defaultButton(), writer()->key(103));
            EXPECT_EQ(writer()->boxText(), "_");
        })
        .space()
        .call([] {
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
            EXPECT_EQ(w->functionKey(W::FnCase)->picturePath(), ":/pictures/text-case-upper.svg");
            w->TastoScriviTesto_Click(101);  // A
            w->TastoScriviTesto_Click(141);  // à
            w->TastoFunzTesto_Click(W::FnCase);
            EXPECT_EQ(w->letterCase(), 2);
            EXPECT_EQ(w->functionKey(W::FnCase)->picturePath(), ":/pictures/text-case-lower.svg");
            EXPECT_EQ(w->boxText(), "AÀ_");  // the text written stays as it is
            w->TastoScriviTesto_Click(101);
            w->TastoScriviTesto_Click(141);
            w->TastoScriviTesto_Click(128);  // € has no other case
            w->TastoFunzTesto_Click(W::FnCase);
            EXPECT_EQ(w->functionKey(W::FnCase)->picturePath(), ":/pictures/text-case-upper.svg");
            w->TastoScriviTesto_Click(126);  // Z
            EXPECT_EQ(w->boxText(), "AÀaà€Z_");
            w->TastoFunzTesto_Click(W::FnClose);
        })
        .run();
}

TEST_F(TextWriterTest, CursorMovesAndDeletionsWithTheirRefusals) {
    struct Case {
        const char* text;
        std::vector<std::pair<bool, int>> presses;  // (function key?, index)
        const char* box;
        int beeps;
    };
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        preset({QString::fromUtf8(c.text)});
        auto s = script();
        s.call(open())
            .call([&c] {
                W* w = writer();
                const int before = beepCount();
                for (auto [function, index] : c.presses) {
                    if (function) w->TastoFunzTesto_Click(index);
                    else w->TastoScriviTesto_Click(index);
                }
                EXPECT_EQ(w->boxText(), QString::fromUtf8(c.box));
                EXPECT_EQ(beepCount() - before, c.beeps);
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
        s.call(open()).call([] { writer()->TastoFunzTesto_Click(W::FnConfirm); }).run();
        EXPECT_EQ(result(), c.lines);
        EXPECT_EQ(S.TextLines.size(), std::size_t(c.lines.size()) + 1);
    }
    // Nothing written: confirming gives no line, as closing does.
    preset({});
    auto s = script();
    s.call(open()).call([] { writer()->TastoFunzTesto_Click(W::FnConfirm); }).run();
    EXPECT_EQ(S.TextLineCount, 0);
}

TEST_F(TextWriterTest, LengthLimitRefusesCharactersButNotBlankReturnOrDeletion) {
    S.OperatingMode = 4;
    preset({QString(40, u'X')}, 40);
    auto s = script();
    s.call(open()).call([] {
        W* w = writer();
        int beeps = beepCount();
        w->TastoScriviTesto_Click(101);
        EXPECT_EQ(w->bareText(), QString(40, u'X'));
        EXPECT_EQ(beepCount() - beeps, 1);
        w->TastoScriviTesto_Click(W::KeyBlank);
        w->TastoScriviTesto_Click(W::KeyReturn);
        EXPECT_EQ(w->bareText(), QString(40, u'X') + " \r");
        w->TastoScriviTesto_Click(W::KeyBackspace);
        w->TastoScriviTesto_Click(W::KeyBackspace);
        w->TastoScriviTesto_Click(W::KeyBackspace);
        EXPECT_EQ(w->bareText(), QString(39, u'X'));
        w->TastoScriviTesto_Click(101);  // room for one more
        EXPECT_EQ(w->bareText(), QString(39, u'X') + "A");
        // Typed: a letter and a blank are refused at the limit, Backspace still deletes.
        beeps = beepCount();
        typeKey(Qt::Key_B, "B");
        typeKey(Qt::Key_Space, " ");
        EXPECT_EQ(w->bareText(), QString(39, u'X') + "A");
        EXPECT_EQ(beepCount() - beeps, 4);  // the key's own beep and the refusal, twice
        typeKey(Qt::Key_Backspace, "\b");
        EXPECT_EQ(w->bareText(), QString(39, u'X'));
        w->TastoFunzTesto_Click(W::FnConfirm);
    });
    s.run();
    EXPECT_EQ(result(), QStringList{QString(39, u'X')});
    EXPECT_EQ(S.TextMaxLength, 40);
}

TEST_F(TextWriterTest, ArrowsMoveInsideTheGridsInFiveKeyMode) {
    S.OperatingMode = 4;
    preset({});
    // (key, active cursor after it); "Fn" is pressed on the way through Enter.
    const std::vector<std::pair<int, int>> keys = {
        {Qt::Key_Left, 110},  {Qt::Key_Right, 101}, {Qt::Key_Up, 161},   {Qt::Key_Right, 162},
        {Qt::Key_Right, 163}, {Qt::Key_Right, 164}, {Qt::Key_Right, 165}, {Qt::Key_Down, 105},
        {Qt::Key_Up, 165},    {Qt::Key_Right, 166},
    };
    auto s = script();
    s.call(open());
    for (auto [k, expected] : keys)
        s.key(k).call([expected] {
            EXPECT_EQ(writer()->keyCursor(), expected);
            EXPECT_EQ(writer()->defaultButton(), writer()->key(expected));
        });
    s.enter().call([] { EXPECT_EQ(writer()->activeKeyGroup(), 2); });
    const std::vector<std::pair<int, int>> functionKeys = {
        {Qt::Key_Left, 106}, {Qt::Key_Right, 101}, {Qt::Key_Right, 102}, {Qt::Key_Right, 103},
        {Qt::Key_Up, 109},   {Qt::Key_Left, 108},  {Qt::Key_Left, 107},  {Qt::Key_Left, 112},
        {Qt::Key_Down, 106}, {Qt::Key_Down, 112},
    };
    for (auto [k, expected] : functionKeys)
        s.key(k).call([expected] {
            EXPECT_EQ(writer()->functionKeyCursor(), expected);
            EXPECT_EQ(writer()->defaultButton(), writer()->functionKey(expected));
        });
    s.key(Qt::Key_Left).key(Qt::Key_Left).key(Qt::Key_Left).key(Qt::Key_Left).key(Qt::Key_Left);  // 107
    s.call([] { EXPECT_EQ(writer()->functionKeyCursor(), W::FnClose); }).enter().run();
    EXPECT_EQ(Form::topForm(), nullptr);
    EXPECT_EQ(S.TextLineCount, 0);
}

TEST_F(TextWriterTest, PhysicalKeyboardTypesInFiveKeyModeOnly) {
    struct Typed {
        int qtKey;
        const char16_t* text;
    };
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
            for (const Typed& t : typed) typeKey(t.qtKey, QString::fromUtf16(t.text));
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
    for (int mode : {1, 2, 3, 4}) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        S.OperatingMode = std::int16_t(mode);
        preset({"AB"});
        auto s = script();
        s.call(open()).call([] {
            W* w = writer();
            int before = beepCount();
            typeKey(Qt::Key_Delete, QString(QChar(127)));  // nothing behind the mark
            EXPECT_EQ(w->boxText(), "AB_");
            EXPECT_EQ(beepCount() - before, 2);
            w->TastoFunzTesto_Click(W::FnStart);
            before = beepCount();
            typeKey(Qt::Key_Delete, QString(QChar(127)));
            EXPECT_EQ(w->boxText(), "_B");
            EXPECT_EQ(beepCount() - before, 1);
            w->TastoFunzTesto_Click(W::FnClose);
        });
        s.run();
    }
}

TEST_F(TextWriterTest, ImportReplacesTheTextAndLeavesTheListUnderneathAlone) {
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
            w->TastoFunzTesto_Click(W::FnStart);
            w->TastoFunzTesto_Click(W::FnImport);
            EXPECT_EQ(w->boxText(), "Ciao\rmondo_uno fine_");
            EXPECT_EQ(w->cursorPosition(), w->bareText().size());
            w->TastoFunzTesto_Click(W::FnConfirm);
        })
        .run();
    EXPECT_EQ(chooserKinds, std::vector<int>{6});
    EXPECT_EQ(S.ListKind, 2);
    EXPECT_EQ(S.ListRows, (OneBased<QString>{QString(), QStringLiteral("Animali")}));
    EXPECT_EQ(result(), (QStringList{"Ciao\r", "mondo_uno fine"}));
}

TEST_F(TextWriterTest, ImportThatCannotBeUsedKeepsTheText) {
    struct Case {
        const char* name;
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
        if (name == "missing file") path = root() + "/gone.rtf";
        else if (!c.content.isEmpty()) path = writeFile("case.rtf", c.content);
        fakeChooser(path);
        preset({"old"}, c.maxLength);
        S.MessageText.clear();
        auto s = script();
        s.call(open()).call([] { writer()->TastoFunzTesto_Click(W::FnImport); });
        if (c.message) s.enter();  // OK on the message
        s.call([] {
             EXPECT_EQ(writer()->boxText(), "old_");
             writer()->TastoFunzTesto_Click(W::FnClose);
         }).run();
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
        QString t;
        for (int i = 0; i < n; ++i) t += (i % 80 == 79 && i != n - 1) ? QChar(13) : QChar(u'a' + i % 26);
        return t;
    };
    const auto document = [](QString t) { return rtf(t.replace(CR, QStringLiteral("\\par ")).toLatin1().constData()); };
    struct Case {
        int maxLength;  // the caller's limit: none for a text element, 40 for a name
        int length;
        bool taken;
    };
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
        if (!c.taken) s.enter();  // OK on the message
        s.call([&] {
             W* w = writer();
             EXPECT_EQ(w->bareText(), c.taken ? wanted : QStringLiteral("old"));
             EXPECT_EQ(w->cursorPosition(), w->bareText().size());
             w->TastoFunzTesto_Click(W::FnConfirm);
         }).run();
        EXPECT_EQ(S.MessageText.contains(QStringLiteral("Il File di Testo non può essere importato!")), !c.taken)
            << S.MessageText.toStdString();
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
            auto* panel = velpo::test::findForm<QuadroSettaggiFont>();
            ASSERT_TRUE(panel);
            EXPECT_EQ(Form::topForm(), panel);
            EXPECT_EQ(panel->placedAtTwips(), QPoint(writer()->x() * 15 - 820, writer()->y() * 15));
            EXPECT_EQ(writer()->scanState().ScanRunning, 0);
            panel->TastoSettaFont_Click(QuadroSettaggiFont::CloseButton);
        })
        .call([] {
            EXPECT_EQ(writer()->scanState().ScanRunning, 1);
            EXPECT_EQ(writer()->functionKeyCursor(), W::FnFont);
            EXPECT_EQ(writer()->boxText(), "AB_");
        })
        .advance(1000)
        .call([] { EXPECT_EQ(writer()->functionKeyCursor(), W::FnImport); })
        .call([] { writer()->TastoFunzTesto_Click(W::FnClose); })
        .run();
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
            c.setPosition(writer()->cursorPosition() + 1);
            EXPECT_EQ(c.charFormat().foreground().color(), QColor(Qt::red));  // the mark
            c.setPosition(writer()->cursorPosition());
            EXPECT_NE(c.charFormat().foreground().color(), QColor(Qt::red));
            const QImage img = snapshot(writer(), "text-writer");
            EXPECT_EQ(img.size(), QSize(377, 601));  // 371 x 576 and the caption bar and border
            EXPECT_TRUE(test::captionShows(img, writer(), "Programma «VELPO»  -  Scrittura Testi"));
            writer()->TastoFunzTesto_Click(W::FnClose);
        })
        .run();
}
