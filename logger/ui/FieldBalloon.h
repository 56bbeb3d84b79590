#pragma once
// The set-up frames' error on an edit field: the field turns red and takes the focus, and the error
// balloon shows the text at it (header 103) for 5000 ms; the field turns white again when it closes.

class QWidget;

void ShowFieldBalloon(QWidget* field, int text);
