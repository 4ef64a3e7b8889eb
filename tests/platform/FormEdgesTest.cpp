// The frame every window draws pixel by pixel (the three edges of the border, the caption strip
// and the line under it), its margins, and the system message box worked by either switch.
#include "platform/Form.h"
#include "platform/System.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPainter>
#include <QTimer>
#include <gtest/gtest.h>

#include <set>

using namespace velpo;

TEST(FormEdgesTest, MarginsAndTheCaptionStrip) {
    EXPECT_EQ(Form::frameMargins(true), QMargins(3, 22, 3, 3));
    EXPECT_EQ(Form::frameMargins(false), QMargins(1, 1, 1, 1));
    EXPECT_EQ(Form::captionStrip(QRect(10, 20, 50, 40)), QRect(13, 23, 44, 18));
    EXPECT_EQ(Form::captionStrip(QRect(0, 0, 6, 40)).width(), 0);
    EXPECT_EQ(Form::captionStrip(QRect(0, 0, 4, 40)).width(), 0);
    EXPECT_EQ(Form::captionStrip(QRect(0, 0, 7, 40)), QRect(3, 3, 1, 18));
    // The strip: white letters on the caption's dark blue, and nothing else.
    const QImage strip = Form::captionImage("Menu", QSize(80, 18));
    EXPECT_EQ(strip.size(), QSize(80, 18));
    std::set<QRgb> colours;
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 80; ++x) colours.insert(strip.pixel(x, y));
    EXPECT_EQ(colours, (std::set<QRgb>{qRgb(0, 0, 128), qRgb(255, 255, 255)}));
    for (int y = 0; y < 18; ++y) {
        EXPECT_EQ(strip.pixel(0, y), qRgb(0, 0, 128)) << y;  // two pixels clear before the text
        EXPECT_EQ(strip.pixel(1, y), qRgb(0, 0, 128)) << y;
    }
    EXPECT_EQ(Form::captionImage("", QSize(20, 18)).pixel(10, 9), qRgb(0, 0, 128));
}

TEST(FormEdgesTest, TheBorderIsDrawnInThreeEdges) {
    QImage img(50, 40, QImage::Format_RGB32);
    img.fill(qRgb(1, 2, 3));
    {
        QPainter p(&img);
        QImage caption(44, 18, QImage::Format_RGB32);
        caption.fill(qRgb(9, 9, 9));
        Form::paintFrame(p, img.rect(), caption);
    }
    const QRgb face = qRgb(192, 192, 192), light = qRgb(255, 255, 255), shadow = qRgb(128, 128, 128),
               darkShadow = qRgb(64, 64, 64), inside = qRgb(1, 2, 3), caption = qRgb(9, 9, 9);
    struct Case {
        int x, y;
        QRgb colour;
    };
    const Case cases[] = {
        {25, 0, face},        {0, 20, face},        {25, 39, darkShadow}, {49, 20, darkShadow},  // outer edge
        {25, 1, light},       {1, 20, light},       {25, 38, shadow},     {48, 20, shadow},      // middle edge
        {25, 2, face},        {2, 20, face},        {25, 37, face},       {47, 20, face},        // inner edge
        {3, 3, caption},      {46, 20, caption},    {46, 3, caption},     {3, 20, caption},      // the strip
        {3, 21, face},        {46, 21, face},       {25, 21, face},                              // the line under it
        {3, 22, inside},      {46, 36, inside},     {25, 30, inside},                            // the client area
        {0, 0, face},         {49, 39, darkShadow}, {49, 0, darkShadow},  {0, 39, darkShadow},
    };
    for (const Case& c : cases) EXPECT_EQ(img.pixel(c.x, c.y), c.colour) << c.x << ", " << c.y;

    // Without a caption: a thin black line around, nothing inside.
    QImage thin(20, 10, QImage::Format_RGB32);
    thin.fill(qRgb(1, 2, 3));
    {
        QPainter p(&thin);
        Form::paintFrame(p, thin.rect(), QImage());
    }
    for (QPoint pt : {QPoint(0, 0), QPoint(19, 0), QPoint(0, 9), QPoint(19, 9), QPoint(10, 0), QPoint(10, 9),
                      QPoint(0, 5), QPoint(19, 5)})
        EXPECT_EQ(thin.pixel(pt), qRgb(0, 0, 0)) << pt.x() << ", " << pt.y();
    EXPECT_EQ(thin.pixel(1, 1), qRgb(1, 2, 3));
    EXPECT_EQ(thin.pixel(18, 8), qRgb(1, 2, 3));
}

