#include "params/ui/TParameterFrame.h"

#include "foundation/SLanguageManager.h"
#include "foundation/TDocument.h"
#include "params/ui/RunHandler.h"
#include "params/ui/TParamAdjustRange.h"
#include "params/ui/TParamBackupCompare.h"
#include "params/ui/TParamDisplay.h"
#include "params/ui/TParamExtrasView.h"
#include "params/ui/TParamFilter.h"
#include "params/ui/TParamLutDaten.h"
#include "params/ui/TParamPageHandle.h"
#include "params/ui/TParamProfibusView.h"
#include "params/ui/TParamSetpointDelay.h"
#include "params/ui/TParamSignalView.h"
#include "params/ui/TParamViewAlarm.h"
#include "platform/Folders.h"
#include "pressure/ui/TPressureControllerView.h"

#include <QBitmap>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>
#include <QVariant>

namespace {

using Logic = CParameterFrameLogic;

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

struct ButtonRow {
    int id;
    const char* name;
    const char* caption; // the design caption
    int text;            // the run-time caption; 0 keeps the design caption
    const char* greyImage;
    const char* picture; // Resources/Images/Page_<picture>.bmp and its grey twin Page_<picture>_off.bmp
};

// In the order they stack on their sheet.
const ButtonRow kSheet1[] = {
    {Logic::kPageRange, "BntMessbereich", "Messbereich", 277, "ImageMessbereich", "range"},
    {Logic::kPageFilter, "BtnFilter", "Filter", 278, "ImageFilter", "filter"},
    {Logic::kPageSignals, "BtnSignale", "Signale", 644, "ImageSignale", "signals"},
    {Logic::kPageAlarm, "BtnAlarm", "Alarm", 643, nullptr, "alarm"},
    {Logic::kPageExtra, "BtnExtra", "Extra", 645, "ImageExtra", "extras"},
    {Logic::kPageBackup, "BtnBackup", "Backup", 276, "ImageBackup", "backup"},
};
const ButtonRow kSheet2[] = {
    {Logic::kPageProfibus, "BntProfibus", "Profibus", 0, "ImageProfibus", "profibus"},
    {Logic::kPagePressure, "BtnDruckregler", "Druckregler", 646, "ImageDruckregler", "pressure"},
    {Logic::kPageLut, "BtnLUTDatensatz", "LUT Daten", 958, "ImageLutDAten", "lut"},
    {Logic::kPageSetpointDelay, "BtnSetpointDelay", "Set-point delay", 1048, "ImageSetpoinDelayGrayed",
     "setpointdelay"},
    {Logic::kPageDisplay, "ButtonDisplay", "Display", 1086, "ImageDispayGrayed", "display"},
};

constexpr int kButtonWidth = 200;
constexpr int kButtonHeight = 48;
constexpr int kGlyph = 32;
constexpr int kGlyphLeft = 4;

// A page button's picture, or the grey one that lies over it while the button is disabled; the
// pictures' light ground is shown as transparent.
QPixmap pagePicture(const char* name, bool grey) {
    const std::string file = std::string("Page_") + name + (grey ? "_off.bmp" : ".bmp");
    QPixmap picture(QString::fromStdString((platform::resourcesFolder() / "Images" / file).string()));
    if (!picture.isNull())
        picture.setMask(picture.createMaskFromColor(QColor(240, 240, 240), Qt::MaskInColor));
    return picture;
}

} // namespace

