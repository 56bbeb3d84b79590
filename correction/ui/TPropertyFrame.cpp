/*
 * Lays out one property row's controls in a line and hands them to a CPropertyRow, which keeps the
 * row's state and logic. The frame gives the row itself as an IPropertyRowFrame. The row calls
 * ShowControls to push its state into the controls, and SendToParent or PostToParent to report;
 * both end in the WindowMessage signal. The controls' signals and the event filter on the check
 * picture and the edit box forward the user's actions to the row.
 */
#include "correction/ui/TPropertyFrame.h"

#include "Justierung/TListRowElement.h"
#include "platform/Folders.h"
#include "platform/Trace.h"

#include <QBitmap>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>

namespace {

// The check mark is drawn on a plain ground; the ground colour (bottom-left pixel) is see-through.
QPixmap checkMark() {
    const std::filesystem::path path = platform::resourcesFolder() / "Images" / "check.bmp";
    QImage image(QString::fromStdString(path.string()));
    // A missing or unreadable file only leaves the check label without a picture; the row is still
    // built.
    if (image.isNull()) {
        platform::trace("TPropertyFrame: cannot load " + path.string());
        return {};
    }
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setMask(QBitmap::fromImage(image.createMaskFromColor(image.pixel(0, image.height() - 1))));
    return pixmap;
}

} // namespace

TPropertyFrame::TPropertyFrame(QWidget* owner, TListRowElement* definition, const std::string& key)
    : QFrame(owner) {
    resize(468, 22);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 0, 2, 0);
    PropName = new QLabel(this);
    PropEingabe = new QCheckBox(this);
    PropVorgabe = new QCheckBox(this);
    // The default is taken by clicking the check picture, which the event filter turns into the
    // same VorgabeClicked call.
    PropVorgabe->setVisible(false);
    PropEdit1 = new QLineEdit(this);
    PropComboBox = new QComboBox(this);
    PropComboBox->setEditable(false);
    PropUnit = new QLabel(this);
    PropCheck = new QLabel(this);
    PropCheck->setPixmap(checkMark());
    PropCheck->installEventFilter(this);
    layout->addWidget(PropName, 1);
    layout->addWidget(PropEingabe);
    layout->addWidget(PropVorgabe);
    layout->addWidget(PropEdit1);
    layout->addWidget(PropComboBox);
    layout->addWidget(PropUnit);
    layout->addWidget(PropCheck);

    IPropertyRowFrame& frame = *this;
    row_ = std::make_unique<CPropertyRow>(frame, *definition, key);
    // This call comes before the connections below, so filling the controls from the row's initial
    // state sends none of their signals to the row.
    ShowControls(*row_);

    // Setting the controls fires some of these too; the row ignores them while its events are off.
    connect(PropEingabe, &QCheckBox::toggled, this, [this](bool checked) { row_->EingabeClicked(checked); });
    connect(PropVorgabe, &QCheckBox::clicked, this, [this] { row_->VorgabeClicked(); });
    connect(PropComboBox, &QComboBox::currentIndexChanged, this,
            [this](int index) { row_->ComboChange(index); });
    // textEdited, not textChanged: only typing reaches the row, and the setText in ShowControls
    // does not.
    connect(PropEdit1, &QLineEdit::textEdited, this,
            [this](const QString& text) { row_->EditChanged(text.toStdString()); });
    PropEdit1->installEventFilter(this);
}

TPropertyFrame::~TPropertyFrame() = default;

void TPropertyFrame::UpdateControls() {
    row_->UpdateControls();
}

void TPropertyFrame::ShowControls(const CPropertyRow& row) {
    PropName->setText(QString::fromStdString(row.NameText()));
    PropUnit->setText(QString::fromStdString(row.UnitText()));
    PropEingabe->setChecked(row.EingabeChecked());
    PropVorgabe->setChecked(row.VorgabeChecked());
    PropVorgabe->setEnabled(row.VorgabeEnabled());
    PropComboBox->clear();
    for (const std::string& item : row.ComboItems())
        PropComboBox->addItem(QString::fromStdString(item));
    // A ComboIndex of -1 leaves no item selected.
    PropComboBox->setCurrentIndex(row.ComboIndex());
    PropEdit1->setText(QString::fromStdString(row.EditText()));
    PropComboBox->setEnabled(row.ValueEnabled());
    PropEdit1->setEnabled(row.ValueEnabled());
    // Exactly one of the combo box and the edit box shows the value, chosen by IsChoice. Both are
    // hidden when the value is not visible, and so are the unit and the check picture.
    PropComboBox->setVisible(row.IsChoice() && row.ValueVisible());
    PropEdit1->setVisible(!row.IsChoice() && row.ValueVisible());
    PropUnit->setVisible(row.ValueVisible());
    PropCheck->setVisible(row.ValueVisible());
    PropCheck->setToolTip(QString::fromStdString(row.CheckHint()));
}

void TPropertyFrame::SendToParent(int message, int wparam, const TMsgLookupProperty* record) {
    emit WindowMessage(message, wparam, record);
}

void TPropertyFrame::PostToParent(int message, int wparam) {
    // Queued on the frame: a frame destroyed before the event loop runs sends nothing.
    QMetaObject::invokeMethod(
        this, [this, message, wparam] { emit WindowMessage(message, wparam, nullptr); },
        Qt::QueuedConnection);
}

bool TPropertyFrame::eventFilter(QObject* watched, QEvent* event) {
    // A left-button release on the check picture counts as a click on the hidden default box, and
    // the event stops here.
    if (watched == PropCheck && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        row_->VorgabeClicked();
        return true;
    }
    if (watched == PropEdit1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return and Enter both reach the row as key code 13. The key is swallowed only when the
        // row reports that it handled it; otherwise the edit box gets it as usual.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && row_->OnKeyDown(13))
            return true;
    }
    return QFrame::eventFilter(watched, event);
}
