/*
 * Builds the firmware update dialog and ties it to its CFirmwareUpdateLogic. It has two stacked
 * pages, Express at index 0 and Expert at index 1, which the mode radio buttons switch between,
 * and one update button per mode in the same place. Each show by code reloads the texts, then asks
 * the logic to load the update folder before the memo, the instrument labels and the image grid
 * are filled from it. Update clicks go to the logic, which reports back through the
 * IFirmwareUpdateView methods at the end. Closing asks the logic first and returns its result
 * instead of the one requested.
 */
#include "params/ui/TFormFirmwareUpdate.h"

#include "foundation/SLanguageManager.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMessageBox>
#include <QPalette>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTextCursor>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

QString text(int number) {
    return qs(GetText(number));
}

// The caption of the firmware group on the Express page.
constexpr int kTextFirmwareChoice = 1772;

// The pages' sky-blue ground.
const QColor kPageColour(166, 202, 240);

QLabel* label(QWidget* parent, const char* name) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    return l;
}

QPlainTextEdit* memo(QWidget* parent, const char* name) {
    auto* m = new QPlainTextEdit(parent);
    m->setObjectName(name);
    m->setReadOnly(true);
    return m;
}

// Auto-fill makes the widget paint its palette's Window colour itself; without it the page would
// be transparent and the sky blue would not show.
QWidget* page(QWidget* parent, const char* name) {
    auto* p = new QWidget(parent);
    p->setObjectName(name);
    p->setAutoFillBackground(true);
    QPalette palette = p->palette();
    palette.setColor(QPalette::Window, kPageColour);
    p->setPalette(palette);
    return p;
}

// The caption / value label pairs of a page, one per row.
void addPairs(QGridLayout* grid, int firstRow, std::initializer_list<std::pair<QLabel*, QLabel*>> pairs) {
    int row = firstRow;
    // Rows follow the list order: page 1's four pairs from row 2 fill rows 2 to 5, with the first
    // of each pair in column 0 and the second in column 1, the column the page stretches.
    for (const auto& [caption, value] : pairs) {
        grid->addWidget(caption, row, 0);
        grid->addWidget(value, row, 1);
        ++row;
    }
}

} // namespace

