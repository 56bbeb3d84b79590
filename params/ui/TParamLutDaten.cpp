/*
 * Builds the LUT page's widgets in code and binds them to CParamLutDatenLogic. Selecting a row in
 * the device list, ticking a row, the four table buttons, the file button and the upload button
 * all call into the logic and then call SyncFromModel. SyncFromModel writes the logic's lists,
 * selections, enabled flags and progress back into the widgets. A selection in the file's table
 * list only stores its index. The copy dialog reaches the logic as the AskCopySlot callback, so
 * the logic can ask for a target slot without knowing the form. Signal blockers keep
 * SyncFromModel's own widget updates from calling back into the logic.
 */
#include "params/ui/TParamLutDaten.h"

#include "correction/ui/TLUTCopyForm.h"
#include "foundation/ErrorOrigin.h"
#include "foundation/LetEventsRun.h"
#include "foundation/SLanguageManager.h"
#include "params/ui/RunHandler.h"

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>

namespace {

// Converts the logic's std::string texts for the widgets; fromStdString reads them as UTF-8.
QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

// The base receives a factory that makes this page's CParamLutDatenLogic bound to the view, which
// is what lets logic() cast Logic() down to that type.
TParamLutDaten::TParamLutDaten(QWidget* owner)
    : TParamBaseOption(owner,
                       [](IParamPageView& view) { return std::make_unique<CParamLutDatenLogic>(view); }) {
    setObjectName("ParamLutDaten");
    // Every button acts at once: no Apply group, and the whole page for the two lists.
    GroupBox3->hide();
    Shape2->hide();
    PageArea->hide();

    gboLookupActivate = new QGroupBox(Panel2);
    gboLookupActivate->setObjectName("gboLookupActivate");
    gboLookupActivate->setGeometry(6, 2, 336, 238);
    clbLookupActivateDeviceLUT = new QListWidget(gboLookupActivate);
    clbLookupActivateDeviceLUT->setObjectName("clbLookupActivateDeviceLUT");
    clbLookupActivateDeviceLUT->setGeometry(8, 20, 216, 210);
    // A row selection moves the logic's selection and resyncs at once, so the button enable states
    // follow the selected table; unlike check clicks, it is not wrapped in RunHandler.
    connect(clbLookupActivateDeviceLUT, &QListWidget::currentRowChanged, this, [this](int row) {
        logic().SelectEntry(row);
        SyncFromModel();
    });
    // itemChanged fires when the user ticks or unticks a row; the row is looked up from the item
    // and passed to OnClickCheck. The resync afterwards writes back the check marks the logic
    // holds, so a tick the logic does not take over is reset.
    connect(clbLookupActivateDeviceLUT, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        const int row = clbLookupActivateDeviceLUT->row(item);
        RunHandler(ClassNameOf(*this), [this, row] { logic().OnClickCheck(row); });
        SyncFromModel();
    });
    // Makes a 98 by 28 button in the right column at x 230 whose click runs the given logic member
    // through run; the callers step y by 34, from 20 to 122.
    auto button = [this](const char* name, int y, void (CParamLutDatenLogic::*handler)()) {
        auto* b = new QPushButton(gboLookupActivate);
        b->setObjectName(name);
        b->setGeometry(230, y, 98, 28);
        connect(b, &QPushButton::clicked, this, [this, handler] { run(handler); });
        return b;
    };
    btnLookupActivate = button("btnLookupActivate", 20, &CParamLutDatenLogic::btnLookupActivateClick);
    btnLookupDelete = button("btnLookupDelete", 54, &CParamLutDatenLogic::btnLookupDeleteClick);
    btnCopie = button("btnCopie", 88, &CParamLutDatenLogic::btnCopieClick);
    btnRename = button("btnRename", 122, &CParamLutDatenLogic::btnRenameClick);

