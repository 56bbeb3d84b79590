/*
 * Runs the program settings dialog: three exclusive buttons switch a stack of pages (language,
 * program, adjusting), and CProgramSettingsDialogLogic holds the state and rules. The logic
 * reaches the outside world only through host callbacks: set the language, re-text the main window
 * or this dialog, show a balloon, and read or write the six main-window values. The widgets pass
 * raw field texts to the logic on OK and Apply, show the number the logic returns for each spin
 * step, and send Cancel, Escape and close through reject to the logic's cancel. The logic is
 * created before any widget, and its FormShow runs on the first show only.
 */
#include "shell/ui/TFormProgrammSettings.h"

#include "foundation/IScreenServices.h"
#include "foundation/SLanguageManager.h"
#include "shell/ui/GuiFactory.h"
#include "shell/ui/TfrmMain.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// The language list's pictures: a small flag per picture index (0 German, 1 English, 2 French,
// 3 Italian, 4 Korean), drawn at 24 x 16.
void drawUnionFlag(QPainter& painter) {
    // Draws the wide white diagonals, then thin coloured ones over them, then a 6-pixel white
    // cross with a 4-pixel coloured cross centred on it; antialiasing is off for the rectangles so
    // their edges stay crisp.
    const QColor blue(1, 33, 105), red(200, 16, 46);
    painter.fillRect(0, 0, 24, 16, blue);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 4));
    painter.drawLine(0, 0, 24, 16);
    painter.drawLine(24, 0, 0, 16);
    painter.setPen(QPen(red, 1.5));
    painter.drawLine(0, 0, 24, 16);
    painter.drawLine(24, 0, 0, 16);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(9, 0, 6, 16, Qt::white);
    painter.fillRect(0, 5, 24, 6, Qt::white);
    painter.fillRect(10, 0, 4, 16, red);
    painter.fillRect(0, 6, 24, 4, red);
}

void drawTaegukFlag(QPainter& painter) {
    const QColor red(205, 46, 58), blue(0, 71, 160);
    painter.fillRect(0, 0, 24, 16, Qt::white);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The circle: red above, blue below, with the two small halves that make the S-shaped line.
    const QRectF circle(7.5, 3.5, 9, 9);
    painter.setBrush(red);
    // Qt measures pie angles in sixteenths of a degree, so 180 * 16 is a half circle: the first
    // pie is the upper half and the second the lower. The two 4.5-pixel circles on the horizontal
    // diameter then bulge each colour into the other.
    painter.drawPie(circle, 0, 180 * 16);
    painter.setBrush(blue);
    painter.drawPie(circle, 180 * 16, 180 * 16);
    painter.drawEllipse(QRectF(7.5, 5.75, 4.5, 4.5));
    painter.setBrush(red);
    painter.drawEllipse(QRectF(12, 5.75, 4.5, 4.5));
    painter.setRenderHint(QPainter::Antialiasing, false);
    // The four trigrams in the corners, as short black bars.
    painter.setBrush(Qt::black);
    // Each corner gets three bars, 4 pixels wide and 0.8 high, starting 1.2 apart.
    for (const QPointF corner : {QPointF(2, 2), QPointF(18, 2), QPointF(2, 11), QPointF(18, 11)})
        for (int bar = 0; bar < 3; ++bar)
            painter.drawRect(QRectF(corner.x(), corner.y() + bar * 1.2, 4, 0.8));
}

