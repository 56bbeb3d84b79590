// The Qt screen's ways to the desktop and to a control: documents and web addresses handed to the
// desktop, and balloon hints with their icon at the control the user sees.

#include "shell/ui/QtScreenServices.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

namespace shell_ui_QtScreenServicesDesktop_test {

class UrlRecorder : public QObject {
    Q_OBJECT
public:
    std::vector<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls.push_back(url); }
};

namespace {

// A balloon goes by deleteLater: deliver what is posted, the deletions included, instead of waiting
// for an event loop to do it.
void deliverDeferredDeletes() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class DesktopHandlers : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* scheme : {"http", "https", "file", "ftp"})
            QDesktopServices::setUrlHandler(scheme, &recorder, "open");
    }
    void TearDown() override {
        for (const char* scheme : {"http", "https", "file", "ftp"})
            QDesktopServices::unsetUrlHandler(scheme);
    }
    UrlRecorder recorder;
    QtScreenServices screen;
};

TEST_F(DesktopHandlers, WebAddressesGoToTheBrowserAndOnlyExistingLocalFilesOpen) {
    QTemporaryDir folder;
    const QString manual = folder.filePath("Manual.pdf");
    QFile file(manual);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF");
    file.close();

    struct Case {
        std::string path;
        int result;
        QUrl reached; // empty: no handler reached
    };
    const std::string form = "https://www.example.com/feedback?lang=DE&sn=200505";
    const Case cases[] = {
        {form, 0, QUrl(QString::fromStdString(form))},
        {"http://example.com/report", 0, QUrl("http://example.com/report")},
        {"HTTPS://example.com/x", 0, QUrl("HTTPS://example.com/x")},
        {manual.toStdString(), 0, QUrl::fromLocalFile(manual)},
        {folder.filePath("missing.pdf").toStdString(), ENOENT, QUrl()},
        {folder.path().toStdString(), ENOENT, QUrl()},
        {"ftp://example.com/file", ENOENT, QUrl()},
    };
    for (const Case& c : cases) {
        recorder.urls.clear();
        EXPECT_EQ(screen.openDocument(c.path), c.result) << c.path;
        if (c.reached.isEmpty()) {
            EXPECT_TRUE(recorder.urls.empty()) << c.path;
        } else {
            ASSERT_EQ(recorder.urls.size(), 1u) << c.path;
            EXPECT_EQ(recorder.urls[0], c.reached) << c.path;
        }
    }
}

// A window like the main one: the mixer's page holds an EditSollwert made before the overview's, and
// its page is not the one shown.
TEST(QtScreenServicesBalloon, AHiddenFieldIsNeverTheAnchorTheShownOneIs) {
    QtScreenServices screen;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* tabs = new QTabWidget(&window);
    layout->addWidget(tabs);
    auto* overviewPage = new QWidget;
    auto* mixerPage = new QWidget;
    auto* mixerField = new QLineEdit(mixerPage);
    mixerField->setObjectName("EditSollwert");
    auto* overviewField = new QLineEdit(overviewPage);
    overviewField->setObjectName("EditSollwert");
    overviewField->move(10, 40);
    tabs->addTab(mixerPage, "Mixer");
    tabs->addTab(overviewPage, "Overview");
    tabs->setCurrentWidget(overviewPage);
    window.resize(400, 300);
    window.show();
    ASSERT_FALSE(mixerField->isVisible());

    EXPECT_EQ(QtScreenServices::BalloonAnchor("EditSollwert"), overviewField);
    screen.showBalloonHint("EditSollwert", BalloonIcon::Error, "Eingabefehler", "Nur Zahlen", 5000);
    QWidget* balloon = window.findChild<QWidget*>("BalloonHint");
    ASSERT_NE(balloon, nullptr);
    const QPoint expected = overviewField->mapToGlobal(QPoint(overviewField->width() / 2, overviewField->height()));
    EXPECT_EQ(balloon->pos(), expected) << "under the overview's field";

    // Shown the other way round, the mixer's field is the one.
    tabs->setCurrentWidget(mixerPage);
    EXPECT_EQ(QtScreenServices::BalloonAnchor("EditSollwert"), mixerField);
    // Nothing visible: no anchor at all.
    window.hide();
    EXPECT_EQ(QtScreenServices::BalloonAnchor("EditSollwert"), nullptr);
}