    gpbCalibDat = new QGroupBox(Panel2);
    gpbCalibDat->setObjectName("gpbCalibDat");
    gpbCalibDat->setGeometry(348, 2, 340, 238);
    JvFilenameEdit1 = new QLineEdit(gpbCalibDat);
    JvFilenameEdit1->setObjectName("JvFilenameEdit1");
    JvFilenameEdit1->setGeometry(8, 20, 294, 24);
    // Filled through its dialog only.
    JvFilenameEdit1->setReadOnly(true);
    JvFilenameButton = new QToolButton(gpbCalibDat);
    JvFilenameButton->setObjectName("JvFilenameButton");
    JvFilenameButton->setText("...");
    JvFilenameButton->setGeometry(304, 20, 28, 24);
    connect(JvFilenameButton, &QToolButton::clicked, this, [this] { run(&CParamLutDatenLogic::ChooseFile); });
    lstCalibDat = new QListWidget(gpbCalibDat);
    lstCalibDat->setObjectName("lstCalibDat");
    lstCalibDat->setGeometry(8, 50, 324, 146);
    // A table choice only stores its row in the logic, with no resync, so nothing else on the page
    // changes with it.
    connect(lstCalibDat, &QListWidget::currentRowChanged, this,
            [this](int row) { logic().lstItemIndex = row; });
    btnUpload = new QPushButton(gpbCalibDat);
    btnUpload->setObjectName("btnUpload");
    btnUpload->setGeometry(8, 202, 130, 28);
    connect(btnUpload, &QPushButton::clicked, this, [this] { run(&CParamLutDatenLogic::btnUploadClick); });

    AdvSmoothProgressBar1 = new QProgressBar(Panel2);
    AdvSmoothProgressBar1->setObjectName("AdvSmoothProgressBar1");
    AdvSmoothProgressBar1->setGeometry(6, 246, 682, 22);

    // Called by the logic to ask for a copy target: returns the slot picked in TLUTCopyForm, or
    // nullopt when ShowModal returned anything but 1. The form is placed 400 by 160 pixels from
    // the main window's top-left corner.
    logic().AskCopySlot = [this]() -> std::optional<int> {
        int result = 0;
        int slot = -1;
        {
            // The form lives only in this block, so it is destroyed before the main window is
            // repainted below.
            TLUTCopyForm form(this);
            if (QWidget* main = window())
                form.move(main->geometry().topLeft() + QPoint(400, 160));
            result = form.ShowModal();
            slot = form.GetSelectedSlot();
        }
        // The copy that follows holds this thread for seconds: the page is painted where the dialog
        // was before it starts.
        if (QWidget* main = window())
            main->repaint();
        LetEventsRun();
        if (result != 1)
            return std::nullopt;
        return slot;
    };

    // Texts first, then the logic's starting state; both need every widget built above.
    UpdateLanguage();
    SyncFromModel();
}

TParamLutDaten::~TParamLutDaten() = default;

void TParamLutDaten::ShowPage() {
    logic().ShowPage();
}

// Shared path for the buttons: the member pointer is called on the logic inside RunHandler with
// this class's name, then the page resyncs whatever the handler changed.
void TParamLutDaten::run(void (CParamLutDatenLogic::*handler)()) {
    RunHandler(ClassNameOf(*this), [this, handler] { (logic().*handler)(); });
    SyncFromModel();
}

void TParamLutDaten::UpdateLanguage() {
    gpbCalibDat->setTitle(qs(GetText(879)));
    gboLookupActivate->setTitle(qs(GetText(880)));
    btnRename->setText(qs(GetText(881)));
    btnLookupDelete->setText(qs(GetText(406)));
    btnCopie->setText(qs(GetText(882)));
    btnLookupActivate->setText(qs(GetText(883)));
    btnUpload->setText(qs(GetText(884)));
    BtnApply->setText(qs(GetText(320)));
}

