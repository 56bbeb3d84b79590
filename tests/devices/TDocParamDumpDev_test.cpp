// The device-bound parameter set: what it reads from an instrument and in which order (per lookup
// table and PID set), what it writes back and what it leaves out, its progress, and its failures.

#include "devices/CDeviceContainer.h"
#include "devices/TDocParamDumpDev.h"
#include "params/TDocParamBackupCompare.h"
#include "platform/Trace.h"
#include "support/FakeMainWindowServices.h"
#include "support/FakeScreenServices.h"
#include "support/ScriptedDevice.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace devices_TDocParamDumpDev_test {

namespace {

// Records every notification a document sends. progress() keeps only the values of WM_DOC_PROGRESS
// messages, in the order they came.
class MessageLog : public TDocumentObserver {
public:
    // A log declared after its document is destroyed first, so it detaches itself before that
    // happens.
    ~MessageLog() override { DetachFromDocuments(); }
    void Notify(TDocNotification notification) override { seen.push_back(notification); }
    void DestroyView() override {}
    void DocumentDestroyed(TDocument&) override {}
    std::vector<int> messages() const {
        std::vector<int> out;
        for (const TDocNotification& n : seen)
            out.push_back(n.message);
        return out;
    }
    std::vector<int> progress() const {
        std::vector<int> out;
        for (const TDocNotification& n : seen)
            if (n.message == WM_DOC_PROGRESS)
                out.push_back(n.Value());
        return out;
    }
    std::vector<TDocNotification> seen;
};

// Builds a one-register uint16 entry whose address is 1000 plus the order ID. compareRelevant
// false marks a register that the read leaves as "N/A".
TRegisterSetMb reg(int orderId, const std::string& name, bool compareRelevant = true, bool readOnly = false) {
    TRegisterSetMb r;
    r.orderId = enumOrderID{orderId};
    r.registerName = name;
    r.registerAddress = static_cast<std::uint16_t>(1000 + orderId);
    r.registerCount = 1;
    r.castType = ctUInt16;
    r.compareRelevant = compareRelevant;
    r.readOnly = readOnly;
    return r;
}

// Builds a set entry with the same address rule. Index and sub-index -1 mean the entry belongs to
// no lookup table and no PID set.
TDevParam param(int orderId, const std::string& name, const std::string& value, int index = -1,
                int subIndex = -1, enumCastType cast = ctFloat, bool readOnly = false) {
    return TDevParam(enumOrderID{orderId}, name, 1000 + orderId, cast, value, readOnly, index, subIndex);
}

// The trace sink goes to a file while one of these lives.
class TraceCapture {
public:
    // Sends the trace to a file in a temporary program folder. text() switches the sink off while
    // it reads the file and back on afterwards, so reading and writing never overlap and later
    // lines still go to the same file.
    TraceCapture() : path_(folder_.folder() / "trace.log") { platform::setTraceTarget(path_.string()); }
    ~TraceCapture() { platform::setTraceTarget(""); }
    std::string text() const {
        platform::setTraceTarget("");
        std::ifstream in(path_);
        std::string all{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        platform::setTraceTarget(path_.string());
        return all;
    }

private:
    TempProgramFolder folder_;
    std::filesystem::path path_;
};

class ParamDumpDevTest : public ::testing::Test {
protected:
    // The parent document of every set gets parentLog as its view, and that is where progress
    // messages arrive.
    ParamDumpDevTest() { parent.AddView(&parentLog); }
    // Deleting the container singleton empties the instrument list, so each test starts with no
    // listed instrument.
    ~ParamDumpDevTest() override { CDeviceContainer::deleteInstance(); }

