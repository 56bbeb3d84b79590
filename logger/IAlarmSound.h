#pragma once
// Plays the alarm sound file without waiting for it. A sound that cannot be played (no file, no
// audio device) reports nothing. The logger container's user-interface twin plays through Qt; tests
// count the plays.

#include <string>

class IAlarmSound {
public:
    virtual ~IAlarmSound() = default;
    virtual void PlayAsync(const std::string& path) = 0;
};