// The balloon shows the style's message-box picture of its icon left of heading and text, and no
// picture for none; a new balloon replaces the one shown.
TEST(QtScreenServicesBalloon, ShowsTheStylesPictureOfItsIconBesideHeadingAndText) {
    QtScreenServices screen;
    QWidget window;
    auto* field = new QLineEdit(&window);
    field->setObjectName("LEditBereich");
    window.resize(300, 100);
    window.show();

    struct Case {
        BalloonIcon icon;
        QStyle::StandardPixmap picture; // SP_CustomBase: none
    };
    const Case cases[] = {
        {BalloonIcon::Information, QStyle::SP_MessageBoxInformation},
        {BalloonIcon::Warning, QStyle::SP_MessageBoxWarning},
        {BalloonIcon::Error, QStyle::SP_MessageBoxCritical},
        {BalloonIcon::None, QStyle::SP_CustomBase},
    };
    std::vector<QImage> shown;
    for (const Case& c : cases) {
        const int at = static_cast<int>(c.icon);
        screen.showBalloonHint("LEditBereich", c.icon, "Eingabe: 7", "Bereich", 5000);
        const QList<QWidget*> balloons = window.findChildren<QWidget*>("BalloonHint");
        ASSERT_EQ(balloons.size(), 1) << at;
        QWidget* balloon = balloons[0];
        EXPECT_TRUE(balloon->isVisible()) << at;
        auto* text = balloon->findChild<QLabel*>("BalloonText");
        ASSERT_NE(text, nullptr) << at;
        EXPECT_TRUE(text->text().contains("Eingabe: 7") && text->text().contains("Bereich")) << at;
        auto* picture = balloon->findChild<QLabel*>("BalloonIcon");
        if (c.picture == QStyle::SP_CustomBase) {
            EXPECT_EQ(picture, nullptr) << "no picture without an icon";
            continue;
        }
        ASSERT_NE(picture, nullptr) << at;
        EXPECT_TRUE(picture->isVisible()) << at;
        const QPixmap pixmap = picture->pixmap();
        ASSERT_FALSE(pixmap.isNull()) << at;
        const QPixmap expected = balloon->style()->standardIcon(c.picture, nullptr, balloon).pixmap(pixmap.size());
        EXPECT_EQ(pixmap.toImage(), expected.toImage()) << at;
        EXPECT_LT(picture->geometry().right(), text->geometry().left()) << "the picture is left of the text";
        shown.push_back(pixmap.toImage());
    }
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_NE(shown[0], shown[1]);
    EXPECT_NE(shown[1], shown[2]);
    EXPECT_NE(shown[0], shown[2]);
}

// A long balloon text wraps at a readable width and the balloon stays on the screen, also for a field
// at the screen's right and bottom edge; a short text keeps one line under its heading.
TEST(QtScreenServicesBalloon, ALongTextWrapsAndTheBalloonStaysOnTheScreen) {
    QtScreenServices screen;
    QWidget window;
    auto* field = new QLineEdit(&window);
    field->setObjectName("LEditBereich");
    field->setGeometry(0, 0, 100, 24);
    window.resize(100, 24);
    window.show();
    const QRect area = window.screen()->availableGeometry();
    const std::string sentence = "Der Bereich muss zwischen dem kleinsten und dem groessten Wert liegen. ";
    struct Case {
        const char* where;
        QPoint windowAt;
        std::string text;
        bool wraps;
    };
    const Case cases[] = {
        {"top left, long", area.topLeft(), sentence + sentence + sentence, true},
        {"bottom right, long", area.bottomRight() - QPoint(60, 20), sentence + sentence + sentence, true},
        {"top left, short", area.topLeft(), "Bitte eine Zahl.", false},
    };
    for (const Case& c : cases) {
        window.move(c.windowAt);
        QTest::qWait(20);
        screen.showBalloonHint("LEditBereich", BalloonIcon::Error, "Eingabe", c.text, 5000);
        QWidget* balloon = nullptr;
        for (QWidget* shown : window.findChildren<QWidget*>("BalloonHint"))
            if (shown->isVisible())
                balloon = shown;
        ASSERT_NE(balloon, nullptr) << c.where;
        auto* text = balloon->findChild<QLabel*>("BalloonText");
        ASSERT_NE(text, nullptr) << c.where;
        const int line = text->fontMetrics().lineSpacing();
        EXPECT_EQ(text->height() > 3 * line, c.wraps)
            << c.where << ": " << text->height() << " for lines of " << line;
        EXPECT_LE(text->width(), std::max(area.width() / 2, 120)) << c.where;
        EXPECT_GE(text->height(), text->heightForWidth(text->width())) << c.where << ": every line shows";
        EXPECT_TRUE(area.contains(balloon->frameGeometry())) << c.where;
    }
}

