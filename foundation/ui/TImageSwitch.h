#pragma once
// A picture that works as a two-state switch with a caption painted over it. The flat look is a
// panel that only lights up under the mouse; the coloured look is a lamp, green for state 0 and red
// for state 1. A left click fires OnSwitchClick; the owner decides the state.

#include <QImage>
#include <QString>
#include <QWidget>

class TImageSwitch : public QWidget {
    Q_OBJECT

public:
    explicit TImageSwitch(QWidget* owner = nullptr);
    ~TImageSwitch() override;

    // "0" means no caption.
    void setCaption(const QString& caption);
    // Non-zero: the flat look. Shows the current state's picture in that look.
    void setFlat(int flat);
    // 0 or 1 shows that state's picture; another value keeps the picture shown.
    void setState(int state);
    // Paints the caption over the picture shown, in the colour of the look and state.
    void PaintCaption();

    QString caption() const { return caption_; }
    int flat() const { return flat_; }
    int state() const { return state_; }
    // The picture as shown, caption included, before it is stretched to the control.
    const QImage& picture() const { return canvas_; }

signals:
    void OnSwitchClick(QObject* sender);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void showPicture();

    QImage flatOff_;      // transparent.bmp
    QImage flatOn_;       // transparentHight.bmp
    QImage colouredOff_;  // green.bmp
    QImage colouredOn_;   // red.bmp
    const QImage* shown_; // one of the four
    QImage canvas_;       // the shown picture with the caption on it
    int flat_ = 1;
    int state_ = 0;
    int savedState_ = 0;
    int savedFlat_ = 1;
    int hovered_ = 0;
    QString caption_ = QStringLiteral("0");
};