TParameterFrame::TParameterFrame(QWidget* owner) : TBaseFrame(owner), logic_(*this) {
    setObjectName("ParameterFrame");
    resize(930, 371);
    GroupBox1a->setTitle("Optionen");
    // The page buttons are as wide as their longest caption with its picture needs.
    GroupBox1a->setGeometry(6, 8, 222, 358);

    const std::string filter = GetText(556) + " (*.bprm)|*.bprm";
    for (FileDialogOptions* dialog : {&OpenDialog1, &SaveDialog1}) {
        dialog->defaultExt = "bprm";
        dialog->filter = filter;
    }
    SaveDialog1.initialDir = platform::executablePath().string();

    PageControl1 = new QTabWidget(GroupBox1a);
    PageControl1->setObjectName("PageControl1");
    PageControl1->setGeometry(4, 18, 214, 334);
    PageParameter1 = new QWidget;
    PageParameter1->setObjectName("PageParameter1");
    PageParameter2 = new QWidget;
    PageParameter2->setObjectName("PageParameter2");
    PageControl1->addTab(PageParameter1, "Options 1");
    PageControl1->addTab(PageParameter2, "Options 2");
    PanelBtnContainer = new QWidget(PageParameter1);
    PanelBtnContainer->setObjectName("PanelBtnContainer");
    PanelBtnContainer->setGeometry(0, 0, 210, 6 * kButtonHeight + 8);
    PanelBtnContainer->setAutoFillBackground(true);

    auto makeButtons = [&](QWidget* parent, const auto& rows) {
        int top = 2;
        for (const ButtonRow& row : rows) {
            auto* button = new QToolButton(parent);
            button->setObjectName(row.name);
            button->setText(row.caption);
            button->setGeometry(2, top, kButtonWidth, kButtonHeight);
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            button->setIcon(pagePicture(row.picture, false));
            button->setIconSize(QSize(kGlyph, kGlyph));
            button->setAutoRaise(true);
            button->setCheckable(true);
            button->setAutoExclusive(true);
            button->setProperty("tag", row.id);
            connect(button, &QToolButton::clicked, this, [this, button] {
                RunHandler(ClassNameOf(*this), [this, button] { RadioGroupOptionsClick(button); });
            });
            Buttons[static_cast<std::size_t>(row.id)] = button;
            if (row.greyImage) {
                auto* image = new QLabel(parent);
                image->setObjectName(row.greyImage);
                image->setPixmap(pagePicture(row.picture, true));
                image->setGeometry(2 + kGlyphLeft, top + (kButtonHeight - kGlyph) / 2, kGlyph, kGlyph);
                image->setAttribute(Qt::WA_TransparentForMouseEvents);
                image->hide();
                GreyImages[static_cast<std::size_t>(row.id)] = image;
            }
            top += kButtonHeight;
        }
    };
    makeButtons(PanelBtnContainer, kSheet1);
    makeButtons(PageParameter2, kSheet2);
    BtnAlarm = Buttons[Logic::kPageAlarm];

    ImageAlarmOn = new QLabel(PanelBtnContainer);
    ImageAlarmOn->setObjectName("ImageAlarmOn");
    ImageAlarmOn->setPixmap(
        QPixmap(QString::fromStdString((platform::resourcesFolder() / "Images" / "red.bmp").string())));
    ImageAlarmOn->setScaledContents(true);
    ImageAlarmOn->setGeometry(BtnAlarm->x() + kGlyphLeft, BtnAlarm->y() + (kButtonHeight - kGlyph) / 2,
                              kGlyph, kGlyph);
    ImageAlarmOn->setAttribute(Qt::WA_TransparentForMouseEvents);
    ImageAlarmOn->hide();

    PanelFrameContainer = new QWidget(this);
    PanelFrameContainer->setObjectName("PanelFrameContainer");
    PanelFrameContainer->setGeometry(232, 8, TParamBaseOption::kWidth, TParamBaseOption::kHeight);

    // The user's sheet change; one the frame makes itself (the alarm button) is no such change.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        if (!syncing_)
            RunHandler(ClassNameOf(*this), [this, index] { logic_.SheetChanged(index + 1); });
    });

    registerPage<TParamAdjustRange>(Logic::kPageRange);
    registerPage<TParamSetpointDelay>(Logic::kPageSetpointDelay);
    registerPage<TParamDisplay>(Logic::kPageDisplay);
    registerPage<TParamViewAlarm>(Logic::kPageAlarm);
    registerPage<TParamFilter>(Logic::kPageFilter);
    registerPage<TParamSignalView>(Logic::kPageSignals);
    registerPage<TParamExtrasView>(Logic::kPageExtra);
    registerPage<TParamBackupCompare>(Logic::kPageBackup);
    registerPage<TParamProfibusView>(Logic::kPageProfibus);
    registerPage<TPressureControllerView>(Logic::kPagePressure);
    registerPage<TParamLutDaten>(Logic::kPageLut);

    // A plain document that the pages of sheet 1 share; it stays empty unless "noname.bprm" exists
    // in the working folder.
    document_ = new TDocument(nullptr);
    document_->Open("noname.bprm");
    CreateViews();
    logic_.Create(document_);
    for (int id = 0; id < Logic::kPageCount; ++id)
        if (QToolButton* button = Buttons[static_cast<std::size_t>(id)])
            button->setChecked(logic_.button(id).down);
    hide();
}

TParameterFrame::~TParameterFrame() {
    logic_.Destroy();
    delete document_;
    document_ = nullptr;
}

template <class Page> void TParameterFrame::registerPage(int id) {
    logic_.RegisterPage(id, [this, id] {
        auto* page = new Page(PanelFrameContainer);
        page->move(0, 0);
        page->hide();
        pageWidgets_[static_cast<std::size_t>(id)] = page;
        return std::make_unique<TParamPageHandle<Page>>(page);
    });
}

CAlarmLedState* TParameterFrame::AlarmLedState() const {
    auto* handle = dynamic_cast<TParamPageHandle<TParamViewAlarm>*>(logic_.Page(Logic::kPageAlarm));
    return handle ? &handle->page()->logic().Leds() : nullptr;
}

std::string TParameterFrame::GetTitle() {
    return {};
}

void TParameterFrame::CreateViews() {
    if (document_)
        document_->AddView(this);
}

