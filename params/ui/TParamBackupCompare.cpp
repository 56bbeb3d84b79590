#include "params/ui/TParamBackupCompare.h"

#include "devices/TDocParamDump.h"
#include "foundation/SLanguageManager.h"
#include "foundation/TextConversions.h"
#include "params/ui/RunHandler.h"
#include "params/ui/TParamBackupCompareGridView.h"
#include "params/ui/TParameterFrame.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>

namespace {

constexpr int kTextShownSet = 1813; // "%s": the instrument the set shown belongs to
// "%s", "%s": the instrument the set shown belongs to, the instrument it was written into
constexpr int kTextShownSetWritten = 1920;
// "%s", "%s": the set shown is one read earlier; the last read, of that instrument, was cut off.
constexpr int kTextShownSetEarlier = 2145;
// "%s", "%s": the instrument the set shown belongs to; its write into that instrument was cut off.
constexpr int kTextShownSetWriteCut = 2144;

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// A caption the button's width can't hold in the page's font is drawn in a smaller one (down to
// 7 points), so it shows whole in every language.
void fitCaption(QPushButton* button) {
    QFont font = button->parentWidget()->font();
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    const int room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
    while (QFontMetrics(font).size(Qt::TextShowMnemonic, button->text()).width() > room &&
           font.pointSizeF() > 7.0)
        font.setPointSizeF(font.pointSizeF() - 0.5);
    button->setFont(font);
}

} // namespace

TParamBackupCompare::TParamBackupCompare(QWidget* owner)
    : TParamBaseOption(
          owner, [](IParamPageView& view) { return std::make_unique<CParamBackupCompareLogic>(view); }) {
    setObjectName("ParamBackupCompare");
    BtnApply->hide();
    BtnUndo->hide();
    CheckExpert->hide();
    GroupBox3->hide();
    expertKeysMarkDirty_ = false;
    PageArea->resize(PageArea->width(), kHeight);

    Label4 = new QLabel("Parametersicherung", PageArea);
    Label4->setObjectName("Label4");
    Label4->setGeometry(kViewLeft, 20, kViewWidth, 22);
    // The instrument the set shown belongs to, at the heading's far end: it need not be the one selected.
    LabelSet = new QLabel(PageArea);
    LabelSet->setObjectName("LabelSet");
    LabelSet->setGeometry(kViewLeft, 20, 466 - kViewLeft, 22);
    LabelSet->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    LabelSet->setWordWrap(true);
    Label7 = new QLabel("Parametersicherung", PageArea);
    Label7->setObjectName("Label7");
    Label7->hide(); // the file area shares the device area's heading here

    auto button = [this](const char* name, const char* caption, int top,
                         void (CParamBackupCompareLogic::*handler)()) {
        auto* made = new QPushButton(QString::fromUtf8(caption), PageArea);
        made->setObjectName(name);
        // The column beside the views is narrow: the captions get the whole button.
        made->setGeometry(kViewLeft + kViewWidth + 4, top, 466 - kViewLeft - kViewWidth - 4, 26);
        made->setStyleSheet("padding: 1px 1px;");
        connect(made, &QPushButton::clicked, this, [this, handler] { run(handler); });
        return made;
    };
    ButtAuslesen = button("ButtAuslesen", "Auslesen", kViewTop, &CParamBackupCompareLogic::ButtAuslesenClick);
    btnOpen = button("btnOpen", "Aus Datei lesen", kViewTop + 28, &CParamBackupCompareLogic::btnOpenClick);
    ButtSpeichern = button("ButtSpeichern", "In Datei speichern", kViewTop + 56,
                           &CParamBackupCompareLogic::ButtSpeichernClick);
    ButtSchreiben = button("ButtSchreiben", "In Gerät schreiben", kViewTop + 84,
                           &CParamBackupCompareLogic::ButtSchreibenClick);

    lblTask = new QLabel(PageArea);
    lblTask->setObjectName("lblTask");
    lblTask->setGeometry(kViewLeft, kViewTop + kViewHeight + 4, 450, 20);
    AdvSmoothProgressBar1 = new QProgressBar(PageArea);
    AdvSmoothProgressBar1->setObjectName("AdvSmoothProgressBar1");
    AdvSmoothProgressBar1->setRange(0, 100);
    AdvSmoothProgressBar1->setGeometry(kViewLeft, kViewTop + kViewHeight + 26, 450, 18);

    GroupBoxDravo6Backup = new QGroupBox("Werkseinstellung", PageArea);
    GroupBoxDravo6Backup->setObjectName("GroupBoxDravo6Backup");
    GroupBoxDravo6Backup->setGeometry(kViewLeft, 202, 450, 62);
    ButtonBackup = new QPushButton("Backup", GroupBoxDravo6Backup);
    ButtonBackup->setObjectName("ButtonBackup");
    ButtonBackup->setGeometry(10, 24, 210, 28);
    connect(ButtonBackup, &QPushButton::clicked, this,
            [this] { run(&CParamBackupCompareLogic::ButtonBackupClick); });
    ButtonRestore = new QPushButton("Restore", GroupBoxDravo6Backup);
    ButtonRestore->setObjectName("ButtonRestore");
    ButtonRestore->setGeometry(230, 24, 210, 28);
    connect(ButtonRestore, &QPushButton::clicked, this,
            [this] { run(&CParamBackupCompareLogic::ButtonRestoreClick); });
    ButtonBackupDelete = new QPushButton(GroupBoxDravo6Backup);
    ButtonBackupDelete->setObjectName("ButtonBackupDelete");
    ButtonBackupDelete->hide();
    connect(ButtonBackupDelete, &QPushButton::clicked, this,
            [this] { run(&CParamBackupCompareLogic::ButtonBackupDeleteClick); });

    logic().SetPageControlEnabled = [this](bool enabled) {
        if (TParameterFrame* owner = frame())
            if (owner->PageControl1)
                owner->PageControl1->setEnabled(enabled);
        // The main window's tabs: another tab would start its own instrument work inside this one.
        if (auto* tabs = window()->findChild<QTabWidget*>(kMainTabsName))
            tabs->tabBar()->setEnabled(enabled);
    };
    TDocParamBackupCompare& document = logic().Document();
    document.SetViewFactory([this](TDocParamDump& dump) -> TParamBackupCompareGrid* {
        auto* view = new TParamBackupCompareGridView(PageArea);
        view->SetDocument(&dump);
        view->setGeometry(kViewLeft, kViewTop, kViewWidth, kViewHeight);
        view->hide();
        return view;
    });
    document.SetProperty(TDocParamBackupCompare::PropViewMaster, std::int32_t{1});
    SyncFromModel();
}

