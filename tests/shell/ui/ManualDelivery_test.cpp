// The manuals the build prints beside the program (tools/write_manual_pdf): both are there, whole,
// each in its own language under its own name, and they are the files Help → Manual and F1 hand to
// the desktop for the installed language. Reads the build's bin folder, not a copy.

#include "shell/SProjectManager.h"

#include "platform/Folders.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace shell_ui_ManualDelivery_test {

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A PDF text string as the writer stores the document title: UTF-16BE behind its byte-order mark.
std::string pdfTitle(const std::u16string& title) {
    std::string text = "(\xFE\xFF";
    for (char16_t c : title) {
        text += static_cast<char>(c >> 8);
        text += static_cast<char>(c & 0xFF);
    }
    return text + ")";
}

TEST(ManualDelivery, EachInstalledLanguageOpensItsOwnPrintedManualBesideTheProgram) {
    const fs::path bin = fs::read_symlink("/proc/self/exe").parent_path();
    ASSERT_EQ(platform::executableFolder(), bin) << "the test must see the build's own folder";
    FakeMainWindowServices window;
    FakeScreenServices screen;

    struct Case {
        const char* installed;
        const char* file;
        std::u16string title; // the manual's first heading
    };
    const std::vector<Case> cases = {
        {"EN", "Manual get Tarvo 5.pdf", u"get Tarvo 5 \u2014 Manual"},
        {"DE", "Bedienungsanleitung get Tarvo 5.pdf", u"get Tarvo 5 \u2014 Bedienungsanleitung"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.installed);
        window.settings.writeString("Installed", "Language", c.installed);
        const std::string path = SProjectManager::GetInstance()->ManualPath();
        EXPECT_EQ(fs::path(path), bin / c.file);

        const std::string pdf = readFile(bin / c.file);
        ASSERT_GT(pdf.size(), 10000u) << "missing or nearly empty: " << c.file;
        EXPECT_EQ(pdf.compare(0, 5, "%PDF-"), 0);
        EXPECT_NE(pdf.find("%%EOF", pdf.size() - 16), std::string::npos) << "torn: " << c.file;
        EXPECT_NE(pdf.find(pdfTitle(c.title)), std::string::npos) << "another manual under this name";
        EXPECT_FALSE(fs::exists(bin / (std::string(c.file) + ".part"))) << "a print left behind";

        screen.clear();
        SProjectManager::GetInstance()->OpenManual();
        EXPECT_EQ(screen.openedDocuments(), std::vector<std::string>{path});
        EXPECT_TRUE(screen.boxes().empty());
    }
    SProjectManager::DeleteInstance();
}

} // namespace

} // namespace shell_ui_ManualDelivery_test
