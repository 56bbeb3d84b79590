// The lookup document from production data against a simulated generation-5 instrument whose
// production data file lies below a test folder given as DeviceDatPath: the document set up from the
// instrument, a data set read as points and written back, and Process with the real engine storing
// the adjusted table as the file's next LOOKUP section (or none when the library refuses).

#include "LutSimFixture.h"

#include "Justierung/AdjustmentLibrary.h"
#include "Justierung/CJustierung.h"
#include "Justierung/DatFile.h"
#include "Justierung/TDocLookupVonDat.h"
#include "drivers/CDeviceDravo5.h"
#include "foundation/DateTimes.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "platform/ProfileFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace Justierung_TDocLookupVonDat_itest {

namespace {

namespace fs = std::filesystem;
using namespace lutsim;
using Words = std::vector<std::uint16_t>;

// Register addresses of the 5.4.15 map.
constexpr int kPassword = 420;
// The three table constants are only used as bounds: a request of function 16 whose start lies in
// [4096, 4864), that is up to 4608 + 256, counts as a table transfer in the refusing-library test.
constexpr int kTicks = 4096;
constexpr int kTicksC000 = 4608;
// The fixture's table slot, used for the setup writes, for parameter 87 and for reading the banked
// tables back.
constexpr int kSlot = 2;

// Reads the whole file in binary so the fixture's CR LF line ends come back unchanged, which lets
// a test compare the file before and after byte for byte.
std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& file, const std::string& bytes) {
    // The parent folders are made first because "prod/Dravo Typ05/200" does not exist in a fresh
    // working folder.
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << bytes;
}

Words firstWords(const Words& words, std::size_t n = 254) {
    // Takes at most n words, so a table shorter than 254 words is copied whole instead of reading
    // past its end.
    return Words(words.begin(), words.begin() + static_cast<long>(std::min(n, words.size())));
}

// Each word is read as a signed 16-bit value, divided, rounded to nearest and stored back as raw
// bits: 1020 / 1.02 gives 1000, and 0xFFF6 (-10) gives -9.80, rounded back to -10.
Words dividedWords(const Words& words, double divisor) {
    Words result;
    for (std::uint16_t w : words)
        result.push_back(static_cast<std::uint16_t>(
            static_cast<std::int16_t>(std::round(static_cast<std::int16_t>(w) / divisor))));
    return result;
}

// The real engine, with the program's own library or one that accepts only the password given.
TAdjustmentEngineFactory realEngine(std::string libraryPassword = "") {
    // The password is captured by value, and each call of the factory builds a fresh engine bound
    // to the document it receives.
    return [libraryPassword](TDocLookup& doc) {
        std::shared_ptr<IAdjustmentLibrary> library;
        if (!libraryPassword.empty())
            library = std::make_shared<AdjustmentLibrary>(libraryPassword);
        return std::make_unique<CJustierung>(doc, library);
    };
}

// Lets PrintToString show each screen box as its text and caption when an assertion on the boxes
// fails.
inline std::ostream& operator<<(std::ostream& out, const FakeScreenServices::Box& box) {
    return out << "{" << box.text << " | " << box.caption << "}";
}

// DATA3: 8 set-points, only 6 reference flows. DATA5: every instrument flow 2 % above its reference.
const char* const kFixture = "[DATA3]\r\n"
                             "SetFlow=100;80;60;40;20;10;5;0\r\n"
                             "FlowRef=99.5;80.25;60;40;20;10\r\n"
                             "FlowDevice=100.5;80.5;60.5;40.5;20.5;10.5;5.5;0.5\r\n"
                             "TempDevice=21.5;21.5;21.5;21.5;21.5;21.5;21.5;21.5\r\n"
                             "PressureIn=0.35;0.36;0.37;0.38;0.39;0.40;0.41;0.42\r\n"
                             "PressureOut=0.05;0.05;0.05;0.05;0.05;0.05;0.05;0.05\r\n"
                             "PressureAmb=989.50;989.50;989.50;989.50;1013.25;1013.25;1013.25;1013.25\r\n"
                             "Humidity=40.00;40.00;40.00;40.00;40.00;40.00;40.00;40.00\r\n"
                             "RefUsed=123456;123456;123456;123456;123456;123456;123456;123456\r\n"
                             "Samples=8\r\n"
                             "Date=2009-03-15\r\n"
                             "Gas=Ar\r\n"
                             "Mode=Flow\r\n"
                             "OperatorName=Meier\r\n"
                             "[LOOKUP03]\r\n"
                             "Gas=N2\r\n"
                             "[DATA5]\r\n"
                             "SetFlow=100;80;60;40;20;10;5;1\r\n"
                             "FlowRef=100;80;60;40;20;10;5;1\r\n"
                             "FlowDevice=102;81.6;61.2;40.8;20.4;10.2;5.1;1.02\r\n"
                             "Mode=Flow\r\n"
                             "OperatorName=Schulz\r\n"
                             "[LOOKUP07]\r\n"
                             "Gas=Ar\r\n";

