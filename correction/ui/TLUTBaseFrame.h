#pragma once
// The adjust tab: a column of five mode buttons (correction list, hand valve, gas controller, gas meter,
// production file), the scheme picture of the chosen set-up, and the three correction frames (by hand,
// against reference devices, from the production data file), of which the mode shows one. The modes,
// buttons, markers, carry-over and the stored mode are CAdjustTabLogic's; the tab shows its model.

#include "correction/CAdjustTabLogic.h"
#include "correction/IAdjustTabView.h"
#include "foundation/ui/TBaseFrame.h"

#include <array>
#include <functional>
#include <memory>

class QAbstractButton;
class QButtonGroup;
class QLabel;
class QToolButton;
class TLutKorrektur;

class TLUTBaseFrame : public TBaseFrame, public IAdjustTabView {
    Q_OBJECT
public:
    // Makes a correction frame of that kind with that parent (the program's three frames unless a
    // test gives its own).
    using FrameMaker = std::function<TLutKorrektur*(EFrame frame, QWidget* parent)>;

    // Where the frames sit: below the scheme picture, right of the buttons.
    static constexpr int kFrameLeft = 205;
    static constexpr int kFrameTop = 85;

    explicit TLUTBaseFrame(QWidget* owner = nullptr, FrameMaker maker = {});
    // Deletes the frames (hand, production file, reference), then stores the mode.
    ~TLUTBaseFrame() override;

    std::string GetTitle() override;
    bool CanClose() override;
    void HideFrame() override;
    void ShowFrame() override;
    void UpdateLanguage() override;

    // A mode button's click: the mode of its tag.
    void RadioGroup1Click(QAbstractButton* sender);
    void UpdateModeButtons() { logic_.UpdateModeButtons(); }
    void SetDownButton(int mode);
    void UpdateButtonImages() { logic_.UpdateButtonImages(); }

    CAdjustTabLogic& Logic() { return logic_; }
    TLutKorrektur* Frame(EFrame frame) const { return frames_[index(frame)]; }
    QToolButton* ModeButton(int mode) const { return buttons_.at(static_cast<std::size_t>(mode)); }
    // The marker over a disabled mode button (modes 0 to 3).
    QLabel* Marker(int mode) const { return markers_.at(static_cast<std::size_t>(mode)); }
    // The picture Image1 shows, relative to the executable's folder; "" for none.
    const std::string& SchemePicturePath() const { return picture_; }

    // ---- IAdjustTabView
    IAdjustFrame* CreateFrame(EFrame frame) override;
    void DeleteFrame(EFrame frame) override;
    bool FrameVisible() const override;
    void ShowFrameBase() override;
    void HideFrameBase() override;
    void ModelChanged() override;
    void showSchemePicture(const std::string& relativePath) override;
    void ClearSchemePicture() override;

    QButtonGroup* ModeButtons = nullptr;
    QToolButton* BtnKorrekturliste = nullptr;
    QToolButton* BntHandventil = nullptr;
    QToolButton* BtnGasRegler = nullptr;
    QToolButton* BtnGasMeter = nullptr;
    QToolButton* BtnZelkOnly = nullptr;
    QLabel* ImageKorrekturliste = nullptr;
    QLabel* ImageWithValve = nullptr;
    QLabel* ImageGasController = nullptr;
    QLabel* ImageGasMeter = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class FrameHandle;
    static std::size_t index(EFrame frame) { return static_cast<std::size_t>(frame); }
    void placeFrame(TLutKorrektur* frame);

    FrameMaker maker_;
    std::array<TLutKorrektur*, 3> frames_{};
    std::array<std::unique_ptr<FrameHandle>, 3> handles_;
    std::array<QToolButton*, CAdjustTabLogic::kModeCount> buttons_{};
    std::array<QLabel*, CAdjustTabLogic::kModeGasMeter + 1> markers_{};
    std::string picture_;
    CAdjustTabLogic logic_;
};
