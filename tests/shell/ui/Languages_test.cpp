// The main window in French, Italian and Korean: every menu entry, tab caption and grid header
// comes from the table, and Korean reaches the screen as Hangul, not as boxes.

#include "shell/ui/TFormProgrammSettings.h"
#include "shell/ui/QtTranslations.h"
#include "shell/ui/TfrmMain.h"

#include "../ShellTestTexts.h"
#include "foundation/SLanguageManager.h"
#include "shell/SProjectManager.h"
#include "support/FakeScreenServices.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QDir>
#include <QGlyphRun>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRawFont>
#include <QTabBar>
#include <QTabWidget>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace shell_ui_Languages_test {

namespace {

class LanguagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        SLanguageManager::DeleteInstance();
        InstallProgramTextTable(program, table);
        program.write("Resources/Images/Logo.bmp", logo);
        program.writeSettings("[LanguageSelected]\nLanguage=DE\n");
    }
    void TearDown() override {
        SProjectManager::DeleteInstance();
        SLanguageManager::DeleteInstance();
    }

    // Read from beside the executable before the throw-away folder takes over.
    std::string table = ProgramTextTable();
    std::string logo = ProgramResource("Images/Logo.bmp");
    TempProgramFolder program;
    FakeScreenServices screen;
};

void collectMenu(const QMenu* menu, const QString& path, std::vector<std::pair<QString, QString>>& texts) {
    texts.emplace_back(path, menu->title());
    for (const QAction* action : menu->actions()) {
        if (action->isSeparator())
            continue;
        if (action->menu())
            collectMenu(action->menu(), path + "/" + action->menu()->objectName(), texts);
        else
            texts.emplace_back(path + "/" + action->objectName(), action->text());
    }
}

// Where each text sits, and the text: the menu bar's menus and the window's popup menus with all
// their entries (hidden ones too: they show once an instrument asks for them), the tab captions
// and the device grid's header row.
std::vector<std::pair<QString, QString>> windowTexts(TfrmMain& window) {
    std::vector<std::pair<QString, QString>> texts;
    for (const QMenu* menu : window.findChildren<QMenu*>())
        if (menu->parent() == &window || menu->parent() == window.menuBar())
            collectMenu(menu, menu->objectName(), texts);
    for (int i = 0; i < window.pcCtrl->count(); ++i)
        texts.emplace_back("tab " + window.pcCtrl->widget(i)->objectName(), window.pcCtrl->tabText(i));
    const QAbstractItemModel* grid = window.StringGridDeviceConnections->model();
    for (int c = 0; c < grid->columnCount(); ++c)
        texts.emplace_back("grid header " + QString::number(c),
                           grid->headerData(c, Qt::Horizontal).toString());
    return texts;
}

TEST_F(LanguagesTest, FrenchItalianAndKoreanLeaveNoTextOfTheMenuTabsOrGridNotFound) {
    TfrmMain window;
    window.show();
    TFormProgrammSettings dialog(&window);
    dialog.show(); // fills the language list
    const std::vector<std::pair<QString, QString>> german = windowTexts(window);
    ASSERT_GT(german.size(), 40u);

    // The list offers DE, EN, FR, IT, KR in that order.
    const struct {
        int row;
        const char* code;
        const char* fileMenu; // as written in the table, so a wrong decoding on the way shows
    } languages[] = {{2, "FR", "&Fichier"}, {3, "IT", "&File"}, {4, "KR", "파일(&F)"}};
    for (const auto& language : languages) {
        dialog.ListBoxLanguagesClick(language.row);
        ASSERT_EQ(SLanguageManager::GetLanguage(), language.code);
        EXPECT_EQ(window.MenuItemDatei->title().toStdString(), language.fileMenu) << language.code;
        EXPECT_EQ(window.pcCtrl->tabText(1).toStdString(), GetText(2)) << language.code;
        const std::vector<std::pair<QString, QString>> texts = windowTexts(window);
        EXPECT_EQ(texts.size(), german.size()) << language.code;
        int translated = 0;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const auto& [where, text] = texts[i];
            EXPECT_FALSE(text.startsWith("String not found")) << language.code << " " << where.toStdString();
            if (i < german.size() && text != german[i].second)
                ++translated;
        }
        // Most texts differ from the German ones (a few, like "Modbus" or "Temp.", are the same).
        EXPECT_GT(translated, static_cast<int>(texts.size()) * 2 / 3) << language.code;
    }
    dialog.reject();
}