// A balloon lies under its field, often over the field's own Apply button: clicks pass through it,
// and an input error goes with the user's next edit of the field, not with a text the program sets.
TEST(QtScreenServicesBalloon, LetsClicksThroughAndAnErrorGoesWithTheUsersNextEdit) {
    QtScreenServices screen;
    QWidget window;
    auto* field = new QLineEdit(&window);
    field->setObjectName("EditSollWert");
    field->setGeometry(10, 10, 80, 22);
    auto* apply = new QPushButton("Sollwert setzen", &window);
    apply->setGeometry(10, 36, 160, 26);
    int clicks = 0;
    // The button refuses again: a new balloon takes the place of the one handing on the click.
    QObject::connect(apply, &QPushButton::clicked, [&] {
        ++clicks;
        screen.showBalloonHint("EditSollWert", BalloonIcon::Error, "Eingabe: 999", "Höchstwert 10", 5000);
    });
    window.resize(300, 150);
    window.show();
    field->setFocus();

    screen.showBalloonHint("EditSollWert", BalloonIcon::Error, "Eingabefehler", "Nur Zahlen: x", 5000);
    QPointer<QWidget> balloon = window.findChild<QWidget*>("BalloonHint");
    ASSERT_NE(balloon, nullptr);
    EXPECT_TRUE(balloon->windowFlags().testFlag(Qt::WindowTransparentForInput));
    // Where the platform still gives the balloon the click, the button under it gets it.
    const QPoint overButton = apply->mapToGlobal(QPoint(apply->width() - 20, apply->height() / 2));
    ASSERT_TRUE(balloon->geometry().contains(overButton)) << "the balloon covers the button there";
    QTest::mouseClick(balloon, Qt::LeftButton, {}, balloon->mapFromGlobal(overButton));
    EXPECT_EQ(clicks, 1);
    deliverDeferredDeletes();
    EXPECT_TRUE(balloon.isNull()) << "gone with the click";
    ASSERT_EQ(window.findChildren<QWidget*>("BalloonHint").size(), 1) << "the button's own";

    screen.showBalloonHint("EditSollWert", BalloonIcon::Error, "Eingabefehler", "Nur Zahlen: x", 5000);
    balloon = window.findChild<QWidget*>("BalloonHint");
    ASSERT_NE(balloon, nullptr);
    EXPECT_TRUE(balloon->testAttribute(Qt::WA_ShowWithoutActivating)) << "the field keeps the focus";

    field->setText("100"); // the program's limit after a refusal
    QApplication::processEvents();
    EXPECT_TRUE(!balloon.isNull() && balloon->isVisible()) << "a text the program set leaves it";
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_TRUE(balloon.isNull() || !balloon->isVisible()) << "the user's edit takes it away";
    deliverDeferredDeletes();
    EXPECT_TRUE(balloon.isNull());

    // A hint that is no error stays while the user types.
    screen.showBalloonHint("EditSollWert", BalloonIcon::Information, "Hinweis", "Enter", 5000);
    QPointer<QWidget> hint = window.findChild<QWidget*>("BalloonHint");
    ASSERT_NE(hint, nullptr);
    QTest::keyClicks(field, "5");
    deliverDeferredDeletes();
    EXPECT_TRUE(!hint.isNull() && hint->isVisible());
}

} // namespace

} // namespace shell_ui_QtScreenServicesDesktop_test

#include "QtScreenServicesDesktop_test.moc"
