#pragma once
// The channel set-up frame of a mix project: the logger twin with the gas entries (gas text, serial
// number and tag; " - " and text 1038 for an instrument without the controller function in mode 1)
// and the mix's save checks (the mixer tree's channel-count rule, the set-point delay question).

#include "logger/ui/TViewSetupChannel.h"

class IMixerTree;

class TViewSetupGas : public TViewSetupChannel {
    Q_OBJECT
public:
    explicit TViewSetupGas(QWidget* owner = nullptr);
    ~TViewSetupGas() override;

    void AttachMixerTree(TDocument* project, IMixerTree* tree);
    void btnSaveClick() override;
    void btnCancelClick() override;

protected:
    bool IsGas() const override { return true; }
    int MixMode() const override;
    int GroupText() const override { return 1026; }
    int VisibleText() const override { return 1027; }
    int DescriptionText() const override { return 1025; }
    int SetupCaptionText() const override { return 1020; }
    TDocLoggerChannel* ChannelBySerial(const std::string& serial) const override;

private:
    IMixerTree* mixerTree_ = nullptr;
};