QIcon languagePicture(int picture) {
    // Indexes 1 and 4 have no stripes, since their own functions draw them.
    static const std::vector<std::vector<QColor>> stripes{
        {Qt::black, Qt::red, QColor(255, 204, 0)}, // horizontal
        {},
        {QColor(0, 85, 164), Qt::white, QColor(239, 65, 53)}, // vertical
        {QColor(0, 146, 70), Qt::white, QColor(206, 43, 55)},
        {}};
    QPixmap pixmap(24, 16);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    // A picture index outside 0 to 4 falls back to 0.
    const int index = picture >= 0 && picture < 5 ? picture : 0;
    const auto& colours = stripes[index];
    if (index == 0) {
        // 16 / 3 is 5 in integer arithmetic, so the stripes start at y 0, 5 and 10 with a height
        // of 6; the one-pixel overlap closes the gaps, and the last stripe ends exactly at 16.
        for (int i = 0; i < 3; ++i)
            painter.fillRect(0, i * 16 / 3, 24, 16 / 3 + 1, colours[i]);
    } else if (index == 1) {
        drawUnionFlag(painter);
    } else if (index == 4) {
        drawTaegukFlag(painter);
    } else {
        // Three 8-pixel columns fill the 24-pixel width.
        for (int i = 0; i < 3; ++i)
            painter.fillRect(i * 8, 0, 8, 16, colours[i]);
    }
    painter.setPen(Qt::gray);
    painter.setBrush(Qt::NoBrush);
    // The 23 by 15 rectangle keeps the one-pixel outline inside the 24 by 16 pixmap.
    painter.drawRect(0, 0, 23, 15);
    return QIcon(pixmap);
}

// The info picture beside each group: a round "i".
QIcon infoPicture() {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(30, 110, 200));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(0, 0, 16, 16);
    painter.setBrush(Qt::white);
    // A white dot and a white bar on the blue disc form the "i".
    painter.drawEllipse(7, 3, 2, 2);
    painter.drawRect(7, 7, 2, 6);
    return QIcon(pixmap);
}

} // namespace

