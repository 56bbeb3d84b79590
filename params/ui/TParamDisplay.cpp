/*
 * Builds the display page's controls inside the base page's PageArea and keeps them in step with
 * CParamDisplayLogic. The two check boxes and the three editable lists write into the logic and
 * mark the page dirty, while SyncFromModel writes the logic's state back with signals blocked so
 * nothing loops back into the logic. Each list's state is kept as an entry index plus a flag for
 * typed text that matches no entry. Focus entering or leaving a list swaps the display picture,
 * and UpdateLanguage both retitles the controls and resyncs, since the list entries are translated
 * texts.
 */
#include "params/ui/TParamDisplay.h"

#include "foundation/SLanguageManager.h"
#include "params/ui/RunHandler.h"
#include "platform/Folders.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>

#include <stdexcept>

namespace {

// Converts a std::string, read as UTF-8, to a QString.
QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

TParamDisplay::TParamDisplay(QWidget* owner)
    : TParamBaseOption(owner,
                       [](IParamPageView& view) { return std::make_unique<CParamDisplayLogic>(view); }) {
    setObjectName("ParamDisplay");
    BtnUndo->hide();

    GroupBoxMain = new QGroupBox("Display", PageArea);
    GroupBoxMain->setObjectName("GroupBoxMain");
    GroupBoxMain->setGeometry(6, 4, 456, 206);

    CheckBoxValue4Digits = new QCheckBox("Messwert 4-Digit", GroupBoxMain);
    CheckBoxValue4Digits->setObjectName("CheckBoxValue4Digits");
    CheckBoxValue4Digits->setGeometry(10, 22, 210, 22);
    CheckBoxRotation = new QCheckBox(QString::fromUtf8("Display um 180° drehen"), GroupBoxMain);
    CheckBoxRotation->setObjectName("CheckBoxRotation");
    CheckBoxRotation->setGeometry(230, 22, 220, 22);
    // Either box writes both states, so a click on one also takes the other's current state.
    // clicked fires only on user clicks, not on setChecked in SyncFromModel, so a sync never marks
    // the page dirty.
    for (QCheckBox* box : {CheckBoxValue4Digits, CheckBoxRotation})
        connect(box, &QCheckBox::clicked, this, [this] {
            logic().Value4Digits = CheckBoxValue4Digits->isChecked();
            logic().Rotation = CheckBoxRotation->isChecked();
            SetDirty();
        });

    LabelDispaly = new QLabel("Display Inhalt", GroupBoxMain);
    LabelDispaly->setObjectName("LabelDispaly");
    LabelDispaly->setGeometry(10, 50, 200, 20);
    ImageDisplay = new QLabel(GroupBoxMain);
    ImageDisplay->setObjectName("ImageDisplay");
    ImageDisplay->setGeometry(10, 72, 200, 120);
    ImageDisplay->setScaledContents(true);
    // The plain picture is set only when it loads; unlike ShowDisplayPicture, the constructor does
    // not throw on a missing file.
    const QPixmap plain(qs(PictureFile(0)));
    if (!plain.isNull())
        ImageDisplay->setPixmap(plain);

    static const char* const labelNames[] = {"LabelColumn1", "LabelColumn2", "LabelColumn3"};
    static const char* const comboNames[] = {"ComboBoxColumn1", "ComboBoxColumn2", "ComboBoxColumn3"};
    // Rows sit 38 pixels apart at y = 80 + 38*i, that is 80, 118 and 156.
    for (int i = 0; i < 3; ++i) {
        QLabel* label = new QLabel(QString("Zeile %1").arg(i + 1), GroupBoxMain);
        label->setObjectName(labelNames[i]);
        label->setGeometry(225, 80 + 38 * i, 70, 24);
        LabelColumn[static_cast<std::size_t>(i)] = label;
        QComboBox* combo = new QComboBox(GroupBoxMain);
        combo->setObjectName(comboNames[i]);
        combo->setGeometry(295, 80 + 38 * i, 150, 24);
        // Editable so text can be typed, while NoInsert keeps typed text out of the entries;
        // takeChoice then records it as no choice.
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        // Both the list and its line edit are watched, so eventFilter sees the focus change
        // whichever of them receives it.
        combo->installEventFilter(this);
        if (combo->lineEdit())
            combo->lineEdit()->installEventFilter(this);
        ComboBoxColumn[static_cast<std::size_t>(i)] = combo;
        const int line = i + 1;
        // activated fires only on a user's pick, so only a pick makes the page dirty; the line
        // number 1 to 3 is captured for takeChoice.
        connect(combo, &QComboBox::activated, this, [this, line] {
            takeChoice(line);
            SetDirty();
        });
        // Typed text that is no entry leaves the list without a choice.
        connect(combo, &QComboBox::editTextChanged, this, [this, line] { takeChoice(line); });
    }
    // Fills the lists and boxes from the logic before the page is first shown.
    SyncFromModel();
}

TParamDisplay::~TParamDisplay() = default;

std::string TParamDisplay::PictureFile(int line) {
    // Index 0 is the plain display and 1 to 3 highlight that line; any other value falls back to
    // 0, so PictureFile(5) gives the plain picture.
    static const char* const names[] = {"DravoDisplay.bmp", "DravoDisplayHighlightColumn1.bmp",
                                        "DravoDisplayHighlighColumn2.bmp",
                                        "DravoDisplayHighlightColumn3.bmp"};
    return (platform::resourcesFolder() / "Images" / names[line >= 0 && line <= 3 ? line : 0]).string();
}

void TParamDisplay::ShowDisplayPicture(int line) {
    const std::string file = PictureFile(line);
    // On a failed load the old picture stays and the throw lets the caller's handler report the
    // file name.
    const QPixmap picture(qs(file));
    if (picture.isNull())
        throw std::runtime_error("picture not loaded: " + file);
    ImageDisplay->setPixmap(picture);
}

void TParamDisplay::ShowPage() {
    // The logic prepares the page first, so ExpertVisible is current when the expert box is shown
    // or hidden.
    logic().ShowPage();
    CheckExpert->setVisible(logic().ExpertVisible);
}

void TParamDisplay::HidePage() {
    // HideView runs only on a shown page, so hiding an already hidden page does nothing.
    if (!isHidden())
        HideView();
}

void TParamDisplay::UpdateLanguage() {
    TParamBaseOption::UpdateLanguage();
    LabelHeaderLine->setText(qs(GetText(1088)));
    LabelDescription->setText(qs(GetText(1087)));
    GroupBoxMain->setTitle(qs(GetText(1086)));
    CheckBoxValue4Digits->setText(qs(GetText(1089)));
    CheckBoxRotation->setText(qs(GetText(1090)));
    for (int i = 0; i < 3; ++i)
        LabelColumn[static_cast<std::size_t>(i)]->setText(qs(GetText(1091) + " " + std::to_string(i + 1)));
    LabelDispaly->setText(qs(GetText(1092)));
    // The list entries are translated texts, so a language change must refill the lists.
    SyncFromModel();
}

void TParamDisplay::takeChoice(int line) {
    // line is 1 to 3, the array index 0 to 2. Chosen becomes the index of the entry exactly
    // matching the current text, or -1, and Typed is set exactly when it is -1: a name typed that
    // is not in the list gives Chosen -1 and Typed true.
    const auto index = static_cast<std::size_t>(line - 1);
    QComboBox* combo = ComboBoxColumn[index];
    logic().Chosen[index] = combo->findText(combo->currentText(), Qt::MatchExactly);
    logic().Typed[index] = logic().Chosen[index] < 0;
}

void TParamDisplay::SyncFromModel() {
    TParamBaseOption::SyncFromModel();
    CParamDisplayLogic& model = logic();
    CheckBoxValue4Digits->setChecked(model.Value4Digits);
    CheckBoxRotation->setChecked(model.Rotation);
    for (std::size_t i = 0; i < 3; ++i) {
        QComboBox* combo = ComboBoxColumn[i];
        // Blocked so that clear, addItems and setCurrentIndex fire neither activated nor
        // editTextChanged, which would run takeChoice and overwrite the model with an in-between
        // state.
        const QSignalBlocker quiet(combo);
        QStringList entries;
        for (const CParamDisplayLogic::Entry& entry : model.Lines[i])
            entries << qs(GetText(entry.text));
        QStringList shown;
        for (int k = 0; k < combo->count(); ++k)
            shown << combo->itemText(k);
        // Refilling only on a real difference keeps the current edit text when the entries are the
        // same.
        if (shown != entries) {
            combo->clear();
            combo->addItems(entries);
        }
        // Typed text stays as long as the model agrees that the list has no choice.
        if (combo->findText(combo->currentText(), Qt::MatchExactly) != model.Chosen[i]) {
            // With Chosen at -1 no item is selected, and the edit text is cleared as well, so
            // typed text the model no longer holds disappears.
            combo->setCurrentIndex(model.Chosen[i]);
            if (model.Chosen[i] < 0)
                combo->setEditText(QString());
        }
    }
}

bool TParamDisplay::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        for (int i = 0; i < 3; ++i) {
            QComboBox* combo = ComboBoxColumn[static_cast<std::size_t>(i)];
            if (watched == combo || watched == combo->lineEdit()) {
                // A missing picture is reported; the list goes on working.
                const int line = event->type() == QEvent::FocusIn ? i + 1 : 0;
                RunHandler(ClassNameOf(*this), [this, line] { ShowDisplayPicture(line); });
                break;
            }
        }
    }
    // Passed on so the base page's handling still sees every event.
    return TParamBaseOption::eventFilter(watched, event);
}
