// The mixer's tree over a simulated line that is lost and comes back: a mix of a generation-5 (40 %)
// and a generation-3 instrument (60 %), in either order, the line pulled out (the simulator's pty gone)
// or every instrument on it falling silent. The tree lists every channel of the project and the right
// sum of the shares whatever the line does, names a channel whose gas cannot be read now by the gas
// read before (by its serial number when none was), shows no exceptions window for the lost line (the
// generation-3 driver's own record over the cause included) and says a line it found gone in the port's
// words, once; with the line back and the instruments listed again it names them as before.

#include "comm/CInterfaceSettings.h"
#include "devices/CDeviceContainer.h"
#include "drivers/CDeviceDravo3.h"
#include "drivers/CDeviceDravo5.h"
#include "foundation/SLanguageManager.h"
#include "logger/CProjectTreeNodes.h"
#include "mixer/CMixerTreeLogic.h"
#include "mixer/TMixDocProject.h"
#include "sim/BusDescription.h"
#include "sim/SimBus.h"
#include "sim/SimClock.h"
#include "support/InstrumentLineCut.h"
#include "support/LostLineTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace mixer_MixerTreeThroughALostLine_itest {

namespace {

constexpr std::uint8_t kFive = 5;
constexpr std::uint8_t kThree = 3;
const char* const kFiveSerial = "500415";
const char* const kThreeSerial = "300109";

enum class Loss { Pulled, Silent };

struct TreeCase {
    const char* name;
    Loss loss;
    // The generation-3 instrument's channel comes first (a rebuild that stopped at its failure would
    // lose every channel).
    bool threeFirst;
};

std::ostream& operator<<(std::ostream& out, const TreeCase& c) {
    return out << c.name;
}

std::string CaseName(const ::testing::TestParamInfo<TreeCase>& info) {
    return info.param.name;
}

const TreeCase kCases[] = {
    {"LinePulledGeneration5First", Loss::Pulled, false},
    {"LinePulledGeneration3First", Loss::Pulled, true},
    {"EveryInstrumentSilentGeneration5First", Loss::Silent, false},
    {"EveryInstrumentSilentGeneration3First", Loss::Silent, true},
};

class MixerTreeThroughALostLine : public testsupport::LostLineTest,
                                  public ::testing::WithParamInterface<TreeCase> {
protected:
    void SetUp() override {
        LostLineTest::SetUp();

        sim::BusDescription description;
        sim::InstrumentConfig five;
        five.address = kFive;
        five.serial = 500415;
        five.version = "5.4.15";
        sim::InstrumentConfig three;
        three.address = kThree;
        three.serial = 300109;
        three.version = "3.1.09";
        description.instruments = {five, three};
        description.plant.noise = 0.0;
        instruments = description.build(bus, program.builtDatabase, simClock);
        ASSERT_TRUE(outage.plugIn()) << bus.lastError();
        Search();
        screen.clear();
    }

    void TearDown() override {
        project.reset();
        LostLineTest::TearDown();
    }

    // As the bus search lists the instruments: new drivers on the line's path, switched on.
    void Search() {
        CDeviceContainer* devices = CDeviceContainer::getInstance();
        devices->removeDevice(kFiveSerial, false);
        devices->removeDevice(kThreeSerial, false);
        const CInterfaceSettings port = Port(outage.linkPath());
        auto five = std::make_unique<CDeviceDravo5>(kFive, port, false);
        five->setSerialNumber(kFiveSerial, false);
        five->setDeviceIsOn(true);
        ASSERT_TRUE(devices->appendDevice(kFiveSerial, kFive, 5, std::move(five)));
        auto three = std::make_unique<CDeviceDravo3>(kThree, port, false);
        three->setSerialNumber(kThreeSerial, false);
        three->setDeviceIsOn(true);
        ASSERT_TRUE(devices->appendDevice(kThreeSerial, kThree, 3, std::move(three)));
    }

    // A mix of shares: 40 % to the generation-5 instrument, 60 % to the generation-3 one, each channel
    // also recording its flow (no share).
    std::unique_ptr<TMixDocProject> MakeProject() const {
        auto mix = std::make_unique<TMixDocProject>();
        mix->Open("");
        mix->SetProperty(TMixDocProject::PropMixMode, TMixDocProject::kMixShares);
        const std::vector<std::pair<std::string, double>> channels =
            GetParam().threeFirst
                ? std::vector<std::pair<std::string, double>>{{kThreeSerial, 60.0}, {kFiveSerial, 40.0}}
                : std::vector<std::pair<std::string, double>>{{kFiveSerial, 40.0}, {kThreeSerial, 60.0}};
        for (const auto& [serial, share] : channels) {
            TDocGasLogger* channel = mix->AddChannel(serial);
            channel->SetProperty(TDocLoggerChannel::PropChannelOnOff, true);
            const std::string index = std::to_string(channel->GetChannelIndex());
            channel->AddSignal(TGasMixSetup(index, "FlowSoll", "FlowSoll", 0, true, share, 0));
            channel->AddSignal(TGasMixSetup(index, "FlowIst", "FlowIst", 0, true, 0.0, 0));
        }
        return mix;
    }

    void Lose() {
        if (GetParam().loss == Loss::Pulled) {
            outage.unplug();
            return;
        }
        bus.injectFault(kFive, sim::Fault::noReply(1000));
        bus.injectFault(kThree, sim::Fault::noReply(1000));
    }

    void BringBack() {
        if (GetParam().loss == Loss::Pulled) {
            ASSERT_TRUE(outage.plugIn()) << bus.lastError();
            Search();
            return;
        }
        bus.clearFaults(kFive);
        bus.clearFaults(kThree);
    }

    struct Tree {
        std::vector<std::string> channels;
        std::string sum;
    };
    Tree Build(TMixDocProject& mix) {
        CProjectTreeNodes nodes;
        std::string caption = GetText(1020);
        CMixerTreeLogic::Build(nodes, mix, caption);
        Tree tree;
        for (int index : nodes.LevelOne()) {
            const CProjectTreeNodes::Node& node = nodes.At(static_cast<std::size_t>(index));
            if (node.data)
                tree.channels.push_back(node.text);
        }
        tree.sum = CMixerTreeLogic::SumText(CMixerTreeLogic::SumOfShares(nodes));
        return tree;
    }

    // The channels' names as the tree shows them, in the project's order.
    std::vector<std::string> ChannelNames(TMixDocProject& mix) const {
        std::vector<std::string> names;
        for (std::int32_t i = 0; i < mix.GetChannelCount(); ++i) {
            TPropertyValue name = std::string();
            mix.GetChannel(i)->GetProperty(TDocLoggerChannel::PropChannelName, name);
            names.push_back(std::get<std::string>(name));
        }
        return names;
    }

    // The boxes that say the line has gone: the port's own, naming the instruments it switched off with
    // it, or the tree's in the port's words.
    int LineBoxes() const {
        int n = 0;
        for (const auto& box : screen.boxes())
            n += linecut::LineGoneBox(box, outage.linkPath()) ? 1 : 0;
        return n;
    }

    // No exceptions window, and no box that speaks of an unknown error.
    void ExpectNoWordOfAnUnknownError() const {
        for (const auto& shown : screen.exceptionsWindows())
            ADD_FAILURE() << "an exceptions window: "
                          << (shown.chain && !shown.chain->empty() ? shown.chain->back().getMessage()
                                                                   : shown.message);
        for (const auto& box : screen.boxes())
            EXPECT_EQ(box.text.find(GetText(481)), std::string::npos) << box.text;
    }

    std::vector<std::shared_ptr<sim::SimInstrument>> instruments;
    std::unique_ptr<TMixDocProject> project;
};

TEST_P(MixerTreeThroughALostLine, ListsEveryChannelAndTheSumOfTheSharesBeforeAndAfterTheLineComesBack) {
    project = MakeProject();
    const std::string hundred = CMixerTreeLogic::SumText(100.0);
    const Tree before = Build(*project);
    ASSERT_EQ(before.channels.size(), 2u);
    for (const std::string& name : before.channels)
        EXPECT_NE(name.find(": ("), std::string::npos) << "named with its gas: " << name;
    EXPECT_EQ(before.sum, hundred);
    ASSERT_TRUE(screen.boxes().empty() && screen.exceptionsWindows().empty()) << BoxTexts();

    Lose();
    const Tree lost = Build(*project);
    EXPECT_EQ(lost.channels, before.channels) << "every channel, named by the gas read before";
    EXPECT_EQ(ChannelNames(*project), before.channels);
    EXPECT_EQ(lost.sum, hundred);
    ExpectNoWordOfAnUnknownError();
    // The rebuild met the pulled line first: it is said once, in the port's words, and the instruments on
    // it are off from then on (the rebuilds show what is known of them and ask them nothing).
    const bool pulled = GetParam().loss == Loss::Pulled;
    EXPECT_EQ(LineBoxes(), pulled ? 1 : 0) << BoxTexts();
    EXPECT_EQ(screen.boxes().size(), pulled ? 1u : 0u) << BoxTexts();

    // Rebuilt again while the line is lost: the same tree, not another word.
    EXPECT_EQ(Build(*project).channels, before.channels);
    EXPECT_EQ(screen.boxes().size(), pulled ? 1u : 0u) << BoxTexts();

    // A project whose channels were never named: the instrument whose gas cannot be read shows its
    // serial number alone, and the shares are all there.
    std::unique_ptr<TMixDocProject> unnamed = MakeProject();
    const Tree fresh = Build(*unnamed);
    ASSERT_EQ(fresh.channels.size(), 2u);
    EXPECT_EQ(fresh.channels[GetParam().threeFirst ? 0 : 1], kThreeSerial);
    EXPECT_EQ(fresh.sum, hundred);
    ExpectNoWordOfAnUnknownError();

    BringBack();
    const std::size_t boxes = screen.boxes().size();
    const Tree back = Build(*project);
    EXPECT_EQ(back.channels, before.channels);
    EXPECT_EQ(back.sum, hundred);
    EXPECT_EQ(Build(*unnamed).channels, before.channels) << "named with the gas read now";
    ExpectNoWordOfAnUnknownError();
    EXPECT_EQ(screen.boxes().size(), boxes) << BoxTexts();
}

INSTANTIATE_TEST_SUITE_P(Losses, MixerTreeThroughALostLine, ::testing::ValuesIn(kCases), CaseName);

} // namespace

} // namespace mixer_MixerTreeThroughALostLine_itest
