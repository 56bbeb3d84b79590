#include "params/ui/TParameterFrame.h"

#include "platform/Folders.h"

#include <QLabel>
#include <QPixmap>

TParameterFrame::TParameterFrame(QWidget* owner) : TBaseFrame(owner) {
    setObjectName("ParameterFrame");
    ImageAlarmOn = new QLabel(this);
    ImageAlarmOn->setObjectName("ImageAlarmOn");
    ImageAlarmOn->setPixmap(
        QPixmap(QString::fromStdString((platform::resourcesFolder() / "Images" / "red.bmp").string())));
    ImageAlarmOn->hide();
    hide();
}

TParameterFrame::~TParameterFrame() = default;

std::string TParameterFrame::GetTitle() {
    return {};
}

void TParameterFrame::UpdateLanguage() {}