    // Lists a scripted instrument under the given name and generation type. The container owns it,
    // and the raw pointer stays valid only until the fixture destructor deletes the container.
    ScriptedDevice* list(const std::string& name, int type) {
        auto device = std::make_unique<ScriptedDevice>(name, 5, type);
        ScriptedDevice* raw = device.get();
        EXPECT_TRUE(CDeviceContainer::getInstance()->appendDevice(name, 5, type, std::move(device)));
        return raw;
    }
    // The instrument calls that a transfer makes, leaving out the type queries.
    static std::vector<std::string> transferCalls(const ScriptedDevice& device) {
        std::vector<std::string> calls = device.calls();
        calls.erase(std::remove(calls.begin(), calls.end(), "type"), calls.end());
        return calls;
    }
    static std::vector<std::string> describe(const std::vector<TDevParam>& entries) {
        std::vector<std::string> out;
        // Renders each entry as "name index subIndex value". Values are cut to 12 characters,
        // which keeps exactly "1;0;0;0;0;0;" of a lookup-table row.
        for (const TDevParam& e : entries)
            out.push_back(e.name + " " + std::to_string(e.index) + " " + std::to_string(e.subIndex) + " " +
                          (e.value.size() > 12 ? e.value.substr(0, 12) : e.value));
        return out;
    }
    // A set holding the entries for the listed instrument, marked modified, ready to Commit.
    std::unique_ptr<TDocParamDumpDev> setToWrite(const std::string& name, int type,
                                                 const std::vector<TDevParam>& entries, TDocument* owner) {
        // A reset wait of 0 keeps Commit from pausing. The device type property and the modified
        // flag make the set look like an edited dump of that generation.
        auto set = std::make_unique<TDocParamDumpDev>(owner, name);
        set->setResetWaitMs(0);
        set->setParams(entries);
        set->SetProperty(TDocParamDump::PropDeviceType, std::int32_t{type});
        set->SetModified(true);
        return set;
    }

