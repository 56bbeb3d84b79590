#pragma once
// The about box: the program's picture, the logo file when there is one, and the file version.

#include <QDialog>

#include <filesystem>

class QLabel;

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    // The logo where the main window loads it: Resources/Images/Logo.bmp beside the executable.
    static std::filesystem::path DefaultLogoFile();

    explicit TAboutBox(QWidget* owner, const std::filesystem::path& logoFile = DefaultLogoFile());

    QLabel* imgLogo = nullptr;
    QLabel* LogoBmp = nullptr;
    QLabel* LabelVersion = nullptr;
};
