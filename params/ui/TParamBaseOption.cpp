/*
 * Builds the frame shared by the parameter pages: a light-blue help strip on the right with the
 * heading and description, a page area on the left, and a bottom box with Undo, the expert check
 * box and Apply. Clicks, mouse presses, key releases and a one-second timer are passed on to the
 * page logic, which the factory makes or which defaults to CParamBaseOptionLogic. SyncFromModel
 * then copies the logic's enable states back onto the buttons. Apply and Undo call ModelChanged
 * through SyncAfter when they finish.
 */
#include "params/ui/TParamBaseOption.h"

#include "foundation/SLanguageManager.h"
#include "params/ui/RunHandler.h"
#include "platform/Folders.h"

#include <QCheckBox>
#include <QEvent>
#include <QFont>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>
#include <QPushButton>
#include <QTimer>

namespace {

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// Shows the model once the forwarded event is done, also when it failed halfway.
class SyncAfter {
public:
    // Copying is deleted, so each forwarded event calls ModelChanged exactly once, when its single
    // guard leaves scope.
    explicit SyncAfter(IParamPageView& view) : view_(view) {}
    ~SyncAfter() { view_.ModelChanged(); }
    SyncAfter(const SyncAfter&) = delete;
    SyncAfter& operator=(const SyncAfter&) = delete;

private:
    IParamPageView& view_;
};

// The x position where the help strip starts. The page area and the bottom box lie left of it, and
// the strip fills the rest of kWidth.
constexpr int kStripLeft = 470;

} // namespace

TParamBaseOption::TParamBaseOption(QWidget* owner, const LogicFactory& makeLogic)
    : TView(owner), logic_(makeLogic ? makeLogic(*this) : std::make_unique<CParamBaseOptionLogic>(*this)) {
    setObjectName("ParamBaseOption");
    resize(kWidth, kHeight);
    // A page logic that writes and reloads by itself (the measuring-range page) keeps its own
    // handlers; the others write and reload through the form's TView operations.
    if (!logic_->ApplyChanges)
        logic_->ApplyChanges = [this] { ApplyChanges(); };
    if (!logic_->UpdateView)
        logic_->UpdateView = [this] { UpdateView(); };

    Panel2 = new QWidget(this);
    Panel2->setObjectName("Panel2");
    Panel2->setGeometry(0, 0, kWidth, kHeight);

    Shape2 = new QWidget(Panel2);
    Shape2->setObjectName("Shape2");
    Shape2->setGeometry(kStripLeft, 0, kWidth - kStripLeft, kHeight);
    Shape2->setAutoFillBackground(true);
    QPalette strip = Shape2->palette();
    strip.setColor(QPalette::Window, QColor(166, 202, 240));
    Shape2->setPalette(strip);

    LabelHeaderLine = new QLabel("Header", Shape2);
    LabelHeaderLine->setObjectName("LabelHeaderLine");
    // A long heading takes a second line.
    LabelHeaderLine->setGeometry(10, 4, kWidth - kStripLeft - 20, 40);
    LabelHeaderLine->setWordWrap(true);
    QFont bold = LabelHeaderLine->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    LabelHeaderLine->setFont(bold);
    LabelHeaderLine->setStyleSheet("color: rgb(255, 251, 240);");

    LabelDescription = new QLabel("Description-------------------------------", Shape2);
    LabelDescription->setObjectName("LabelDescription");
    LabelDescription->setGeometry(10, 46, kWidth - kStripLeft - 20, kHeight - 56);
    LabelDescription->setWordWrap(true);
    LabelDescription->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    LabelDescription->setStyleSheet("color: rgb(0, 0, 128);");

    PageArea = new QWidget(Panel2);
    PageArea->setObjectName("PageArea");
    // The page area stops 60 pixels above the bottom. The bottom box starts 58 pixels up and is 52
    // tall, which leaves 2 pixels above it and 6 below.
    PageArea->setGeometry(0, 0, kStripLeft, kHeight - 60);

    GroupBox3 = new QGroupBox(Panel2);
    GroupBox3->setObjectName("GroupBox3");
    GroupBox3->setGeometry(6, kHeight - 58, kStripLeft - 12, 52);
    BtnUndo = new QPushButton("BtnUndo", GroupBox3);
    BtnUndo->setObjectName("BtnUndo");
    BtnUndo->setGeometry(10, 16, 110, 28);
    CheckExpert = new QCheckBox("Expert", GroupBox3);
    CheckExpert->setObjectName("CheckExpert");
    CheckExpert->setGeometry(140, 18, 150, 24);
    // Right-to-left puts the tick box to the right of its caption.
    CheckExpert->setLayoutDirection(Qt::RightToLeft);
    CheckExpert->setFont(bold);
    // The filter routes the check box's key releases through eventFilter, where they can become
    // dirty flags.
    CheckExpert->installEventFilter(this);
    BtnApply = new QPushButton(QString::fromUtf8("Übernehmen"), GroupBox3);
    BtnApply->setObjectName("BtnApply");
    // Right-aligned: a 110-pixel button plus a 10-pixel margin makes the 120 subtracted from the
    // box width.
    BtnApply->setGeometry(GroupBox3->width() - 120, 16, 110, 28);
    connect(BtnApply, &QPushButton::clicked, this,
            [this] { RunHandler(ClassNameOf(*this), [this] { BtnApplyClick(); }); });
    connect(BtnUndo, &QPushButton::clicked, this,
            [this] { RunHandler(ClassNameOf(*this), [this] { BtnUndoClick(); }); });

    Timer2 = new QTimer(this);
    Timer2->setObjectName("Timer2");
    // Polls the logic every 1000 ms for the whole life of the form, shown or hidden.
    Timer2->setInterval(1000);
    connect(Timer2, &QTimer::timeout, this, [this] { Timer2Timer(); });
    Timer2->start();

    // The filter is a description and a pattern joined by "|".
    const std::string filter = GetText(556) + " (*.bprm)|*.bprm";
    for (FileDialogOptions* dialog : {&OpenDialog1, &SaveDialog1}) {
        dialog->defaultExt = "bprm";
        dialog->filter = filter;
    }
    // The program's own file, not its folder: the dialog opens where the executable lies.
    SaveDialog1.initialDir = platform::executablePath().string();

    SyncFromModel();
    hide();
}

