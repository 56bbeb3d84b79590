/*
 * Presents the adjustment tab: a group of five stacked mode buttons, a scheme picture, and one
 * correction frame at a time in the rest of the tab. CAdjustTabLogic makes the decisions and this
 * class is its view. Through the IAdjustTabView methods it builds frames on demand with maker_ and
 * hands each back wrapped in a FrameHandle. ModelChanged copies the logic's button states onto the
 * widgets. A click reaches the logic as the mode stored in the button's tag.
 */
#include "correction/ui/TLUTBaseFrame.h"

#include "correction/IAdjustFrame.h"
#include "correction/ui/TLutKorrektur.h"
#include "correction/ui/TLutKorrekturDat.h"
#include "correction/ui/TLutKorrekturHand.h"
#include "correction/ui/TLutKorrekturReference.h"
#include "foundation/SLanguageManager.h"
#include "platform/Folders.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>
#include <QStyleOptionToolButton>
#include <QToolButton>

namespace {

using Logic = CAdjustTabLogic;

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// Each mode button is 50 px high. The five stack downward from y = 20, so the group needs 20 + 5 ×
// 50 + 8 = 278 px, the minimum that resizeEvent keeps.
constexpr int kButtonHeight = 50;
// The glyph's size and left offset inside a button. With a button height of 50, the glyph sits (50
// - 35) / 2 = 7 px from the top.
constexpr int kGlyphWidth = 36;
constexpr int kGlyphHeight = 35;
constexpr int kGlyphLeft = 4;

// Describes one button. mode serves as the button's id in ModeButtons and as its index into both
// buttons_ and markers_.
struct ModeRow {
    int mode;
    const char* name;
    const char* caption; // the design caption
    const char* glyph;
    const char* marker; // the marker's object name; none for the production file
};

// Top to bottom as they stack in the group.
const ModeRow kRows[] = {
    {Logic::kModeCorrectionList, "BtnKorrekturliste", "... mit Korrekturliste", "list",
     "ImageKorrekturliste"},
    {Logic::kModeHandValve, "BntHandventil", "... mit Handventil", "valve", "ImageWithValve"},
    {Logic::kModeGasController, "BtnGasRegler", "... f\u00fcr Gas Regler", "controller",
     "ImageGasController"},
    {Logic::kModeGasMeter, "BtnGasMeter", "... f\u00fcr Gas Meter", "meter", "ImageGasMeter"},
    {Logic::kModeProductionFile, "BtnZelkOnly", "Dat File ZELK only", "file", nullptr},
};

// Loads an image from the Images folder under the resources folder. A missing file gives a null
// pixmap.
QPixmap image(const std::string& name) {
    return QPixmap(qs((platform::resourcesFolder() / "Images" / name).string()));
}

// A flat mode button: its glyph on the left and its caption word-wrapped beside it; while the mouse
// is over it the caption is bold and an olive frame shows.
class TModeButton : public QToolButton {
public:
    explicit TModeButton(QWidget* parent) : QToolButton(parent) {
        setAutoRaise(true);
        setCheckable(true);
        setAttribute(Qt::WA_Hover);
    }

protected:
    // The style draws the button's frame and hover look with the text and icon removed. The glyph
    // and caption are then painted by hand, so the caption can wrap beside the glyph.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QStyleOptionToolButton option;
        initStyleOption(&option);
        option.text.clear();
        option.icon = QIcon();
        style()->drawComplexControl(QStyle::CC_ToolButton, &option, &painter, this);
        const QRect glyph(kGlyphLeft, (height() - kGlyphHeight) / 2, kGlyphWidth, kGlyphHeight);
        icon().paint(&painter, glyph, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
        QFont font = painter.font();
        const bool hot = underMouse() && isEnabled();
        font.setBold(hot);
        painter.setFont(font);
        painter.setPen(
            palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
        // The text starts 6 px right of the glyph, at x = 4 + 36 + 6 = 46, with margins of 2 px at
        // the top and bottom and 4 px on the right.
        const QRect textRect = rect().adjusted(kGlyphLeft + kGlyphWidth + 6, 2, -4, -2);
        painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, text());
        if (hot) {
            painter.setPen(QColor(128, 128, 0));
            painter.drawRect(rect().adjusted(0, 0, -1, -1));
        }
    }
};

} // namespace