TParamBackupCompare::~TParamBackupCompare() {
    // The sets and their views go before the page's widgets do.
    logic().Document().SetViewFactory({});
}

TParameterFrame* TParamBackupCompare::frame() const {
    for (QWidget* widget = parentWidget(); widget; widget = widget->parentWidget())
        if (auto* found = qobject_cast<TParameterFrame*>(widget))
            return found;
    return nullptr;
}

void TParamBackupCompare::run(void (CParamBackupCompareLogic::*handler)()) {
    RunHandler(ClassNameOf(*this), [this, handler] { (logic().*handler)(); });
    SyncFromModel();
}

void TParamBackupCompare::ShowPage() {
    logic().ShowPage();
}

void TParamBackupCompare::UpdateLanguage() {
    TParamBaseOption::UpdateLanguage();
    btnOpen->setText(qs(GetText(328)));
    ButtAuslesen->setText(qs(GetText(329)));
    ButtSchreiben->setText(qs(GetText(301)));
    ButtSpeichern->setText(qs(GetText(330)));
    Label4->setText(qs(GetText(332)));
    Label7->setText(qs(GetText(332)));
    LabelDescription->setText(qs(GetText(779)));
    LabelHeaderLine->setText(qs(GetText(332)));
    GroupBoxDravo6Backup->setTitle(qs(GetText(1105)));
    ButtonBackup->setText(qs(GetText(1106)));
    ButtonRestore->setText(qs(GetText(1107)));
    for (QPushButton* button : {btnOpen, ButtAuslesen, ButtSchreiben, ButtSpeichern, ButtonBackup, ButtonRestore})
        fitCaption(button);
    // The sets' views, made in the language of their day, take the new column titles too.
    for (TParamBackupCompareGridView* view : PageArea->findChildren<TParamBackupCompareGridView*>())
        view->UpdateLanguage();
    SyncFromModel();
}

void TParamBackupCompare::SyncFromModel() {
    TParamBaseOption::SyncFromModel();
    CParamBackupCompareLogic& model = logic();
    ButtAuslesen->setEnabled(model.ReadEnabled);
    btnOpen->setEnabled(model.ReadEnabled);
    ButtSpeichern->setEnabled(model.WriteEnabled);
    ButtSchreiben->setEnabled(model.WriteEnabled);
    lblTask->setText(qs(model.TaskText));
    if (model.ShownSet.empty())
        LabelSet->clear();
    else if (!model.ShownReadCutOf.empty())
        LabelSet->setText(
            qs(FormatIntegers(GetText(kTextShownSetEarlier), {model.ShownSet, model.ShownReadCutOf})));
    else if (!model.ShownWriteCutInto.empty())
        LabelSet->setText(
            qs(FormatIntegers(GetText(kTextShownSetWriteCut), {model.ShownSet, model.ShownWriteCutInto})));
    else if (model.ShownTarget.empty())
        LabelSet->setText(qs(FormatIntegers(GetText(kTextShownSet), {model.ShownSet})));
    else
        LabelSet->setText(
            qs(FormatIntegers(GetText(kTextShownSetWritten), {model.ShownSet, model.ShownTarget})));
    // Beside the heading, never over it; a text longer than the room there wraps upwards, above the
    // heading's line.
    const int left = kViewLeft + Label4->fontMetrics().horizontalAdvance(Label4->text()) + 12;
    LabelSet->setGeometry(left, 2, 466 - left, 40);
    AdvSmoothProgressBar1->setValue(model.Progress);
    // No factory setting while a set operation runs.
    const bool factory = model.FactoryEnabled && model.ReadEnabled;
    GroupBoxDravo6Backup->setEnabled(factory);
    ButtonBackup->setEnabled(factory);
    ButtonRestore->setEnabled(factory);
    BtnApply->hide();
    BtnUndo->hide();
}
