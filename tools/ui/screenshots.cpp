// Writes a picture of the program's windows into a folder: the main window on every tab for every
// instrument in the grid, every parameter page, and every window or dialog the menus and the grid's
// menu open. The language is the one the settings file beside this program names, the instruments
// those the settings file restores or a search on the given port finds. scripts/screenshots.sh runs
// it offscreen beside the simulator; a window that cannot be reached is skipped with a line on
// standard error.
//
// usage: tarvo-screenshots <output folder> <bus port> [<second-series port>]

#include "comm/CInterfaceSettings.h"
#include "devices/TIDTransformer.h"
#include "drivers/TInstMainForm.h"
#include "drivers/ui/TInstStandInForm.h"
#include "foundation/CExceptions.h"
#include "foundation/SLanguageManager.h"
#include "logger/CSignalSetupLogic.h"
#include "logger/ui/TDataloggerFrame.h"
#include "logger/ui/TProjectTreeView.h"
#include "logger/ui/TViewSetupChannel.h"
#include "logger/ui/TViewSetupSignal.h"
#include "params/CParameterFrameLogic.h"
#include "params/ui/TParameterFrame.h"
#include "pressure/ui/TFormPressureControllerForm.h"
#include "shell/CMainTabs.h"
#include "shell/ui/QtScreenServices.h"
#include "shell/ui/TTarvoApplication.h"
#include "shell/ui/TfrmMain.h"

#include <QAction>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <memory>
#include <set>
#include <string>

namespace {

// Lets events run for the given time.
void Settle(int ms) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

bool WaitFor(const std::function<bool()>& done, int ms) {
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

// A name that is safe in a file name.
QString FileWord(QString text) {
    text.replace(QLatin1Char('&'), QString());
    QString out;
    for (QChar c : text)
        out += c.isLetterOrNumber() ? c : QLatin1Char('_');
    while (out.contains(QStringLiteral("__")))
        out.replace(QStringLiteral("__"), QStringLiteral("_"));
    return out.left(40);
}

class Photographer {
public:
    Photographer(TfrmMain& window, const QString& folder) : window_(window), folder_(folder) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                known_.insert(w);
        // Every window that opens is taken and closed, also while a dialog's own event loop runs.
        connect();
    }

    // The main window as it is now.
    void TakeMain(const QString& name) {
        Settle(250);
        Save(&window_, name);
    }

    // Runs the action; each window it opens is taken under the name and closed. False (and a line on
    // standard error) when none opened.
    bool TakeWindowsOf(const QString& name, const std::function<void()>& action) {
        step_ = name;
        stepTaken_.clear();
        const int before = taken_;
        action();
        Settle(600);
        Sweep();
        step_.clear();
        if (taken_ == before) {
            std::fprintf(stderr, "skipped %s: no window opened\n", qPrintable(name));
            return false;
        }
        return true;
    }

    int Count() const { return taken_; }

private:
    void connect() {
        timer_.setInterval(300);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { Sweep(); });
        timer_.start();
    }

