#include "foundation/CExceptions.h"

#include <gtest/gtest.h>

// At global scope like the program's own classes, whose names carry no namespace.
int raiseLine = 0;

class CDeviceBase {
public:
    virtual ~CDeviceBase() = default;
    [[noreturn]] void failReception() {
        raiseLine = __LINE__ + 1;
        throw CExceptions("receive failed", ClassNameOf(*this), EXC_WHERE, 2);
    }
};

class CDeviceDravo3 : public CDeviceBase {};

namespace foundation_CExceptions_test {

namespace {

CExceptions raiseAndExtendTwice(CDeviceBase& device) {
    try {
        try {
            device.failReception();
        } catch (CExceptions& e) {
            e.AddException("CDeviceDravo3::getValueAsString failed (20)", ClassNameOf(device), EXC_WHERE, 0);
            throw CExceptions(e);
        }
    } catch (CExceptions& e) {
        e.AddException("TfrmMain::doStatePolling failed", "TfrmMain", "MainWindow", 446, 0);
        return e;
    }
    return CExceptions("not raised", "", "", 0, 0);
}

} // namespace

TEST(CExceptions, ARaisedChainExtendedByTwoLayersKeepsTheCauseFirst) {
    CDeviceDravo3 device;
    CExceptions chain = raiseAndExtendTwice(device);

    ASSERT_EQ(chain.size(), 3u);
    const CException& cause = chain.getFirst();
    EXPECT_EQ(cause.getCode(), 2);
    EXPECT_EQ(cause.getMessage(), "receive failed");
    EXPECT_EQ(cause.getClassName(), "CDeviceDravo3"); // the dynamic type, readable, though raised in the base
    EXPECT_EQ(cause.getFile(), "CExceptions_test");
    EXPECT_EQ(cause.getLine(), raiseLine);
    EXPECT_EQ(chain[1].getCode(), 0);
    EXPECT_EQ(chain[2].getCode(), 0);
    EXPECT_EQ(chain[2].getClassName(), "TfrmMain");
}

TEST(CExceptions, AppendingToACopyLeavesTheOriginalUnchanged) {
    CExceptions original("cause", "CSerial", "CSerial", 10, 3);
    CExceptions copy(original);
    copy.AddException("outer", "CDeviceNew", "CDeviceNew", 20, 0);

    EXPECT_EQ(original.size(), 1u);
    EXPECT_EQ(copy.size(), 2u);
    EXPECT_EQ(copy.getFirst().getCode(), 3);
}

TEST(CExceptions, ALineFaultStaysMarkedOnItsCauseAsOuterLayersAddRecords) {
    CExceptions chain = CExceptions::LineFault("no reply", "CDeviceDravo4", "CDeviceDravo4", 7);
    chain.AddException("context", "CDeviceDravo4", "CDeviceDravo4", 9, 0);
    const CExceptions copy(chain);

    EXPECT_TRUE(copy.isLineFault());
    EXPECT_EQ(copy.getFirst().getCode(), 2);
    EXPECT_FALSE(copy[1].isLineFault());
    EXPECT_FALSE(CExceptions("refused", "CSerial", "CSerial", 1, 2).isLineFault())
        << "an exception reply is the instrument's answer, not a line fault";
}

TEST(ErrorOrigin, SourceFileNameDropsFolderAndExtension) {
    EXPECT_EQ(SourceFileName("/src/devices/CDeviceDravo4.cpp"), "CDeviceDravo4");
    EXPECT_EQ(SourceFileName("Justierung/LUT.cpp"), "LUT");
    EXPECT_EQ(SourceFileName("CSerial"), "CSerial");
}

} // namespace foundation_CExceptions_test
