#pragma once
// The external instrument's window as the external-instrument driver sees it: shown once, asked for
// the measured value, for the reference file it has open and to signal an error. The program's own
// stand-in lives in drivers/ui; the shell installs the creation hook at start-up, tests install
// fakes.

#include <functional>
#include <memory>
#include <string>

class TInstMainForm {
public:
    virtual ~TInstMainForm() = default;

    // Shows the window, not modal.
    virtual void Show() = 0;
    // The measured value as a text TextToFloat reads; throws an int when no value can be had.
    virtual std::string getInstrumentMeasureValueStr() = 0;
    // The same, for the reference file "ml_one.mcf".
    virtual std::string getInstrumentMeasureValueStrForMLOne() = 0;
    // The reference file open in the window, with its folder.
    virtual std::string getOpenFileName() = 0;
    // Makes the window signal an error.
    virtual void blinkFrame(int interval, int count) = 0;
};

// Makes the window for a language code and a reference file.
using TInstMainFormFactory = std::function<std::unique_ptr<TInstMainForm>(const std::string& language,
                                                                          const std::string& referenceFile)>;

// Installs the creation hook (empty: none).
void InstallInstMainFormFactory(TInstMainFormFactory factory);
// The window made by the installed hook; throws std::runtime_error when none is installed.
std::unique_ptr<TInstMainForm> CreateInstMainForm(const std::string& language,
                                                  const std::string& referenceFile);