// One correction frame as the logic sees it.
class TLUTBaseFrame::FrameHandle : public IAdjustFrame {
public:
    // Holds a reference, so the handle must not outlive its frame. DeleteFrame resets the handle
    // before it deletes the frame.
    explicit FrameHandle(TLutKorrektur& frame) : frame_(frame) {}
    void ShowFrame() override { frame_.ShowFrame(); }
    // A hidden frame committed its document when it was hidden.
    void HideFrame() override {
        if (!frame_.isHidden())
            frame_.HideFrame();
    }
    bool CanClose() override { return frame_.CanClose(); }
    TDocLookup* GetDocument() override { return frame_.GetDocument(); }
    void UpdateLanguage() override { frame_.UpdateLanguage(); }

private:
    TLutKorrektur& frame_;
};

TLUTBaseFrame::TLUTBaseFrame(QWidget* owner, FrameMaker maker)
    : TBaseFrame(owner), maker_(std::move(maker)), logic_(*this) {
    setObjectName("LUTBaseFrame");
    // With no maker given, the default builds the reference and hand frames for those two kinds
    // and the Dat frame for every other kind.
    if (!maker_)
        maker_ = [](EFrame frame, QWidget* parent) -> TLutKorrektur* {
            switch (frame) {
            case EFrame::Reference:
                return new TLutKorrekturReference(parent);
            case EFrame::Hand:
                return new TLutKorrekturHand(parent);
            default:
                return new TLutKorrekturDat(parent);
            }
        };

    GroupBox1a->setTitle("Justieren");
    ModeButtons = new QButtonGroup(this);
    ModeButtons->setExclusive(true);
    int top = 20;
    // Buttons are placed top to bottom in kRows order. Each is as wide as the group box less 3 px
    // on each side.
    for (const ModeRow& row : kRows) {
        auto* button = new TModeButton(GroupBox1a);
        button->setObjectName(row.name);
        button->setText(row.caption);
        button->setIcon(image(std::string("AdjustMode_") + row.glyph + ".bmp"));
        button->setGeometry(3, top, GroupBox1a->width() - 6, kButtonHeight);
        // The tag is the mode.
        button->setProperty("tag", row.mode);
        // Both the group id and the tag hold the mode, so a click can be mapped back to its mode
        // either way.
        ModeButtons->addButton(button, row.mode);
        buttons_[static_cast<std::size_t>(row.mode)] = button;
        // The marker is an off-state glyph laid exactly over the button's glyph, at x = 3 + 4 and
        // y = top + 7. It lets mouse events through, so the button beneath still gets clicks, and
        // it stays hidden until ModelChanged shows it.
        if (row.marker) {
            auto* marker = new QLabel(GroupBox1a);
            marker->setObjectName(row.marker);
            marker->setPixmap(image(std::string("AdjustMode_") + row.glyph + "_off.bmp"));
            marker->setGeometry(3 + kGlyphLeft, top + (kButtonHeight - kGlyphHeight) / 2, kGlyphWidth,
                                kGlyphHeight);
            marker->setAttribute(Qt::WA_TransparentForMouseEvents);
            marker->hide();
            markers_[static_cast<std::size_t>(row.mode)] = marker;
        }
        top += kButtonHeight;
    }
    // The named members alias the array entries. The production-file row has no marker member.
    BtnKorrekturliste = buttons_[Logic::kModeCorrectionList];
    BntHandventil = buttons_[Logic::kModeHandValve];
    BtnGasRegler = buttons_[Logic::kModeGasController];
    BtnGasMeter = buttons_[Logic::kModeGasMeter];
    BtnZelkOnly = buttons_[Logic::kModeProductionFile];
    ImageKorrekturliste = markers_[Logic::kModeCorrectionList];
    ImageWithValve = markers_[Logic::kModeHandValve];
    ImageGasController = markers_[Logic::kModeGasController];
    ImageGasMeter = markers_[Logic::kModeGasMeter];
    connect(ModeButtons, &QButtonGroup::buttonClicked, this,
            [this](QAbstractButton* button) { RadioGroup1Click(button); });

    // The logic is created only after every button and marker exists, and the tab starts hidden.
    logic_.Create();
    hide();
}

TLUTBaseFrame::~TLUTBaseFrame() {
    // Pairs with the logic_.Create call in the constructor.
    logic_.Destroy();
}

std::string TLUTBaseFrame::GetTitle() {
    return GetText(5);
}

bool TLUTBaseFrame::CanClose() {
    return logic_.CanClose();
}

void TLUTBaseFrame::HideFrame() {
    logic_.HideFrame();
}

void TLUTBaseFrame::ShowFrame() {
    logic_.ShowFrame();
}