TParamBaseOption::~TParamBaseOption() = default;

void TParamBaseOption::UpdateLanguage() {
    BtnApply->setText(qs(GetText(320)));
    BtnUndo->setText(qs(GetText(322)));
    CheckExpert->setText(qs(GetText(323)));
}

void TParamBaseOption::ShowView() {
    logic_->ShowView();
}

void TParamBaseOption::ShowPageView() {
    SyncFromModel();
    TView::ShowView();
}

void TParamBaseOption::markDirty(bool dirty) {
    logic_->markDirty(dirty);
}

void TParamBaseOption::SetDirty() {
    logic_->SetDirty();
}

void TParamBaseOption::SetDirtyFlag(int key) {
    logic_->SetDirtyFlag(key);
}

void TParamBaseOption::BtnApplyClick() {
    SyncAfter sync(*this);
    logic_->Apply();
}

void TParamBaseOption::BtnUndoClick() {
    SyncAfter sync(*this);
    logic_->BtnUndoClick();
}

void TParamBaseOption::Timer2Timer() {
    logic_->Timer2Timer();
    // Only the buttons: a page's controls may hold an edit the model has not taken yet.
    TParamBaseOption::SyncFromModel();
}

void TParamBaseOption::SyncFromModel() {
    BtnApply->setEnabled(logic_->ApplyEnabled());
    BtnUndo->setEnabled(logic_->UndoEnabled());
}

void TParamBaseOption::mousePressEvent(QMouseEvent* event) {
    // Any press on the page marks it dirty in the logic before the press is handled as usual.
    SetDirty();
    TView::mousePressEvent(event);
    // A press on the page ends here: the frame around it does not take it for a page choice.
    event->accept();
}

bool TParamBaseOption::eventFilter(QObject* watched, QEvent* event) {
    // Only typed key releases on the expert check box set a flag, and only while
    // expertKeysMarkDirty_ holds. Every event still goes on to TView.
    if (watched == CheckExpert && TypedKeyReleased(watched, event) && expertKeysMarkDirty_)
        SetDirtyFlag(KeyCode(static_cast<QKeyEvent&>(*event)));
    return TView::eventFilter(watched, event);
}

// Return and Enter both map to kKeyEnter. Other keys keep their Qt code when it is below 0x100, so
// Qt::Key_A gives 0x41. Keys with higher codes, such as arrows, function keys and Escape, give 0.
int TParamBaseOption::KeyCode(const QKeyEvent& event) {
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return CParamBaseOptionLogic::kKeyEnter;
    default:
        return event.key() < 0x100 ? event.key() : 0;
    }
}
