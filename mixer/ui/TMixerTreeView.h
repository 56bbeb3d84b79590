#pragma once
// The left half of the mixer tab: the mix project as a tree of the mode node, channels and signals,
// where channels and signals are added, edited and deleted through popup menus and clicks, with the
// sum of the shares below it and the buttons that save and open the project. It owns the three gas
// set-up frames and shows one at a time in the tab's right-hand area. Its nodes are a
// CProjectTreeNodes, built by CMixerTreeLogic and painted here.

#include "foundation/ui/TView.h"
#include "logger/CProjectTreeNodes.h"
#include "mixer/IMixerTree.h"

#include <functional>
#include <string>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QTreeWidget;
class TDocGasLogger;
class TMixDocProject;
class TViewSetupGas;
class TViewSetupGasSignal;
class TXViewOperationModeSetup;

class TMixerTreeView : public TView, public IMixerTree {
    Q_OBJECT
public:
    explicit TMixerTreeView(QWidget* owner = nullptr);
    ~TMixerTreeView() override;

    // The set-up frames, children of the tree's parent at the container's place.
    void CreateSetupViews();
    void SetDocument(TDocument* document) override;
    void UpdateView() override;
    void HandleUpdate(const TDocNotification& notification) override;
    void UpdateLanguage() override;
    void ApplyChanges() override {}

    // ---- IMixerTree
    CProjectTreeNodes& Nodes() override { return nodes_; }
    void SetTreeEnabled(bool enabled) override;
    void SetNewChannelMark(bool mark) override { newChannelMark_ = mark; }
    bool CheckChannelCount(bool isController) override;
    void UpdateMixModeControls() override;
    void RemoveAllChannels() override;
    void SetModeNodeText(const std::string& text) override;
    bool NewChannelMark() const { return newChannelMark_; }

    void UpdateSumOfGases();

    // ---- actions (the menus', clicks')
    void SelectNode(int index);
    void TreeView1Click();
    void TreeView1DblClick();
    // Selects the node (-1: empty space, the selection stays) and gives its popup menu, prepared.
    QMenu* MenuForNode(int index);
    void muiNewChannelClick();
    void muiEditChannelClick();
    void muiDeleteChannelClick();
    void muiAddSignalClick();
    void muiEditSignalClick();
    void muiDeleteSignalClick();
    void SpeichernClick();
    void ButtonOpenClick();

    // The owner's Save As and Open (the mixer tab sets them).
    std::function<void()> SaveAs;
    std::function<void()> OpenFile;

    TViewSetupGas* ChannelSetup() const { return channelSetup_; }
    TViewSetupGasSignal* SignalSetup() const { return signalSetup_; }
    TXViewOperationModeSetup* ModeSetup() const { return modeSetup_; }

    QTreeWidget* TreeView1 = nullptr;
    QFrame* PanelSum = nullptr;
    QLabel* LabelSumOfGases = nullptr;
    QPushButton* Speichern = nullptr;
    QPushButton* ButtonOpen = nullptr;
    QMenu* pumTreeView = nullptr;
    QMenu* pumXSetup = nullptr;
    QMenu* pumSetupChannel = nullptr;
    QMenu* pumSetupSignal = nullptr;
    QAction* muiNewChannel = nullptr;
    QAction* muiEditX = nullptr;
    QAction* muiEditChannel = nullptr;
    QAction* muiDeleteChannel = nullptr;
    QAction* muiAddSignal = nullptr;
    QAction* muiEditSignal = nullptr;
    QAction* muiDeleteSignal = nullptr;

protected:
    // 2044 rebuilds too; 2037 disables the tree, 2038 enables it.
    void Dispatch(const TDocNotification& notification) override;

private:
    TMixDocProject* Project();
    int MixMode();
    void Paint();
    void HideSetupViews();
    TDocGasLogger* SelectedChannel();

    CProjectTreeNodes nodes_;
    std::string modeCaption_;
    TViewSetupGas* channelSetup_ = nullptr;
    TViewSetupGasSignal* signalSetup_ = nullptr;
    TXViewOperationModeSetup* modeSetup_ = nullptr;
    bool newChannelMark_ = false;
};