// A question's standard buttons as the user reads them (the mnemonic's "&" removed).
std::pair<QString, QString> yesNoTexts() {
    QMessageBox question(QMessageBox::Question, "", "", QMessageBox::Yes | QMessageBox::No);
    return {question.button(QMessageBox::Yes)->text().remove('&'),
            question.button(QMessageBox::No)->text().remove('&')};
}

bool holdsHangul(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() >= 0xAC00 && c.unicode() <= 0xD7A3)
            return true;
    return false;
}

TEST_F(LanguagesTest, QtsOwnButtonsFollowTheProgramsLanguage) {
    {
        TfrmMain window;
        window.show();
        EXPECT_EQ(yesNoTexts(), std::make_pair(QString("Ja"), QString("Nein")));
        TFormProgrammSettings dialog(&window);
        dialog.show();
        dialog.ListBoxLanguagesClick(4);
        ASSERT_EQ(SLanguageManager::GetLanguage(), "KR");
        const auto [yes, no] = yesNoTexts();
        EXPECT_TRUE(holdsHangul(yes)) << yes.toStdString();
        EXPECT_TRUE(holdsHangul(no)) << no.toStdString();
        dialog.ListBoxLanguagesClick(1);
        ASSERT_EQ(SLanguageManager::GetLanguage(), "EN");
        EXPECT_EQ(yesNoTexts(), std::make_pair(QString("Yes"), QString("No")));
        dialog.reject();
    }
    LoadQtTranslations("EN");
}

// An image of a label showing the text in the given font.
QImage rendered(const QString& text, const QFont& font) {
    QLabel label(text);
    label.setFont(font);
    label.setStyleSheet("background: white; color: black;");
    label.resize(label.sizeHint());
    return label.grab().toImage();
}

TEST_F(LanguagesTest, KoreanTabCaptionsAreDrawnWithHangulGlyphsNotBoxes) {
    TfrmMain window;
    window.show();
    TFormProgrammSettings dialog(&window);
    dialog.show();
    dialog.ListBoxLanguagesClick(4);
    ASSERT_EQ(SLanguageManager::GetLanguage(), "KR");
    const QString caption = window.pcCtrl->tabText(1);
    ASSERT_EQ(caption.toStdString(), "연결") << "the connection tab, UTF-8 from the table to the screen";

    // The font the tab bar falls back to for Hangul supplies each syllable: no glyph is the
    // font's "missing" glyph 0.
    const QFont font = window.pcCtrl->tabBar()->font();
    QTextLayout layout(caption, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    int glyphs = 0;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        for (quint32 index : run.glyphIndexes()) {
            EXPECT_NE(index, 0u) << run.rawFont().familyName().toStdString();
            ++glyphs;
        }
        for (const QChar c : caption)
            EXPECT_TRUE(run.rawFont().supportsCharacter(c))
                << run.rawFont().familyName().toStdString() << " lacks U+" << std::hex
                << static_cast<unsigned>(c.unicode());
    }
    EXPECT_EQ(glyphs, caption.size());

    // Drawn, the caption looks unlike as many characters no font has (boxes or nothing).
    const QImage hangul = rendered(caption, font);
    const QImage missing = rendered(QString::fromUcs4(U"\U0010FFFD\U0010FFFD"), font);
    EXPECT_NE(hangul, missing);
    int dark = 0;
    for (int y = 0; y < hangul.height(); ++y)
        for (int x = 0; x < hangul.width(); ++x)
            dark += qGray(hangul.pixel(x, y)) < 128 ? 1 : 0;
    EXPECT_GT(dark, 20) << "the syllables have strokes";

    // The tab bar as a user sees it, kept beside the tests for a look.
    window.pcCtrl->tabBar()->grab().save(QDir::current().filePath("KoreanTabCaptions.png"));
    dialog.reject();
}

} // namespace

} // namespace shell_ui_Languages_test
