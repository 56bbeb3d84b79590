#include "shell/ui/QtScreenServices.h"

#include "comm/ui/TComMonitorWindow.h"
#include "foundation/ScopeExit.h"
#include "foundation/ui/BalloonFit.h"
#include "platform/Trace.h"
#include "shell/CLineOperation.h"
#include "shell/CatchPattern.h"
#include "shell/ui/TfrmExceptionsForm.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QStatusBar>
#include <QStringList>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cerrno>

QtScreenServices::QtScreenServices() : monitorContext_(std::make_unique<QObject>()) {
    refreshScreenArea();
    InstallScreen(this);
}

QtScreenServices::~QtScreenServices() {
    if (&Screen() == this)
        InstallScreen(nullptr);
    monitorContext_.reset();
    for (auto& [id, window] : monitors_)
        delete window;
}

void QtScreenServices::setMainWidgets(QWidget* parent, QStatusBar* statusBar) {
    parent_ = parent;
    statusBar_ = statusBar;
}

bool QtScreenServices::isUiThread() const {
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

void QtScreenServices::runOnUiThread(std::function<void()> call) {
    if (!call)
        return;
    if (isUiThread()) {
        call();
        return;
    }
    queueFromWorker(std::move(call));
}

void QtScreenServices::queueFromWorker(std::function<void()> call) {
    {
        std::lock_guard lock(workerCallsMutex_);
        workerCalls_.push_back(std::move(call));
    }
    if (QCoreApplication::instance() && monitorContext_)
        QMetaObject::invokeMethod(monitorContext_.get(), [this] { runWorkerCalls(); }, Qt::QueuedConnection);
}

void QtScreenServices::runWorkerCalls() {
    // A box of an earlier call runs its own event loop, which delivers this: the calls queued
    // meanwhile wait until it is closed and are run by the loop below, in their order.
    if (runningWorkerCalls_)
        return;
    const FlagScope running(runningWorkerCalls_);
    for (;;) {
        std::function<void()> call;
        {
            std::lock_guard lock(workerCallsMutex_);
            if (workerCalls_.empty())
                return;
            call = std::move(workerCalls_.front());
            workerCalls_.pop_front();
        }
        CLineOperation::AfterOperation(std::move(call));
    }
}

void QtScreenServices::onUiThread(std::function<void()> call) {
    if (isUiThread()) {
        call();
        return;
    }
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(call), Qt::QueuedConnection);
}

MsgResult QtScreenServices::messageBox(const std::string& text, const std::string& caption, MsgButtons buttons,
                                       MsgIcon icon, MsgResult offThreadAnswer) {
    if (isUiThread())
        return showBox(text, caption, buttons, icon);
    if (buttons == MsgButtons::Ok) {
        // A notice: shown later on the user-interface thread; the worker goes on at once.
        queueFromWorker([this, text, caption, icon] { showBox(text, caption, MsgButtons::Ok, icon); });
    } else {
        platform::trace("question from a worker answered with its default: " + caption + ": " + text);
    }
    return offThreadAnswer;
}

MsgResult QtScreenServices::showBox(const std::string& text, const std::string& caption, MsgButtons buttons,
                                    MsgIcon icon) {
    QMessageBox::StandardButtons qtButtons = QMessageBox::Ok;
    switch (buttons) {
    case MsgButtons::Ok: qtButtons = QMessageBox::Ok; break;
    case MsgButtons::OkCancel: qtButtons = QMessageBox::Ok | QMessageBox::Cancel; break;
    case MsgButtons::YesNo: qtButtons = QMessageBox::Yes | QMessageBox::No; break;
    case MsgButtons::YesNoCancel: qtButtons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
    }
    QMessageBox::Icon qtIcon = QMessageBox::NoIcon;
    switch (icon) {
    case MsgIcon::None: qtIcon = QMessageBox::NoIcon; break;
    case MsgIcon::Information: qtIcon = QMessageBox::Information; break;
    case MsgIcon::Warning: qtIcon = QMessageBox::Warning; break;
    case MsgIcon::Error: qtIcon = QMessageBox::Critical; break;
    case MsgIcon::Question: qtIcon = QMessageBox::Question; break;
    }
    QMessageBox box(qtIcon, QString::fromStdString(caption), QString::fromStdString(text), qtButtons, BoxOwner());
    KeepAboveOwner(box);
    switch (box.exec()) {
    case QMessageBox::Yes: return MsgResult::Yes;
    case QMessageBox::No: return MsgResult::No;
    case QMessageBox::Cancel: return MsgResult::Cancel;
    default: return buttons == MsgButtons::Ok || buttons == MsgButtons::OkCancel ? MsgResult::Ok : MsgResult::Cancel;
    }
}

