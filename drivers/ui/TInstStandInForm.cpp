#include "drivers/ui/TInstStandInForm.h"

#include "foundation/SLanguageManager.h"
#include "platform/Folders.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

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

TInstStandInForm::TInstStandInForm(const std::string& /*language*/, const std::string& referenceFile)
    : QWidget(nullptr, Qt::Tool), referencePath_(platform::executableFolder() / referenceFile) {
    setWindowTitle(text(kTitleText));

    frame_ = new QFrame(this);
    frame_->setObjectName("standInFrame");
    frame_->setStyleSheet(kFrameStyle);
    auto* explanation = new QLabel(text(kExplanationText), frame_);
    explanation->setWordWrap(true);
    fileLabel_ = new QLabel(QString::fromStdString(referencePath_.filename().string()), frame_);
    valueEdit_ = new QLineEdit(frame_);
    noValueBox_ = new QCheckBox(text(kNoValueText), frame_);
    noValueBox_->setChecked(true);
    valueEdit_->setEnabled(false);

    auto* form = new QFormLayout;
    form->addRow(text(kReferenceFileText), fileLabel_);
    form->addRow(text(kValueText), valueEdit_);
    form->addRow(QString(), noValueBox_);
    auto* inner = new QVBoxLayout(frame_);
    inner->addWidget(explanation);
    inner->addLayout(form);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(frame_);

    connect(noValueBox_, &QCheckBox::toggled, valueEdit_,
            [this](bool noValue) { valueEdit_->setEnabled(!noValue); });
    connect(&blinkTimer_, &QTimer::timeout, this, &TInstStandInForm::toggleFrame);
}

void TInstStandInForm::Show() {
    show();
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
    if (interval <= 0 || count <= 0)
        return;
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
    if (!frameLit_)
        ++flashesShown_;
    if (--togglesLeft_ == 0)
        blinkTimer_.stop();
}
