/*
 * Set-up frame for gas channels built on TViewSetupChannel. It keeps the mixer tree for the save
 * check, reads the mix mode, and looks channels up by serial in a TMixDocProject. Save needs a
 * selected device and a passing CGasSetupLogic check before ApplyChanges and Hide. Cancel removes
 * the unsaved new channel, clears the tree's new-channel mark and sends WM_DOC_UPDATE to all
 * views.
 */
#include "mixer/ui/TViewSetupGas.h"

#include "foundation/DocumentMessages.h"
#include "logger/CChannelSetupLogic.h"
#include "mixer/CGasSetupLogic.h"
#include "mixer/IMixerTree.h"
#include "mixer/MixMode.h"
#include "mixer/TMixDocProject.h"

#include <QListWidget>

TViewSetupGas::TViewSetupGas(QWidget* owner) : TViewSetupChannel(owner) {
    setObjectName("ViewSetupGas");
    resize(580, 276);
}

TViewSetupGas::~TViewSetupGas() = default;

void TViewSetupGas::AttachMixerTree(TDocument* project, IMixerTree* tree) {
    mixerTree_ = tree;
    AttachTree(project, tree);
}

int TViewSetupGas::MixMode() const {
    return GetMixMode(this, const_cast<TViewSetupGas*>(this)->GetDocument());
}

// Null when the document is not a mix project.
TDocLoggerChannel* TViewSetupGas::ChannelBySerial(const std::string& serial) const {
    auto* project = dynamic_cast<TMixDocProject*>(const_cast<TViewSetupGas*>(this)->GetDocument());
    return project ? project->GetChannelBySerial(serial) : nullptr;
}

void TViewSetupGas::btnSaveClick() {
    if (lstDevice->currentRow() < 0) {
        ShowNoSelection();
        return;
    }
    // Without a mixer tree, Save does nothing.
    if (!mixerTree_ || !CGasSetupLogic::CheckChannelSave(SelectedSerial(), *mixerTree_))
        return;
    ApplyChanges();
    Hide();
}

void TViewSetupGas::btnCancelClick() {
    auto* project = dynamic_cast<TMixDocProject*>(GetDocument());
    // Only an existing kNewChannel entry is deleted, so Cancel after a saved edit leaves the
    // project's channels alone.
    if (project && project->HasChannel(CChannelSetupLogic::kNewChannel))
        project->DeleteChannel(CChannelSetupLogic::kNewChannel);
    if (mixerTree_)
        mixerTree_->SetNewChannelMark(false);
    if (project)
        project->UpdateAllViews(WM_DOC_UPDATE, false, nullptr);
    Hide();
}
