/*
 * Runs a small modal number entry dialog. TNumberEdit reports each released key, other than an
 * auto-repeat, to Edit1KeyUp, which checks the whole text and raises an error balloon for bad
 * input. Enter's release and the tick button both lead to Image1Click, which closes the dialog
 * only when TryStrToFloat parses the text. The parsed value is thrown away; the caller reads Edit1
 * again after accept.
 */
#include "shell/ui/TEditInputForm.h"

#include "foundation/IScreenServices.h"
#include "foundation/NumberRoutines.h"
#include "foundation/SLanguageManager.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

#include <functional>
#include <utility>

namespace {

// How long each error balloon stays up, in milliseconds.
constexpr int kBalloonMs = 5000;

// Only whether the text parses matters; the parsed value is discarded.
bool isNumberText(const QString& text) {
    double value = 0;
    return TryStrToFloat(text.toStdString(), value);
}

// A key that types part of a number: digits, either separator, a sign or a space (the keypad's
// keys arrive with the same codes).
bool typesNumberPart(int key) {
    return (key >= Qt::Key_0 && key <= Qt::Key_9) || key == Qt::Key_Comma || key == Qt::Key_Period ||
           key == Qt::Key_Plus || key == Qt::Key_Minus || key == Qt::Key_Space;
}

// The entry field, reporting each released key to the form; Enter's press stays with the field, so
// the dialog does not take it as its own.
class TNumberEdit : public QLineEdit {
public:
    TNumberEdit(const QString& text, QWidget* parent, std::function<void(int)> keyUp)
        : QLineEdit(text, parent), keyUp_(std::move(keyUp)) {}

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // Enter's press is swallowed so that QDialog never acts on it; Enter takes effect on its
        // release, through keyUp_.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            event->accept();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }
    void keyReleaseEvent(QKeyEvent* event) override {
        QLineEdit::keyReleaseEvent(event);
        // Auto-repeat releases are skipped, so a held key reports only its final release.
        if (!event->isAutoRepeat())
            keyUp_(event->key());
    }

private:
    std::function<void(int)> keyUp_;
};

// The OK picture: a green tick.
QIcon okPicture() {
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0, 140, 60), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(QPolygon({QPoint(3, 8), QPoint(7, 12), QPoint(13, 3)}));
    return QIcon(picture);
}

} // namespace

TEditInputForm::TEditInputForm(QWidget* owner) : QDialog(owner, Qt::Tool | Qt::WindowSystemMenuHint) {
    setObjectName("EditInputForm");
    setModal(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    Label1 = new QLabel(this);
    Label1->setObjectName("Label1");
    // The field starts with "0", which is a valid number.
    Edit1 = new TNumberEdit("0", this, [this](int key) { Edit1KeyUp(key); });
    Edit1->setObjectName("Edit1");
    Image1 = new QToolButton(this);
    Image1->setObjectName("Image1");
    Image1->setIcon(okPicture());
    Image1->setIconSize(QSize(16, 16));
    Image1->setAutoRaise(true);
    layout->addWidget(Label1);
    layout->addWidget(Edit1, 1);
    layout->addWidget(Image1);
    resize(154, 20);
    connect(Image1, &QToolButton::clicked, this, &TEditInputForm::Image1Click);
}

void TEditInputForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The title is set on every show, so it follows the current language.
    setWindowTitle(QString::fromStdString(GetText(452)));
}

void TEditInputForm::Edit1KeyUp(int key) {
    // Number keys trigger a check of the whole text, while letters A to Z warn without a check;
    // Enter and Return, which are neither, go straight to Image1Click.
    if (typesNumberPart(key)) {
        if (!isNumberText(Edit1->text()))
            showHint(619);
    } else if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        showHint(621);
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        Image1Click();
}

void TEditInputForm::Image1Click() {
    if (isNumberText(Edit1->text()))
        accept();
    else
        showHint(619);
}

// The balloon's body is the chosen text followed by the field's current content.
void TEditInputForm::showHint(int body) {
    Screen().showBalloonHint("Edit1", BalloonIcon::Error, GetText(620),
                             GetText(body) + Edit1->text().toStdString(), kBalloonMs);
}
