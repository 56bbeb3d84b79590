/*
 * Builds the set-point delay page in code and binds it to CParamSetpointDelayLogic. The tick box
 * calls the logic and resyncs. The edit writes its typed text into the logic's EditText, and key
 * releases in the edit mark the page dirty through the event filter. SyncFromModel copies the
 * tick, the text, the enabled state and the background colour back into the widgets.
 */
#include "params/ui/TParamSetpointDelay.h"

#include "foundation/SLanguageManager.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// The colour values of the form (blue, green, red from the high byte down) as Qt colours.
QColor formColour(int value) {
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

} // namespace

TParamSetpointDelay::TParamSetpointDelay(QWidget* owner)
    : TParamBaseOption(
          owner, [](IParamPageView& view) { return std::make_unique<CParamSetpointDelayLogic>(view); }) {
    setObjectName("ParamSetpointDelay");
    BtnUndo->hide();
    // The expert box shows but has no function here.
    expertKeysMarkDirty_ = false;

    GroupBoxSetpointDelay = new QGroupBox(QString::fromUtf8("Sollwertverzögerung"), PageArea);
    GroupBoxSetpointDelay->setObjectName("GroupBoxSetpointDelay");
    GroupBoxSetpointDelay->setGeometry(10, 10, 440, 130);

    CheckboxSetpointDelayActive =
        new QCheckBox(QString::fromUtf8("Verzögerung aktiv"), GroupBoxSetpointDelay);
    CheckboxSetpointDelayActive->setObjectName("CheckboxSetpointDelayActive");
    // RightToLeft puts the box to the right of its text.
    CheckboxSetpointDelayActive->setLayoutDirection(Qt::RightToLeft);
    CheckboxSetpointDelayActive->setGeometry(16, 28, 200, 24);
    // clicked, unlike toggled, is emitted only for the user's click, so the setChecked in
    // SyncFromModel never calls the logic.
    connect(CheckboxSetpointDelayActive, &QCheckBox::clicked, this, [this](bool ticked) {
        logic().CheckboxSetpointDelayActiveClick(ticked);
        SyncFromModel();
    });

    LabelSetpointDelay = new QLabel(QString::fromUtf8("Verzögerung"), GroupBoxSetpointDelay);
    LabelSetpointDelay->setObjectName("LabelSetpointDelay");
    LabelSetpointDelay->setGeometry(16, 70, 120, 24);
    EditSetpointDelay = new QLineEdit(GroupBoxSetpointDelay);
    EditSetpointDelay->setObjectName(CParamSetpointDelayLogic::kEditName);
    EditSetpointDelay->setGeometry(140, 70, 100, 24);
    EditSetpointDelay->setAutoFillBackground(true);
    // The page filters the edit's events, so eventFilter sees its key releases.
    EditSetpointDelay->installEventFilter(this);
    connect(EditSetpointDelay, &QLineEdit::textEdited, this,
            [this](const QString& text) { logic().EditText = text.toStdString(); });
    LabelUnit = new QLabel("[200..65525 ms]", GroupBoxSetpointDelay);
    LabelUnit->setObjectName("LabelUnit");
    LabelUnit->setGeometry(250, 70, 150, 24);

    SyncFromModel();
}

TParamSetpointDelay::~TParamSetpointDelay() = default;

void TParamSetpointDelay::ShowPage() {
    logic().ShowPage();
}

// HideView runs only while the page is shown; a repeated HidePage does not call it again.
void TParamSetpointDelay::HidePage() {
    if (!isHidden())
        HideView();
}

void TParamSetpointDelay::UpdateLanguage() {
    TParamBaseOption::UpdateLanguage();
    LabelHeaderLine->setText(qs(GetText(1042)));
    LabelDescription->setText(qs(GetText(1043)));
    LabelSetpointDelay->setText(qs(GetText(1045)));
    CheckboxSetpointDelayActive->setText(qs(GetText(1046)));
    GroupBoxSetpointDelay->setTitle(qs(GetText(1042)));
}

void TParamSetpointDelay::SyncFromModel() {
    TParamBaseOption::SyncFromModel();
    CParamSetpointDelayLogic& model = logic();
    const QSignalBlocker quietBox(CheckboxSetpointDelayActive);
    CheckboxSetpointDelayActive->setChecked(model.Active);
    // The text is replaced only when it differs, so the cursor and undo history of the field being
    // typed in stay as they are.
    if (EditSetpointDelay->text().toStdString() != model.EditText)
        EditSetpointDelay->setText(qs(model.EditText));
    EditSetpointDelay->setEnabled(model.EditEnabled);
    // Base colour from EditColour; update() then schedules a repaint with the new palette.
    QPalette palette = EditSetpointDelay->palette();
    palette.setColor(QPalette::Base, formColour(model.EditColour));
    EditSetpointDelay->setPalette(palette);
    EditSetpointDelay->update();
}

bool TParamSetpointDelay::eventFilter(QObject* watched, QEvent* event) {
    // The cast to QKeyEvent relies on TypedKeyReleased having matched the event. The event then
    // always goes on to the base filter, so the edit still receives it.
    if (watched == EditSetpointDelay && TypedKeyReleased(watched, event))
        SetDirtyFlag(KeyCode(static_cast<QKeyEvent&>(*event)));
    return TParamBaseOption::eventFilter(watched, event);
}