    // Windows that appeared since the last sweep: taken, then closed. Closing one may delete others
    // (a window's own windows go with it), so each is held by a guarded pointer.
    void Sweep() {
        if (sweeping_)
            return;
        sweeping_ = true;
        QList<QPointer<QWidget>> fresh;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w != &window_ && !known_.contains(w) && !qobject_cast<QMenu*>(w))
                fresh.append(w);
        for (const QPointer<QWidget>& w : fresh) {
            if (!w)
                continue;
            known_.insert(w);
            // A window that makes itself anew after closing (the communication monitor) is taken
            // once per step.
            const QString name = (step_.isEmpty() ? QStringLiteral("unexpected") : step_) + QLatin1Char('-') +
                                 FileWord(w->windowTitle().isEmpty() ? w->objectName() : w->windowTitle());
            if (stepTaken_.contains(name))
                continue;
            stepTaken_.insert(name);
            Save(w, name);
        }
        for (const QPointer<QWidget>& w : fresh) {
            if (!w)
                continue;
            if (auto* dialog = qobject_cast<QDialog*>(w.data()))
                dialog->reject();
            else
                w->close();
        }
        // What is hidden or gone now counts as new when it shows again.
        QSet<QWidget*> still;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && known_.contains(w))
                still.insert(w);
        known_ = still;
        sweeping_ = false;
    }

    void Save(QWidget* w, const QString& name) {
        const QString path = QDir(folder_).filePath(
            QStringLiteral("%1-%2.png").arg(++taken_, 3, 10, QLatin1Char('0')).arg(name));
        if (!w->grab().save(path))
            std::fprintf(stderr, "could not write %s\n", qPrintable(path));
    }

    TfrmMain& window_;
    QString folder_;
    QSet<QWidget*> known_;
    QSet<QString> stepTaken_;
    QTimer timer_;
    QString step_;
    int taken_ = 0;
    bool sweeping_ = false;
};

// The grid rows that name an instrument (row 0 is the header).
std::vector<int> InstrumentRows(TfrmMain& window) {
    std::vector<int> rows;
    for (int row = 1; row < window.DeviceGrid().RowCount(); ++row)
        if (!window.DeviceGrid().Cell(2, row).empty())
            rows.push_back(row);
    return rows;
}

void Select(TfrmMain& window, int row) {
    window.setDeviceGridCurrentRow(row);
    window.GridCommands().StringGridDeviceConnectionsKeyUp(13);
    Settle(500);
}

// A search on the port, in the protocol of the first series (Modbus) or of the second.
bool Search(TfrmMain& window, const QString& port, bool firstSeries) {
    window.cboComPort->setEditText(port);
    auto settings = std::make_unique<CInterfaceSettings>(port.toStdString());
    settings->protocol = firstSeries ? 1 : 0;
    window.CommStates().SetConnectionSettings(std::move(settings));
    window.btnSearchStartClick();
    // Every address of the bus is asked once: that takes a while on a line at 9600 baud.
    WaitFor([&] { return window.CommStates().SearchStarted(); }, 5000);
    return WaitFor([&] { return !window.CommStates().SearchStarted(); }, 300000) &&
           !InstrumentRows(window).empty();
}

// The main window on each tab, then the parameter pages, for the instrument in that row.
void TakeInstrument(TfrmMain& window, Photographer& camera, int row) {
    Select(window, row);
    const QString serial = QString::fromStdString(window.DeviceGrid().Cell(2, row));
    for (int tab = 0; tab < window.pcCtrl->count(); ++tab) {
        if (!window.pcCtrl->isTabEnabled(tab) || !window.pcCtrl->isTabVisible(tab))
            continue;
        window.pcCtrl->setCurrentIndex(tab);
        Settle(300);
        camera.TakeMain(
            QStringLiteral("%1-tab%2-%3").arg(serial).arg(tab).arg(FileWord(window.pcCtrl->tabText(tab))));
        if (window.pcCtrl->currentWidget() && window.ParameterFrame &&
            window.pcCtrl->currentWidget()->isAncestorOf(window.ParameterFrame)) {
            for (int page = 0; page < CParameterFrameLogic::kPageCount; ++page) {
                QToolButton* button = window.ParameterFrame->Buttons[static_cast<std::size_t>(page)];
                if (!button)
                    continue;
                // The buttons lie on two sheets.
                QTabWidget* sheets = window.ParameterFrame->PageControl1;
                for (int sheet = 0; sheet < sheets->count(); ++sheet)
                    if (sheets->widget(sheet)->isAncestorOf(button))
                        sheets->setCurrentIndex(sheet);
                Settle(100);
                if (!button->isVisible())
                    continue;
                const QString name =
                    QStringLiteral("%1-page%2-%3").arg(serial).arg(page).arg(FileWord(button->text()));
                if (!button->isEnabled()) {
                    std::fprintf(stderr, "skipped %s: the page is not offered for this instrument\n",
                                 qPrintable(name));
                    continue;
                }
                button->click();
                Settle(700);
                camera.TakeMain(name);
            }
        }
    }
}

