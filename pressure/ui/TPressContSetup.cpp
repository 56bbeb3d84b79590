/*
 * Lays out one PID set's gain fields at fixed positions and keeps them in step with the set's
 * logic both ways. Typing in Kp, Ki or Kd copies the text into the logic's matching string and
 * calls Edited. SyncFromModel writes the logic's strings back without running that path.
 */
#include "pressure/ui/TPressContSetup.h"

#include "pressure/CPressContSetupLogic.h"
#include "pressure/CPressureControllerFormLogic.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

TPressContSetup::TPressContSetup(QWidget* owner, CPressContSetupLogic& logic) : QFrame(owner), logic_(logic) {
    setObjectName("PressContSetup");
    resize(240, 130);
    const int set = logic_.PidSet();
    // Rows start at 8 and step by 30: Kp at 8, Ki at 38, Kd at 68 and N at 98.
    int top = 8;
    auto row = [this, set, &top](QLabel*& label, QLineEdit*& edit, const char* caption, const char* name) {
        label = new QLabel(caption, this);
        label->setObjectName(QString("Label") + caption);
        label->setGeometry(10, top, 30, 24);
        edit = new QLineEdit(this);
        // Each name combines the field's name with the set number from PidSet.
        edit->setObjectName(QString::fromStdString(CPressureControllerFormLogic::GainFieldName(name, set)));
        edit->setGeometry(44, top, 120, 24);
        edit->setAutoFillBackground(true);
        top += 30;
    };
    row(Label1, EditKp, "Kp", "EditKp");
    row(Label2, EditKi, "Ki", "EditKi");
    row(Label3, EditKd, "Kd", "EditKd");
    row(Label4, EditN, "N", "EditN");
    Label4->hide();
    EditN->hide();
    connect(EditKp, &QLineEdit::textChanged, this, [this] { EditChange(EditKp, logic_.EditKp); });
    connect(EditKi, &QLineEdit::textChanged, this, [this] { EditChange(EditKi, logic_.EditKi); });
    connect(EditKd, &QLineEdit::textChanged, this, [this] { EditChange(EditKd, logic_.EditKd); });
    // The N text is not stored; an edit only calls Edited.
    connect(EditN, &QLineEdit::textChanged, this, [this] { logic_.Edited(); });
    SyncFromModel();
}

TPressContSetup::~TPressContSetup() = default;

void TPressContSetup::EditChange(QLineEdit* edit, std::string& text) {
    text = edit->text().toStdString();
    logic_.Edited();
}

void TPressContSetup::SyncFromModel() {
    const std::pair<QLineEdit*, const std::string*> edits[] = {
        {EditKp, &logic_.EditKp}, {EditKi, &logic_.EditKi}, {EditKd, &logic_.EditKd}};
    for (const auto& [edit, text] : edits) {
        // Unchanged fields are skipped, so the cursor in a field the user is typing in is not
        // reset.
        if (edit->text().toStdString() == *text)
            continue;
        // Signals are blocked so that writing the text does not run EditChange and count as an
        // edit.
        const QSignalBlocker quiet(edit);
        edit->setText(QString::fromStdString(*text));
    }
}
