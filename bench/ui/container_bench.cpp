// The logger container with a day's recording of eight channels, offscreen: 8 channels x 3 signals
// x 86 400 samples (24 h at one sample per second), stacked as the logger tab shows them (each chart
// 110 pixels high). The figures are those of bench/ui/ContainerBench.h.
//
// Usage: bench_container [samples per channel, default 86400] [seconds of live recording, default 5]
// Build it in the release preset for figures worth quoting.

#include "bench/ui/ContainerBench.h"
#include "logger/TDocDataLogger.h"
#include "logger/TDocDataLoggerProject.h"
#include "logger/ui/TViewChannel.h"
#include "logger/ui/TViewLoggerContainer.h"

#include <cmath>
#include <cstddef>

int main(int argc, char** argv) {
    bench::ContainerBenchSetup<TDocDataLoggerProject, TDocDataLogger> setup;
    setup.program = "bench_container";
    setup.signalNames = {"FlowIst", "FlowSoll", "Temperatur"};
    setup.chartHeight = 110;
    setup.setUpSignals = [](TDocDataLogger& channel) {
        for (std::size_t i = 0; i < channel.GetSignalCount(); ++i) {
            TSignalSetup signal = channel.GetSignal(i);
            signal.ShowInView = true;
            channel.SetSignal(i, signal);
        }
    };
    setup.moreValues = [](TDataLogValue& sample, long i) {
        sample.SetY("Temperatur", FloatToStr(21.5 + std::cos(i * 0.0003)));
        sample.SetY("xActionNo1", "0");
    };
    return bench::RunContainerBench<TDocDataLoggerProject, TViewLoggerContainer, TViewChannel>(argc, argv,
                                                                                               setup);
}
