#pragma once
// The "Display" page (page 11): the layout of the instrument's three-line display. A thin form over
// CParamDisplayLogic; the picture of the display marks the line whose list has the focus.

#include "params/CParamDisplayLogic.h"
#include "params/ui/TParamBaseOption.h"

#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;

class TParamDisplay : public TParamBaseOption {
    Q_OBJECT
public:
    explicit TParamDisplay(QWidget* owner = nullptr);
    ~TParamDisplay() override;

    void ShowPage();
    void HidePage();
    void UpdateLanguage() override;
    // Nothing on this page: the apply button writes the word itself.
    void ApplyChanges() override {}
    void UpdateView() override {}

    CParamDisplayLogic& logic() { return static_cast<CParamDisplayLogic&>(Logic()); }

    // The picture for the list with the focus (1 to 3), or the plain display (0). Throws when the file
    // can't be loaded.
    void ShowDisplayPicture(int line);
    // The picture file for a line (0: the plain display).
    static std::string PictureFile(int line);

    QGroupBox* GroupBoxMain = nullptr;
    QCheckBox* CheckBoxValue4Digits = nullptr;
    QCheckBox* CheckBoxRotation = nullptr;
    QLabel* LabelDispaly = nullptr;
    QLabel* ImageDisplay = nullptr;
    std::array<QLabel*, 3> LabelColumn{};
    std::array<QComboBox*, 3> ComboBoxColumn{};

protected:
    void SyncFromModel() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void takeChoice(int line);
};