void TParamLutDaten::SyncFromModel() {
    TParamBaseOption::SyncFromModel();
    CParamLutDatenLogic& model = logic();
    bool listChanged = false;
    {
        const QSignalBlocker quiet(clbLookupActivateDeviceLUT);
        // Items change in place: this runs also from the list's own signals.
        const int count = static_cast<int>(model.clbLookupActivateDeviceLUT.size());
        // The check list is rebuilt only when the entry count differs. With the same count, the
        // items are kept and only text, check state and current row are written, each only when it
        // differs. Example: three entries shown and three in the model, with the second newly
        // checked, sets just that check state and listChanged.
        if (clbLookupActivateDeviceLUT->count() != count) {
            clbLookupActivateDeviceLUT->clear();
            for (int i = 0; i < count; ++i) {
                auto* item = new QListWidgetItem(clbLookupActivateDeviceLUT);
                // New items get the user-checkable flag, so the user can tick them and itemChanged
                // reaches OnClickCheck.
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            }
            listChanged = true;
        }
        for (int i = 0; i < count; ++i) {
            const auto& entry = model.clbLookupActivateDeviceLUT[static_cast<std::size_t>(i)];
            QListWidgetItem* item = clbLookupActivateDeviceLUT->item(i);
            if (item->text() != qs(entry.text)) {
                item->setText(qs(entry.text));
                listChanged = true;
            }
            const Qt::CheckState mark = entry.checked ? Qt::Checked : Qt::Unchecked;
            if (item->checkState() != mark) {
                item->setCheckState(mark);
                listChanged = true;
            }
        }
        // Qt takes a current row of -1 as no selection.
        if (clbLookupActivateDeviceLUT->currentRow() != model.clbItemIndex) {
            clbLookupActivateDeviceLUT->setCurrentRow(model.clbItemIndex);
            listChanged = true;
        }
    }
    // The list view draws a row's change only once it has laid its rows out, and it may hold that
    // layout back until an event asks for it (the pointer over the list): the entries an operation
    // leaves behind were seen staying as they were before it. They are laid out and drawn here, so
    // that the list shows them the moment the operation ends, without waiting for an event.
    if (listChanged && clbLookupActivateDeviceLUT->isVisible()) {
        clbLookupActivateDeviceLUT->doItemsLayout();
        clbLookupActivateDeviceLUT->repaint();
    }
    {
        const QSignalBlocker quiet(lstCalibDat);
        QStringList texts;
        for (const auto& table : model.lstCalibDat)
            texts << qs(table.text);
        QStringList shown;
        for (int i = 0; i < lstCalibDat->count(); ++i)
            shown << lstCalibDat->item(i)->text();
        // The table list is compared as a whole and replaced only when the count or any text
        // differs, so an unchanged list keeps its scroll position. clear() drops the current row,
        // which the next lines set again from lstItemIndex.
        if (shown != texts) {
            lstCalibDat->clear();
            lstCalibDat->addItems(texts);
        }
        if (lstCalibDat->currentRow() != model.lstItemIndex)
            lstCalibDat->setCurrentRow(model.lstItemIndex);
    }
    JvFilenameEdit1->setText(qs(model.JvFilenameEdit1));
    btnLookupActivate->setEnabled(model.btnLookupActivateEnabled);
    btnLookupDelete->setEnabled(model.btnLookupDeleteEnabled);
    btnCopie->setEnabled(model.btnCopieEnabled);
    btnRename->setEnabled(model.btnRenameEnabled);
    btnUpload->setEnabled(model.UploadUsable());
    // QProgressBar ignores a value outside its range, so the position is clamped: with ProgressMax
    // 10 and ProgressPos 12 the bar shows full instead of keeping its old value.
    AdvSmoothProgressBar1->setRange(0, model.ProgressMax);
    AdvSmoothProgressBar1->setValue(std::min(model.ProgressPos, model.ProgressMax));
    // The progress shows while a table is written, between the requests.
    if (model.ProgressPos > 0)
        AdvSmoothProgressBar1->repaint();
}
