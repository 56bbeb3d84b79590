/*
 * Tests CExceptionsFormText, the text model of the exceptions window. ForChain takes the newest
 * record of a chain as "message (class)" for the summary. It lists every record newest first, as a
 * numbered heading, four field lines and a 24-dash separator. ClipboardText joins the detail
 * lines, each ended by CR LF. An empty chain, a bare library message and no exception at all each
 * get summaries or details from language texts.
 */
#include "shell/CExceptionsFormText.h"

#include "foundation/SLanguageManager.h"

#include <gtest/gtest.h>

namespace shell_ExceptionsWindowText_test {

TEST(CExceptionsFormText, ThreeRecordsShowTheNewestAsSummaryAndNumberTheChainNewestFirst) {
    // The chain grows oldest first: the constructor's record, then each AddException. So TfrmMain,
    // added last, is entry 1 and the summary. Three records give 18 detail lines.
    CExceptions chain("port did not answer", "CSerial", "CSerial", 120, 2);
    chain.AddException("read failed", "CDeviceDravo4", "CDeviceDravo4", 340, 0);
    chain.AddException("refresh failed", "TfrmMain", "TfrmMain", 77, 0);
    const CExceptionsFormText text = CExceptionsFormText::ForChain(chain);
    EXPECT_EQ(text.summary, "refresh failed (TfrmMain)");
    const std::vector<std::string> expected{"1. Exception:",
                                            "Message: refresh failed",
                                            "Class: TfrmMain",
                                            "File: TfrmMain",
                                            "Line: 77",
                                            std::string(24, '-'),
                                            "2. Exception:",
                                            "Message: read failed",
                                            "Class: CDeviceDravo4",
                                            "File: CDeviceDravo4",
                                            "Line: 340",
                                            std::string(24, '-'),
                                            "3. Exception:",
                                            "Message: port did not answer",
                                            "Class: CSerial",
                                            "File: CSerial",
                                            "Line: 120",
                                            std::string(24, '-')};
    EXPECT_EQ(text.detailLines, expected);
    std::string clip;
    for (const std::string& line : expected)
        clip += line + "\r\n";
    // The clipboard holds the detail lines only, not the summary.
    EXPECT_EQ(text.ClipboardText(), clip) << "the details only, each line ended by CR LF";
}

TEST(CExceptionsFormText, AnEmptyChainALibraryExceptionAndNothingHaveTheirTexts) {
    SLanguageManager::DeleteInstance();
    CExceptions empty("x", "y", "z", 1, 0);
    // clear() leaves a chain with no records, which ForChain must handle.
    empty.clear();
    const CExceptionsFormText none = CExceptionsFormText::ForChain(empty);
    // Checked non-empty so that the equality below cannot pass on two empty strings.
    EXPECT_FALSE(GetText(218).empty());
    EXPECT_EQ(none.summary, GetText(218));
    EXPECT_TRUE(none.detailLines.empty());

    const CExceptionsFormText library = CExceptionsFormText::ForMessage("stoi");
    EXPECT_EQ(library.summary, "stoi");
    // A bare message becomes the summary as given, with one language text as its only detail line.
    EXPECT_EQ(library.detailLines, std::vector<std::string>{GetText(219)});

    EXPECT_EQ(CExceptionsFormText::ForNothing().summary, GetText(220));
    SLanguageManager::DeleteInstance();
}

} // namespace shell_ExceptionsWindowText_test