// logic_ is built in the initializer list with this dialog as its view, before the body creates
// any widget, so every widget pointer is still null while the logic's constructor runs.
TFormFirmwareUpdate::TFormFirmwareUpdate(QWidget* owner, std::string updateLocation,
                                         std::function<void()> showConnectionTab,
                                         CFirmwareUpdateLogic::Options options)
    : QDialog(owner, Qt::Tool), updateLocation_(std::move(updateLocation)),
      showConnectionTab_(std::move(showConnectionTab)), logic_(*this, std::move(options)) {
    setObjectName(CFirmwareUpdateLogic::kWindowName);
    setModal(true);
    resize(480, 408);
    auto* layout = new QVBoxLayout(this);

    GroupBoxFirmware = new QGroupBox(this);
    GroupBoxFirmware->setObjectName("GroupBoxFirmware");
    auto* firmwareLayout = new QVBoxLayout(GroupBoxFirmware);
    PageList = new QStackedWidget(GroupBoxFirmware);
    PageList->setObjectName("PageList");
    firmwareLayout->addWidget(PageList);

    // Pages are added in this order, so Page1 is index 0 and Page2 is index 1, the same numbers
    // the mode buttons carry and rgpModusClick compares with currentIndex.
    Page1 = page(PageList, "Page1");
    auto* page1 = new QGridLayout(Page1);
    LabelHeaderLine = label(Page1, "LabelHeaderLine");
    mmoUpdateInfo = memo(Page1, "mmoUpdateInfo");
    lblExAktSW = label(Page1, "lblExAktSW");
    lblExAktSW2 = label(Page1, "lblExAktSW2");
    lblSNr2 = label(Page1, "lblSNr2");
    lblSNr = label(Page1, "lblSNr");
    lblModBusAdr2 = label(Page1, "lblModBusAdr2");
    lblModBusAdr = label(Page1, "lblModBusAdr");
    lblExSWTarvo = label(Page1, "lblExSWTarvo");
    lblSWTarvo = label(Page1, "lblSWTarvo");
    page1->addWidget(LabelHeaderLine, 0, 0, 1, 2);
    page1->addWidget(mmoUpdateInfo, 1, 0, 1, 2);
    addPairs(page1, 2,
             {{lblExAktSW, lblExAktSW2},
              {lblSNr2, lblSNr},
              {lblModBusAdr2, lblModBusAdr},
              {lblExSWTarvo, lblSWTarvo}});
    page1->setColumnStretch(1, 1);
    PageList->addWidget(Page1);

    Page2 = page(PageList, "Page2");
    auto* page2 = new QGridLayout(Page2);
    Label1 = label(Page2, "Label1");
    JvMemo1 = memo(Page2, "JvMemo1");
    JvMemo1->setMaximumHeight(48);
    // The grid has zero rows until FormShow adds one per image, and three columns whose headers
    // UpdateLanguage sets; SelectedGridRow reads the whole-row single selection as the Expert
    // choice.
    StringGridUpdateList = new QTableWidget(0, 3, Page2);
    StringGridUpdateList->horizontalHeader()->setHighlightSections(false);
    StringGridUpdateList->verticalHeader()->setHighlightSections(false);
    StringGridUpdateList->setObjectName("StringGridUpdateList");
    StringGridUpdateList->setColumnWidth(0, 32);
    StringGridUpdateList->setColumnWidth(1, 253);
    StringGridUpdateList->setColumnWidth(2, 65);
    StringGridUpdateList->verticalHeader()->hide();
    StringGridUpdateList->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGridUpdateList->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGridUpdateList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGridUpdateList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    LabelSNPage2 = label(Page2, "LabelSNPage2");
    LabelSNContentPage2 = label(Page2, "LabelSNContentPage2");
    LabelModbusAddressPage2 = label(Page2, "LabelModbusAddressPage2");
    LabelModbusAddrContentPage2 = label(Page2, "LabelModbusAddrContentPage2");
    LabelFWPage2 = label(Page2, "LabelFWPage2");
    LabelFWContentPage2 = label(Page2, "LabelFWContentPage2");
    page2->addWidget(Label1, 0, 0, 1, 2);
    page2->addWidget(JvMemo1, 1, 0, 1, 2);
    page2->addWidget(StringGridUpdateList, 2, 0, 1, 2);
    addPairs(page2, 3,
             {{LabelSNPage2, LabelSNContentPage2},
              {LabelModbusAddressPage2, LabelModbusAddrContentPage2},
              {LabelFWPage2, LabelFWContentPage2}});
    page2->setColumnStretch(1, 1);
    PageList->addWidget(Page2);
    // Stretch 3 here against 2 for the status group splits any extra height three to two.
    layout->addWidget(GroupBoxFirmware, 3);

    auto* controls = new QHBoxLayout;
    rgpModus = new QGroupBox(this);
    rgpModus->setObjectName("rgpModus");
    auto* modes = new QHBoxLayout(rgpModus);
    rgpModusExpress = new QRadioButton(rgpModus);
    rgpModusExpress->setObjectName("rgpModusExpress");
    rgpModusExpert = new QRadioButton(rgpModus);
    rgpModusExpert->setObjectName("rgpModusExpert");
    modes->addWidget(rgpModusExpress);
    modes->addWidget(rgpModusExpert);
    auto* modeGroup = new QButtonGroup(rgpModus);
    // Ids 0 and 1 are the page indices. idClicked comes only from a user click, so when FormShow
    // checks Express by code, rgpModusClick does not run.
    modeGroup->addButton(rgpModusExpress, 0);
    modeGroup->addButton(rgpModusExpert, 1);
    connect(modeGroup, &QButtonGroup::idClicked, this, [this](int) { rgpModusClick(); });
    controls->addWidget(rgpModus, 1);
    // Both buttons sit in one place; only the one of the mode shows.
    btnExUpdate = new QPushButton(this);
    btnExUpdate->setObjectName("btnExUpdate");
    btnExpertUpdate = new QPushButton(qs("Update"), this);
    btnExpertUpdate->setObjectName("btnExpertUpdate");
    controls->addWidget(btnExUpdate);
    controls->addWidget(btnExpertUpdate);
    connect(btnExUpdate, &QPushButton::clicked, this, [this] { btnExUpdateClick(); });
    connect(btnExpertUpdate, &QPushButton::clicked, this, [this] { btnExpertUpdateClick(); });
    layout->addLayout(controls);

    GroupBoxStatus = new QGroupBox(this);
    GroupBoxStatus->setObjectName("GroupBoxStatus");
    auto* status = new QVBoxLayout(GroupBoxStatus);
    mmoUpdate = memo(GroupBoxStatus, "mmoUpdate");
    mmoUpdate->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    PgbUpdate = new QProgressBar(GroupBoxStatus);
    PgbUpdate->setObjectName("PgbUpdate");
    // The range stays 0 to 100 until the logic sets its own maximum through SetProgressMaximum.
    PgbUpdate->setRange(0, 100);
    PgbUpdate->setValue(0);
    status->addWidget(mmoUpdate);
    status->addWidget(PgbUpdate);
    layout->addWidget(GroupBoxStatus, 2);

    // Centres the dialog on the owner's frame. With the owner's centre at (800, 500) and the 480
    // by 408 rect, whose centre is (239, 203), the top-left lands at (561, 297).
    if (owner) {
        const QRect frame = owner->frameGeometry();
        move(frame.center() - rect().center());
    }
}