// Serial 200001, table slot 2, its production data file below "prod/" of the working folder.
class ProductionDataOnGeneration5 : public ::testing::Test {
protected:
    // The same rate is given to the simulated bus and to the driver's port, so both sides of the
    // line agree.
    static constexpr unsigned kBaud = 115200;

    // The test program folder is entered first because the settings written below live in it.
    void SetUp() override {
        program.enter(window.settings);
        // Both wait hooks become no-ops so driver and adjustment pauses cost no real time.
        drivers::SetDriverWaitForTesting([](unsigned) {});
        justierung::SetJustierungWaitForTesting([](unsigned) {});
        // The decimal point, date and time formats and the clock are fixed, so texts such as
        // "17.05.2024" and "10:30:00" in the expectations are reproducible.
        SetDecimalSeparator('.');
        SetShortDateFormat("%d.%m.%Y");
        SetLongTimeFormat("%H:%M:%S");
        SetNowForTesting([] { return EncodeDateTime({2024, 5, 17, 10, 30, 0, 0}); });
        window.settings.writeString("Produktion", "DeviceDatPath", (fs::current_path() / "prod").string());
        // Both thousands rules give the same folder here: 200001 / 1000 is 200, and the serial's
        // first three characters are "200".
        file = fs::current_path() / "prod" / "Dravo Typ05" / "200" / "200001D05.dat";
        writeBytes(file, kFixture);

        sim::InstrumentConfig config;
        config.address = 1;
        config.version = "5.4.15";
        config.serial = 200001;
        sim::BusDescription description;
        description.instruments = {config};
        // Zero plant noise keeps the simulated readings repeatable between runs.
        description.plant.noise = 0.0;
        instruments = description.build(bus, program.builtDatabase, std::make_shared<sim::SteppedClock>());
        sim::BusSettings settings;
        settings.line.baudRate = kBaud;
        ASSERT_TRUE(bus.start(settings)) << bus.lastError();
        // Tables 55, 56 and 57 of slot 2 get the words tableWords(165), tableWords(168) and
        // tableWords(171), so each table starts with different contents.
        for (int table : {55, 56, 57})
            instrument().setTableWords(table, kSlot, tableWords(table * 3));
        instrument().setTableWords(54, kSlot, sim::encodeText("15360", kText8, 4));

        // The driver is made for address 1 on the bus path, the same address the simulated
        // instrument was given.
        CInterfaceSettings port(bus.path());
        port.baudRate = kBaud;
        auto driver = std::make_unique<CDeviceDravo5>(1, port, false);
        ASSERT_TRUE(driver->setValueAsFloat(87, kSlot, true));
        // The device is registered under serial "200001", address 1 and generation 5, then
        // selected, so device() and the document both find it.
        ASSERT_TRUE(CDeviceContainer::getInstance()->appendDevice("200001", 1, 5, std::move(driver)));
        CDeviceContainer::getInstance()->setSelectedDevice("200001");
        // Setup output is cleared so each test's checks on the screen boxes see only its own.
        screen.clear();
    }

    // Undoes SetUp: hooks and clock are reset and the device container is deleted before the bus
    // stops and the program folder is left.
    void TearDown() override {
        justierung::SetJustierungWaitForTesting(nullptr);
        drivers::SetDriverWaitForTesting(nullptr);
        CDeviceContainer::deleteInstance();
        bus.stop();
        SetNowForTesting({});
        program.leave();
    }

