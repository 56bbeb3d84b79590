#pragma once
// The progress panel of the measuring correction frames (Panel1): a caption in large navy type (the
// countdown, the readings) above a small label (Label4) whose text is the sample-number template while
// nothing is measured. It floats over the frame's grid and is hidden until a measurement shows it.

#include <QFrame>

class QLabel;

class TMeasurementPanel : public QFrame {
    Q_OBJECT
public:
    explicit TMeasurementPanel(QWidget* owner, int width);

    void setCaption(const QString& caption);
    QString caption() const;

    QLabel* Caption = nullptr;
    QLabel* Label4 = nullptr;
};
