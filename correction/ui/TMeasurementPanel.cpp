/*
 * Builds the hidden progress panel: a raised frame that stacks the small Label4 over the large
 * navy Caption. setCaption replaces the caption's text and paints it at once, and caption reads it
 * back.
 */
#include "correction/ui/TMeasurementPanel.h"

#include <QLabel>
#include <QVBoxLayout>

TMeasurementPanel::TMeasurementPanel(QWidget* owner, int width) : QFrame(owner) {
    setObjectName("Panel1");
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setAutoFillBackground(true);
    // Only the width is the caller's; the height is always 71 pixels, so the panel keeps its size
    // wherever it floats.
    setFixedSize(width, 71);
    Label4 = new QLabel(this);
    Label4->setObjectName("Label4");
    Caption = new QLabel("...", this);
    Caption->setObjectName("Panel1Caption");
    Caption->setAlignment(Qt::AlignCenter);
    QFont font("Tahoma");
    font.setPixelSize(30);
    Caption->setFont(font);
    QPalette navy = Caption->palette();
    navy.setColor(QPalette::WindowText, QColor(0, 0, 128));
    Caption->setPalette(navy);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->setSpacing(0);
    layout->addWidget(Label4);
    // Stretch 1: Caption takes all the height that Label4 leaves.
    layout->addWidget(Caption, 1);
    hide();
}

void TMeasurementPanel::setCaption(const QString& caption) {
    Caption->setText(caption);
    // Shown at once: the next reading may follow in the same turn of the event loop.
    Caption->repaint();
}

QString TMeasurementPanel::caption() const {
    return Caption->text();
}