void TLUTBaseFrame::UpdateLanguage() {
    // BtnZelkOnly gets no language text and keeps its design caption.
    BntHandventil->setText(qs(GetText(663)));
    BtnGasRegler->setText(qs(GetText(664)));
    BtnGasMeter->setText(qs(GetText(665)));
    BtnKorrekturliste->setText(qs(GetText(666)));
    GroupBox1a->setTitle(qs(GetText(5)));
    logic_.UpdateLanguage();
}

void TLUTBaseFrame::RadioGroup1Click(QAbstractButton* sender) {
    // Only the mode buttons choose a mode.
    if (!sender || ModeButtons->id(sender) < 0)
        return;
    // The tag holds the mode set in the constructor.
    logic_.RadioGroup1Click(sender->property("tag").toInt());
}

void TLUTBaseFrame::SetDownButton(int mode) {
    // Once the logic has recorded the mode, ModelChanged copies every button's state to the
    // widgets.
    logic_.SetDownButton(mode);
    ModelChanged();
}

// ---------------------------------------------------------------- IAdjustTabView

IAdjustFrame* TLUTBaseFrame::CreateFrame(EFrame frame) {
    // The frame is made hidden and sized to the frame area. The logic shows it through the
    // returned handle, which handles_ keeps owning.
    TLutKorrektur* made = maker_(frame, this);
    made->hide();
    made->SetSchemePicture(this);
    placeFrame(made);
    frames_[index(frame)] = made;
    handles_[index(frame)] = std::make_unique<FrameHandle>(*made);
    return handles_[index(frame)].get();
}

void TLUTBaseFrame::DeleteFrame(EFrame frame) {
    // The handle is reset first, so no FrameHandle ever refers to a deleted frame. The slot is
    // then cleared, so resizeEvent skips it.
    handles_[index(frame)].reset();
    delete frames_[index(frame)];
    frames_[index(frame)] = nullptr;
}

bool TLUTBaseFrame::FrameVisible() const {
    return !isHidden();
}

// Reaches TBaseFrame's own showing. ShowFrame and HideFrame on this class go to the logic instead.
void TLUTBaseFrame::ShowFrameBase() {
    TBaseFrame::ShowFrame();
}

void TLUTBaseFrame::HideFrameBase() {
    TBaseFrame::HideFrame();
}

void TLUTBaseFrame::ModelChanged() {
    // An exclusive group keeps one button down; the model may have none down (a mode out of range).
    ModeButtons->setExclusive(false);
    for (int mode = 0; mode < Logic::kModeCount; ++mode) {
        const Logic::Button& state = logic_.button(mode);
        QToolButton* button = buttons_[static_cast<std::size_t>(mode)];
        button->setEnabled(state.enabled);
        button->setVisible(state.visible);
        button->setChecked(state.down);
        if (mode < static_cast<int>(markers_.size())) {
            QLabel* marker = markers_[static_cast<std::size_t>(mode)];
            // A marker shows only when the logic asks for it and its button is visible. Raising it
            // keeps it above the button it covers.
            marker->setVisible(state.marker && state.visible);
            if (state.marker)
                marker->raise();
        }
    }
    // Exclusivity is switched back on only after every button has its state from the logic.
    ModeButtons->setExclusive(true);
}

void TLUTBaseFrame::showSchemePicture(const std::string& relativePath) {
    // The path is taken relative to the executable's folder and is kept in picture_ as given.
    picture_ = relativePath;
    Image1->setPixmap(QPixmap(qs((platform::executableFolder() / relativePath).string())));
}

void TLUTBaseFrame::ClearSchemePicture() {
    picture_.clear();
    Image1->clear();
}

// ---------------------------------------------------------------- layout

void TLUTBaseFrame::placeFrame(TLutKorrektur* frame) {
    // Below the picture and right of the buttons, over the rest of the tab.
    frame->setGeometry(kFrameLeft, kFrameTop, std::max(300, width() - kFrameLeft - 6),
                       std::max(200, height() - kFrameTop - 6));
}

// Each existing frame is laid out again for the new size. The group box only ever grows, and it is
// kept at least 278 px tall for the five buttons.
void TLUTBaseFrame::resizeEvent(QResizeEvent* event) {
    TBaseFrame::resizeEvent(event);
    for (TLutKorrektur* frame : frames_)
        if (frame)
            placeFrame(frame);
    GroupBox1a->resize(GroupBox1a->width(), std::max(GroupBox1a->height(), 20 + 5 * kButtonHeight + 8));
}
