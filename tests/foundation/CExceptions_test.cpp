#include "foundation/CExceptions.h"

#include <gtest/gtest.h>

namespace foundation_CExceptions_test {

namespace {

int raiseLine = 0;

// A port base that raises and a driver class deriving from it, named after this test so that they
// never meet a class of the linked core library.
class ExceptionsTestPort {
public:
    virtual ~ExceptionsTestPort() = default;
    [[noreturn]] void failReception() {
        raiseLine = __LINE__ + 1;
        throw CExceptions("receive failed", ClassNameOf(*this), EXC_WHERE, 2);
    }
};

class ExceptionsTestDriver : public ExceptionsTestPort {};

// What the records read for the driver class: demangled, with its namespaces.
const char* const kDriverName = "foundation_CExceptions_test::(anonymous namespace)::ExceptionsTestDriver";

CExceptions raiseAndExtendTwice(ExceptionsTestPort& device) {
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
    ExceptionsTestDriver device;
    CExceptions chain = raiseAndExtendTwice(device);

    ASSERT_EQ(chain.size(), 3u);
    const CException& cause = chain.getFirst();
    EXPECT_EQ(cause.getCode(), 2);
    EXPECT_EQ(cause.getMessage(), "receive failed");
    EXPECT_EQ(cause.getClassName(), kDriverName); // the dynamic type, readable, though raised in the base
    EXPECT_EQ(cause.getFile(), "CExceptions_test");
    EXPECT_EQ(cause.getLine(), raiseLine);
    EXPECT_EQ(chain[1].getCode(), 0);
    EXPECT_EQ(chain[1].getClassName(), kDriverName);
    EXPECT_EQ(chain[2].getCode(), 0);
    EXPECT_EQ(chain[2].getClassName(), "TfrmMain");
    // The program's classes are global, so a record names them bare.
    EXPECT_EQ(ClassNameOf(chain), "CExceptions");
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