// The host callbacks capture this, and mainWindowValues and setMainWindowValues use owner_ without
// a check, so the dialog needs a real owner whenever the logic calls them, and also here for
// settingsStore().
TFormProgrammSettings::TFormProgrammSettings(TfrmMain* owner) : QDialog(owner), owner_(owner) {
    setObjectName("FormProgrammSettings");
    setModal(true);
    resize(521, 314);

    TProgramSettingsHost host;
    host.setLanguage = [](const std::string& code) { SetLanguage(code); };
    // Called by the logic after a language change, so the main window is re-texted together with
    // the dialog.
    host.applyMainWindowTexts = [this] {
        if (owner_)
            owner_->ApplyLanguageTexts();
    };
    host.applyDialogTexts = [this] { LanguageTexts(); };
    host.balloon = [](const std::string& field, int heading, int body) {
        Screen().showBalloonHint(field, BalloonIcon::Error, GetText(heading), GetText(body), 5000);
    };
    // The braced list fills the values by position, so its order must match the sf indexes that
    // setMainWindowValues reads.
    host.mainWindowValues = [this]() -> TSettingValues {
        return {owner_->GetHysteresis(),
                owner_->GetDiagrammBorderWidth(),
                owner_->GetMixerLegendSize(),
                owner_->GetGraphLegendSize(),
                owner_->GetFlowStabilizationTime(),
                owner_->GetAdjustmentSamplePointFaktorExternalDevice()};
    };
    host.setMainWindowValues = [this](const TSettingValues& v) {
        owner_->SetHysteresis(v[sfHysteresis]);
        owner_->SetDiagrammBorderWidth(v[sfDiagrammBorderWidth]);
        owner_->SetMixerLegendSize(v[sfMixerLegendSize]);
        owner_->SetGraphLegendSize(v[sfGraphLegendSize]);
        owner_->SetFlowStabilizationTime(v[sfFlowStabilizationTime]);
        owner_->SetAdjustmentSamplePointFaktorExternalDevice(v[sfSamplePointFactor]);
    };
    logic_ = std::make_unique<CProgramSettingsDialogLogic>(owner_->settingsStore(), std::move(host));

    auto* outer = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    outer->addLayout(body);
    auto* left = new QVBoxLayout;
    body->addLayout(left);
    pageButtons = new QButtonGroup(this);
    pageButtons->setExclusive(true);
    const char* buttonNames[] = {"JvSpeedButton1", "JvSpeedButton2", "JvSpeedButtonAdjusting"};
    // The button ids 0 to 2 are the page indexes passed to PageSwitch, matching the order in which
    // the pages are added to the stack: language, program, adjusting.
    for (int tag = 0; tag < 3; ++tag) {
        auto* button = new QToolButton(this);
        button->setObjectName(buttonNames[tag]);
        button->setCheckable(true);
        button->setMinimumWidth(110);
        pageButtons->addButton(button, tag);
        left->addWidget(button);
    }
    left->addStretch();
    connect(pageButtons, &QButtonGroup::idClicked, this, [this](int tag) { PageSwitch(tag); });

    auto* right = new QVBoxLayout;
    body->addLayout(right, 1);
    Header = new QLabel(this);
    Header->setObjectName("Header");
    QFont headerFont = Header->font();
    headerFont.setBold(true);
    Header->setFont(headerFont);
    right->addWidget(Header);
    PageControllSettings = new QStackedWidget(this);
    PageControllSettings->setObjectName("PageControllSettings");
    right->addWidget(PageControllSettings, 1);

    auto* pageLanguage = new QWidget;
    pageLanguage->setObjectName("PageLanguage");
    ListBoxLanguages = new QListWidget(pageLanguage);
    ListBoxLanguages->setObjectName("ListBoxLanguages");
    (new QVBoxLayout(pageLanguage))->addWidget(ListBoxLanguages);
    // Only a click on an item chooses; one beside the items changes nothing.
    connect(ListBoxLanguages, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { ListBoxLanguagesClick(ListBoxLanguages->row(item)); });
    // The language page is stack index 0.
    PageControllSettings->addWidget(pageLanguage);

    auto makePage = [this](const char* name) {
        auto* page = new QWidget;
        page->setObjectName(name);
        new QVBoxLayout(page);
        PageControllSettings->addWidget(page);
        return page;
    };
    struct Group {
        const char* group;
        const char* label;
        TSettingField field;
        const char* spin; // none for the hysteresis
        const char* unit;
        const char* info;
        int infoText;
    };
    // Builds one setting row and stores its edit in fields at g.field. The validator accepts
    // digits only, including an empty text; spin fields are limited to 2 digits, so 0 to 99, while
    // the hysteresis has no length limit.
    auto addGroup = [this](QWidget* page, const Group& g) {
        auto* box = new QGroupBox(page);
        box->setObjectName(g.group);
        auto* row = new QHBoxLayout(box);
        auto* label = new QLabel(box);
        label->setObjectName(g.label);
        row->addWidget(label);
        auto* edit = new QLineEdit(box);
        edit->setObjectName(CProgramSettingsDialogLogic::kFieldNames[g.field]);
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
        if (g.spin)
            edit->setMaxLength(2);
        edit->setMaximumWidth(60);
        row->addWidget(edit);
        fields[g.field] = edit;
        if (g.spin) {
            auto* spin = new QWidget(box);
            spin->setObjectName(g.spin);
            auto* column = new QVBoxLayout(spin);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(0);
            // Each arrow calls Spin with +1 or -1. g is captured by value because the Group passed
            // in is a temporary that ends with the addGroup call.
            for (int direction : {+1, -1}) {
                auto* step = new QToolButton(spin);
                step->setObjectName(QString(g.spin) + (direction > 0 ? "Up" : "Down"));
                step->setArrowType(direction > 0 ? Qt::UpArrow : Qt::DownArrow);
                step->setFixedSize(18, 11);
                column->addWidget(step);
                connect(step, &QToolButton::clicked, this,
                        [this, g, direction] { Spin(g.field, direction); });
            }
            row->addWidget(spin);
        }
        if (g.unit)
            row->addWidget(
                new QLabel(QString::fromLatin1(g.unit), box)); // units are the same in every language
        row->addStretch();
        auto* info = new QToolButton(box);
        info->setObjectName(g.info);
        info->setIcon(infoPicture());
        info->setAutoRaise(true);
        // The name is copied into a string for the lambda, since the balloon is anchored by object
        // name.
        const std::string anchor = g.info;
        const int text = g.infoText;
        connect(info, &QToolButton::clicked, this, [anchor, text] {
            Screen().showBalloonHint(anchor, BalloonIcon::Information, GetText(164), GetText(text), 5000);
        });
        row->addWidget(info);
        page->layout()->addWidget(box);
    };
    QWidget* program = makePage("PageProgrammSettings");
    // The hysteresis row has no spin buttons.
    addGroup(program, {"GroupBox1", "Label1", sfHysteresis, nullptr, "[%]", "ImgHint", 985});
    addGroup(program, {"GroupBoxDiagramm", "LabelDiagramm", sfDiagrammBorderWidth, "CSpinButtonSollwert",
                       "[px]", "ImageDiagramm", 995});
    addGroup(program, {"GroupBoxMixerLegendSize", "LabelMixerLegendSize", sfMixerLegendSize,
                       "CSpinButtonMixerLegendSize", "[px]", "ImageMixer", 1066});
    addGroup(program, {"GroupBoxLoggerLegendSize", "LabelLoggerLegendSize", sfGraphLegendSize,
                       "CSpinButtonLoggerLegendSize", "[px]", "ImageDiagramLogger", 1066});
    program->layout()->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    QWidget* adjusting = makePage("PageAdjusting");
    addGroup(adjusting, {"GroupBoxStabilizationTime", "LabelStabilizationTime", sfFlowStabilizationTime,
                         "CSpinButtonFlowStabilizationTime", "[sec]", "Image1", 1148});
    // The sample-point factor has no unit label.
    addGroup(adjusting, {"GroupBoxSamplePoints", "LabelExternalFactor", sfSamplePointFactor,
                         "CSpinButtonExternalSamplePoint", nullptr, "Image2", 1149});
    adjusting->layout()->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));

    auto* footer = new QWidget(this);
    footer->setObjectName("Footer");
    auto* footerRow = new QHBoxLayout(footer);
    StaticText1 = new QLabel(footer);
    StaticText1->setObjectName("StaticText1");
    footerRow->addWidget(StaticText1, 1);
    ButtonOk = new QPushButton(footer);
    ButtonOk->setObjectName("ButtonOk");
    ButtonCancel = new QPushButton(footer);
    ButtonCancel->setObjectName("ButtonCancel");
    ButtonApply = new QPushButton(footer);
    ButtonApply->setObjectName("ButtonApply");
    // No footer button is auto-default, so Enter in a field does not trigger OK or Apply.
    for (QPushButton* button : {ButtonOk, ButtonCancel, ButtonApply}) {
        button->setAutoDefault(false);
        footerRow->addWidget(button);
    }
    outer->addWidget(footer);
    connect(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
    // Cancel goes through reject, the same path as Escape, so the logic's cancel runs either way.
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(ButtonApply, &QPushButton::clicked, this, [this] { ButtonApplyClick(); });
}