// The Expert page's three captions copy the Express page's, so both pages read the same.
void TFormFirmwareUpdate::UpdateLanguage() {
    rgpModus->setTitle(text(866));
    rgpModusExpress->setText(text(872));
    rgpModusExpert->setText(text(873));
    lblSNr2->setText(text(25));
    lblModBusAdr2->setText(text(874));
    lblExSWTarvo->setText(text(875));
    lblExAktSW->setText(text(876));
    btnExUpdate->setText(text(877));
    LabelSNPage2->setText(lblSNr2->text());
    LabelModbusAddressPage2->setText(lblModBusAdr2->text());
    LabelFWPage2->setText(lblExSWTarvo->text());
    setWindowTitle(text(878));
    // Dropping every row here means the image list must be filled after this call, which is why
    // FormShow calls it before filling.
    StringGridUpdateList->setRowCount(0);
    StringGridUpdateList->setHorizontalHeaderLabels({text(861), text(862), text(863)});
    // The size column is as wide as its heading in the language, at least its design width.
    QHeaderView* header = StringGridUpdateList->horizontalHeader();
    // For example, a hint of 80 gives 80, and a hint of 50 stays at 65.
    header->resizeSection(2, std::max(65, header->sectionSizeHint(2)));
    GroupBoxStatus->setTitle(text(893));
    // The Express page's caption names the choice; the Expert page takes its own on the change.
    GroupBoxFirmware->setTitle(PageList->currentIndex() == 1 ? text(893) : text(kTextFirmwareChoice));
    LabelHeaderLine->setText(text(554));
    Label1->setText(LabelHeaderLine->text());
    JvMemo1->clear();
    JvMemo1->appendPlainText(text(904));
}

void TFormFirmwareUpdate::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Only a show by code reloads the form, so a restore leaves it as it was.
    if (!event->spontaneous())
        FormShow();
}

void TFormFirmwareUpdate::FormShow() {
    // Starts on the Express page with only the Express button shown, whatever page was shown
    // before.
    UpdateLanguage();
    rgpModus->setVisible(true);
    PageList->setCurrentIndex(0);
    rgpModusExpress->setChecked(true);
    btnExUpdate->setVisible(true);
    btnExpertUpdate->setVisible(false);

    // The logic's FormShow gets the folder here; every read below (info lines, instrument, images,
    // chosen version, button state) must come after it.
    logic_.FormShow(updateLocation_);
    mmoUpdateInfo->clear();
    for (const std::string& line : logic_.InfoLines())
        mmoUpdateInfo->appendPlainText(qs(line));
    // Appending leaves the cursor at the end; moving it to the start shows the memo from its first
    // line.
    mmoUpdateInfo->moveCursor(QTextCursor::Start);
    ShowInstrument(logic_.ModbusAddress(), logic_.SerialNumber(), logic_.FirmwareVersion());
    mmoUpdate->clear();

    const CFirmwareImageList& images = logic_.Images();
    // Grid row i is image i, and GridRow gives its three cells in column order; SelectedGridRow
    // adds 1 to map a selected row back.
    StringGridUpdateList->setRowCount(images.Count());
    for (int i = 0; i < images.Count(); ++i) {
        const auto row = images.GridRow(i);
        for (int column = 0; column < 3; ++column)
            StringGridUpdateList->setItem(i, column,
                                          new QTableWidgetItem(qs(row[static_cast<std::size_t>(column)])));
    }
    lblExAktSW2->setText(qs(logic_.ChosenVersionText()));
    btnExUpdate->setEnabled(logic_.UpdateButtonsEnabled());
    btnExpertUpdate->setEnabled(logic_.UpdateButtonsEnabled());
}

void TFormFirmwareUpdate::rgpModusClick() {
    const int mode = rgpModusExpert->isChecked() ? 1 : 0;
    // Nothing changes when the checked mode is the page already shown, for example a click on
    // Express while page 0 is up.
    if (mode == PageList->currentIndex())
        return;
    // The outgoing page is disabled and the incoming one enabled, so only the shown page takes
    // input; the caption is set before the switch.
    PageList->currentWidget()->setEnabled(false);
    PageListChanging(mode);
    PageList->setCurrentIndex(mode);
    PageList->currentWidget()->setEnabled(true);
    btnExUpdate->setVisible(mode == 0);
    btnExpertUpdate->setVisible(mode == 1);
}

