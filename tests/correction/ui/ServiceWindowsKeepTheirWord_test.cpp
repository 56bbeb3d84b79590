// The lookup editor and the reference-device list keep their word: a cancelled export does nothing,
// a bad column default is refused once, the export's deviation is the grid's, and the list's boxes
// open above the list window, as children of it.

#include "correction/ui/TViewLookupEditor.h"

#include "Justierung/TDocLookup.h"
#include "Justierung/TListElement.h"
#include "correction/TExportData.h"
#include "correction/ui/TPropertyFrame.h"
#include "correction/ui/TRefDeviceList.h"
#include "correction/ui/TViewLookupEditProperty.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TDocRefDeviceList.h"
#include "foundation/TextConversions.h"
#include "platform/TextCodec.h"
#include "shell/SProjectManager.h"
#include "shell/ui/QtScreenServices.h"
#include "support/BuiltProgramFolder.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace correction_ui_ServiceWindowsKeepTheirWord_test {

namespace fs = std::filesystem;

namespace {

std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TListRowElement column(const char* name, int heading, bool shown, const char* unit) {
    return TListRowElement(name, heading - 1, heading, true, shown, false, false, {""}, 2, unit, 0);
}

// The list window whose input dialog the test answers.
class AnsweredList : public TRefDeviceList {
public:
    std::string serial;

protected:
    int RunInputDialog(std::string& serialNo, std::string& description, bool& externDevice) override {
        serialNo = serial;
        description.clear();
        externDevice = false;
        return 1;
    }
};

} // namespace

class ServiceWindowsKeepTheirWord : public ::testing::Test {
protected:
    void SetUp() override {
        program.enter(mainWindow.settings);
        SetDecimalSeparator('.');
        SProjectManager::DeleteInstance();
        doc.SetPropertyByName("Range", 200.0);
        auto& columns = doc.GetColumns();
        columns[0] = column("Nominal", 535, true, "[%]");
        columns[1] = column("DUT", 537, true, "ln/min");
        columns[2] = column("Reference", 539, true, "ln/min");
        columns[3] = column("Error", 541, true, "[%]");
        columns[4] = TListRowElement("Pressure", 542, 543, true, false, true, true, {"1.013"}, 2, "[bar a]", 0);
        for (float nominal : {100.0f, 50.0f, 0.0f})
            doc.InsertElement(static_cast<int>(doc.GetElementList().size()),
                              TListElement(&doc, nominal, nominal * 2 * 1.01f, nominal * 2), false);
        doc.SetModified(false);
        mainWindow.refDeviceList = &refList;
        editor = std::make_unique<TViewLookupEditor>();
        editor->SetDocument(&doc);
        editor->Aspercentage1Click();
        editor->resize(600, 300);
        editor->show();
        screen.clear();
    }
    void TearDown() override {
        editor.reset();
        SProjectManager::DeleteInstance();
        program.leave();
    }
    QString cell(int column, int row) const { return editor->StringGrid1->item(row, column)->text(); }

    BuiltProgramFolder program;
    FakeMainWindowServices mainWindow;
    FakeScreenServices screen;
    TDocRefDeviceList refList;
    TDocLookup doc;
    std::unique_ptr<TViewLookupEditor> editor;
};

// After an export, a cancelled save dialog leaves that file as it was and shows no box at all.
TEST_F(ServiceWindowsKeepTheirWord, ACancelledExportWritesNothingAndShowsNothing) {
    const fs::path file = fs::current_path() / "table.txt";
    screen.answerDialog(file.string());
    editor->mnuExportAsTextFileClick();
    ASSERT_EQ(screen.boxes().size(), 1u);
    EXPECT_EQ(screen.boxes()[0].text, GetText(137)) << "the export is done";
    const std::string written = readBytes(file);

    doc.GetElementList().pop_back();
    screen.clear();
    screen.answerDialog(std::nullopt);
    screen.answer(MsgResult::Yes); // were a question asked, it would be answered with an overwrite
    editor->mnuExportAsTextFileClick();
    EXPECT_EQ(screen.dialogs().size(), 1u);
    EXPECT_TRUE(screen.boxes().empty()) << (screen.boxes().empty() ? "" : screen.boxes()[0].text);
    EXPECT_EQ(readBytes(file), written);
}

