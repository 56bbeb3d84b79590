#pragma once
// The left half of the mixer tab: the mix project as a tree of the mode node, channels and signals,
// where channels and signals are added, edited and deleted through popup menus and clicks, with the
// sum of the shares below it and the buttons that save and open the project. It owns the three gas
// set-up frames and shows one at a time in the tab's right-hand area. Its nodes are a
// CProjectTreeNodes, built by CMixerTreeLogic and painted here.

#include "logger/ui/TChannelTreeView.h"
#include "mixer/IMixerTree.h"

#include <functional>
#include <string>

class QFrame;
class QLabel;
class TDocGasLogger;
class TMixDocProject;
class TViewSetupGas;
class TViewSetupGasSignal;
class TXViewOperationModeSetup;

class TMixerTreeView : public TChannelTreeOf<IMixerTree> {
    Q_OBJECT
public:
    explicit TMixerTreeView(QWidget* owner = nullptr);
    ~TMixerTreeView() override;

    // The set-up frames, children of the tree's parent at the container's place.
    void CreateSetupViews();
    void SetDocument(TDocument* document) override;
    void UpdateView() override;
    void UpdateLanguage() override;

    // ---- IMixerTree beyond the project tree's
    bool CheckChannelCount(bool isController) override;
    void UpdateMixModeControls() override;
    void RemoveAllChannels() override;
    void SetModeNodeText(const std::string& text) override;

    void UpdateSumOfGases();

    // ---- actions (the menus', clicks')
    // Selects the node (-1: empty space, the selection stays) and gives its popup menu, prepared.
    QMenu* MenuForNode(int index) override;
    void muiNewChannelClick() override;
    void muiDeleteChannelClick() override;
    void muiAddSignalClick() override;
    void muiDeleteSignalClick() override;
    void ButtonOpenClick();

    // The owner's Open (the mixer tab sets it, as it sets Save As).
    std::function<void()> OpenFile;

    TViewSetupGas* ChannelSetup() const;
    TViewSetupGasSignal* SignalSetup() const;
    TXViewOperationModeSetup* ModeSetup() const;

    QFrame* PanelSum = nullptr;
    QLabel* LabelSumOfGases = nullptr;
    QPushButton* ButtonOpen = nullptr;

protected:
    // The mode set-up is hidden first, then shown in front.
    void ShowRunSetup() override;
    void AttachChannelSetup(TDocument* document) override;

private:
    TMixDocProject* Project();
    int MixMode();
    TDocGasLogger* SelectedChannel();
};