void TFormFirmwareUpdate::PageListChanging(int newIndex) {
    // Expert gets text 893. Going back to Express leaves the caption empty until UpdateLanguage
    // sets the choice caption again.
    GroupBoxFirmware->setTitle(newIndex == 1 ? text(893) : QString());
}

int TFormFirmwareUpdate::SelectedGridRow() const {
    const QModelIndexList rows = StringGridUpdateList->selectionModel()->selectedRows();
    // Whole-row single selection puts at most one row in the list. A selected third row gives 3,
    // and no selection gives 0.
    return rows.isEmpty() ? 0 : rows.first().row() + 1;
}

void TFormFirmwareUpdate::btnExUpdateClick() {
    logic_.btnExUpdateClick();
}

void TFormFirmwareUpdate::btnExpertUpdateClick() {
    logic_.btnExpertUpdateClick(SelectedGridRow());
}

void TFormFirmwareUpdate::done(int) {
    // Escape, the title-bar close and reject all reach this point through QDialog. While
    // FormCloseQuery refuses, the dialog stays open, and ModalResult replaces the requested
    // result.
    if (!logic_.FormCloseQuery())
        return;
    QDialog::done(logic_.ModalResult());
}

// ------------------------------------------------------------------------------------------------
// IFirmwareUpdateView

void TFormFirmwareUpdate::ClearStatusLines() {
    mmoUpdate->clear();
}

void TFormFirmwareUpdate::AddStatusLine(const std::string& line) {
    mmoUpdate->appendPlainText(qs(line));
}

void TFormFirmwareUpdate::SetProgressMaximum(int maximum) {
    PgbUpdate->setMaximum(maximum);
}

void TFormFirmwareUpdate::SetProgressPosition(int position) {
    PgbUpdate->setValue(position);
}

void TFormFirmwareUpdate::RepaintProgress() {
    // repaint paints at once instead of scheduling a paint, so the bar shows the new position
    // before control returns to the event loop.
    PgbUpdate->repaint();
}

void TFormFirmwareUpdate::SetExpressButtonEnabled(bool enabled) {
    btnExUpdate->setEnabled(enabled);
}

void TFormFirmwareUpdate::SetExpertButtonEnabled(bool enabled) {
    btnExpertUpdate->setEnabled(enabled);
}

void TFormFirmwareUpdate::BringToView() {
    raise();
    activateWindow();
}

void TFormFirmwareUpdate::Repaint() {
    repaint();
}

void TFormFirmwareUpdate::ShowInstrument(const std::string& address, const std::string& serialNumber,
                                         const std::string& firmwareVersion) {
    // Each value goes to the Express label and is copied to its Expert twin, so both pages show
    // the same instrument.
    lblSWTarvo->setText(qs(firmwareVersion));
    LabelFWContentPage2->setText(lblSWTarvo->text());
    lblSNr->setText(qs(serialNumber));
    LabelSNContentPage2->setText(lblSNr->text());
    lblModBusAdr->setText(qs(address));
    LabelModbusAddrContentPage2->setText(lblModBusAdr->text());
}

void TFormFirmwareUpdate::ShowConnectionTab() {
    if (showConnectionTab_)
        showConnectionTab_();
}

void TFormFirmwareUpdate::ShowUpdateRunning(const std::string& text, const std::string& caption) {
    // One such box at a time: a second close while it is shown finds it there.
    if (QMessageBox* shown = findChild<QMessageBox*>("UpdateRunningBox"); shown && shown->isVisible()) {
        shown->raise();
        return;
    }
    // The box is parented to the dialog, so findChild finds it by object name. It is deleted on
    // close, so once it has been dismissed the next call builds a new one.
    auto* box = new QMessageBox(QMessageBox::Warning, qs(caption), qs(text), QMessageBox::Ok, this);
    box->setObjectName("UpdateRunningBox");
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

int ShowFirmwareUpdateDialog(QWidget* owner, const std::string& updateLocation,
                             std::function<void()> showConnectionTab,
                             std::vector<CInterfaceSettings>* searchPorts) {
    // The dialog lives in this stack frame. The ports are read after exec returns and before the
    // dialog, with the logic inside it, is destroyed.
    TFormFirmwareUpdate dialog(owner, updateLocation, std::move(showConnectionTab));
    const int result = dialog.exec();
    if (searchPorts)
        *searchPorts = dialog.Logic().PortsToSearch();
    return result;
}