    // Only one instrument is built in SetUp, so front() is that instrument.
    sim::SimInstrument& instrument() { return *instruments.front(); }
    // Dereferences the selected device without a check; SetUp's setSelectedDevice is what makes
    // this valid.
    CDeviceNew& device() { return *CDeviceContainer::getInstance()->getSelectedDevice(); }

    // Located and opened on a data set as the workbench does it, with the next numbers of the file.
    void open(TDocLookupVonDat& doc, int dataIndex) {
        doc.LocateFile();
        DatFile dat(doc.GetPropertyText("File"));
        // For the fixture this sets next data 6 (one past DATA5) and next LUT 8 (one past
        // LOOKUP07); the numbers are set before DataIndex and OpenFile.
        doc.SetPropertyByName("NextDataIndex", std::int32_t{dat.GetNextDataNumber()});
        doc.SetPropertyByName("NextLutIndex", std::int32_t{dat.GetNextLutNumber()});
        doc.SetPropertyByName("DataIndex", std::int32_t{dataIndex});
        doc.OpenFile(doc.GetPropertyText("File"));
    }

    std::string key(int set, const char* name) const {
        // "(none)" is returned for a missing key, so a key that is absent can be told apart from
        // one with an empty value.
        return platform::readProfileString(file, "DATA" + std::to_string(set), name, "(none)");
    }

    BuiltProgramFolder program;
    FakeMainWindowServices window;
    FakeScreenServices screen;
    sim::SimBus bus;
    std::vector<std::shared_ptr<sim::SimInstrument>> instruments;
    // The production data file that SetUp writes and the tests read.
    fs::path file;
};

// With data index 0 the file holds no DATA0, so OpenFile reports false, yet the document is still
// filled from the instrument: gas N2, default operator, creation date from the fixed clock in the
// short date format, and range from parameter 29.
TEST_F(ProductionDataOnGeneration5, WithoutADataSetTheDocumentStartsFromTheInstrument) {
    TDocLookupVonDat doc;
    doc.LocateFile();
    EXPECT_EQ(doc.GetPropertyText("File"), file.string());
    EXPECT_EQ(doc.GetDataIndex(), 0);

    EXPECT_FALSE(doc.OpenFile(doc.GetPropertyText("File")));

    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.GetPropertyText("Media"), "N2");
    EXPECT_EQ(doc.GetPropertyText("Unit"), "ln/min");
    EXPECT_EQ(doc.GetPropertyText("OperatorsName"), "your name");
    EXPECT_EQ(doc.GetPropertyText("CreationDate"), "17.05.2024");
    EXPECT_FLOAT_EQ(static_cast<float>(doc.GetPropertyDouble("Range")),
                    TextToFloat(device().getValueAsString(29, true)));
    struct Definition {
        const char* name;
        int text;
        int heading;
        bool property, column, isDefault, visible;
        const char* choice;
        int kind;
        const char* unit;
    };
    const Definition definitions[] = {
        {"Nominal", 534, 535, false, true, false, false, "", 2, "[%]"},
        {"DUT", 536, 537, false, true, false, false, "", 2, "ln/min"},
        {"Reference", 538, 539, false, true, false, false, "", 2, "ln/min"},
        {"Error", 540, 541, false, true, false, false, "0.0", 2, "%"},
        {"Pressure", 542, 543, true, true, true, true, "0.989", 2, "[bar a]"},
        {"PressureOut", 546, 547, true, true, true, true, "0.989", 2, "[bar a]"},
        {"PressureAmb", 548, 549, true, true, true, true, "0.989", 2, "[bar a]"},
        {"Temperature", 544, 545, true, true, true, true, "24.0", 2, "[\u00b0C]"},
        {"Humidity", 550, 551, true, true, true, true, "10", 2, "[%]"},
        {"RefInstr", 552, 553, true, true, true, true, "Keine Referenzger\u00e4te", 3, ""},
        {"Note", 554, 555, false, false, false, false, "Kommentar", 2, ""},
    };
    ASSERT_EQ(doc.GetColumns().size(), 11u);
    // Columns are compared by position, so the table order must match the document's column order.
    int key = 0;
    for (const Definition& d : definitions) {
        const TListRowElement& column = doc.GetColumns().at(key++);
        EXPECT_EQ(column.GetName(), d.name);
        EXPECT_EQ(column.GetTextId(), d.text) << d.name;
        EXPECT_EQ(column.GetHeadingTextId(), d.heading) << d.name;
        EXPECT_EQ(column.IsProperty(), d.property) << d.name;
        EXPECT_EQ(column.IsColumn(), d.column) << d.name;
        EXPECT_EQ(column.IsDefault(), d.isDefault) << d.name;
        EXPECT_EQ(column.IsVisible(), d.visible) << d.name;
        EXPECT_EQ(column.GetChoices(), std::vector<std::string>{d.choice}) << d.name;
        EXPECT_EQ(column.GetKind(), d.kind) << d.name;
        EXPECT_EQ(column.GetUnit(), d.unit) << d.name;
        EXPECT_EQ(column.GetSelectedIndex(), 0) << d.name;
    }
    std::vector<float> nominals;
    for (const TListElement& point : doc.GetElementList()) {
        nominals.push_back(point.GetNominal());
        EXPECT_EQ(point.GetDUT(), 0.0f);
        EXPECT_EQ(point.GetReference(), 0.0f);
    }
    // Without a data set the document gets these ten default set-points, with DUT and reference
    // both zero.
    EXPECT_EQ(nominals, (std::vector<float>{100, 80, 60, 40, 20, 15, 10, 5, 2, 0}));
    EXPECT_TRUE(screen.boxes().empty());
}