// A point without a deviation in the grid (its Prüfling is 0) exports none either, neither in the text
// export nor in its .lookup point line; the others export the grid's text. The saved lines read back
// without a box to the grid they came from.
TEST_F(ServiceWindowsKeepTheirWord, TheExportsDeviationIsTheGrids) {
    ASSERT_EQ(cell(3, 3), "") << "no deviation without a Prüfling";
    ASSERT_NE(cell(3, 1), "");
    const std::string text = editor->ExportData().BuildExportText();
    std::vector<std::string> deviations;
    std::size_t at = text.find("pos.");
    ASSERT_NE(at, std::string::npos);
    at = text.find("\r\n", at) + 2;
    while (at < text.size()) {
        const std::size_t end = text.find("\r\n", at);
        std::vector<std::string> fields;
        std::size_t from = at;
        for (std::size_t tab; (tab = text.find('\t', from)) < end; from = tab + 1)
            fields.push_back(text.substr(from, tab - from));
        ASSERT_GE(fields.size(), 5u);
        deviations.push_back(fields[4]);
        at = end + 2;
    }
    ASSERT_EQ(deviations.size(), 3u);
    for (int row = 1; row <= 3; ++row)
        EXPECT_EQ(deviations[static_cast<std::size_t>(row - 1)], cell(3, row).toStdString()) << "row " << row;

    // The .lookup file's point lines: the nine numbers, Error the fourth, each behind a TAB.
    std::vector<std::string> lines;
    for (const TListElement& point : doc.GetElementList()) {
        std::ostringstream line;
        point.WriteLine(line);
        lines.push_back(line.str());
        std::vector<std::string> fields;
        for (std::size_t from = 0, tab; (tab = line.str().find('\t', from)) != std::string::npos; from = tab + 1)
            fields.push_back(line.str().substr(from, tab - from));
        ASSERT_EQ(fields.size(), 11u) << line.str();
        const int row = static_cast<int>(lines.size());
        EXPECT_EQ(fields[3].empty(), cell(3, row).isEmpty()) << "row " << row << ": " << fields[3];
        if (!fields[3].empty() && !cell(3, row).isEmpty()) {
            EXPECT_NEAR(TextToDouble(fields[3]), TextToDouble(cell(3, row).toStdString()), 0.05) << "row " << row;
        }
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::istringstream in(std::to_string(i) + "\t" + lines[i] + "\r\n");
        doc.GetElementList()[i].ReadLine(in);
    }
    editor->UpdateView();
    for (int row = 1; row <= 3; ++row)
        EXPECT_EQ(cell(3, row).toStdString(), deviations[static_cast<std::size_t>(row - 1)]) << "row " << row;
    EXPECT_TRUE(screen.boxes().empty()) << screen.boxes()[0].text;
}

// What the document says of its Nominal display (a file's own choice, or percent for an instrument's
// table) is what the grid and its check marks show; absolute flows follow the document's range, which
// the heading names.
TEST_F(ServiceWindowsKeepTheirWord, TheGridShowsTheDocumentsRangeChoice) {
    doc.SetPropertyByName("ShowRangeAs", std::int32_t{0});
    doc.UpdateAllViews(WM_DOC_UPDATE, true, &doc);
    EXPECT_TRUE(editor->AsAbsoluteValue1->isChecked());
    EXPECT_FALSE(editor->Aspercentage1->isChecked());
    EXPECT_EQ(cell(0, 1), "200.000");
    EXPECT_TRUE(cell(0, 0).startsWith(QString::fromStdString(GetText(535)) + " ln/min")) << cell(0, 0).toStdString();
    EXPECT_TRUE(cell(0, 0).contains("200")) << cell(0, 0).toStdString();

    doc.SetPropertyByName("ShowRangeAs", std::int32_t{1});
    doc.UpdateAllViews(WM_DOC_UPDATE, true, &doc);
    EXPECT_TRUE(editor->Aspercentage1->isChecked());
    EXPECT_FALSE(editor->AsAbsoluteValue1->isChecked());
    EXPECT_EQ(cell(0, 1), "100");
    EXPECT_EQ(cell(0, 0), QString::fromStdString(GetText(535)) + " %");
}