    FakeScreenServices screen;
    FakeMainWindowServices window;
    TDocParamBackupCompare parent;
    MessageLog parentLog;
};

TEST_F(ParamDumpDevTest, Generation4ReadsPlainRegistersThenEachTableWithItsPidSets) {
    ScriptedDevice* device = list("1004", 4);
    // Listed out of name order on purpose: the transfer sorts them.
    for (const TRegisterSetMb& r : {reg(80, "##B"), reg(20, "P"), reg(60, "#A"), reg(55, "#LookupTicks"),
                                    reg(21, "Q", false), reg(58, "LutCount")})
        device->addRegister(r);
    // LutCount (58) reads 2, so two tables are walked. Register 20's read throws, and Q is not
    // compare-relevant, so it is not read at all.
    device->values = {{58, "2"}, {20, "1.5"}, {60, "7"}, {80, "9"}};
    device->hook = [](const std::string& call) {
        if (call == "get 20")
            throw std::runtime_error("short reply");
    };

    TDocParamDumpDev set(&parent, "1004");
    MessageLog setLog;
    set.AddView(&setLog);
    // ReadFromDevice returns false here, where one read failed.
    EXPECT_FALSE(set.ReadFromDevice("bla"));

    // Plain registers come first, sorted by name, with their outcomes "Error" and "N/A". For each
    // table t, the calls are: select table t with setf 52, read each '#' register once, fetch the
    // whole table with "lut 55 t", then select each PID set 0 to 4 with setf 78 and read the '##'
    // register.
    std::vector<std::string> expectedEntries = {"LutCount -1 -1 2", "P -1 -1 Error", "Q -1 -1 N/A"};
    std::vector<std::string> expectedCalls = {"getInt 58", "get 58", "get 20"};
    for (int t = 1; t <= 2; ++t) {
        const std::string ts = std::to_string(t);
        expectedEntries.push_back("#A " + ts + " -1 7");
        // The scripted lookup answers "t;0;0;0;0;0;", so table 1 gives "1;0;0;0;0;0;".
        expectedEntries.push_back("#LookupTicks " + ts + " -1 " + ts + ";0;0;0;0;0;");
        expectedCalls.insert(expectedCalls.end(), {"setf 52 " + ts, "get 60", "lut 55 " + ts});
        for (int p = 0; p < 5; ++p) {
            expectedEntries.push_back("##B " + ts + " " + std::to_string(p) + " 9");
            expectedCalls.insert(expectedCalls.end(), {"setf 78 " + std::to_string(p), "get 80"});
        }
    }
    EXPECT_EQ(describe(set.getParams()), expectedEntries);
    EXPECT_EQ(transferCalls(*device), expectedCalls);
    TPropertyValue type;
    set.GetProperty(TDocParamDump::PropDeviceType, type);
    EXPECT_EQ(std::get<std::int32_t>(type), 4);

    const std::vector<int> progress = parentLog.progress();
    // 3 plain entries plus 2 tables × (2 + 5) give 17 entries. 17 progress steps plus the final
    // 100 make 18.
    ASSERT_EQ(progress.size(), 18u) << "one per entry, then 100";
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_GT(progress.front(), 0);
    EXPECT_EQ(progress.back(), 100);
    // Events are processed at least once per entry while the instrument is read.
    EXPECT_GE(screen.processEventsCount(), 17);
    ASSERT_FALSE(setLog.messages().empty());
    // The set itself sees a reload message first and an update message last.
    EXPECT_EQ(setLog.messages().front(), WM_DOC_DUMP_RELOADED);
    EXPECT_EQ(setLog.messages().back(), WM_DOC_UPDATE);
}

// The set the controller uses is put back by the driver when the walk ends (the generation-3
// driver's tests and the table walks' suite): the set itself only moves PidSelect.
TEST_F(ParamDumpDevTest, Generation3ReadsTheExistingTableSlotsFirstAndWalksThePidSets) {
    ScriptedDevice* device = list("1003", 3);
    for (const TRegisterSetMb& r : {reg(20, "P"), reg(80, "##B"), reg(60, "#A")})
        device->addRegister(r);
    device->values = {{58, "5"}, {88, "3"}, {20, "1"}, {60, "7"}, {80, "9"}};

    TDocParamDumpDev set(&parent, "1003");
    set.ReadFromDevice("bla");

    const std::vector<TDevParam> entries = set.getParams();
    ASSERT_FALSE(entries.empty());
    // Generation 3 puts a LUT_Count entry first, read-only, with address 0 and the value of
    // register 58.
    EXPECT_EQ(entries[0], TDevParam(LutCount, "LUT_Count", 0, ctUInt16, "5", true, -1, -1));
    std::vector<std::string> expectedEntries = {"LUT_Count -1 -1 5"};
    // LUT_Count reads 5, yet only slots 1 to 4 are visited. Plain registers follow the table
    // entries, and the '##' entries carry index -1 because PID sets are walked without a table.
    for (int t = 1; t <= 4; ++t)
        expectedEntries.push_back("#A " + std::to_string(t) + " -1 7");
    expectedEntries.push_back("P -1 -1 1");
    for (int p = 0; p < 5; ++p)
        expectedEntries.push_back("##B -1 " + std::to_string(p) + " 9");
    EXPECT_EQ(describe(entries), expectedEntries);

    const std::vector<std::string> tableSelections = device->callsStartingWith("setf 52 ");
    EXPECT_EQ(tableSelections, (std::vector<std::string>{"setf 52 1", "setf 52 2", "setf 52 3", "setf 52 4"}))
        << "no sixth slot at +298 x 5";
    // Generation 3 selects PID sets through register 88, not 78.
    EXPECT_EQ(device->callsStartingWith("setf 88 "),
              (std::vector<std::string>{"setf 88 0", "setf 88 1", "setf 88 2", "setf 88 3", "setf 88 4"}));
    EXPECT_EQ(parentLog.progress().back(), 100);
}

TEST_F(ParamDumpDevTest, ASetNamedAfterNoListedInstrumentReadsAndWritesNothing) {
    ScriptedDevice* device = list("1004", 4);
    device->addRegister(reg(20, "P"));
    TDocParamDumpDev set(&parent, "9999");
    MessageLog setLog;
    set.AddView(&setLog);
    set.ReadFromDevice("bla");
    // With no listed instrument of that name, nothing is read and the set sends no message at all.
    EXPECT_TRUE(set.getParams().empty());
    EXPECT_TRUE(setLog.messages().empty());

    set.setParams({param(20, "P", "1")});
    set.SetModified(true);
    set.Commit();
    // Commit leaves the set modified and makes no calls, and QuerySave answers false without
    // showing a message box.
    EXPECT_TRUE(set.IsModified());
    EXPECT_TRUE(transferCalls(*device).empty());
    EXPECT_FALSE(set.QuerySave(true));
    EXPECT_TRUE(screen.boxes().empty());
}

TEST_F(ParamDumpDevTest, Generation4WritesOnlyRealValuesSelectingEachTableAndPidSetOnce) {
    ScriptedDevice* device = list("1004", 4);
    const std::vector<TDevParam> entries = {
        param(20, "P", "1.5", -1, 2),                   // index -1 selects nothing
        param(60, "#A", "7", 1),                        // table 1 selected
        param(61, "#C", "8", 1),                        // same table: no second selection
        param(80, "##B", "9", 1, 0),                    // PID set 0 selected
        param(81, "##R", "3", 1, 0, ctFloat, true),     // read-only: not written
        param(Baudrate, "Baudrate", "19200"),           // never written
        param(22, "X", "N/A"),                          // skipped, no progress step
        param(23, "E", "Error"),                        // a failed read is not written
        param(24, "I", "-999999"),                      // invalidated: not written
        param(26, "F", "", -1, -1, ctFloat),            // an empty number would send 0
        param(TagName, "TagName", "", -1, -1, ctText8), // an empty text is a value
        param(LookupTicks, "#LookupTicks", "1;2;", 2),  // a whole table, table 2
    };
    auto set = setToWrite("1004", 4, entries, &parent);
    set->Commit();

    // The writes open with "unlock" and close with "setf 94 1". A table or PID set selection is
    // sent only when it differs from the last one sent. The empty TagName goes out as "set 41 ",
    // and a whole table goes out as one "lutText" call after its table is selected.
    EXPECT_EQ(
        transferCalls(*device),
        (std::vector<std::string>{"unlock", "set 20 1.5", "setf 52 1", "set 60 7", "set 61 8", "setf 78 0",
                                  "set 80 9", "set 41 ", "setf 52 2", "lutText 55 2", "setf 94 1"}));
    EXPECT_FALSE(set->IsModified());
    const std::vector<int> progress = parentLog.progress();
    // 12 entries minus the skipped "N/A" one give 11 progress steps.
    ASSERT_EQ(progress.size(), 11u) << "every entry but the N/A one";
    EXPECT_EQ(progress.back(), 91) << "no 100 at the end on generations 4 to 6";
}

TEST_F(ParamDumpDevTest, AFailedWriteStopsBeforeTheResetAndLeavesTheSetModified) {
    ScriptedDevice* device = list("1004", 4);
    device->hook = [](const std::string& call) {
        // The fifth entry, P4 at order ID 24, fails. The trace names it as count 4, its zero-based
        // position.
        if (call == "set 24 4")
            throw 10002;
    };
    std::vector<TDevParam> entries;
    for (int i = 0; i < 6; ++i)
        entries.push_back(param(20 + i, "P" + std::to_string(i), std::to_string(i)));
    auto set = setToWrite("1004", 4, entries, &parent);

    TraceCapture trace;
    set->Commit();

    EXPECT_NE(trace.text().find("Ein Fehler bei count: 4 ist beim senden der Parameter aufgetrete!"),
              std::string::npos);
    // The write stops at the failure: P5 (25) is never sent, the closing "setf 94" reset is
    // skipped and the set stays modified. Progress still ends at 100.
    EXPECT_TRUE(device->callsStartingWith("setf 94").empty());
    EXPECT_TRUE(device->callsStartingWith("set 25").empty());
    EXPECT_TRUE(set->IsModified());
    EXPECT_EQ(parentLog.progress().back(), 100);

    // An unconfirmed write is a failure too.
    device->hook = nullptr;
    // Here no call throws, but every write reports false. That too skips the reset and keeps the
    // set modified.
    device->writeResult = false;
    device->clearCalls();
    set->Commit();
    EXPECT_TRUE(device->callsStartingWith("setf 94").empty());
    EXPECT_TRUE(set->IsModified());
}

TEST_F(ParamDumpDevTest, Generation3WritesTheExistingSlotsOnly) {
    ScriptedDevice* device = list("1003", 3);
    // The instrument reports PID set 2 as selected before the write starts.
    device->values[PidSelect] = "2";
    const std::vector<TDevParam> entries = {
        param(LutCount, "LUT_Count", "5", -1, -1, ctUInt16, true),
        param(60, "#A", "7", 1),
        param(60, "#A", "8", 5), // no such slot
        param(80, "##B", "9", -1, 0),
        param(20, "P", "Error"),
        param(21, "Q", "4"),
    };
    auto set = setToWrite("1003", 3, entries, &parent);
    TraceCapture trace;
    set->Commit();

    // Skipped entries: read-only LUT_Count, slot 5 (no such slot exists), and the "Error" value.
    // The '##' entry with index -1 selects only its PID set, through register 88.
    EXPECT_EQ(transferCalls(*device),
              (std::vector<std::string>{"unlock", "setf 52 1", "set 60 7", "setf 88 0", "set 80 9", "set 21 4",
                                        "setf 94 1"}));
    // Each write leaves a trace line naming the entry, its value and the entry that follows.
    EXPECT_NE(trace.text().find("Schreibe: #A | Wert: 7 | Next: #A"), std::string::npos);
    EXPECT_FALSE(set->IsModified());
    const std::vector<int> progress = parentLog.progress();
    // Unlike generation 4, generation 3 ends its progress with 100.
    ASSERT_EQ(progress.size(), 7u) << "six entries, then 100";
    EXPECT_EQ(progress.back(), 100);
}

TEST_F(ParamDumpDevTest, ASetWithoutParentTransfersWithoutProgress) {
    ScriptedDevice* device = list("1004", 4);
    device->addRegister(reg(20, "P"));
    // LutCount 0 means no table is walked, so only P is read.
    device->values = {{58, "0"}, {20, "3"}};

    TDocParamDumpDev read(nullptr, "1004");
    read.ReadFromDevice("bla");
    EXPECT_EQ(describe(read.getParams()), std::vector<std::string>{"P -1 -1 3"});

    auto set = setToWrite("1004", 4, {param(20, "P", "4")}, nullptr);
    set->Commit();
    EXPECT_EQ(device->callsStartingWith("set "), std::vector<std::string>{"set 20 4"});
    EXPECT_FALSE(set->IsModified());
    // A set without a parent sends its progress nowhere, so the fixture's log stays empty.
    EXPECT_TRUE(parentLog.progress().empty());
}

TEST_F(ParamDumpDevTest, ASecondTransferDuringARunningOneLeavesTheInstrumentAlone) {
    ScriptedDevice* device = list("1004", 4);
    auto set = setToWrite("1004", 4, {param(20, "P", "1"), param(21, "Q", "2")}, &parent);
    auto other = setToWrite("1004", 4, {param(22, "R", "3")}, &parent);
    // A handler that runs while the first write lets events run starts two more transfers.
    device->hook = [&](const std::string& call) {
        if (call == "set 20 1") {
            set->Commit();
            other->ReadFromDevice("bla");
        }
    };
    set->Commit();

    // Only the first Commit reaches the instrument. The nested Commit and the nested read make no
    // calls.
    EXPECT_EQ(transferCalls(*device),
              (std::vector<std::string>{"unlock", "set 20 1", "set 21 2", "setf 94 1"}));
    EXPECT_FALSE(set->IsModified());
    // The read that was turned away leaves the other set modified.
    EXPECT_TRUE(other->IsModified());
}

} // namespace

} // namespace devices_TDocParamDumpDev_test
