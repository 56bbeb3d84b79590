/*
 * Shows one instrument's value in large painted letters in a tool window that is deleted when
 * closed, with a bottom panel for the upper and lower limits, a deviation value, a signalling
 * check box and an apply button. CFormZoomLogic decides everything: it gets text-measuring
 * callbacks at construction, and each timer tick hands it the window size and gets back a
 * TZoomFrame. The frame is kept in frame_, the window may be resized to the frame's height, and
 * paintEvent draws from it. Apply copies the panel's inputs into the logic, lets it decide, then
 * writes its texts, enabled state, caption and focus back.
 */
#include "shell/ui/TFormZoom.h"

#include "foundation/SLanguageManager.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFont>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// setPixelSize needs a positive size, so zero or a negative size becomes 1 pixel; for example
// zoomFont(0) gives a 1-pixel font.
QFont zoomFont(int size) {
    QFont font;
    font.setPixelSize(size > 0 ? size : 1);
    return font;
}

QColor colourOf(EZoomColour colour) {
    switch (colour) {
    case EZoomColour::Red:
        return Qt::red;
    case EZoomColour::Purple:
        return QColor(128, 0, 128);
    // Every colour besides red and purple, including any value added later, paints in the light
    // blue.
    default:
        return QColor(97, 161, 210);
    }
}

// The field gets its object name from the caller, so the logic can name it later as the field to
// focus.
QLineEdit* limitField(QWidget* parent, const char* name, const QColor& colour) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    QFont font = field->font();
    font.setBold(true);
    field->setFont(font);
    QPalette palette = field->palette();
    palette.setColor(QPalette::Text, colour);
    field->setPalette(palette);
    field->setMinimumWidth(60);
    field->setMaximumWidth(80);
    return field;
}

} // namespace

TFormZoom::TFormZoom(QWidget* owner, const CDeviceGridModel& grid, bool setpointWatchPossible,
                     const std::string& unit, const std::string& serial, const std::string& tag)
    : QWidget(owner, Qt::Tool) {
    setObjectName("FormZoom");
    // Closing deletes the widget, and with it logic_ and frame_, so a zoom window is never shown a
    // second time.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(497, 265);
    CFormZoomLogic::Metrics metrics;
    // The logic measures text through these callbacks with the same pixel font paintEvent uses, so
    // its layout matches what is painted.
    metrics.width = [](const std::string& text, int size) {
        return QFontMetrics(zoomFont(size)).horizontalAdvance(qs(text));
    };
    // The height depends only on the font size; the text is ignored.
    metrics.height = [](const std::string&, int size) { return QFontMetrics(zoomFont(size)).height(); };
    logic_ = std::make_unique<CFormZoomLogic>(grid, setpointWatchPossible, unit, serial, tag, metrics);
    setWindowTitle(qs(logic_->Title()));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The stretch pushes the panel to the bottom and leaves the area above it free for paintEvent.
    layout->addStretch();
    Panel1 = new QWidget(this);
    Panel1->setObjectName("Panel1");
    Panel1->setFixedHeight(CFormZoomLogic::kPanelHeight);
    Panel1->setAutoFillBackground(true);
    layout->addWidget(Panel1);
    auto* panel = new QHBoxLayout(Panel1);
    panel->setContentsMargins(6, 2, 6, 2);
    LabelGrenzwertHoch = new QLabel(Panel1);
    LabelGrenzwertHoch->setObjectName("LabelGrenzwertHoch");
    EditGrenzwertHoch = limitField(Panel1, CFormZoomLogic::kUpperField, QColor(128, 0, 128));
    LabelGrenzwertTief = new QLabel(Panel1);
    LabelGrenzwertTief->setObjectName("LabelGrenzwertTief");
    EditGrenzwertTief = limitField(Panel1, CFormZoomLogic::kLowerField, QColor(128, 0, 128));
    LabelSollwert = new QLabel(Panel1);
    LabelSollwert->setObjectName("LabelSollwert");
    EditSollwert = limitField(Panel1, CFormZoomLogic::kDeviationField, Qt::red);
    EditSollwert->setMaxLength(10);
    CheckBoxSignalisierung = new QCheckBox(Panel1);
    CheckBoxSignalisierung->setObjectName("CheckBoxSignalisierung");
    ButtonApply = new QPushButton(Panel1);
    ButtonApply->setObjectName("ButtonApply");
    for (QWidget* widget : std::initializer_list<QWidget*>{
             LabelGrenzwertHoch, EditGrenzwertHoch, LabelGrenzwertTief, EditGrenzwertTief, LabelSollwert,
             EditSollwert, CheckBoxSignalisierung, ButtonApply})
        panel->addWidget(widget);
    panel->addStretch();

    TimerSollwert = new QTimer(this);
    TimerSollwert->setInterval(CFormZoomLogic::kTimerMs);
    connect(TimerSollwert, &QTimer::timeout, this, &TFormZoom::TimerSollwertTimer);
    connect(ButtonApply, &QPushButton::clicked, this, &TFormZoom::ButtonApplyClick);
    // The check box updates the logic at once, not only when Apply is pressed.
    connect(CheckBoxSignalisierung, &QCheckBox::toggled, this,
            [this](bool on) { logic_->signalChecked = on; });
}

