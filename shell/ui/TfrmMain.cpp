#include "shell/ui/TfrmMain.h"

#include <QStatusBar>

TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent) {
    setObjectName("frmMain");
    setWindowTitle("get Tarvo 5");
    resize(1024, 700);
    statusBar();
}

TfrmMain::~TfrmMain() = default;
