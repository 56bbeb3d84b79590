// The mix container with a day's mix of eight gas channels, offscreen: 8 channels x 2 signals
// x 86 400 samples (24 h at one sample per second), stacked in the scroll box as the mixer tab shows
// them (each chart 111 pixels high). The figures are those of bench/ui/ContainerBench.h.
//
// Usage: bench_mix_container [samples per channel, default 86400] [seconds of live recording, default 5]
// Build it in the release preset for figures worth quoting.

#include "bench/ui/ContainerBench.h"
#include "mixer/TMixDocProject.h"
#include "mixer/ui/TViewGasChannel.h"
#include "mixer/ui/TViewGasLoggerContainer.h"

#include <cstddef>

int main(int argc, char** argv) {
    constexpr int kChannels = bench::container::kChannels;
    bench::ContainerBenchSetup<TMixDocProject, TDocGasLogger> setup;
    setup.program = "bench_mix_container";
    setup.signalNames = {"FlowIst", "FlowSoll"};
    setup.chartHeight = 111;
    setup.open = [](TMixDocProject& project) { project.Open(""); };
    // Every signal shown; the set-points share the mix evenly.
    setup.setUpSignals = [](TDocGasLogger& channel) {
        const TGasMixSetups setups = channel.GetSignals();
        for (std::size_t i = 0; i < setups.size(); ++i) {
            TGasMixSetup signal = setups[i];
            signal.ShowInView = true;
            signal.Percentage = signal.SignalName == "FlowSoll" ? 100.0 / kChannels : 0.0;
            channel.SetSignal(i, signal);
        }
    };
    return bench::RunContainerBench<TMixDocProject, TViewGasLoggerContainer, TViewGasChannel>(argc, argv,
                                                                                              setup);
}
