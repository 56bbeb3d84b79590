#pragma once
// The alarm sound through Qt Multimedia: the file is loaded on the first play and played without
// waiting. Without an audio device nothing is heard and nothing is reported.

#include "logger/IAlarmSound.h"

#include <QObject>
#include <QString>

class QSoundEffect;

class TAlarmSound : public QObject, public IAlarmSound {
    Q_OBJECT
public:
    explicit TAlarmSound(QObject* parent = nullptr);
    void PlayAsync(const std::string& path) override;

private:
    QSoundEffect* effect_ = nullptr;
    QString loaded_;
};
