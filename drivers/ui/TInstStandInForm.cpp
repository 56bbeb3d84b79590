/*
 * Puts the program's own tool window in the place of the external instrument, as a TInstMainForm.
 * The window shows the reference file's name, a value field and a "no value" box. The getters
 * parse the field or throw the int kNoValue. blinkFrame and toggleFrame flash the frame's border
 * on a QTimer, and the first Show places the window beside the visible main window.
 */
#include "drivers/ui/TInstStandInForm.h"

#include "foundation/SLanguageManager.h"
#include "platform/Folders.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

namespace {

QString text(int number) {
    return QString::fromStdString(GetText(number));
}

// Texts of this window.
constexpr int kTitleText = 1186;
constexpr int kExplanationText = 1187;
constexpr int kReferenceFileText = 1188;
constexpr int kValueText = 1189;
constexpr int kNoValueText = 1190;

const char* const kFrameStyle = "QFrame#standInFrame { border: 2px solid palette(mid); }";
const char* const kLitFrameStyle = "QFrame#standInFrame { border: 2px solid #d00000; }";

} // namespace

// The language argument is unused; referencePath_ joins the executable's folder and the given file
// name.
TInstStandInForm::TInstStandInForm(const std::string& /*language*/, const std::string& referenceFile)
    : QWidget(nullptr, Qt::Tool), referencePath_(platform::executableFolder() / referenceFile) {
    setObjectName("InstStandInForm");
    frame_ = new QFrame(this);
    frame_->setObjectName("standInFrame");
    frame_->setStyleSheet(kFrameStyle);
    explanation_ = new QLabel(frame_);
    explanation_->setWordWrap(true);
    fileCaption_ = new QLabel(frame_);
    valueCaption_ = new QLabel(frame_);
    fileLabel_ = new QLabel(QString::fromStdString(referencePath_.filename().string()), frame_);
    valueEdit_ = new QLineEdit(frame_);
    noValueBox_ = new QCheckBox(frame_);
    // The window starts in the "no value" state with the field disabled; the toggled connection
    // below keeps the field enabled exactly while the box is clear.
    noValueBox_->setChecked(true);
    valueEdit_->setEnabled(false);

    auto* form = new QFormLayout;
    form->addRow(fileCaption_, fileLabel_);
    form->addRow(valueCaption_, valueEdit_);
    form->addRow(QString(), noValueBox_);
    auto* inner = new QVBoxLayout(frame_);
    inner->addWidget(explanation_);
    inner->addLayout(form);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(frame_);

    connect(noValueBox_, &QCheckBox::toggled, valueEdit_,
            [this](bool noValue) { valueEdit_->setEnabled(!noValue); });
    connect(&blinkTimer_, &QTimer::timeout, this, &TInstStandInForm::toggleFrame);
    // The texts are set once here and again on each LanguageChange event.
    UpdateLanguage();
}

void TInstStandInForm::UpdateLanguage() {
    setWindowTitle(text(kTitleText));
    explanation_->setText(text(kExplanationText));
    fileCaption_->setText(text(kReferenceFileText));
    valueCaption_->setText(text(kValueText));
    noValueBox_->setText(text(kNoValueText));
}

void TInstStandInForm::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        UpdateLanguage();
    QWidget::changeEvent(event);
}

void TInstStandInForm::Show() {
    // Size and place are set only when the window becomes visible, so a repeated Show keeps
    // wherever the user moved it.
    if (!isVisible()) {
        adjustSize();
        placeBesideMainWindow();
    }
    show();
}

void TInstStandInForm::placeBesideMainWindow() {
    const QMainWindow* main = nullptr;
    // Of several visible main windows, the last in topLevelWidgets order wins; with none, the
    // window stays where Qt puts it.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* candidate = qobject_cast<QMainWindow*>(window); candidate && candidate->isVisible())
            main = candidate;
    if (!main)
        return;
    const QRect beside = main->frameGeometry();
    const QScreen* screen = main->screen();
    const QRect room = screen ? screen->availableGeometry() : beside;
    // The frame this window will get: its size plus what the window manager adds around the inside,
    // which a window not shown yet does not know: the main window's frame tells.
    const QSize outer = size() + (main->frameGeometry().size() - main->geometry().size());
    // Right of the main window first, else left of it, else flush with the screen's right edge.
    // With room 0–1919, main 1000–1599 and width 400: 1600+400 > 1920, so left becomes 1000−400 =
    // 600.
    int left = beside.right() + 1;
    if (left + outer.width() > room.right() + 1)
        left = beside.left() - outer.width();
    if (left < room.left())
        left = room.right() + 1 - outer.width(); // no room on either side: over the main window's right edge
    // Aligned with the main window's top but moved up so that its bottom stays on screen; when the
    // window is taller than the room, std::max keeps the top at room.top().
    const int top = std::clamp(beside.top(), room.top(), std::max(room.top(), room.bottom() + 1 - outer.height()));
    move(left, top);
}

std::string TInstStandInForm::getInstrumentMeasureValueStr() {
    return valueText();
}

std::string TInstStandInForm::getInstrumentMeasureValueStrForMLOne() {
    return valueText();
}

std::string TInstStandInForm::getOpenFileName() {
    return referencePath_.string();
}

void TInstStandInForm::blinkFrame(int interval, int count) {
    // Non-positive arguments change nothing, and a blink already running goes on.
    if (interval <= 0 || count <= 0)
        return;
    // Each flash takes two toggles, and the first runs at once. For count 3 that is 6 toggles: lit
    // now, then off, on, off, on, off on the timer's ticks. A call during a blink restarts the
    // count.
    togglesLeft_ = 2 * count;
    frameLit_ = false;
    blinkTimer_.start(interval);
    toggleFrame();
}

void TInstStandInForm::setValueText(const QString& value) {
    valueEdit_->setText(value);
    setNoValue(false);
}

void TInstStandInForm::setNoValue(bool noValue) {
    noValueBox_->setChecked(noValue);
}

bool TInstStandInForm::isNoValue() const {
    return noValueBox_->isChecked();
}

// For example, " 12,5 " is handed out as "12.5". std::from_chars rejects a leading "+" and
// trailing text, and std::isfinite rejects "inf" and "nan".
std::string TInstStandInForm::valueText() const {
    if (isNoValue())
        throw kNoValue;
    // Either separator is taken; the text handed out has a ".", which TextToFloat reads in any locale.
    std::string entered = valueEdit_->text().trimmed().toStdString();
    for (char& c : entered)
        if (c == ',')
            c = '.';
    if (entered.empty())
        throw kNoValue;
    double value = 0.0;
    const char* last = entered.data() + entered.size();
    const auto [end, error] = std::from_chars(entered.data(), last, value);
    if (error != std::errc() || end != last || !std::isfinite(value))
        throw kNoValue;
    return entered;
}

void TInstStandInForm::toggleFrame() {
    if (togglesLeft_ <= 0) {
        blinkTimer_.stop();
        return;
    }
    frameLit_ = !frameLit_;
    frame_->setStyleSheet(frameLit_ ? kLitFrameStyle : kFrameStyle);
    // A flash counts as completed when the frame goes dark again.
    if (!frameLit_)
        ++flashesShown_;
    // The timer stops on the last toggle; the check above also stops a tick that arrives after
    // that.
    if (--togglesLeft_ == 0)
        blinkTimer_.stop();
}