// A column default that is no number is refused once, when it is taken: one box, no question, no
// point touched, and the column keeps the default it had (which is what a save would write).
TEST_F(ServiceWindowsKeepTheirWord, ABadDefaultGivesOneMessageAndChangesNoPoint) {
    TViewLookupEditProperty* properties = editor->PropertyView();
    properties->SetColumns(&doc.GetColumns());
    properties->ShowView();
    TPropertyFrame* pressure = nullptr;
    for (TPropertyFrame* row : properties->Rows())
        if (row->Row().Key() == "Pressure")
            pressure = row;
    ASSERT_NE(pressure, nullptr);
    for (TListElement& point : doc.GetElementList())
        point.SetValueFromString(TListElement::GetColumnIndex("Pressure"), "1.5");

    QTest::mouseClick(pressure->PropEingabe, Qt::LeftButton); // Druck becomes a column of the grid
    properties->UpdateRows();
    doc.SetModified(false);
    screen.clear();
    pressure->PropEdit1->clear();
    QTest::keyClicks(pressure->PropEdit1, "x1");
    ASSERT_EQ(pressure->PropEdit1->text(), "x1");
    screen.answer(MsgResult::Yes);
    QTest::keyClick(pressure->PropEdit1, Qt::Key_Return);

    ASSERT_EQ(screen.boxes().size(), 1u);
    EXPECT_NE(screen.boxes()[0].text.find("x1"), std::string::npos) << screen.boxes()[0].text;
    for (const TListElement& point : doc.GetElementList())
        EXPECT_EQ(point.GetPressure(), 1.5f);
    EXPECT_EQ(doc.GetColumns().at(4).GetChoices().front(), "1.013");
    EXPECT_FALSE(doc.IsModified());
}

// Every box the list window raises opens as a child of that stay-on-top window, so it shows above it.
TEST_F(ServiceWindowsKeepTheirWord, TheReferenceListsBoxesAreItsChildren) {
    editor.reset();
    refList.GetDevices().push_back({"", "123456", "", false});
    auto* frame = new AnsweredList;
    frame->SetCaptions();
    frame->SetDocument(&refList);
    QDialog* host = frame->GetHostWindow();
    QtScreenServices real; // the boxes as the program shows them
    host->show();

    struct Case {
        const char* what;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"add an invalid serial",
         [&] {
             frame->serial = "12ab";
             QTest::mouseClick(frame->btnAdd, Qt::LeftButton);
         }},
        {"delete without a row", [&] {
             frame->strRefDeviceList->clearSelection();
             frame->strRefDeviceList->setCurrentCell(-1, -1);
             QTest::mouseClick(frame->btnDelete, Qt::LeftButton);
         }},
        {"delete a row", [&] {
             frame->strRefDeviceList->setCurrentCell(0, 1);
             QTest::mouseClick(frame->btnDelete, Qt::LeftButton);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The user works in the list window: it is the active one when a button is clicked.
        host->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(host));
        QWidget* owner = nullptr;
        bool seen = false;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            seen = true;
            owner = box->parentWidget();
            QAbstractButton* answer = box->button(QMessageBox::No);
            if (!answer)
                answer = box->button(QMessageBox::Ok);
            answer->click();
        });
        poll.start();
        c.act();
        poll.stop();
        ASSERT_TRUE(seen);
        EXPECT_EQ(owner, host);
    }
    EXPECT_EQ(refList.GetDevices().size(), 1u) << "No keeps the device";
    delete frame;
}

} // namespace correction_ui_ServiceWindowsKeepTheirWord_test