TEST_F(ProductionDataOnGeneration5, ADataSetBecomesOnePointPerSetPointWithTheClimateInThePointsUnits) {
    TDocLookupVonDat doc;
    // ShowRangeAs is set before opening to check that reading a data set does not reset it.
    doc.SetPropertyByName("ShowRangeAs", std::int32_t{0});
    open(doc, 3);
    EXPECT_EQ(doc.GetNextDataIndex(), 6);
    EXPECT_EQ(doc.GetNextLutIndex(), 8);

    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.GetPropertyText("Media"), "Ar") << "the set's gas";
    EXPECT_EQ(doc.GetPropertyText("OperatorsName"), "Meier");
    EXPECT_EQ(doc.GetPropertyText("CreationDate"), "2009-03-15");
    EXPECT_EQ(doc.GetPropertyText("Unit"), "ln/min");
    TPropertyValue showRangeAs;
    doc.GetProperty(doc.FindProperty("ShowRangeAs"), showRangeAs);
    EXPECT_EQ(std::get<std::int32_t>(showRangeAs), 0) << "the display choice is kept";
    EXPECT_EQ(doc.GetColumns().size(), 11u);

    const std::vector<TListElement>& points = doc.GetElementList();
    ASSERT_EQ(points.size(), 8u);
    const float range = TextToFloat(device().getValueAsString(29, true));
    // The nominal is the set flow as a percentage of range, for example 80 * 100 / range.
    EXPECT_FLOAT_EQ(points[1].GetNominal(), static_cast<float>(80.0 * 100.0 / range));
    EXPECT_FLOAT_EQ(points[1].GetReference(), 80.25f);
    EXPECT_FLOAT_EQ(points[1].GetDUT(), 80.5f);
    // FlowRef holds only six values, so the seventh and eighth points get a reference of zero.
    EXPECT_EQ(points[6].GetReference(), 0.0f) << "no reference flow for the last two";
    EXPECT_EQ(points[7].GetReference(), 0.0f);
    EXPECT_FLOAT_EQ(points[7].GetDUT(), 0.5f);
    // Each reading is converted as read: inlet 0.35 becomes 1.35, outlet 0.05 becomes 1.05, and
    // ambient 989.50 becomes 0.9895.
    EXPECT_FLOAT_EQ(points[0].GetPressure(), 1.35f);
    EXPECT_FLOAT_EQ(points[0].GetPressureOut(), 1.05f);
    EXPECT_FLOAT_EQ(points[0].GetPressureAmb(), 0.9895f);
    EXPECT_FLOAT_EQ(points[4].GetPressureAmb(), 1.01325f);
    EXPECT_FLOAT_EQ(points[0].GetTemperature(), 21.5f);
    EXPECT_FLOAT_EQ(points[0].GetHumidity(), 40.0f);
    EXPECT_EQ(points[0].GetRefInstr(), "123456");
    EXPECT_EQ(points[0].GetNote(), "");

    // A number the file does not hold: the definitions and no points.
    doc.SetPropertyByName("DataIndex", std::int32_t{4});
    // Opening a number the file lacks still succeeds here: the columns are kept and the point list
    // is empty.
    EXPECT_TRUE(doc.OpenFile(doc.GetPropertyText("File")));
    EXPECT_EQ(doc.GetColumns().size(), 11u);
    EXPECT_TRUE(doc.GetElementList().empty());
    EXPECT_TRUE(screen.boxes().empty());
}