// The logger tab's set-up frames and a channel's chart: a new channel for the selected instrument,
// its set-point signal with a script and its preview, then the channel in the container.
void TakeLogger(TfrmMain& window, Photographer& camera) {
    TDataloggerFrame* frame = window.DataloggerFrame;
    int tab = -1;
    for (int i = 0; frame && i < window.pcCtrl->count(); ++i)
        if (window.pcCtrl->widget(i)->isAncestorOf(frame))
            tab = i;
    if (tab < 0 || !window.pcCtrl->isTabEnabled(tab)) {
        std::fprintf(stderr, "skipped the logger's set-up frames: no logger tab\n");
        return;
    }
    window.pcCtrl->setCurrentIndex(tab);
    Settle(300);
    TProjectTreeView* tree = frame->Tree();
    tree->muiNewChannel->trigger();
    Settle(300);
    if (!tree->ChannelSetup() || !tree->ChannelSetup()->isVisible()) {
        std::fprintf(stderr, "skipped the logger's set-up frames: no new channel\n");
        return;
    }
    camera.TakeMain(QStringLiteral("logger-channel-setup"));
    // The demo bus's controller with the most signals (600010); the last instrument listed where it
    // is missing. A settings file from an earlier run may list the second series' instrument last.
    QListWidget* instruments = tree->ChannelSetup()->lstDevice;
    int row = instruments->count() - 1;
    for (int i = 0; i < instruments->count(); ++i)
        if (instruments->item(i)->text().contains(QStringLiteral("600010")))
            row = i;
    instruments->setCurrentRow(row);
    Settle(100);
    tree->ChannelSetup()->btnSave->click();
    Settle(500);
    TViewSetupSignal* signal = tree->SignalSetup();
    if (!signal || !signal->isVisible()) {
        std::fprintf(stderr, "skipped the logger's signal set-up: it did not open\n");
        return;
    }
    camera.TakeMain(QStringLiteral("logger-signal-setup"));
    const QString setpoint = QString::fromStdString(IDTransformer().GetLabel("FlowSoll"));
    const int index = signal->cboSignals->findText(setpoint);
    if (index >= 0) {
        signal->cboSignals->setCurrentIndex(index);
        signal->cboSignalsChange();
        signal->MemoScriptWalker->setPlainText(
            QStringLiteral("STEP 50\nWAIT 5\nRAMP 10,5\nWAIT 5\nSTEP 55\nWAIT 5"));
        signal->Button1->click();
        Settle(300);
        camera.TakeMain(QStringLiteral("logger-signal-setup-script"));
    } else {
        std::fprintf(stderr, "skipped the set-point script: the instrument offers no set-point signal\n");
    }
    signal->btnSave->click();
    Settle(800);
    camera.TakeMain(QStringLiteral("logger-channel-chart"));
}

// The menu's commands that open a window; the others end the program, remove or switch instruments,
// or hand a file to the desktop.
bool OpensAWindow(const QAction* action) {
    static const QStringList kSkipped{
        "MenuItemDatei_Beenden",      "popupMnuRemoveDevice",        "MnuDeviceEnabled",
        "MenuItemHelpHandbuch",       "MenuItemExtras_UserFeedback", "MenuItemExtras_Errorreporting",
        "popupMnuAddToReferenceList", "popupMnuFilterOff",           "popupMnuFilterMedium",
        "popupMnuFilterSlow"};
    return !action->isSeparator() && !action->menu() && !action->objectName().isEmpty() &&
           !kSkipped.contains(action->objectName());
}

