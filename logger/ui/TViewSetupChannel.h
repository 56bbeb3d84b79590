#pragma once
// The channel set-up frame of the logger tab: assigns a connected instrument that no other channel
// uses to the channel of the tree's selected node and switches the channel's visibility. A new channel
// ("Neuer Kanal") can be cancelled, which deletes it. The rules are CChannelSetupLogic's; the gas twin
// (mixer/ui/TViewSetupGas) lists and checks its instruments its own way.

#include "foundation/ui/TView.h"

#include <string>

class IProjectTree;
class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class TDocLoggerChannel;

class TViewSetupChannel : public TView {
    Q_OBJECT
public:
    explicit TViewSetupChannel(QWidget* owner = nullptr);
    ~TViewSetupChannel() override;

    void AttachTree(TDocument* project, IProjectTree* tree);
    void SetDocument(TDocument* document) override;
    void Show();
    void Hide();

    void UpdateLanguage() override;
    void UpdateView() override;
    void ApplyChanges() override;
    // 2024 does nothing here: the tree refreshes the frame when it shows it.
    void HandleUpdate(const TDocNotification&) override {}

    // ---- handlers
    void lstDeviceClick();
    virtual void btnSaveClick();
    virtual void btnCancelClick();

    const std::string& CurrentSerial() const { return currentSerial_; }

    QGroupBox* Group = nullptr;
    QListWidget* lstDevice = nullptr;
    QLabel* Image2 = nullptr;
    QPlainTextEdit* memDescription = nullptr;
    QCheckBox* chkChannelVisible = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    virtual bool IsGas() const { return false; }
    virtual int MixMode() const { return 0; }
    // The texts: group, visible, description, set-up node caption.
    virtual int GroupText() const { return 377; }
    virtual int VisibleText() const { return 378; }
    virtual int DescriptionText() const { return 379; }
    virtual int SetupCaptionText() const { return 410; }
    // The channel of a serial number in the project.
    virtual TDocLoggerChannel* ChannelBySerial(const std::string& serial) const;
    // The entry's serial number ("" without a selection).
    std::string SelectedSerial() const;
    void ShowNoSelection();
    IProjectTree* Tree() const { return tree_; }

private:
    IProjectTree* tree_ = nullptr;
    std::string currentSerial_;
    std::string setupCaption_;
};
