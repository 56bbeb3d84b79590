/*
 * Marks an edit field in error with the screen services' balloon hint, and restores the field's
 * look in the balloon's close callback.
 */
#include "logger/ui/FieldBalloon.h"

#include "foundation/IScreenServices.h"
#include "foundation/SLanguageManager.h"

#include <QPointer>
#include <QWidget>

void ShowFieldBalloon(QWidget* field, int text) {
    field->setStyleSheet("background-color: rgb(255, 0, 0);");
    field->setFocus();
    // The field may be deleted before the balloon closes; the guard then turns the callback into
    // nothing.
    QPointer<QWidget> guarded(field);
    Screen().showBalloonHint(field->objectName().toStdString(), BalloonIcon::Error, GetText(103),
                             GetText(text), 5000, [guarded] {
                                 if (guarded) {
                                     guarded->setStyleSheet(QString());
                                     guarded->update();
                                 }
                             });
}