TEST(FormEdgesTest, EitherSwitchClosesTheSystemMessageBoxAndItsRepeatDoesNot) {
    // The program's windows hand every key on; the first window made installs that.
    Form anchor;
    struct Case {
        const char* name;
        int qtKey;
        QString text;
    };
    const Case cases[] = {
        {"Enter", Qt::Key_Return, "\r"},
        {"keypad Enter", Qt::Key_Enter, "\r"},
        {"Space", Qt::Key_Space, " "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setSystemMessageHook(nullptr);
        std::vector<SystemMessage> seen;
        setSystemMessageObserver([&](const SystemMessage& m) { seen.push_back(m); });
        bool stillOpenAfterOtherKeys = false, closedByForce = false;
        QString shownText, shownTitle;
        QMessageBox::Icon shownIcon = QMessageBox::NoIcon;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            shownText = box->text();
            shownTitle = box->windowTitle();
            shownIcon = box->icon();
            auto send = [&](int key, const QString& text, bool repeat) {
                QWidget* to = box->focusWidget() ? box->focusWidget() : box;
                QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text, repeat);
                QCoreApplication::sendEvent(to, &e);
            };
            send(c.qtKey, c.text, true);  // a held switch's repeat does nothing
            stillOpenAfterOtherKeys = box->isVisible();
            send(c.qtKey, c.text, false);
            // Should the switch not close it, the test ends it rather than wait.
            if (box->isVisible()) {
                closedByForce = true;
                box->done(0);
            }
        });
        showSystemMessage({SystemIcon::Critical, "VELPO", "riga 1\rriga 2"});
        EXPECT_TRUE(stillOpenAfterOtherKeys);
        EXPECT_FALSE(closedByForce);
        EXPECT_EQ(shownText, "riga 1\nriga 2");  // carriage returns shown as line breaks
        EXPECT_EQ(shownTitle, "VELPO");
        EXPECT_EQ(shownIcon, QMessageBox::Critical);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].text, "riga 1\rriga 2");
        setSystemMessageObserver(nullptr);
    }
    // The exclamation mark shows as a warning.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            icon = box->icon();
            box->done(0);
        }
    });
    showSystemMessage({SystemIcon::Exclamation, "VELPO", "attenzione"});
    EXPECT_EQ(icon, QMessageBox::Warning);
}

TEST(FormEdgesTest, CaptionBarComesAndGoesAroundTheSameClientArea) {
    auto* w = new Form;
    EXPECT_TRUE(w->hasCaptionBar());
    EXPECT_EQ(w->backColour(), 0xC0C0C0);
    w->setBackColour(0x808000);
    w->setClientSizeTwips(300, 150);
    EXPECT_EQ(w->size(), QSize(26, 35));
    EXPECT_EQ(w->clientRect(), QRect(3, 22, 20, 10));
    // The client area shows the back colour.
    EXPECT_EQ(w->grab().toImage().pixel(w->clientRect().center()), toQColor(0x808000).rgb());
    w->setCaptionBar(false);
    EXPECT_FALSE(w->hasCaptionBar());
    EXPECT_EQ(w->size(), QSize(22, 12));
    EXPECT_EQ(w->clientRect(), QRect(1, 1, 20, 10));
    EXPECT_EQ(w->clientArea()->geometry(), QRect(1, 1, 20, 10));
    EXPECT_TRUE(w->captionRect().isEmpty());
    EXPECT_TRUE(w->captionImage().isNull());
    w->setCaptionBar(false);
    EXPECT_EQ(w->size(), QSize(22, 12));
    w->setCaptionBar(true);
    EXPECT_EQ(w->size(), QSize(26, 35));
    EXPECT_EQ(w->clientArea()->geometry(), QRect(3, 22, 20, 10));
    EXPECT_EQ(w->captionRect(), QRect(3, 3, 20, 18));
    EXPECT_EQ(w->captionImage().size(), QSize(20, 18));
    // A caption in three parts is the window's title.
    w->setCaption("A", "B", "C");
    EXPECT_EQ(w->windowTitle(), "ABC");
    // A window placed by its code stays where it was placed; a modeless one is not modal.
    w->move(5, 7);
    w->showModeless();
    EXPECT_EQ(w->pos(), QPoint(5, 7));
    EXPECT_FALSE(w->isModal());
    w->unload();
    w->unload();  // a second unload does nothing
    EXPECT_TRUE(w->isUnloaded());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