TFormProgrammSettings::~TFormProgrammSettings() = default;

void TFormProgrammSettings::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The setup runs only on the first show.
    if (shown_)
        return;
    shown_ = true;
    // Centres the dialog over the main window.
    if (owner_)
        move(owner_->geometry().center() - rect().center());
    PageSwitch(logic_->PageIndex());
    pageButtons->button(0)->setChecked(true);
    // FormShow runs before the languages and values are read below, so those reflect what it
    // loaded.
    logic_->FormShow();
    ListBoxLanguages->clear();
    for (const TLanguageItem& item : logic_->Languages())
        ListBoxLanguages->addItem(
            new QListWidgetItem(languagePicture(item.picture), qs(GetText(item.nameText))));
    ListBoxLanguages->setCurrentRow(logic_->SelectedLanguage());
    // Each edit shows the logic's current value as a plain integer.
    for (int f = 0; f < sfCount; ++f)
        fields[f]->setText(QString::number(logic_->Value(static_cast<TSettingField>(f))));
}

// A group box gets a title, a label or any button gets text, and a name that matches none of them
// is ignored.
void TFormProgrammSettings::setText(const char* name, int number) {
    QObject* component = findChild<QObject*>(name);
    if (auto* group = qobject_cast<QGroupBox*>(component))
        group->setTitle(qs(GetText(number)));
    else if (auto* label = qobject_cast<QLabel*>(component))
        label->setText(qs(GetText(number)));
    else if (auto* button = qobject_cast<QAbstractButton*>(component))
        button->setText(qs(GetText(number)));
}