// WriteData replaces DATA3 in place: the climate keys keep their bytes while set and device flows,
// date, time, gas and instrument values come from the instrument and the clock.
TEST_F(ProductionDataOnGeneration5, ASetReadAndWrittenAgainKeepsItsClimateAndTakesTheInstrumentsKeys) {
    const std::string before = readBytes(file);
    TDocLookupVonDat doc;
    open(doc, 3);

    doc.WriteData();

    EXPECT_FALSE(doc.IsModified());
    for (const char* name : {"PressureIn", "PressureOut", "PressureAmb", "Humidity", "TempDevice", "RefUsed"})
        EXPECT_EQ(key(3, name), platform::ProfileFile::fromBytes(before).readString("DATA3", name, "-"))
            << name;
    EXPECT_EQ(key(3, "SetFlow"), "100.5;80.5;60.5;40.5;20.5;10.5;5.5;0.5") << "the instrument's flows";
    EXPECT_EQ(key(3, "FlowDevice"), key(3, "SetFlow"));
    // The six reference flows are written out to eight, with zeros for the two missing points.
    EXPECT_EQ(key(3, "FlowRef"), "99.5;80.25;60;40;20;10;0;0");
    EXPECT_EQ(key(3, "Range"), "99.5") << "the first reference flow";
    EXPECT_EQ(key(3, "Samples"), "8");
    EXPECT_EQ(key(3, "Mode"), "Flow");
    EXPECT_EQ(key(3, "OperatorName"), "Meier");
    EXPECT_EQ(key(3, "Date"), "17.05.2024");
    EXPECT_EQ(key(3, "Time"), "10:30:00");
    EXPECT_EQ(key(3, "Unit"), "ln/min");
    EXPECT_EQ(key(3, "Gas"), "N2");
    EXPECT_EQ(key(3, "Gain"), device().getValueAsString(70, true));
    EXPECT_EQ(key(3, "HeatPower"), device().getValueAsString(71, true));
    // CalibPressure is the mean absolute inlet pressure: 11.08 / 8 = 1.385.
    EXPECT_EQ(key(3, "CalibPressure"),
              FloatToStr(static_cast<double>((1.35f + 1.36f + 1.37f + 1.38f + 1.39f + 1.40f + 1.41f + 1.42f) /
                                             8.0f)));
    EXPECT_EQ(key(3, "SetTemp"), "21.5");
    // The section list is unchanged, so writing a set adds and reorders nothing.
    EXPECT_EQ(platform::profileSections(file),
              (std::vector<std::string>{"DATA3", "LOOKUP03", "DATA5", "LOOKUP07"}));

    // Pressures with two decimals above 1 bar come back as they were.
    const float pressures[] = {1.07f, 2.5f, 1.99f, 1.0f, 3.14f, 1.35f, 1.01f, 2.0f};
    for (std::size_t i = 0; i < 8; ++i)
        doc.GetElementList()[i].SetValueFromString(5, FloatToStr(pressures[i]));
    // After a second write a fresh document reads each value back exactly as it was set through
    // column 5, for example 3.14 stays 3.14.
    doc.WriteData();
    TDocLookupVonDat again;
    open(again, 3);
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_EQ(again.GetElementList()[i].GetPressure(), pressures[i]) << i;
}