void TakeMenu(Photographer& camera, QMenu* menu, const QString& prefix) {
    if (!menu)
        return;
    for (QAction* action : menu->actions()) {
        if (action->menu()) {
            TakeMenu(camera, action->menu(), prefix);
            continue;
        }
        if (!OpensAWindow(action))
            continue;
        const QString name = prefix + QLatin1Char('-') + action->objectName();
        if (!action->isEnabled()) {
            std::fprintf(stderr, "skipped %s: disabled\n", qPrintable(name));
            continue;
        }
        // A switch (the communication monitor) is taken as it is switched on, and left off.
        if (action->isCheckable() && action->isChecked())
            action->trigger();
        camera.TakeWindowsOf(name, [action] { action->trigger(); });
        if (action->isCheckable() && action->isChecked())
            action->trigger();
    }
}

int Run(const QString& folder, const QString& port, const QString& secondPort) {
    QtScreenServices screen;
    TfrmMain window;
    screen.setMainWidgets(&window, window.statusBar());
    TFormPressureControllerForm pressureControllerForm(&window);
    window.resize(1024, 700);
    window.show();
    Photographer camera(window, folder);
    Settle(500);
    camera.TakeMain(QStringLiteral("start"));

    // Instruments restored from the settings file, or a search.
    if (!WaitFor([&] { return !InstrumentRows(window).empty(); }, 8000) && !Search(window, port, true))
        std::fprintf(stderr, "no instrument found on %s: only the windows without one follow\n",
                     qPrintable(port));

    for (int row : InstrumentRows(window))
        TakeInstrument(window, camera, row);
    TakeLogger(window, camera);

    // The dialogs and windows of the menus and of the grid's menu, with the first instrument chosen.
    const std::vector<int> rows = InstrumentRows(window);
    if (!rows.empty())
        Select(window, rows.front());
    window.pcCtrl->setCurrentIndex(0);
    for (QAction* action : window.menuBar()->actions())
        TakeMenu(camera, action->menu(), QStringLiteral("menu"));
    TakeMenu(camera, window.pmStringGridDevice, QStringLiteral("grid"));

    // The second series is on a line of its own.
    if (!secondPort.isEmpty()) {
        std::set<std::string> first;
        for (int row : InstrumentRows(window))
            first.insert(window.DeviceGrid().Cell(2, row));
        if (Search(window, secondPort, false)) {
            for (int row : InstrumentRows(window))
                if (!first.count(window.DeviceGrid().Cell(2, row)))
                    TakeInstrument(window, camera, row);
        } else {
            std::fprintf(stderr, "skipped the second series: nothing found on %s\n", qPrintable(secondPort));
        }
    }

    // The settings file keeps the instruments for the next language. Closing may ask about unsaved
    // documents (taken and answered like any box); what the window's end would still ask is not
    // waited for.
    window.SaveSettings();
    window.close();
    Settle(500);
    std::printf("%d pictures in %s\n", camera.Count(), qPrintable(folder));
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(0);
}

} // namespace

int main(int argc, char** argv) {
    TTarvoApplication app(argc, argv);
    QApplication::setApplicationName("get Tarvo 5");
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: tarvo-screenshots <output folder> <bus port> [<second-series port>]\n");
        return 2;
    }
    const QString folder = args[1];
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(folder));
        return 1;
    }
    try {
        SLanguageManager::GetInstance();
        CreateIDTransformer();
        InstallInstMainFormFactory([](const std::string& language, const std::string& referenceFile) {
            return std::make_unique<TInstStandInForm>(language, referenceFile);
        });
        const int result = Run(folder, args[2], args.size() > 3 ? args[3] : QString());
        InstallInstMainFormFactory(nullptr);
        DestroyIDTransformer();
        return result;
    } catch (const CExceptions& e) {
        std::fprintf(stderr, "%s\n", e.empty() ? "failed" : e.back().getMessage().c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
    return 1;
}
