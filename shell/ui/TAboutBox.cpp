/*
 * Builds the about dialog as a fixed-size, modal tool window. A painted picture fills the whole
 * dialog, an optional logo bitmap sits over its top-left corner, and a version label sits near the
 * bottom-left. The labels are children created in that order, so each later one is drawn above the
 * earlier ones. Every part is placed at a fixed pixel position, with no layout.
 */
#include "shell/ui/TAboutBox.h"

#include "foundation/TVersion.h"
#include "platform/Folders.h"

#include <QFont>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

constexpr int kWidth = 549;
constexpr int kHeight = 348;

// The program's own picture: a blue field with the program's name and a stylised flow line.
QPixmap programPicture() {
    QPixmap picture(kWidth, kHeight);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient background(0, 0, kWidth, kHeight);
    background.setColorAt(0, QColor(18, 62, 110));
    background.setColorAt(1, QColor(48, 142, 198));
    painter.fillRect(picture.rect(), background);
    QPainterPath flow;
    flow.moveTo(0, 250);
    flow.cubicTo(150, 180, 300, 320, kWidth, 230);
    painter.setPen(QPen(QColor(255, 255, 255, 90), 6));
    painter.drawPath(flow);
    QFont title("Arial");
    title.setPixelSize(54);
    title.setBold(true);
    painter.setFont(title);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 110, kWidth, 80), Qt::AlignCenter, "get Tarvo 5");
    return picture;
}

} // namespace

std::filesystem::path TAboutBox::DefaultLogoFile() {
    return platform::resourcesFolder() / "Images" / "Logo.bmp";
}

TAboutBox::TAboutBox(QWidget* owner, const std::filesystem::path& logoFile) : QDialog(owner, Qt::Tool) {
    setObjectName("AboutBox");
    setModal(true);
    setWindowTitle("Get Tarvo");
    setFixedSize(kWidth, kHeight);

    imgLogo = new QLabel(this);
    imgLogo->setObjectName("imgLogo");
    imgLogo->setGeometry(0, 0, kWidth, kHeight);
    imgLogo->setPixmap(programPicture());

    LogoBmp = new QLabel(this);
    LogoBmp->setObjectName("LogoBmp");
    LogoBmp->move(0, 0);
    std::error_code ec;
    // The error_code form of is_regular_file never throws. A missing path, or one it cannot read,
    // simply leaves the logo label without a picture.
    if (std::filesystem::is_regular_file(logoFile, ec)) {
        const QPixmap logo(QString::fromStdString(logoFile.string()));
        // A file that exists but does not decode as an image gives a null pixmap and is ignored
        // the same way.
        if (!logo.isNull()) {
            LogoBmp->setPixmap(logo);
            LogoBmp->resize(logo.size());
        }
    }
    // The label sizes itself to the logo and is shown only when a picture was set, so without a
    // logo the painted picture shows through.
    LogoBmp->setVisible(LogoBmp->pixmap().isNull() == false);

    LabelVersion = new QLabel(this);
    LabelVersion->setObjectName("LabelVersion");
    QFont font("Arial");
    font.setPixelSize(12);
    LabelVersion->setFont(font);
    LabelVersion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Auto-fill paints the palette's Window colour as an opaque box behind the white text,
    // covering the picture under the label.
    LabelVersion->setAutoFillBackground(true);
    QPalette palette = LabelVersion->palette();
    palette.setColor(QPalette::Window, QColor(48, 142, 198));
    palette.setColor(QPalette::WindowText, Qt::white);
    LabelVersion->setPalette(palette);
    LabelVersion->setText(QString::fromStdString(TVersion().GetFileVersion()));
    LabelVersion->setGeometry(16, kHeight - 40, 160, 20);
}
