// The backup page's form offscreen against one simulated instrument: its first state, and a set read
// from the instrument shown in its own view (serial number, groups, the rows of a clicked group).

#include "params/ui/TParamBackupCompare.h"
#include "params/ui/TParamBackupCompareGridView.h"

#include "../PageSimFixture.h"
#include "devices/TIDTransformer.h"
#include "foundation/SLanguageManager.h"
#include "params/ParamDumpRows.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

class BackupForm : public PageSim {
protected:
    void start(const std::string& version) {
        sim::InstrumentConfig config;
        config.version = version;
        config.serial = 600111;
        serve(config);
        CreateIDTransformer();
        bus.addSlave(1).set(address(LutCount), 1);
        page = std::make_unique<TParamBackupCompare>();
        page->logic().ResetWaitMs = 0;
        page->ShowPage();
    }
    void TearDown() override {
        page.reset();
        DestroyIDTransformer();
        PageSim::TearDown();
    }
    std::unique_ptr<TParamBackupCompare> page;
};

TEST_F(BackupForm, OnlyReadingAndOpeningAreOfferedAtFirstAndTheFactoryBoxFollowsTheGeneration) {
    start("6.0.11");
    EXPECT_TRUE(page->ButtAuslesen->isEnabled());
    EXPECT_TRUE(page->btnOpen->isEnabled());
    EXPECT_FALSE(page->ButtSpeichern->isEnabled());
    EXPECT_FALSE(page->ButtSchreiben->isEnabled());
    EXPECT_TRUE(page->BtnApply->isHidden());
    EXPECT_TRUE(page->BtnUndo->isHidden());
    EXPECT_TRUE(page->CheckExpert->isHidden());
    EXPECT_TRUE(page->GroupBoxDravo6Backup->isEnabled());
    EXPECT_EQ(page->ButtonBackup->text().toStdString(), GetText(1106));
}

TEST_F(BackupForm, AReadSetShowsInItsOwnViewAndAGroupClickFillsTheValues) {
    start("4.4.12");
    EXPECT_FALSE(page->GroupBoxDravo6Backup->isEnabled());
    page->show();
    page->ButtAuslesen->click();
    ASSERT_TRUE(screen.exceptionsWindows().empty()) << screen.exceptionsWindows().front().message;
    ASSERT_FALSE(screen.boxes().empty());
    EXPECT_EQ(screen.boxes().back().text, GetText(988));
    EXPECT_TRUE(page->ButtSchreiben->isEnabled());
    const auto views = page->findChildren<TParamBackupCompareGridView*>();
    ASSERT_EQ(views.size(), 1);
    TParamBackupCompareGridView* view = views.front();
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->geometry(), QRect(8, 45, 340, 110));
    QTreeWidgetItem* root = view->TreeView1->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(0).toStdString(), "600111");
    ASSERT_GT(root->childCount(), 0);
    view->TreeView1Click(root);
    EXPECT_EQ(view->vleValues->rowCount(), 0) << "the root only expands";
    QTreeWidgetItem* group = root->child(0);
    view->TreeView1Click(group);
    const std::vector<ParamDumpRow> rows =
        ParamDumpGroupRows(*page->logic().ActiveDump(), group->text(0).toStdString());
    ASSERT_EQ(view->vleValues->rowCount(), static_cast<int>(rows.size()));
    EXPECT_EQ(view->vleValues->item(0, 0)->text().toStdString(), rows.front().key);
    EXPECT_EQ(view->vleValues->horizontalHeaderItem(1)->text().toStdString(), GetText(1073));
}

} // namespace
