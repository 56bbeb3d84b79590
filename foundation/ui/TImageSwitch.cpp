#include "foundation/ui/TImageSwitch.h"

#include "platform/Folders.h"
#include "platform/Trace.h"

#include <QFont>
#include <QMouseEvent>
#include <QPainter>

namespace {

QImage loadPicture(const char* name) {
    const std::filesystem::path path = platform::resourcesFolder() / "Images" / name;
    QImage image(QString::fromStdString(path.string()));
    if (image.isNull())
        platform::trace("TImageSwitch: cannot load " + path.string());
    return image;
}

} // namespace

TImageSwitch::TImageSwitch(QWidget* owner)
    : QWidget(owner), flatOff_(loadPicture("transparent.bmp")), flatOn_(loadPicture("transparentHight.bmp")),
      colouredOff_(loadPicture("green.bmp")), colouredOn_(loadPicture("red.bmp")), shown_(&flatOff_) {
    setFlat(1);
    setCaption(QStringLiteral("0"));
}

TImageSwitch::~TImageSwitch() = default;

void TImageSwitch::setCaption(const QString& caption) {
    caption_ = caption;
    PaintCaption();
}

void TImageSwitch::setFlat(int flat) {
    flat_ = flat;
    showPicture();
}

void TImageSwitch::setState(int state) {
    state_ = state;
    showPicture();
}

void TImageSwitch::showPicture() {
    if (state_ == 0)
        shown_ = flat_ ? &flatOff_ : &colouredOff_;
    else if (state_ == 1)
        shown_ = flat_ ? &flatOn_ : &colouredOn_;
    // A new picture has no caption yet: it is painted over every change of picture.
    PaintCaption();
}

void TImageSwitch::PaintCaption() {
    // Always from the clean picture, so that painting twice does not thicken the text.
    canvas_ = shown_->copy();
    if (caption_ != QStringLiteral("0") && !canvas_.isNull()) {
        QColor colour(128, 128, 128);
        if (flat_) {
            if (state_ == 0)
                colour = QColor(255, 251, 240); // cream on the dark unlit panel
        } else if (state_ == 0 || state_ == 1) {
            colour = QColor(0, 0, 255);
        }
        QPainter painter(&canvas_);
        QFont font = painter.font();
        font.setPixelSize(20);
        painter.setFont(font);
        painter.setPen(colour);
        painter.drawText(QRect(1, 5, canvas_.width(), canvas_.height()), Qt::AlignLeft | Qt::AlignTop,
                         caption_);
    }
    update();
}

void TImageSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(rect(), canvas_);
}

void TImageSwitch::enterEvent(QEnterEvent*) {
    if (!isEnabled())
        return;
    hovered_ = 1;
    savedState_ = state_;
    savedFlat_ = flat_;
    setFlat(1);
    setState(1);
}

void TImageSwitch::leaveEvent(QEvent*) {
    // Only a switch that lit up has a look to give back; one disabled under the mouse gets it back
    // too rather than staying lit.
    if (!hovered_)
        return;
    hovered_ = 0;
    setFlat(savedFlat_);
    setState(savedState_);
}

void TImageSwitch::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !hovered_ || !isEnabled())
        return;
    setState(1);
}

void TImageSwitch::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !hovered_ || !isEnabled())
        return;
    // Qt hands the release to the pressed control wherever the button comes up; only a release
    // over the switch is a click.
    if (!rect().contains(event->position().toPoint()))
        return;
    setState(1);
    emit OnSwitchClick(this);
}