void TParameterFrame::ShowFrame() {
    logic_.ShowFrame();
}

void TParameterFrame::HideFrame() {
    logic_.HideFrame();
}

void TParameterFrame::RadioGroupOptionsClick(QObject* sender) {
    auto* button = qobject_cast<QAbstractButton*>(sender);
    std::optional<int> id;
    if (button && button->property("tag").isValid())
        id = button->property("tag").toInt();
    logic_.RadioGroupOptionsClick(id);
}

void TParameterFrame::mousePressEvent(QMouseEvent* event) {
    TBaseFrame::mousePressEvent(event);
    // Only the frame's own background chooses: a press that a page, the page area, the buttons' box or
    // any other control let pass up to here was meant for that control.
    if (childAt(event->position().toPoint()))
        return;
    RunHandler(ClassNameOf(*this), [this] {
        RadioGroupOptionsClick(this);
        // The active sheet's buttons say which page it shows now: the set-point delay button where
        // the sheet has it and the page came, else none. The other sheet keeps its page and button.
        QWidget* sheet = logic_.ActiveSheet() == 1 ? PanelBtnContainer : PageParameter2;
        for (int id = 0; id < Logic::kPageCount; ++id) {
            QToolButton* button = Buttons[static_cast<std::size_t>(id)];
            if (!button || button->parentWidget() != sheet)
                continue;
            const bool down = id == Logic::kPageSetpointDelay && logic_.button(id).enabled;
            if (button->isChecked() != down) {
                button->setAutoExclusive(false);
                button->setChecked(down);
                button->setAutoExclusive(true);
            }
        }
    });
}

void TParameterFrame::UpdateLanguage() {
    QPalette white = PanelBtnContainer->palette();
    white.setColor(QPalette::Window, Qt::white);
    PanelBtnContainer->setPalette(white);
    GroupBox1a->setTitle(qs(GetText(636)));
    PageControl1->setTabText(0, qs(GetText(636) + " 1"));
    PageControl1->setTabText(1, qs(GetText(636) + " 2"));
    auto caption = [this](const ButtonRow& row) {
        if (row.text != 0)
            Buttons[static_cast<std::size_t>(row.id)]->setText(qs(GetText(row.text)));
    };
    for (const ButtonRow& row : kSheet1)
        caption(row);
    for (const ButtonRow& row : kSheet2)
        caption(row);
    logic_.UpdateAllPageTexts();
}

void TParameterFrame::ModelChanged() {
    syncing_ = true;
    for (int id = 0; id < Logic::kPageCount; ++id) {
        if (QToolButton* button = Buttons[static_cast<std::size_t>(id)]) {
            button->setEnabled(logic_.button(id).enabled);
            // A page that is not offered is not the chosen one either: its button is drawn released.
            // The checked button of an exclusive row lets go only while the row is not exclusive. Only
            // the button's own state counts: the whole panel is disabled while a page is made or
            // chosen, and the pressed button stays pressed meanwhile.
            if (!logic_.button(id).enabled && button->isChecked()) {
                button->setAutoExclusive(false);
                button->setChecked(false);
                button->setAutoExclusive(true);
            }
        }
        if (QLabel* image = GreyImages[static_cast<std::size_t>(id)]) {
            image->setVisible(logic_.button(id).greyImage);
            if (logic_.button(id).greyImage)
                image->raise();
        }
    }
    PanelBtnContainer->setEnabled(logic_.PanelBtnContainerEnabled());
    PageControl1->setCurrentIndex(logic_.ActiveSheet() - 1);
    syncing_ = false;
}

void TParameterFrame::PageOpening(int id) {
    QWidget* page = id >= 0 && id < Logic::kPageCount ? pageWidgets_[static_cast<std::size_t>(id)] : nullptr;
    if (!page || !page->isHidden() || !isVisible())
        return;
    // Painted now, greyed until it has read its values: the page's instrument work paints nothing until
    // it ends. Then back as it was, so that the page's own show decides, as always, whether it shows.
    ModelChanged();
    page->setEnabled(false);
    page->show();
    page->raise();
    repaint();
    page->hide();
    page->setEnabled(true);
}

void TParameterFrame::PageOpened(int id) {
    QWidget* page = id >= 0 && id < Logic::kPageCount ? pageWidgets_[static_cast<std::size_t>(id)] : nullptr;
    if (!page || page->isHidden() || !isVisible())
        return;
    // Keys typed while the page read its values are delivered once this choice has ended: they go to its
    // first field that takes them, in its tab order, and type over what the field shows.
    for (QWidget* widget = page->nextInFocusChain(); widget && widget != page;
         widget = widget->nextInFocusChain()) {
        auto* field = qobject_cast<QLineEdit*>(widget);
        if (field && page->isAncestorOf(field) && field->isVisible() && field->isEnabled() &&
            !field->isReadOnly() && (field->focusPolicy() & Qt::TabFocus)) {
            field->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}