// Data index 0 gives the default points, which are all set to zero through column 5; writing under
// the next data number 6 then creates DATA6.
TEST_F(ProductionDataOnGeneration5, WithNoPressureAboveZeroTheCalibrationPressureIsZero) {
    TDocLookupVonDat doc;
    open(doc, 0);
    for (TListElement& point : doc.GetElementList())
        point.SetValueFromString(5, "0");
    doc.SetPropertyByName("DataIndex", std::int32_t{6});
    doc.WriteData();
    // With no pressure above zero the mean is zero, and SetTemp, Range and OperatorName fall back
    // to zero, the first point's zero reference, and the default name.
    EXPECT_EQ(key(6, "CalibPressure"), "0");
    EXPECT_EQ(key(6, "SetTemp"), "0");
    EXPECT_EQ(key(6, "Range"), "0") << "the first point's reference";
    EXPECT_EQ(key(6, "OperatorName"), "your name");
}

// DATA5 reads 2 % high, so the real engine should scale the first 254 words of tables 56 and 57
// down by 1.02.
TEST_F(ProductionDataOnGeneration5, ProcessAdjustsTheInstrumentAndStoresTheTableAsTheNextLookupSection) {
    const Words original56 = instrument().bankedWords(56, kSlot);
    const Words original57 = instrument().bankedWords(57, kSlot);
    TDocLookupVonDat doc;
    open(doc, 5);
    doc.SetAdjustmentEngineFactory(realEngine());
    screen.clear();

    ASSERT_TRUE(doc.Process()) << ::testing::PrintToString(screen.boxes());

    EXPECT_EQ(firstWords(instrument().bankedWords(56, kSlot)), firstWords(dividedWords(original56, 1.02)));
    EXPECT_EQ(firstWords(instrument().bankedWords(57, kSlot)), firstWords(dividedWords(original57, 1.02)));
    // The table is stored under the next LUT number 8, and its User key comes from DATA5's
    // OperatorName.
    EXPECT_EQ(platform::profileSections(file),
              (std::vector<std::string>{"DATA3", "LOOKUP03", "DATA5", "LOOKUP07", "LOOKUP08"}));
    EXPECT_EQ(platform::readProfileString(file, "LOOKUP08", "User", ""), "Schulz");
    LUT stored;
    stored.setNumber(8);
    // The stored LOOKUP08 is read back and must carry the same ident as the document's adjusted
    // table.
    stored.readFromIni(file.string(), 5);
    EXPECT_EQ(stored.getIdent(), doc.CopyLuts().after.getIdent());
    EXPECT_TRUE(screen.boxes().empty());

    // A file without tables gets LOOKUP00.
    writeBytes(file, "[DATA1]\r\nFlowRef=100;50\r\nFlowDevice=102;51\r\nSetFlow=100;50\r\nMode=Flow\r\n");
    TDocLookupVonDat second;
    open(second, 1);
    // A file without LOOKUP sections gives a next LUT number of -1, and Process then writes
    // LOOKUP00.
    EXPECT_EQ(second.GetNextLutIndex(), -1);
    second.SetAdjustmentEngineFactory(realEngine());
    ASSERT_TRUE(second.Process()) << ::testing::PrintToString(screen.boxes());
    EXPECT_EQ(platform::profileSections(file), (std::vector<std::string>{"DATA1", "LOOKUP00"}));
}

TEST_F(ProductionDataOnGeneration5, ARefusingLibraryWritesNothingToTheInstrumentAndAddsNoSection) {
    TDocLookupVonDat doc;
    open(doc, 5);
    // A library built for a password other than the program's refuses, so Process must stop before
    // touching the instrument or the file.
    doc.SetAdjustmentEngineFactory(realEngine("other123"));
    const std::string before = readBytes(file);
    // The request log is cleared after opening, so only requests made by Process are checked.
    bus.clearRequestLog();
    screen.clear();

    EXPECT_FALSE(doc.Process());

    for (const auto& r : bus.requestLog()) {
        EXPECT_NE(r.start, kPassword) << "no unlock";
        // No request may write the password register, and no function-16 write may fall inside the
        // table range.
        EXPECT_FALSE(r.function == 16 && r.start >= kTicks && r.start < kTicksC000 + 256) << "no transfer";
    }
    EXPECT_EQ(readBytes(file), before);
    ASSERT_EQ(screen.boxes().size(), 1u) << ::testing::PrintToString(screen.boxes());
    // Exactly one message box is shown, made of text 178 and text 179 joined by a newline.
    EXPECT_EQ(screen.boxes()[0].text, GetText(178) + "\n" + GetText(179));
}

} // namespace

} // namespace Justierung_TDocLookupVonDat_itest