void TFormProgrammSettings::LanguageTexts() {
    setWindowTitle(qs(GetText(762)));
    Header->setText(qs(GetText(logic_->HeaderText())));
    static const std::pair<const char*, int> texts[] = {
        {"JvSpeedButton1", 761},
        {"JvSpeedButton2", 642},
        {"JvSpeedButtonAdjusting", 233},
        {"GroupBox1", 986},
        {"Label1", 987},
        {"GroupBoxDiagramm", 996},
        {"LabelDiagramm", 997},
        {"GroupBoxMixerLegendSize", 1063},
        {"LabelMixerLegendSize", 1065},
        {"GroupBoxLoggerLegendSize", 1064},
        {"LabelLoggerLegendSize", 1065},
        {"StaticText1", 1080},
        {"GroupBoxStabilizationTime", 1144},
        {"LabelStabilizationTime", 1146},
        {"GroupBoxSamplePoints", 1145},
        {"LabelExternalFactor", 1147},
        {"ButtonOk", 433},
        {"ButtonCancel", 461},
        {"ButtonApply", 29},
    };
    for (const auto& [name, number] : texts)
        setText(name, number);
    // The language list's names follow the language too.
    const auto& languages = logic_->Languages();
    // The loop is bounded by both counts, so before the list is filled, when its count is 0,
    // nothing is changed.
    for (int i = 0; i < ListBoxLanguages->count() && i < static_cast<int>(languages.size()); ++i)
        ListBoxLanguages->item(i)->setText(qs(GetText(languages[i].nameText)));
}

// The page is set on the logic before LanguageTexts, so HeaderText already follows the new page.
// An out-of-range page leaves the stack where it was, yet still reaches the logic.
void TFormProgrammSettings::PageSwitch(int page) {
    logic_->SetPage(page);
    LanguageTexts();
    if (page >= 0 && page < PageControllSettings->count())
        PageControllSettings->setCurrentIndex(page);
    // The footer text appears only on page 0.
    StaticText1->setVisible(page == 0);
    ButtonApply->setEnabled(logic_->ApplyEnabled());
}

void TFormProgrammSettings::ListBoxLanguagesClick(int row) {
    logic_->ListBoxLanguagesClick(row);
}

// The logic computes the stepped value, and the field just shows it.
void TFormProgrammSettings::Spin(TSettingField field, int direction) {
    fields[field]->setText(QString::number(logic_->Spin(field, direction)));
}

// The texts are passed on unchecked; the logic judges them.
std::array<std::string, sfCount> TFormProgrammSettings::fieldTexts() const {
    std::array<std::string, sfCount> texts;
    for (int f = 0; f < sfCount; ++f)
        texts[f] = fields[f]->text().toStdString();
    return texts;
}

void TFormProgrammSettings::ButtonOkClick() {
    // The dialog closes only when the logic accepts the texts.
    if (logic_->ButtonOkClick(fieldTexts()))
        accept();
}

void TFormProgrammSettings::ButtonApplyClick() {
    logic_->ButtonApplyClick(fieldTexts());
}

void TFormProgrammSettings::ButtonCancelClick() {
    logic_->ButtonCancelClick();
    // After the logic's cancel, the list shows the language the logic has selected again.
    ListBoxLanguages->setCurrentRow(logic_->SelectedLanguage());
}

// The logic's cancel runs before the dialog closes, whichever way rejection came.
void TFormProgrammSettings::reject() {
    ButtonCancelClick();
    QDialog::reject();
}