QWidget* QtScreenServices::BoxOwner() const {
    // A box belongs to the window the user is working in: under the main window it would open behind
    // a stay-on-top tool window (the reference-device list) with its text cut and its buttons covered.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    QWidget* active = QApplication::activeWindow();
    if (active && active->isVisible() && active->windowType() != Qt::Popup &&
        active->windowType() != Qt::ToolTip)
        return active;
    return parent_;
}

void QtScreenServices::KeepAboveOwner(QWidget& dialog) {
    // A window that stays on top of the others (the preview of a table read) is stacked in a layer of
    // its own; a box of that window in the ordinary layer can open behind it, as it does when it comes
    // before the window manager has taken the window in. The box joins its owner's layer.
    const QWidget* owner = dialog.parentWidget();
    if (owner && owner->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        dialog.setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

void QtScreenServices::setStatusText(const std::string& text) {
    onUiThread([this, text] {
        if (statusBar_)
            statusBar_->showMessage(QString::fromStdString(text));
    });
}

void QtScreenServices::setHourglass(bool on) {
    onUiThread([this, on] {
        if (on) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            ++hourglassDepth_;
        } else if (hourglassDepth_ > 0) {
            QApplication::restoreOverrideCursor();
            --hourglassDepth_;
        }
    });
}

void QtScreenServices::processEvents() {
    if (isUiThread())
        QCoreApplication::processEvents();
}

void QtScreenServices::refreshScreenArea() {
    if (!isUiThread())
        return;
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        screenX_ = area.x();
        screenY_ = area.y();
        screenWidth_ = area.width();
        screenHeight_ = area.height();
    }
}

IScreenServices::MonitorGeometry QtScreenServices::screenClientArea() const {
    const_cast<QtScreenServices*>(this)->refreshScreenArea();
    return {screenX_.load(), screenY_.load(), screenWidth_.load(), screenHeight_.load()};
}

void QtScreenServices::queueMonitorCall(std::function<void()> call) {
    if (QCoreApplication::instance() && monitorContext_)
        QMetaObject::invokeMethod(monitorContext_.get(), std::move(call), Qt::QueuedConnection);
}

int QtScreenServices::createMonitorWindow(const std::string& title, const MonitorGeometry& geometry,
                                          std::size_t maxLines) {
    if (!QCoreApplication::instance())
        return 0;
    const int id = nextMonitorId_++;
    queueMonitorCall([this, id, title, geometry, maxLines] {
        monitors_[id] = new TComMonitorWindow(QString::fromStdString(title),
                                              QRect(geometry.x, geometry.y, geometry.width, geometry.height),
                                              maxLines);
    });
    return id;
}

void QtScreenServices::setMonitorTitle(int window, const std::string& title) {
    queueMonitorCall([this, window, title] {
        if (auto it = monitors_.find(window); it != monitors_.end())
            it->second->setWindowTitle(QString::fromStdString(title));
    });
}

void QtScreenServices::setMonitorVisible(int window, bool visible) {
    queueMonitorCall([this, window, visible] {
        if (auto it = monitors_.find(window); it != monitors_.end())
            it->second->setVisible(visible);
    });
}

void QtScreenServices::addMonitorLines(int window, std::vector<std::string> lines) {
    queueMonitorCall([this, window, lines = std::move(lines)] {
        if (auto it = monitors_.find(window); it != monitors_.end())
            it->second->appendLines(lines);
    });
}

void QtScreenServices::destroyMonitorWindow(int window) {
    queueMonitorCall([this, window] {
        if (auto it = monitors_.find(window); it != monitors_.end()) {
            delete it->second;
            monitors_.erase(it);
        }
    });
}

QWidget* QtScreenServices::monitorWindow(int window) const {
    auto it = monitors_.find(window);
    return it == monitors_.end() ? nullptr : it->second;
}

