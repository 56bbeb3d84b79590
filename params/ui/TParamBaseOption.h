#pragma once
// The base of every page of the parameter tab (and of the pressure-controller page): the heading and
// description on the blue strip at the right, the Apply and Undo buttons with the expert box at the
// bottom, the one-second timer that keeps Apply enabled exactly while the page is dirty, and the dump
// file dialogs' presets. What the buttons do lives in CParamBaseOptionLogic (or the page's subclass of
// it); this form shows its state and forwards the events. Pages put their controls into PageArea.

#include "foundation/IScreenServices.h"
#include "foundation/ui/TKeyPressPairing.h"
#include "foundation/ui/TView.h"
#include "params/CParamBaseOptionLogic.h"
#include "params/IParamPageView.h"

#include <functional>
#include <memory>

class CDeviceNew;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTimer;

class TParamBaseOption : public TView, public IParamPageView {
    Q_OBJECT
public:
    using LogicFactory = std::function<std::unique_ptr<CParamBaseOptionLogic>(IParamPageView&)>;

    // A page with the plain base logic, or with the page's own subclass of it.
    explicit TParamBaseOption(QWidget* owner = nullptr, const LogicFactory& makeLogic = {});
    ~TParamBaseOption() override;

    // Texts 320, 322 and 323. Pages repeat them before their own.
    void UpdateLanguage() override;
    // Shows the page with its texts; the page is clean then.
    void ShowView();
    void markDirty(bool dirty);
    void SetDirty();
    virtual void SetDirtyFlag(int key);
    virtual void BtnApplyClick();
    virtual void BtnUndoClick();
    void Timer2Timer();

    CParamBaseOptionLogic& Logic() { return *logic_; }
    std::shared_ptr<CDeviceNew> device() const { return logic_->Device(); }

    // ---- IParamPageView
    void ShowPageView() override;
    void ModelChanged() override { SyncFromModel(); }

    QWidget* Panel2 = nullptr;
    QWidget* Shape2 = nullptr;
    QLabel* LabelHeaderLine = nullptr;
    QLabel* LabelDescription = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QPushButton* BtnUndo = nullptr;
    QPushButton* BtnApply = nullptr;
    QCheckBox* CheckExpert = nullptr;
    QTimer* Timer2 = nullptr;
    // Where the page's own controls go (left of the strip, above the buttons).
    QWidget* PageArea = nullptr;
    FileDialogOptions SaveDialog1;
    FileDialogOptions OpenDialog1;

    static constexpr int kWidth = 694;
    static constexpr int kHeight = 275;

protected:
    // Shows the model's state in the controls; pages add theirs and call this one.
    virtual void SyncFromModel();
    // Whether a key released in the expert box reaches SetDirtyFlag (not on every page).
    bool expertKeysMarkDirty_ = true;

    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The key code of a released key as the pages take it (Enter is 13).
    static int KeyCode(const QKeyEvent& event);
    // Whether the event is the release of a key typed in that field: a filter hands every event of the
    // fields whose key releases it acts on here first. A shortcut's keys and a key pressed elsewhere
    // (a message box's Return) come up as no input.
    bool TypedKeyReleased(QObject* field, QEvent* event) { return fieldKeys_.isTypedRelease(field, *event); }

private:
    std::unique_ptr<CParamBaseOptionLogic> logic_;
    TFieldKeyPairings fieldKeys_;
};
