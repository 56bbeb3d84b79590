/*
 * Plays alarm files through one sound effect, made on first use and owned by this object.
 */
#include "logger/ui/TAlarmSound.h"

#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

TAlarmSound::TAlarmSound(QObject* parent) : QObject(parent) {}

void TAlarmSound::PlayAsync(const std::string& path) {
    const QString file = QString::fromStdString(path);
    if (!QFileInfo::exists(file))
        return;
    if (!effect_)
        effect_ = new QSoundEffect(this);
    // The source is set only when the path changes, so repeated alarms of one file reuse the
    // loaded sound.
    if (loaded_ != file) {
        effect_->setSource(QUrl::fromLocalFile(file));
        loaded_ = file;
    }
    effect_->play();
}