namespace {

// "Texts|*.txt;*.log|All|*.*" -> "Texts (*.txt *.log);;All (*)"; a description that already ends
// with its patterns ("Parameter files (*.bprm)|*.bprm") keeps them once.
QString qtFilter(const std::string& filter) {
    const QStringList parts = QString::fromStdString(filter).split('|');
    QStringList entries;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ');
        QString shown = patterns;
        patterns.replace("*.*", "*");
        const QString description = parts[i].trimmed();
        if (description.endsWith("(" + shown + ")") || description.endsWith("(" + patterns + ")"))
            entries << description.left(description.lastIndexOf('(')) + "(" + patterns + ")";
        else
            entries << parts[i] + " (" + patterns + ")";
    }
    return entries.join(";;");
}

} // namespace

std::optional<std::string> QtScreenServices::saveFileDialog(const FileDialogOptions& options) {
    if (!isUiThread()) {
        platform::trace("save dialog from a worker not shown: " + options.fileName);
        return std::nullopt;
    }
    QFileDialog dialog(BoxOwner(), QString::fromStdString(options.title), QString::fromStdString(options.initialDir),
                       qtFilter(options.filter));
    KeepAboveOwner(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !options.overwritePrompt);
    if (!options.defaultExt.empty())
        dialog.setDefaultSuffix(QString::fromStdString(options.defaultExt));
    if (!options.fileName.empty())
        dialog.selectFile(QString::fromStdString(options.fileName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().front().toStdString();
}

std::optional<std::string> QtScreenServices::inputQuery(const std::string& caption, const std::string& prompt,
                                                        const std::string& initialValue) {
    if (!isUiThread()) {
        platform::trace("input question from a worker not shown: " + caption);
        return std::nullopt;
    }
    bool ok = false;
    const QString text =
        QInputDialog::getText(BoxOwner(), QString::fromStdString(caption), QString::fromStdString(prompt),
                              QLineEdit::Normal, QString::fromStdString(initialValue), &ok);
    if (!ok)
        return std::nullopt;
    return text.toStdString();
}

std::optional<std::string> QtScreenServices::openFileDialog(const FileDialogOptions& options) {
    if (!isUiThread()) {
        platform::trace("open dialog from a worker not shown: " + options.fileName);
        return std::nullopt;
    }
    QFileDialog dialog(BoxOwner(), QString::fromStdString(options.title), QString::fromStdString(options.initialDir),
                       qtFilter(options.filter));
    KeepAboveOwner(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (!options.defaultExt.empty())
        dialog.setDefaultSuffix(QString::fromStdString(options.defaultExt));
    if (!options.fileName.empty())
        dialog.selectFile(QString::fromStdString(options.fileName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().front().toStdString();
}

void QtScreenServices::runExceptionsWindow(std::function<TfrmExceptionsForm*()> create) {
    auto run = [create = std::move(create)] {
        // The parent may go while the window's own event loop runs; then it takes the window along.
        QPointer<TfrmExceptionsForm> form = create();
        form->exec();
        delete form.data();
    };
    if (isUiThread()) {
        run();
        return;
    }
    queueFromWorker([run = std::move(run)] {
        if (ExceptionsWindowOpenCount() >= 1) {
            platform::trace("queued error not shown, an exceptions window is open");
            return;
        }
        run();
    });
}

void QtScreenServices::showExceptionsWindow(const CExceptions& chain) {
    runExceptionsWindow([this, chain] { return new TfrmExceptionsForm(chain, parent_); });
}

void QtScreenServices::showExceptionsWindow(const std::string& exceptionMessage) {
    runExceptionsWindow([this, exceptionMessage] { return new TfrmExceptionsForm(exceptionMessage, parent_); });
}

int QtScreenServices::openDocument(const std::string& path) {
    const QString file = QString::fromStdString(path);
    // A web address goes to the desktop's browser.
    const QUrl address(file, QUrl::StrictMode);
    if (address.isValid() && (address.scheme().compare("http", Qt::CaseInsensitive) == 0 ||
                              address.scheme().compare("https", Qt::CaseInsensitive) == 0))
        return QDesktopServices::openUrl(address) ? 0 : EOPNOTSUPP;
    if (!QFileInfo(file).isFile())
        return ENOENT;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file)) ? 0 : EOPNOTSUPP;
}

namespace {

// A balloon's window. It lies under its field and may cover the field's own button (Apply beside or
// below it), so clicks go through it to what lies beneath. Where the platform honours a window that is
// transparent for input, no click comes here; where it does not (an X server may still pick the
// balloon), the click is handed on to the control under it, press and release to the same control,
// and the balloon goes with the release.
class TBalloonFrame : public QFrame {
public:
    explicit TBalloonFrame(QWidget* window)
        : QFrame(window, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput |
                             Qt::WindowDoesNotAcceptFocus),
          window_(window) {
        setAttribute(Qt::WA_ShowWithoutActivating);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override { handOn(*event); }
    void mouseReleaseEvent(QMouseEvent* event) override {
        handOn(*event);
        receiver_ = nullptr;
        hide();
        deleteLater();
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override { handOn(*event); }

private:
    void handOn(const QMouseEvent& event) {
        if (!window_)
            return;
        const QPointF global = event.globalPosition();
        if (!receiver_) {
            receiver_ = window_->childAt(window_->mapFromGlobal(global.toPoint()));
            if (!receiver_)
                receiver_ = window_;
        }
        QMouseEvent copy(event.type(), receiver_->mapFromGlobal(global), global, event.button(), event.buttons(),
                         event.modifiers());
        QApplication::sendEvent(receiver_, &copy);
    }

    QPointer<QWidget> window_;
    QPointer<QWidget> receiver_;
};

// The style's message-box picture for a balloon icon; SP_CustomBase for none.
QStyle::StandardPixmap balloonPicture(BalloonIcon icon) {
    switch (icon) {
    case BalloonIcon::Information:
        return QStyle::SP_MessageBoxInformation;
    case BalloonIcon::Warning:
        return QStyle::SP_MessageBoxWarning;
    case BalloonIcon::Error:
        return QStyle::SP_MessageBoxCritical;
    case BalloonIcon::None:
        break;
    }
    return QStyle::SP_CustomBase;
}

} // namespace

QWidget* QtScreenServices::BalloonAnchor(const std::string& anchor) {
    const QString name = QString::fromStdString(anchor);
    const QWidget* active = QApplication::activeWindow();
    // A widget is visible only with every parent shown, so one on a hidden page or in a frame that
    // is built but not shown never counts.
    QWidget* found = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        QList<QWidget*> candidates = window->findChildren<QWidget*>(name);
        if (window->objectName() == name)
            candidates.prepend(window);
        for (QWidget* candidate : candidates) {
            if (!candidate->isVisible())
                continue;
            if (active && candidate->window() == active)
                return candidate;
            if (!found)
                found = candidate;
        }
    }
    return found;
}

void QtScreenServices::showBalloonHint(const std::string& anchor, BalloonIcon icon,
                                       const std::string& heading, const std::string& text, int showMs,
                                       std::function<void()> closed) {
    if (!isUiThread()) {
        onUiThread([this, anchor, icon, heading, text, showMs, closed] {
            showBalloonHint(anchor, icon, heading, text, showMs, closed);
        });
        return;
    }
    lastBalloon_ = heading + "\n" + text;
    QWidget* target = BalloonAnchor(anchor);
    const QString tip = QStringLiteral("<b>%1</b><br>%2")
                            .arg(QString::fromStdString(heading).toHtmlEscaped(),
                                 QString::fromStdString(text).toHtmlEscaped());
    if (target) {
        // The old balloon may be handing on the click that led here: it goes once that has returned.
        if (QFrame* old = balloon_) {
            old->hide();
            old->setParent(nullptr);
            old->deleteLater();
        }
        balloon_ = new TBalloonFrame(target->window());
        balloon_->setObjectName("BalloonHint");
        balloon_->setForegroundRole(QPalette::ToolTipText);
        balloon_->setBackgroundRole(QPalette::ToolTipBase);
        balloon_->setAutoFillBackground(true);
        balloon_->setFrameStyle(QFrame::Box | QFrame::Plain);
        auto* row = new QHBoxLayout(balloon_);
        row->setContentsMargins(6, 6, 6, 6);
        row->setSpacing(6);
        if (const QStyle::StandardPixmap picture = balloonPicture(icon); picture != QStyle::SP_CustomBase) {
            QStyle* style = balloon_->style();
            const int size = style->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, balloon_);
            auto* iconLabel = new QLabel(balloon_);
            iconLabel->setObjectName("BalloonIcon");
            iconLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
            iconLabel->setPixmap(style->standardIcon(picture, nullptr, balloon_).pixmap(size, size));
            row->addWidget(iconLabel, 0, Qt::AlignTop);
        }
        auto* textLabel = new QLabel(tip, balloon_);
        textLabel->setObjectName("BalloonText");
        textLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
        textLabel->setForegroundRole(QPalette::ToolTipText);
        // A long text wraps at a readable width; a short one keeps its own.
        const QRect screen = BalloonFit::ScreenArea(*target);
        textLabel->setWordWrap(true);
        textLabel->setFixedWidth(BalloonFit::TextWidth(tip, textLabel->font(), screen));
        row->addWidget(textLabel);
        balloon_->adjustSize();
        // Below the middle of the control.
        balloon_->move(BalloonFit::Place(*target,
                                         target->mapToGlobal(QPoint(target->width() / 2, target->height())),
                                         balloon_->size(), screen));
        balloon_->show();
        QTimer::singleShot(showMs, balloon_, &QObject::deleteLater);
        // An input error speaks of the text the user typed: the user's next edit of the field makes it
        // stale, so it goes then (the field's check raises a new one for a text still wrong). Texts the
        // program puts into the field (a limit after a refusal) leave it standing.
        if (auto* edit = qobject_cast<QLineEdit*>(target); edit && icon == BalloonIcon::Error)
            QObject::connect(edit, &QLineEdit::textEdited, balloon_, [balloon = balloon_.data()] {
                balloon->hide();
                balloon->deleteLater();
            });
    } else {
        platform::trace("balloon without its control " + anchor + ": " + heading + ": " + text);
    }
    QTimer::singleShot(showMs, QCoreApplication::instance(), [closed] {
        if (closed)
            closed();
    });
}

void QtScreenServices::showNotice(const std::string& text, const std::string& caption,
                                  std::function<void()> closed) {
    const auto show = [this, text, caption, closed] {
        showBox(text, caption, MsgButtons::Ok, MsgIcon::None);
        if (closed)
            closed();
    };
    if (!isUiThread()) {
        queueFromWorker(show);
        return;
    }
    // A line operation on the user-interface thread holds a notice until its end (one asked for on
    // that thread meanwhile never comes here: the operation's screen holds it).
    CLineOperation::AfterOperation(show);
}

std::string QtScreenServices::clipboardText() const {
    if (!isUiThread())
        return {};
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->text().toStdString() : std::string();
}

QString QtScreenServices::ClipboardString(const std::string& text) {
    return QString::fromStdString(text);
}

void QtScreenServices::setClipboardText(const std::string& text) {
    const auto set = [](const std::string& copied) {
        if (QClipboard* clipboard = QGuiApplication::clipboard())
            clipboard->setText(ClipboardString(copied));
    };
    // On the user-interface thread without a copy of the text for later: a table's copy may be
    // hundreds of megabytes.
    if (isUiThread()) {
        set(text);
        return;
    }
    onUiThread([set, text] { set(text); });
}

namespace {

class CClipboardString final : public IClipboardTextBuffer {
public:
    char16_t* resize(std::size_t units) override {
        const auto size = static_cast<qsizetype>(units);
        // Reserved exactly: QString's own growth would round a gigabyte up to the next power of two.
        if (size > text.capacity())
            text.reserve(size);
        text.resize(size);
        return reinterpret_cast<char16_t*>(text.data());
    }
    QString text;
};

} // namespace

void QtScreenServices::writeClipboardText(const std::function<void(IClipboardTextBuffer&)>& write) {
    CClipboardString buffer;
    write(buffer);
    // The room a writer took beyond its text goes back (the block shrinks where it lies).
    buffer.text.squeeze();
    const auto set = [](const QString& text) {
        if (QClipboard* clipboard = QGuiApplication::clipboard())
            clipboard->setText(text);
    };
    if (isUiThread()) {
        set(buffer.text);
        return;
    }
    // The string is shared with the queued call, not copied.
    onUiThread([set, text = std::move(buffer.text)] { set(text); });
}

void QtScreenServices::beep(int /*kind*/) {
    onUiThread([] { QApplication::beep(); });
}