void TFormZoom::UpdateLanguage() {
    LabelGrenzwertHoch->setText(qs(GetText(934)));
    LabelGrenzwertTief->setText(qs(GetText(935)));
    CheckBoxSignalisierung->setText(qs(GetText(936)));
    // The logic picks which text number the button shows, because its caption depends on the
    // logic's state.
    ButtonApply->setText(qs(GetText(logic_->ApplyCaption())));
    LabelSollwert->setText(qs(GetText(967)));
}

void TFormZoom::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The main window sends this to every window at a language switch.
    if (event->type() == QEvent::LanguageChange)
        UpdateLanguage();
}

// This runs on every show: the texts are refreshed, the timer starts, and the deviation field and
// its label appear only when the logic allows.
void TFormZoom::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    UpdateLanguage();
    TimerSollwert->start();
    EditSollwert->setVisible(logic_->DeviationFieldVisible());
    LabelSollwert->setVisible(logic_->DeviationFieldVisible());
}

void TFormZoom::closeEvent(QCloseEvent* event) {
    // The timer is stopped first, so no tick reaches the logic while the window closes and is
    // deleted.
    TimerSollwert->stop();
    QWidget::closeEvent(event);
}

void TFormZoom::TimerSollwertTimer() {
    // A frame that is not drawn still replaces frame_, so a later repaint requested by the window
    // system paints only the background.
    frame_ = logic_->Tick(width(), height());
    if (!frame_.drawn)
        return;
    // The window is resized only when the height changes; for example, a frame asking for 300
    // pixels in a 265-pixel window resizes it to its current width by 300.
    if (frame_.windowHeight != height())
        resize(width(), frame_.windowHeight);
    update();
}

void TFormZoom::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (!frame_.drawn)
        return;
    QPainter painter(this);
    painter.setFont(zoomFont(frame_.fontSize));
    // The title takes the first line; the value line gets a box two lines high right below it,
    // from lineHeight to 3 × lineHeight.
    const int lineHeight = frame_.titleHeight;
    painter.setPen(colourOf(frame_.titleColour));
    painter.drawText(QRect(0, 0, width(), lineHeight), Qt::AlignLeft | Qt::AlignTop, qs(frame_.title));
    painter.setPen(colourOf(frame_.valueColour));
    painter.drawText(QRect(0, lineHeight, width(), lineHeight * 2), Qt::AlignLeft | Qt::AlignTop,
                     qs(frame_.valueLine));
    // Each mark is a horizontal line at height y, drawn in its own colour with the frame's pen
    // width.
    for (const TZoomMark& mark : frame_.marks) {
        painter.setPen(QPen(colourOf(mark.colour), frame_.penWidth));
        painter.drawLine(mark.x1, mark.y, mark.x2, mark.y);
    }
}

// All four inputs are copied before the logic runs because it works only on its own strings;
// showFields then shows whatever the logic left in them.
void TFormZoom::ButtonApplyClick() {
    logic_->upperText = EditGrenzwertHoch->text().toStdString();
    logic_->lowerText = EditGrenzwertTief->text().toStdString();
    logic_->deviationText = EditSollwert->text().toStdString();
    logic_->signalChecked = CheckBoxSignalisierung->isChecked();
    logic_->ButtonApplyClick();
    showFields();
}

void TFormZoom::showFields() {
    EditGrenzwertHoch->setText(qs(logic_->upperText));
    EditGrenzwertTief->setText(qs(logic_->lowerText));
    EditSollwert->setText(qs(logic_->deviationText));
    for (QWidget* field : std::initializer_list<QWidget*>{EditGrenzwertHoch, EditGrenzwertTief, EditSollwert,
                                                          CheckBoxSignalisierung})
        field->setEnabled(logic_->fieldsEnabled);
    ButtonApply->setText(qs(GetText(logic_->ApplyCaption())));
    // The logic names the field to focus by object name; an empty name leaves focus where it is,
    // and a name with no matching child does nothing.
    if (!logic_->focusField.empty())
        if (auto* field = findChild<QWidget*>(qs(logic_->focusField)))
            field->setFocus();
}
