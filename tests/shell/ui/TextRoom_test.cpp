// Every text of the program has room on the screen, in each of the five languages: the whole program
// beside the demo instruments of both series, walked offscreen as a user goes through it (each tab,
// each parameter page of each instrument, the logger's and the mixer's set-up frames, the dialogs and
// windows of the menus, of the device grid, of the pressure controller's page and of the logger's
// charts), in German, English, French, Italian and Korean; also the range page while the user types (its
// Enter hint and its balloon), the second series' adjust frames with their column property window and the
// logger's set-point signal with its script help. A label, button, check box, radio button, group title,
// header section, field or table cell whose text needs more room than it has, or that lies outside its
// parent's visible area (a balloon: outside the screen), is named with its form and language; so is a
// text that reads the same in German and in Korean (a German text that doesn't follow the language),
// apart from numbers, units and names.

#include "shell/ui/QtScreenServices.h"
#include "shell/ui/TDeviceGridView.h"
#include "shell/ui/TFormProgrammSettings.h"
#include "shell/ui/TfrmMain.h"

#include "correction/ui/TLUTBaseFrame.h"
#include "correction/ui/TViewLookupEditor.h"
#include "devices/TIDTransformer.h"
#include "drivers/DriverWait.h"
#include "drivers/ui/TInstStandInForm.h"
#include "foundation/SLanguageManager.h"
#include "foundation/ui/CChart.h"
#include "foundation/ui/CChartAxis.h"
#include "foundation/ui/CChartSeries.h"
#include "foundation/ui/CRowTableView.h"
#include "foundation/ui/TImageSwitch.h"
#include "logger/TDocDataLoggerProject.h"
#include "logger/ui/TDataloggerFrame.h"
#include "logger/ui/TProjectTreeView.h"
#include "logger/ui/TViewChannel.h"
#include "logger/ui/TViewLoggerContainer.h"
#include "logger/ui/TViewSetupChannel.h"
#include "logger/ui/TViewSetupSignal.h"
#include "mixer/ui/TMixFrame.h"
#include "mixer/ui/TMixerTreeView.h"
#include "mixer/ui/TViewSetupGas.h"
#include "mixer/ui/TViewSetupGasSignal.h"
#include "params/CParameterFrameLogic.h"
#include "params/PageWait.h"
#include "params/ui/TParamBackupCompare.h"
#include "params/ui/TParamFilter.h"
#include "params/ui/TParamSetpointDelay.h"
#include "params/ui/TParameterFrame.h"
#include "shell/CMainTabs.h"
#include "shell/SProjectManager.h"
#include "sim/BusDescription.h"
#include "sim/SimBus.h"
#include "sim/SimClock.h"
#include "sim/SimDeviceDb.h"
#include "sim/TrelvanLine.h"
#include "support/BuiltProgramFolder.h"
#include "support/FakeScreenServices.h"
#include "foundation/ui/ChartShownSize.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QStyleOptionGroupBox>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtMath>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

namespace shell_ui_TextRoom_test {

namespace {

namespace fs = std::filesystem;

std::string str(const QString& text) {
    return text.toStdString();
}

// The text as the user reads it: the mnemonic's "&" removed ("&&" is one "&").
QString shown(QString text) {
    text.replace("&&", "\x01");
    text.remove('&');
    text.replace("\x01", "&");
    return text;
}

QString nameOf(const QWidget* widget) {
    return widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                          : widget->objectName();
}

// Where a widget sits below the form, stable from one language to the next: the names of its
// ancestors (a nameless one by its class and place among its parent's children).
QString pathOf(const QWidget* widget, const QWidget* root) {
    QStringList parts;
    for (const QWidget* w = widget; w && w != root; w = w->parentWidget()) {
        QString part = nameOf(w);
        if (w->objectName().isEmpty() && w->parentWidget())
            part += "[" + QString::number(w->parentWidget()->children().indexOf(const_cast<QWidget*>(w))) + "]";
        parts.prepend(part);
    }
    return parts.join('/');
}

// Looks at forms as they are on the screen and gathers what doesn't fit.
class TextRoom {
public:
    std::vector<std::string> offenders;
    // Per language: where a text sits (form and path) and the text.
    std::map<std::string, std::map<std::string, QString>> texts;
    // The form a place was first seen on.
    std::map<std::string, std::string> forms;

    // The forms looked at.
    std::set<std::string> looked;

    void check(QWidget* root, const std::string& form, const std::string& language) {
        QApplication::processEvents();
        looked.insert(form);
        std::set<const QWidget*> seen;
        if (root->isVisible())
            checkWidget(root, root, form, language);
        // A balloon or another window of the program lies on the screen's available area.
        if (root->isVisible() && root->isWindow() && root->windowType() == Qt::ToolTip && root->screen()) {
            const QRect area = root->screen()->availableGeometry();
            if (!area.contains(root->frameGeometry())) {
                std::ostringstream what;
                const QRect place = root->frameGeometry();
                what << "lies outside the screen (" << place.x() << "," << place.y() << " " << place.width()
                     << "x" << place.height() << " in " << area.width() << "x" << area.height() << ")";
                report(language, form, root, QString(), what.str());
            }
        }
        for (QWidget* widget : root->findChildren<QWidget*>())
            if (widget->isVisible() && !widget->isWindow())
                checkWidget(widget, root, form, language);
    }

private:
    // Each widget and text once per language, under the first form it was seen on.
    void report(const std::string& language, const std::string& form, const QWidget* widget,
                const QString& text, const std::string& what) {
        const std::string key = language + str(pathOf(widget, widget->window())) + str(text) +
                                what.substr(0, what.find(' '));
        if (!reported_.insert(key).second)
            return;
        std::ostringstream line;
        line << language << " " << form << " " << str(nameOf(widget)) << " \"" << str(text) << "\": " << what;
        offenders.push_back(line.str());
    }
    std::set<std::string> reported_;
    static std::string room(QSize need, QSize has) {
        std::ostringstream out;
        out << "needs " << need.width() << "x" << need.height() << ", has " << has.width() << "x" << has.height();
        return out.str();
    }

    void remember(const std::string& language, const std::string& form, const QWidget* widget,
                  const QWidget* root, const QString& text, const QString& part = QString()) {
        if (text.trimmed().isEmpty())
            return;
        const std::string where = str(pathOf(widget, widget->window())) + str(part);
        texts[language][where] = text;
        forms.emplace(where, form);
    }

    // A widget outside the visible area of one of its parents (up to the form, or up to the viewport
    // of a scroll area, whose content may lie outside by design).
    void checkInside(const QWidget* widget, const QWidget* root, const std::string& form,
                     const std::string& language, const QString& text) {
        if (widget == root)
            return;
        for (const QWidget* parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
            if (auto* area = qobject_cast<const QAbstractScrollArea*>(parent->parentWidget());
                area && area->viewport() == parent)
                return;
            const QRect place(widget->mapTo(parent, QPoint(0, 0)), widget->size());
            if (!parent->rect().contains(place)) {
                std::ostringstream what;
                what << "lies outside " << str(nameOf(parent)) << " (" << place.x() << "," << place.y() << " "
                     << place.width() << "x" << place.height() << " in " << parent->width() << "x"
                     << parent->height() << ")";
                report(language, form, widget, text, what.str());
                return;
            }
            if (parent == root)
                return;
        }
    }

    void checkWidget(QWidget* widget, QWidget* root, const std::string& form, const std::string& language) {
        const QFontMetrics metrics(widget->font());
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            if (label->text().isEmpty() || !label->pixmap().isNull())
                return;
            const QString text = label->textFormat() == Qt::RichText ||
                                         (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()))
                                     ? label->text()
                                     : shown(label->text());
            remember(language, form, label, root, text);
            QSize need = label->sizeHint();
            if (label->wordWrap())
                need = QSize(label->width(), label->heightForWidth(label->width()));
            if (need.width() > label->width() || need.height() > label->height())
                report(language, form, label, text, room(need, label->size()));
            checkInside(label, root, form, language, text);
        } else if (auto* box = qobject_cast<QGroupBox*>(widget)) {
            if (box->title().isEmpty())
                return;
            remember(language, form, box, root, shown(box->title()));
            QStyleOptionGroupBox option;
            option.initFrom(box);
            option.text = box->title();
            option.lineWidth = 1;
            option.midLineWidth = 0;
            option.textAlignment = box->alignment();
            option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
            if (box->isCheckable())
                option.subControls |= QStyle::SC_GroupBoxCheckBox;
            if (box->isFlat())
                option.features |= QStyleOptionFrame::Flat;
            QRect title = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
            const QSize need = metrics.size(Qt::TextShowMnemonic, box->title());
            if (title.width() < need.width())
                title.setWidth(need.width());
            if (!box->rect().contains(title))
                report(language, form, box, shown(box->title()), room(need, box->size()));
            checkInside(box, root, form, language, shown(box->title()));
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            if (button->text().isEmpty())
                return;
            const QString text = shown(button->text());
            remember(language, form, button, root, text);
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            option.icon = button->icon();
            option.iconSize = button->iconSize();
            QRect contents = button->rect();
            QSize need = metrics.size(Qt::TextShowMnemonic, button->text());
            if (qobject_cast<QCheckBox*>(button)) {
                contents = button->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, button);
            } else if (qobject_cast<QRadioButton*>(button)) {
                contents = button->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, button);
            } else if (qobject_cast<QPushButton*>(button)) {
                contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
                if (!button->icon().isNull())
                    need.rwidth() += button->iconSize().width() + 4;
            } else if (auto* tool = qobject_cast<QToolButton*>(button)) {
                if (tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !tool->icon().isNull())
                    return;
                if (tool->toolButtonStyle() == Qt::ToolButtonTextUnderIcon && !tool->icon().isNull())
                    need.rheight() += tool->iconSize().height();
                else if (tool->toolButtonStyle() == Qt::ToolButtonTextBesideIcon && !tool->icon().isNull())
                    need.rwidth() += tool->iconSize().width() + 4;
            }
            if (need.width() > contents.width() || need.height() > contents.height())
                report(language, form, button, text, room(need, contents.size()));
            checkInside(button, root, form, language, text);
        } else if (auto* header = qobject_cast<QHeaderView*>(widget)) {
            const QAbstractItemModel* model = header->model();
            if (!model)
                return;
            const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
            const int sections = header->count();
            for (int logical = 0; logical < sections; ++logical) {
                if (header->isSectionHidden(logical) || header->sectionSize(logical) == 0)
                    continue;
                const QString text = model->headerData(logical, header->orientation(), Qt::DisplayRole).toString();
                if (text.isEmpty())
                    continue;
                remember(language, form, header, root, text, "#" + QString::number(logical));
                QFont font = header->font();
                if (const QVariant f = model->headerData(logical, header->orientation(), Qt::FontRole); f.isValid())
                    font = f.value<QFont>();
                // A header that highlights the sections of the selection draws them in bold.
                if (header->highlightSections())
                    font.setBold(true);
                const QSize textSize = QFontMetrics(font).size(0, text);
                const int size = header->sectionSize(logical);
                const bool horizontal = header->orientation() == Qt::Horizontal;
                const QSize need(textSize.width() + 2 * margin, textSize.height());
                const QSize has = horizontal ? QSize(size, header->height()) : QSize(header->width(), size);
                std::ostringstream what;
                if (need.width() > has.width() || need.height() > has.height())
                    report(language, form, header, text, "section " + std::to_string(logical) + " " + room(need, has));
                const int start = header->sectionViewportPosition(logical);
                if (start < 0 && header->offset() == 0)
                    report(language, form, header, text, "section " + std::to_string(logical) +
                                                               " begins left of its view at " +
                                                               std::to_string(start));
            }
            checkInside(header, root, form, language, QString());
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(widget); memo && memo->isReadOnly()) {
            // A read-only memo is read whole: its lines, wrapped at its width, within its height.
            const QString text = memo->toPlainText();
            if (text.trimmed().isEmpty())
                return;
            remember(language, form, memo, root, text);
            QTextDocument document;
            document.setDefaultFont(memo->font());
            document.setDocumentMargin(memo->document()->documentMargin());
            document.setPlainText(text);
            document.setTextWidth(memo->viewport()->width());
            const QSize need(qCeil(document.idealWidth()), qCeil(document.size().height()));
            if (need.height() > memo->viewport()->height())
                report(language, form, memo, text.left(40), room(need, memo->viewport()->size()));
            checkInside(memo, root, form, language, text.left(40));
        } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            // A field shows its whole value on one line: its text (or, while empty, six digits or as many
            // as it takes) in the width inside its frame and margins, a line's height in its height.
            QStyleOptionFrame option;
            option.initFrom(edit);
            option.lineWidth = edit->hasFrame()
                                   ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit)
                                   : 0;
            QRect inside = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
            inside = inside.marginsRemoved(edit->textMargins());
            const int horizontalMargin = 2; // the line edit's own margin left and right of its text
            QString text = edit->echoMode() == QLineEdit::Normal ? edit->text() : QString();
            if (text.isEmpty())
                text = QString(std::min(edit->maxLength(), 6), QLatin1Char('0'));
            // A path may be longer than any field: the user scrolls it.
            const bool path = text.contains('\\') || text.contains('/');
            const QSize need(path ? 0 : metrics.horizontalAdvance(text) + 2 * horizontalMargin,
                             metrics.height());
            if (need.width() > inside.width() || need.height() > inside.height())
                report(language, form, edit, edit->text(), room(need, inside.size()));
            checkInside(edit, root, form, language, edit->text());
        } else if (auto* table = qobject_cast<QAbstractItemView*>(widget);
                   table && table->model() &&
                   (qobject_cast<QTableView*>(widget) || qobject_cast<CRowTableView*>(widget))) {
            // Each cell in view shows what its painter needs (text and marks, as its size hint says).
            const QAbstractItemModel* model = table->model();
            const QRect view = table->viewport()->rect();
            auto* grid = qobject_cast<QTableView*>(widget);
            for (int row = 0; row < model->rowCount(); ++row) {
                if (grid && grid->isRowHidden(row))
                    continue;
                for (int column = 0; column < model->columnCount(); ++column) {
                    const QModelIndex index = model->index(row, column);
                    const QRect cell = table->visualRect(index);
                    if ((grid && grid->isColumnHidden(column)) || !cell.isValid() || !view.intersects(cell))
                        continue;
                    const QString text = model->data(index, Qt::DisplayRole).toString();
                    if (text.trimmed().isEmpty())
                        continue;
                    QStyleOptionViewItem option;
                    option.initFrom(table);
                    option.font = table->font();
                    option.rect = cell;
                    option.features = QStyleOptionViewItem::HasDisplay;
                    option.text = text;
                    QAbstractItemDelegate* delegate = table->itemDelegateForIndex(index);
                    const QSize need = delegate->sizeHint(option, index);
                    if (need.width() > cell.width())
                        report(language, form, table, text,
                               "cell " + std::to_string(row) + "," + std::to_string(column) + " " +
                                   room(need, cell.size()));
                }
            }
        } else if (auto* bar = qobject_cast<QTabBar*>(widget)) {
            for (int i = 0; i < bar->count(); ++i)
                if (bar->isTabVisible(i))
                    remember(language, form, bar, root, shown(bar->tabText(i)), "#" + QString::number(i));
        }
    }
};

// A text that may read the same in German and in Korean: it holds no letters, or each of its words
// is a number, a unit or a name.
bool languageFree(const QString& text) {
    static const std::set<QString> kWords = {
        // units
        "ml/min", "mln/min", "ln/min", "l/min", "ls/min", "mls/min", "l/h", "ln/h", "m3/h", "kg/h", "g/h",
        "g/min", "°C", "C°", "K", "%", "bar", "mbar", "a" /* absolute, as in "mbar a" */, "Pa", "hPa", "kPa", "psi", "s", "ms", "min", "h", "Hz",
        "mA", "V", "mV", "Bit", "Baud",
        // names: the program, the series, protocols, interfaces, gases, parameters
        "get", "Tarvo", "getTarvo", "Dravo", "Trelvan", "Modbus", "Profibus", "RTU", "ASCII", "RS232",
        "RS485", "USB", "COM", "N2", "Air", "O2", "Ar", "He", "H2", "CO2", "CH4", "LUT", "PID", "ID",
        "SensorTicks", "DAC", "ADC", "CRC", "OK", "Ok", "CH", "SIM", "l", "Kp", "Ki", "Kd",
        // names the translation table keeps in all five languages: the script panel, the spot point button
        "ScriptWalker", "Spot",
        // the Profibus page's expert box keeps its design caption
        "Expert"};
    const QStringList words = text.split(QRegularExpression("[\\s:;,()\\[\\]=]+"), Qt::SkipEmptyParts);
    for (const QString& word : words) {
        if (!word.contains(QRegularExpression("\\p{L}")))
            continue;
        if (kWords.count(word))
            continue;
        // A file name or an identifier: a letter run with digits, an underscore or an extension.
        if (word.contains(QRegularExpression("^[\\w-]*(\\d|_)[\\w-]*$")) ||
            word.contains(QRegularExpression("^[\\w-]+\\.[A-Za-z]{2,4}$")))
            continue;
        bool number = false;
        word.toDouble(&number);
        if (number)
            continue;
        // A unit or a name of the list joined by a slash ("ml/min") or with a trailing dot.
        if (kWords.count(word.chopped(word.endsWith('.') ? 1 : 0)))
            continue;
        return false;
    }
    return true;
}

// The fake screen, but with the communication monitors as the program's own windows.
class ScreenWithMonitors : public FakeScreenServices {
public:
    ScreenWithMonitors() { InstallScreen(this); }
    int createMonitorWindow(const std::string& title, const MonitorGeometry& geometry,
                            std::size_t maxLines) override {
        return monitors_.createMonitorWindow(title, geometry, maxLines);
    }
    void setMonitorTitle(int window, const std::string& title) override {
        monitors_.setMonitorTitle(window, title);
    }
    void setMonitorVisible(int window, bool visible) override {
        monitors_.setMonitorVisible(window, visible);
    }
    void addMonitorLines(int window, std::vector<std::string> lines) override {
        monitors_.addMonitorLines(window, std::move(lines));
    }
    void destroyMonitorWindow(int window) override { monitors_.destroyMonitorWindow(window); }
    // The balloons too, as the program shows them, so that their texts are looked at.
    void showBalloonHint(const std::string& anchor, BalloonIcon icon, const std::string& heading,
                         const std::string& text, int showMs, std::function<void()> closed = {}) override {
        FakeScreenServices::showBalloonHint(anchor, icon, heading, text, showMs, closed);
        monitors_.showBalloonHint(anchor, icon, heading, text, showMs);
    }

private:
    QtScreenServices monitors_;
};

// The demo instruments of the simulator, and a second-series instrument on a line of its own, found
// again at start as a previous run left them.
class ProgramInFiveLanguages : public ::testing::Test {
protected:
    void SetUp() override {
        program.enter(scratch);
        fs::copy(program.builtTexts.parent_path().parent_path() / "Images",
                 program.folder.folder() / "Resources" / "Images", fs::copy_options::recursive);
        params::SetPageWaitForTesting([](unsigned) {});
        drivers::SetDriverWaitForTesting([](unsigned) {});
        CreateIDTransformer(); // as the program's start does: the signal lists name parameters by it
        sim::BusDescription demo = sim::BusDescription::demo();
        instruments = demo.build(bus, program.builtDatabase, std::make_shared<sim::RealTimeClock>());
        // The walk looks at texts, not at the line: a fast line keeps the reads short.
        sim::BusSettings fast;
        fast.line.baudRate = 115200;
        ASSERT_TRUE(bus.start(fast)) << bus.lastError();
        std::string settings = "[Programm]\ninterfacePort=" + bus.path() + "\n[" + bus.path() +
                               "]\nbaudRate=115200\n";
        for (const sim::InstrumentConfig& config : demo.instruments)
            settings += "[Device" + std::to_string(config.serial) + "]\ninterfaceName=" + bus.path() +
                        "\nSoftwareVersion=" + config.version + "\nDeviceType=" + config.version.substr(0, 1) +
                        "\nModbusAddress=" + std::to_string(config.address) + "\nDeviceIsOn=1\n";
        serials.clear();
        for (const sim::InstrumentConfig& config : demo.instruments)
            serials.push_back(std::to_string(config.serial));
        // The second series reads its parameters byte by byte: a fast line keeps that short.
        sim::TrelvanConfig second;
        second.flow = 25.0;
        sim::SimDeviceDb db(program.builtDatabase);
        trelvan = std::make_unique<sim::TrelvanLine>(
            sim::TrelvanInstrument::create(second, db, std::make_shared<sim::RealTimeClock>()));
        platform::LineSettings line = sim::TrelvanLine::defaultSettings();
        line.baudRate = 115200;
        ASSERT_TRUE(trelvan->start(line)) << trelvan->lastError();
        settings += "[" + trelvan->path() + "]\nbaudRate=115200\nprotocol=0\n[Device" +
                    std::to_string(second.serial) + "]\ninterfaceName=" + trelvan->path() +
                    "\nDeviceType=2\nModbusAddress=-1\nDeviceIsOn=1\n";
        serials.push_back(std::to_string(second.serial));
        program.folder.writeSettings(settings);
        settingsText = settings;
    }
    void TearDown() override {
        stop();
        params::SetPageWaitForTesting(nullptr);
        drivers::SetDriverWaitForTesting(nullptr);
        DestroyIDTransformer();
        bus.stop();
        trelvan.reset();
        program.leave();
    }

    // Runs the trigger; a modal dialog it opens is looked at and closed.
    void withDialogs(const std::string& language, const std::function<void()>& trigger) {
        QTimer watcher;
        std::set<QWidget*> done;
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || done.count(modal))
                return;
            done.insert(modal);
            QTest::qWait(20);
            room.check(modal, str(nameOf(modal)), language);
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
        });
        watcher.start(30);
        trigger();
        QApplication::processEvents();
    }

    // Runs the trigger; each window it opens (a dialog, modal or not, or a tool window) is looked at
    // once it has settled; then the step named after its object name may work in it (the windows that
    // opens are looked at the same way) before it is closed.
    void withWindows(const std::string& language, const std::string& where,
                     const std::function<void()>& trigger,
                     const std::map<QString, std::function<void(QWidget*)>>& steps = {}) {
        std::set<QWidget*> known;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                known.insert(w);
        int pending = 0;
        int seen = 0;
        QTimer watcher;
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (!w->isVisible() || known.count(w) || qobject_cast<QMenu*>(w) ||
                    w->windowType() == Qt::ToolTip || w->windowType() == Qt::Popup)
                    continue;
                known.insert(w);
                ++seen;
                ++pending;
                // Out of the watcher, which goes on looking while a window's own dialogs are open.
                QTimer::singleShot(0, [&, found = QPointer<QWidget>(w)] {
                    QTest::qWait(200);
                    if (found) {
                        room.check(found, str(nameOf(found)) + " of " + where, language);
                        if (const auto step = steps.find(found->objectName()); step != steps.end())
                            step->second(found);
                    }
                    if (auto* dialog = qobject_cast<QDialog*>(found.data()))
                        dialog->reject();
                    else if (found)
                        found->close();
                    --pending;
                });
            }
        });
        watcher.start(30);
        trigger();
        // A window that is not modal may show a moment later.
        EXPECT_TRUE(QTest::qWaitFor([&] { return seen > 0; }, 2000)) << "no window opened from " << where;
        EXPECT_TRUE(QTest::qWaitFor([&] { return pending == 0; }, 20000)) << "a window stays open";
    }

    // The instrument in that grid row chosen as with Enter.
    void choose(TfrmMain& window, int row) {
        window.pcCtrl->setCurrentIndex(tsConnection);
        window.setDeviceGridCurrentRow(row);
        window.GridCommands().StringGridDeviceConnectionsKeyUp(13);
        QTest::qWait(50);
    }

    void walkParameterPages(TfrmMain& window, const std::string& language, const std::string& serial) {
        window.pcCtrl->setCurrentIndex(tsParameter);
        TParameterFrame* frame = window.ParameterFrame;
        if (frame->isHidden())
            return;
        room.check(&window, "parameters " + serial, language);
        for (int page = 0; page < CParameterFrameLogic::kPageCount; ++page) {
            QToolButton* button = frame->Buttons[static_cast<std::size_t>(page)];
            if (!button || !button->isEnabled())
                continue;
            for (int sheet = 0; sheet < frame->PageControl1->count(); ++sheet)
                if (frame->PageControl1->widget(sheet)->isAncestorOf(button))
                    frame->PageControl1->setCurrentIndex(sheet);
            if (!button->isVisible())
                continue;
            withDialogs(language, [&] { QTest::mouseClick(button, Qt::LeftButton); });
            QTest::qWait(30);
            room.check(&window, "parameter page " + std::to_string(page) + " of " + serial, language);
            // The filter page lays its six values out in expert mode.
            if (auto* filter = frame->findChild<TParamFilter*>();
                filter && filter->isVisible() && filter->CheckExpert->isVisible()) {
                filter->CheckExpert->setChecked(true);
                QTest::qWait(30);
                room.check(&window, "parameter page " + std::to_string(page) + " in expert mode of " + serial,
                           language);
                filter->CheckExpert->setChecked(false);
            }
            if (page == CParameterFrameLogic::kPageRange)
                typeIntoRange(window, language, serial);
            // The pressure controller's set-up window, and its zero-point shift window.
            if (auto* setup = frame->findChild<QPushButton*>("btnPressSettings"); setup && setup->isVisible())
                withWindows(language, serial,
                            [&] {
                                screen.answer(MsgResult::Yes); // the polling stops meanwhile
                                QTest::mouseClick(setup, Qt::LeftButton);
                            },
                            {{"FormPressureControllerForm", [](QWidget* form) {
                                  if (auto* shift =
                                          form->findChild<QPushButton*>("ButtonNullpunktVerschiebung"))
                                      QTest::mouseClick(shift, Qt::LeftButton);
                              }}});
        }
        // The next instrument starts on the tab's first page again.
        withDialogs(language, [&] {
            if (frame->Buttons[CParameterFrameLogic::kPageRange]->isEnabled())
                QTest::mouseClick(frame->Buttons[CParameterFrameLogic::kPageRange], Qt::LeftButton);
        });
    }

    // The range field typed into as a user does: the hint to confirm with Enter shows; a text that is
    // no number, confirmed, raises the field's balloon. Both are looked at.
    void typeIntoRange(TfrmMain& window, const std::string& language, const std::string& serial) {
        auto* range = window.ParameterFrame->findChild<QLineEdit*>("LEditBereich");
        if (!range || !range->isVisible() || !range->isEnabled())
            return;
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        range->setFocus();
        QTest::qWait(20);
        const QString before = range->text();
        QTest::keyClicks(range, "abc");
        room.check(&window, "parameter page 1 of " + serial + " while typing", language);
        withDialogs(language, [&] { QTest::keyClick(range, Qt::Key_Return); });
        const auto balloonShown = [] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->objectName() == "BalloonHint" && top->isVisible())
                    return true;
            return false;
        };
        (void)QTest::qWaitFor(balloonShown, 60000);
        bool balloon = false;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == "BalloonHint" && top->isVisible()) {
                room.check(top, "balloon of parameter page 1 of " + serial, language);
                balloon = true;
            }
        EXPECT_TRUE(balloon) << "no balloon for a range that is no number on " << serial;
        range->setText(before);
        range->clearFocus();
    }

    // The adjust tab's frames of the chosen instrument, each as its mode button shows it, and each
    // frame's column property window ("more..").
    void walkAdjustFrames(TfrmMain& window, const std::string& language, const std::string& serial) {
        TLUTBaseFrame* adjust = window.JustierFrame;
        if (!adjust)
            return;
        for (QToolButton* mode : {adjust->BtnKorrekturliste, adjust->BntHandventil, adjust->BtnGasRegler,
                                  adjust->BtnGasMeter, adjust->BtnZelkOnly}) {
            if (!mode || !mode->isVisible() || !mode->isEnabled())
                continue;
            const std::string form = "adjust frame " + str(mode->objectName()) + " of " + serial;
            withDialogs(language, [&] { QTest::mouseClick(mode, Qt::LeftButton); });
            QTest::qWait(30);
            room.check(&window, form, language);
            for (TViewLookupEditor* editor : adjust->findChildren<TViewLookupEditor*>())
                if (editor->isVisible() && editor->Button1->isVisible() && editor->Button1->isEnabled()) {
                    withDialogs(language, [&] { QTest::mouseClick(editor->Button1, Qt::LeftButton); });
                    break;
                }
        }
    }

    // The tree's nodes clicked one by one: the run set-up, channel and signal frames.
    template <class Tree>
    void walkTree(TfrmMain& window, Tree& tree, const std::string& form, const std::string& language) {
        for (std::size_t node = 0; node < tree.Nodes().Count(); ++node) {
            withDialogs(language, [&] {
                tree.SelectNode(static_cast<int>(node));
                tree.TreeView1Click();
            });
            room.check(&window, form + " node " + std::to_string(node), language);
        }
        // A new signal on the first channel: the signal frame (cancelled again).
        for (std::size_t node = 0; node < tree.Nodes().Count(); ++node) {
            if (tree.Nodes().At(node).level != 1 || !tree.Nodes().At(node).data)
                continue;
            withDialogs(language, [&] {
                tree.SelectNode(static_cast<int>(node));
                tree.muiAddSignalClick();
            });
            room.check(&window, form + " new signal", language);
            // The logger's set-point signal with its script panel and the script's help.
            if constexpr (std::is_same_v<std::remove_pointer_t<decltype(tree.SignalSetup())>,
                                         TViewSetupSignal>)
                if (TViewSetupSignal* signal = tree.SignalSetup(); signal && signal->isVisible())
                    for (int item = 0; item < signal->cboSignals->count(); ++item) {
                        withDialogs(language, [&] {
                            signal->cboSignals->setCurrentIndex(item);
                            signal->cboSignalsChange();
                        });
                        if (signal->SkriptWalkerPanel->isVisible()) {
                            room.check(&window, form + " new set-point signal", language);
                            break;
                        }
                    }
            if (tree.SignalSetup() && tree.SignalSetup()->isVisible())
                withDialogs(language, [&] { tree.SignalSetup()->btnCancelClick(); });
            break;
        }
    }

    void walkDeviceWindows(const std::string& language, int row, bool zoom,
                           const std::vector<QAction*>& entries);
    void chooseLanguage(int row);
    void showView(const std::string& view);
    void walkLoggerWindows(const std::string& language);
    void start();
    void walk(int row, bool windows = true);
    void stop();

    TfrmMain* window = nullptr;
    platform::IniFile scratch;
    BuiltProgramFolder program;
    ScreenWithMonitors screen;
    sim::SimBus bus;
    std::unique_ptr<sim::TrelvanLine> trelvan;
    std::vector<std::shared_ptr<sim::SimInstrument>> instruments;
    std::vector<std::string> serials;
    std::string settingsText;
    TextRoom room;
};

std::string listed(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines)
        out += "\n  " + line;
    return out;
}

// The program started, the demo instruments restored, a channel in the logger and in the mixer (so
// their channel and signal frames show).
void ProgramInFiveLanguages::start() {
    window = new TfrmMain;
    window->show();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return window->DeviceGrid().Cell(2, static_cast<int>(serials.size())) == serials.back(); },
        30000))
        << "the demo instruments are restored";
    window->SetTabSheetVisible(tsDataLogger, true);
    window->SetTabSheetVisible(tsMixer, true);
    window->pcCtrl->setCurrentIndex(tsDataLogger);
    TProjectTreeView& loggerTree = *window->DataloggerFrame->Tree();
    loggerTree.muiNewChannelClick();
    // The channels are the first series' last demo instrument's (the controller with the most signals).
    const auto choose = [&](QListWidget* instruments) {
        const auto rows = instruments->findItems(QString::fromStdString(serials[3]), Qt::MatchContains);
        instruments->setCurrentRow(rows.empty() ? instruments->count() - 1 : instruments->row(rows.front()));
    };
    TViewSetupChannel& loggerChannel = *loggerTree.ChannelSetup();
    if (loggerChannel.lstDevice->count() > 0)
        choose(loggerChannel.lstDevice);
    loggerChannel.btnSaveClick();
    // Its first signal, so that the channel's chart and lamps take clicks.
    for (std::size_t node = 0; node < loggerTree.Nodes().Count(); ++node)
        if (loggerTree.Nodes().At(node).level == 1 && loggerTree.Nodes().At(node).data) {
            loggerTree.SelectNode(static_cast<int>(node));
            loggerTree.muiAddSignalClick();
            break;
        }
    if (TViewSetupSignal* signal = loggerTree.SignalSetup(); signal && signal->isVisible()) {
        if (signal->cboSignals->currentIndex() < 0 && signal->cboSignals->count() > 0) {
            signal->cboSignals->setCurrentIndex(0);
            signal->cboSignalsChange();
        }
        signal->btnSaveClick();
    }
    window->pcCtrl->setCurrentIndex(tsMixer);
    TMixerTreeView& mixerTree = *window->MixerFrame->Tree();
    mixerTree.muiNewChannelClick();
    if (TViewSetupGas* gas = mixerTree.ChannelSetup(); gas && gas->lstDevice->count() > 0) {
        choose(gas->lstDevice);
        gas->btnSaveClick();
    }
}

void ProgramInFiveLanguages::stop() {
    if (!window)
        return;
    window->close();
    delete window;
    window = nullptr;
}

// The language chosen in the program settings dialog (row of the list: DE, EN, FR, IT, KR), as the
// user does it: the window and its frames renew their texts.
void ProgramInFiveLanguages::chooseLanguage(int row) {
    TFormProgrammSettings dialog(window);
    dialog.show();
    dialog.ListBoxLanguagesClick(row);
    dialog.ButtonOkClick();
}

// One of the views a language switch must renew, brought to the screen as the user reaches it: the
// controller's overview, the second series' overview, the logger's tab with its channel's table,
// the mixer's tab with its charts.
void ProgramInFiveLanguages::showView(const std::string& view) {
    if (view == "overview") {
        choose(*window, 4);
        window->pcCtrl->setCurrentIndex(tsDevice);
    } else if (view == "second series") {
        choose(*window, static_cast<int>(serials.size()));
        window->pcCtrl->setCurrentIndex(tsDeviceTrelvan);
    } else if (view == "logger") {
        window->pcCtrl->setCurrentIndex(tsDataLogger);
        for (TViewChannel* channel : window->DataloggerFrame->Container()->findChildren<TViewChannel*>())
            if (channel->SpeedListe->isVisible()) {
                QTest::mouseClick(channel->SpeedListe, Qt::LeftButton);
                break;
            }
    } else if (view == "mixer") {
        window->pcCtrl->setCurrentIndex(tsMixer);
    }
    QTest::qWait(100);
}

// The language chosen in the program settings dialog (row of the list: DE, EN, FR, IT, KR), then
// every tab, page, set-up frame and dialog looked at; with the windows, also those the logger's
// charts, the device grid and the menus open.
void ProgramInFiveLanguages::walk(int row, bool windows) {
    static const char* const kLanguages[] = {"DE", "EN", "FR", "IT", "KR"};
    const std::string language = kLanguages[row];
    {
        TFormProgrammSettings dialog(window);
        dialog.show();
        dialog.ListBoxLanguagesClick(row);
        room.check(&dialog, "program settings", language);
        dialog.ButtonOkClick();
    }
    ASSERT_EQ(SLanguageManager::GetLanguage(), language);

    window->pcCtrl->setCurrentIndex(tsConnection);
    room.check(window, "connection", language);
    for (int device = 1; device <= static_cast<int>(serials.size()); ++device) {
        choose(*window, device);
        room.check(window, "overview " + serials[static_cast<std::size_t>(device - 1)], language);
        walkParameterPages(*window, language, serials[static_cast<std::size_t>(device - 1)]);
    }
    for (int sheet : {tsDeviceTrelvan, tsJustieren}) {
        window->SetTabSheetVisible(sheet, true);
        window->pcCtrl->setCurrentIndex(sheet);
        room.check(window, str(window->pcCtrl->widget(sheet)->objectName()), language);
    }
    walkAdjustFrames(*window, language, serials.back());
    window->SetTabSheetVisible(tsDataLogger, true);
    window->pcCtrl->setCurrentIndex(tsDataLogger);
    walkTree(*window, *window->DataloggerFrame->Tree(), "logger", language);
    window->SetTabSheetVisible(tsMixer, true);
    window->pcCtrl->setCurrentIndex(tsMixer);
    walkTree(*window, *window->MixerFrame->Tree(), "mixer", language);

    // The dialogs of the menus and of the connection tab.
    window->pcCtrl->setCurrentIndex(tsConnection);
    for (QAction* action : {window->MenuItemHelp_Info, window->MenuItemExtras_ReferenceDeviceList})
        if (action)
            withDialogs(language, [&] { action->trigger(); });
    withDialogs(language, [&] { window->btnConfigComClick(); });
    if (!windows)
        return;

    walkLoggerWindows(language);
    // The instrument windows once, beside the pressure controller (its tuning window tunes the pressure
    // loop); the tuning window of the flow loop beside the generation-5 controller.
    walkDeviceWindows(language, 4, true,
                      {window->popupMnuRegisterTool, window->mnuTagNameChange, window->MenuItemFirmwareUpdate,
                       window->MenuItemGraph});
    walkDeviceWindows(language, 3, false, {window->MenuItemGraph});
    // The communication monitors, switched on and off again.
    withWindows(language, "the menu", [&] { window->MenuItemExtras_ShowSerialMonitor->trigger(); });
    if (window->MenuItemExtras_ShowSerialMonitor->isChecked())
        window->MenuItemExtras_ShowSerialMonitor->trigger();
}

// The windows of the instrument in that grid row: the grid's zoom window (its mark in the tag column)
// when asked for, then those of the menu entries (the grid's menu: register tool,
// tag name; the main menu: firmware update, tuning window).
void ProgramInFiveLanguages::walkDeviceWindows(const std::string& language, int row, bool zoom,
                                               const std::vector<QAction*>& entries) {
    const std::string serial = serials[static_cast<std::size_t>(row - 1)];
    choose(*window, row);
    window->pcCtrl->setCurrentIndex(tsConnection);
    TDeviceGridView* grid = window->StringGridDeviceConnections;
    const QRect cell = grid->visualRect(grid->model()->index(row - 1, 12));
    for (int x = cell.left(); zoom && x < cell.right(); ++x)
        if (const int design = grid->DesignX(x + grid->horizontalHeader()->offset());
            design > 630 && design < 650) {
            withWindows(language, serial, [&] {
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(x, cell.center().y()));
            });
            break;
        }
    choose(*window, row);
    window->pcCtrl->setCurrentIndex(tsConnection);
    for (QAction* action : entries)
        if (action->isVisible() && action->isEnabled())
            withWindows(language, serial, [&] { action->trigger(); });
}

// The logger's windows: a channel's action dialog (its lamp clicked), the channel's zoom window and the
// container's.
void ProgramInFiveLanguages::walkLoggerWindows(const std::string& language) {
    window->pcCtrl->setCurrentIndex(tsDataLogger);
    TViewLoggerContainer* container = window->DataloggerFrame->Container();
    QTest::qWait(50);
    for (TViewChannel* view : container->findChildren<TViewChannel*>()) {
        if (!view->isVisible())
            continue;
        if (!view->ActionLamps().empty() && view->ActionLamps().front()->isVisible())
            withWindows(language, "the logger", [&] {
                // The lamp takes a click only under the mouse.
                QTest::mouseMove(view->ActionLamps().front());
                QTest::mouseClick(view->ActionLamps().front(), Qt::LeftButton);
            });
        if (view->SpeedZoom->isVisible())
            withWindows(language, "the logger's channel",
                        [&] { QTest::mouseClick(view->SpeedZoom, Qt::LeftButton); });
        break;
    }
    if (container->SpeedButton1->isVisible())
        withWindows(language, "the logger",
                    [&] { QTest::mouseClick(container->SpeedButton1, Qt::LeftButton); });
}

class ProgramInEachLanguage : public ProgramInFiveLanguages, public ::testing::WithParamInterface<int> {};

TEST_P(ProgramInEachLanguage, EveryTextHasRoom) {
    start();
    walk(GetParam());
    EXPECT_TRUE(room.offenders.empty()) << room.offenders.size() << " texts without room:" << listed(room.offenders);
    // The walk reached the windows it means to look at.
    const std::string secondSeries =
        "parameter page " + std::to_string(CParameterFrameLogic::kPageRange) + " of " + serials.back();
    for (const std::string& form :
         {std::string("FormZoom of "), std::string("fRegisterTool of "), std::string("FormChangeTagName of "),
          std::string("FormFirmwareUpdate of "), std::string("FormPressureGraph of " + serials[2]),
          std::string("FormPressureGraph of " + serials[3]), std::string("FormPressureControllerForm of "),
          std::string("FormAnalogNullpunktVerschiebung of "), std::string("DlgBoolSigAction of "),
          std::string("ZoomWindow of "), std::string("TComMonitorWindow of "), secondSeries,
          std::string("parameter page 1 of " + serials[1] + " while typing"),
          std::string("parameter page 2 in expert mode of "), std::string("balloon of parameter page 1 of "),
          std::string("adjust frame BntHandventil of " + serials.back()),
          std::string("ViewLookupEditProperty"), std::string("logger new set-point signal")}) {
        const auto found = room.looked.lower_bound(form);
        EXPECT_TRUE(found != room.looked.end() && found->compare(0, form.size(), form) == 0) << form;
    }
    stop();
}

std::string languageName(const ::testing::TestParamInfo<int>& info) {
    static const char* const kNames[] = {"DE", "EN", "FR", "IT", "KR"};
    return kNames[info.param];
}

INSTANTIATE_TEST_SUITE_P(Languages, ProgramInEachLanguage, ::testing::Values(0, 1, 2, 3, 4), languageName);

// A text that reads the same in German and in Korean at the same place didn't follow the language.
TEST_F(ProgramInFiveLanguages, NoTextReadsTheSameInGermanAndKoreanButNumbersUnitsAndNames) {
    start();
    // Without the windows beside the tabs: two walks with them would take too long.
    walk(0, false);
    walk(4, false);
    std::vector<std::string> untranslated;
    const auto& german = room.texts["DE"];
    for (const auto& [where, korean] : room.texts["KR"]) {
        const auto found = german.find(where);
        if (found != german.end() && found->second == korean && !languageFree(korean))
            untranslated.push_back(room.forms[where] + ": " + where + " \"" + str(korean) + "\"");
    }
    EXPECT_TRUE(untranslated.empty()) << untranslated.size() << " texts the same in German and Korean:"
                                      << listed(untranslated);
    stop();
}

// The texts of the shown tab that the room's check does not read: each shown choice box's choice, and
// what the charts draw themselves (each chart's title, its shown axes' titles and its series' titles,
// the legend's lines), remembered beside the widgets' texts.
void rememberChartTexts(TextRoom& room, const TfrmMain& window, const std::string& form,
                        const std::string& language) {
    for (QComboBox* box : window.pcCtrl->currentWidget()->findChildren<QComboBox*>())
        if (box->isVisible() && !box->currentText().trimmed().isEmpty()) {
            const std::string where = str(pathOf(box, box->window())) + " choice";
            room.texts[language][where] = box->currentText();
            room.forms.emplace(where, form);
        }
    for (CChart* chart : window.pcCtrl->currentWidget()->findChildren<CChart*>()) {
        const std::string where = str(pathOf(chart, chart->window()));
        const auto keep = [&](const std::string& part, const QString& text) {
            if (text.trimmed().isEmpty())
                return;
            room.texts[language][where + part] = text;
            room.forms.emplace(where + part, form);
        };
        const auto keepAxis = [&](const std::string& part, const CChartAxis& axis) {
            if (axis.isVisible())
                keep(part, axis.title());
        };
        keep(" title", chart->title());
        keepAxis(" bottom axis", chart->bottomAxis());
        keepAxis(" left axis", chart->leftAxis());
        keepAxis(" right axis", chart->rightAxis());
        for (int i = 0; i < chart->customAxisCount(); ++i)
            keepAxis(" axis " + std::to_string(i + 3), chart->customAxis(i));
        for (int i = 0; i < chart->seriesCount(); ++i)
            if (chart->series(i).showInLegend())
                keep(" series " + std::to_string(i), chart->series(i).title());
    }
}

// What makes the axes of the shown tab's charts unreadable, one line each: an axis with labels shows
// at least two, apart (value labels at least a line's height, time labels a label's width) and
// within the plot; and each chart reads as it does laid out anew at its size on the screen (a chart
// laid out for another size keeps its plot and labels squeezed into that size, or too few labels).
std::vector<std::string> unreadableAxes(const TfrmMain& window, const std::string& form) {
    std::vector<std::string> found;
    struct Look {
        QRect plot;
        std::vector<QStringList> labels;
    };
    for (CChart* chart : window.pcCtrl->currentWidget()->findChildren<CChart*>()) {
        if (!chart->isVisible())
            continue;
        const std::string name = form + " " + str(pathOf(chart, chart->window()));
        std::vector<CChartAxis*> axes{&chart->bottomAxis(), &chart->leftAxis(), &chart->rightAxis()};
        for (int i = 0; i < chart->customAxisCount(); ++i)
            axes.push_back(&chart->customAxis(i));
        const auto look = [&] {
            Look seen{chart->plotRect(), {}};
            for (CChartAxis* axis : axes)
                seen.labels.push_back(axis->isVisible() ? axis->tickLabels() : QStringList());
            return seen;
        };
        const Look shown = look();
        const QFontMetrics metrics(chart->font());
        for (std::size_t i = 0; i < axes.size(); ++i) {
            const QStringList& labels = shown.labels[i];
            if (labels.isEmpty())
                continue;
            std::ostringstream what;
            what << name << (i == 0 ? " time" : " value") << " axis " << i << " \"" << str(labels.join(' '))
                 << "\" on " << shown.plot.width() << "x" << shown.plot.height() << ": ";
            if (labels.size() < 2) {
                found.push_back(what.str() + "fewer than two labels");
                continue;
            }
            if (i == 0) {
                int widest = 0;
                for (const QString& label : labels)
                    widest = std::max(widest, metrics.horizontalAdvance(label));
                if (labels.size() * (widest + 2) > shown.plot.width() + widest)
                    found.push_back(what.str() + "labels overlap");
                continue;
            }
            std::vector<double> pixels;
            for (const QString& label : labels) {
                bool number = false;
                const double value = QLocale().toDouble(label, &number);
                if (number)
                    pixels.push_back(axes[i]->toPixel(value));
            }
            std::sort(pixels.begin(), pixels.end());
            for (std::size_t k = 1; k < pixels.size(); ++k)
                if (pixels[k] - pixels[k - 1] < metrics.height()) {
                    found.push_back(what.str() + "labels overlap");
                    break;
                }
            if (!pixels.empty() &&
                (pixels.front() < shown.plot.top() - 1 || pixels.back() > shown.plot.bottom() + 1))
                found.push_back(what.str() + "a label lies beyond the plot");
        }
        // Laid out anew at the size it has, twice: the second layout's labels are chosen for the first's.
        chart->replotNow();
        chart->replotNow();
        const Look fresh = look();
        if (fresh.plot != shown.plot || fresh.labels != shown.labels) {
            std::ostringstream what;
            what << name << " laid out for another size: plot " << shown.plot.width() << "x"
                 << shown.plot.height() << " (anew " << fresh.plot.width() << "x" << fresh.plot.height()
                 << ")";
            for (std::size_t i = 0; i < axes.size(); ++i)
                if (fresh.labels[i] != shown.labels[i])
                    what << ", axis " << i << " \"" << str(shown.labels[i].join(' ')) << "\" (anew \""
                         << str(fresh.labels[i].join(' ')) << "\")";
            found.push_back(what.str());
        }
    }
    return found;
}

// Right after a switch of language each view reads as the same view built fresh in that language:
// nothing keeps the design's text or the old language's until it is clicked. The program is started
// in German and each view switched to Korean and back while it shows; then started in Korean, with
// the logger's project opened from the file the German run saved, and looked at as it comes up. The
// choice boxes' choices and the charts' titles, axis titles and legends count as the widgets' texts.
// Live values (numbers and units) may differ between the runs; words may not.
TEST_F(ProgramInFiveLanguages, EachViewRightAfterASwitchReadsAsTheSameViewBuiltFresh) {
    const std::vector<std::string> views = {"overview", "second series", "logger", "mixer"};
    const std::string project = (program.folder.folder() / "switch.bprj").string();
    // The signal frame a new mixer channel opens, applied as the user does: the channel charts its
    // signal.
    const auto applyMixerSignal = [&] {
        window->pcCtrl->setCurrentIndex(tsMixer);
        TViewSetupGasSignal* signal = window->MixerFrame->Tree()->SignalSetup();
        ASSERT_TRUE(QTest::qWaitFor([&] { return signal && signal->isVisible(); }, 2000));
        signal->EditProzent->setText("50");
        signal->btnSaveClick();
        ASSERT_FALSE(signal->isVisible()) << "the signal is applied";
    };
    start();
    applyMixerSignal();
    std::vector<std::string> unreadable;
    for (const std::string& view : views) {
        showView(view);
        room.check(window, view, "DE fresh");
        rememberChartTexts(room, *window, view, "DE fresh");
        chooseLanguage(4);
        room.check(window, view, "KR switched");
        rememberChartTexts(room, *window, view, "KR switched");
        chooseLanguage(0);
        room.check(window, view, "DE switched");
        rememberChartTexts(room, *window, view, "DE switched");
    }
    // The switch made on another tab, each view then shown as the user returns to it: what was renewed
    // meanwhile reads the same, and its charts are laid out at the size they show in.
    for (const std::string& view : views) {
        showView(view);
        for (const auto& [row, language] : {std::pair{4, "KR"}, std::pair{0, "DE"}}) {
            window->pcCtrl->setCurrentIndex(tsConnection);
            QTest::qWait(50);
            chooseLanguage(row);
            // The user takes a moment to come back: what the switch queued is done on the hidden tab.
            ASSERT_TRUE(QTest::qWaitFor([] { return !AnyChartReplotQueued(); }, 10000));
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            showView(view);
            const std::string form = view + " after a switch on another tab";
            room.check(window, form, std::string(language) + " switched");
            rememberChartTexts(room, *window, form, std::string(language) + " switched");
            for (const std::string& line : unreadableAxes(*window, std::string(language) + " " + form))
                unreadable.push_back(line);
        }
    }
    screen.answerDialog(project);
    window->DataloggerFrame->SaveAsFileClicked();
    stop();

    // A start in Korean: the language comes from the settings file, read when the texts are first
    // asked for.
    program.folder.writeSettings(settingsText + "[LanguageSelected]\nLanguage=KR\n");
    SLanguageManager::DeleteInstance();
    start();
    ASSERT_EQ(SLanguageManager::GetLanguage(), "KR");
    applyMixerSignal();
    window->pcCtrl->setCurrentIndex(tsDataLogger);
    screen.answerDialog(project);
    window->DataloggerFrame->OpenFileClicked();
    for (const std::string& view : views) {
        showView(view);
        room.check(window, view, "KR fresh");
        rememberChartTexts(room, *window, view, "KR fresh");
    }
    stop();
    SetLanguage("DE"); // the next test starts as every other does

    std::vector<std::string> differing;
    for (const char* language : {"DE", "KR"}) {
        const auto& fresh = room.texts[std::string(language) + " fresh"];
        const auto& switched = room.texts[std::string(language) + " switched"];
        std::set<std::string> places;
        for (const auto& [where, text] : fresh)
            places.insert(where);
        for (const auto& [where, text] : switched)
            places.insert(where);
        for (const std::string& where : places) {
            const auto f = fresh.find(where);
            const auto w = switched.find(where);
            const QString freshText = f == fresh.end() ? QString() : f->second;
            const QString switchedText = w == switched.end() ? QString() : w->second;
            if (freshText == switchedText || (languageFree(freshText) && languageFree(switchedText)))
                continue;
            differing.push_back(std::string(language) + " " + room.forms[where] + ": " + where + " fresh \"" +
                                str(freshText) + "\", after a switch \"" + str(switchedText) + "\"");
        }
    }
    EXPECT_TRUE(differing.empty()) << differing.size() << " texts differ after a switch:" << listed(differing);
    EXPECT_TRUE(unreadable.empty()) << unreadable.size()
                                    << " charts unreadable after a switch:" << listed(unreadable);
}

// Right after each switch, in all five languages: the set-point delay's help says how the delay is
// switched off, the external reference's stand-in window (no window of the main window's) reads in the
// new language, and the backup page's write question is captioned as a note and ends with its question.
TEST_F(ProgramInFiveLanguages, TheDelayHelpTheStandInWindowAndTheWriteQuestionFollowEachSwitch) {
    start();
    TInstStandInForm standIn("DE", "ref.mcf");
    standIn.Show();
    auto* noValue = standIn.findChild<QCheckBox*>();
    ASSERT_NE(noValue, nullptr);
    // The generation-6 controller's parameter tab, its pages reached by their buttons.
    choose(*window, 4);
    window->pcCtrl->setCurrentIndex(tsParameter);
    TParameterFrame* frame = window->ParameterFrame;
    const auto showPage = [&](int page) {
        QToolButton* button = frame->Buttons[static_cast<std::size_t>(page)];
        ASSERT_TRUE(button && button->isEnabled()) << page;
        for (int sheet = 0; sheet < frame->PageControl1->count(); ++sheet)
            if (frame->PageControl1->widget(sheet)->isAncestorOf(button))
                frame->PageControl1->setCurrentIndex(sheet);
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::qWait(30);
    };
    showPage(CParameterFrameLogic::kPageBackup);
    auto* backup = frame->findChild<TParamBackupCompare*>();
    ASSERT_NE(backup, nullptr);
    backup->ButtAuslesen->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return backup->ButtSchreiben->isEnabled(); }, 60000)) << "a set read";

    for (int row : {1, 2, 3, 4, 0}) {
        chooseLanguage(row);
        const std::string language = SLanguageManager::GetLanguage();
        SCOPED_TRACE(language);
        EXPECT_EQ(str(standIn.windowTitle()), GetText(1186));
        EXPECT_EQ(str(noValue->text()), GetText(1190));

        showPage(CParameterFrameLogic::kPageSetpointDelay);
        auto* delay = frame->findChild<TParamSetpointDelay*>();
        ASSERT_NE(delay, nullptr);
        EXPECT_EQ(str(delay->LabelDescription->text()), GetText(1043));
        EXPECT_NE(GetText(1043).find(GetText(1046)), std::string::npos) << "names the check box";

        showPage(CParameterFrameLogic::kPageBackup);
        screen.clear();
        screen.answer(MsgResult::No);
        backup->ButtSchreiben->click();
        ASSERT_FALSE(screen.boxes().empty());
        EXPECT_EQ(screen.boxes().front().caption, GetText(194));
        EXPECT_EQ(screen.boxes().front().text, GetText(190) + "\n" + GetText(191) + "\n" + GetText(192));
    }
    stop();
}

// The check itself: a label made too narrow for its text, a button too short, a group title wider
// than its box, a check box outside its parent and a read-only memo too low for its lines are found;
// the same widgets with room are not.
TEST(TextRoomCheck, FindsTextWithoutRoomAndPassesTextWithRoom) {
    QDialog form;
    form.setObjectName("Form");
    form.resize(400, 300);
    auto* narrow = new QLabel("Temperatur", &form);
    narrow->setObjectName("lblNarrow");
    narrow->setGeometry(10, 10, 30, 20);
    auto* wide = new QLabel("Temperatur", &form);
    wide->setObjectName("lblWide");
    wide->setGeometry(10, 40, 200, 20);
    auto* flat = new QPushButton("Übernehmen", &form);
    flat->setObjectName("btnFlat");
    flat->setGeometry(10, 70, 200, 6);
    auto* box = new QGroupBox("Prozentualer Anteil", &form);
    box->setObjectName("GroupNarrow");
    box->setGeometry(10, 90, 40, 60);
    auto* outside = new QCheckBox("Aus", &form);
    outside->setObjectName("chkOutside");
    outside->setGeometry(380, 200, 100, 24);
    auto* fine = new QCheckBox("Aus", &form);
    fine->setObjectName("chkFine");
    fine->setGeometry(220, 200, 100, 24);
    const QString lines = "Hier sehen Sie die Werte.\nWählen Sie eine Zeile.\nGeben Sie den Sollwert ein.";
    auto* low = new QPlainTextEdit(lines, &form);
    low->setObjectName("MemoLow");
    low->setReadOnly(true);
    low->setGeometry(220, 10, 170, 30);
    auto* tall = new QPlainTextEdit(lines, &form);
    tall->setObjectName("MemoTall");
    tall->setReadOnly(true);
    tall->setGeometry(220, 50, 170, 140);
    form.show();

    TextRoom room;
    room.check(&form, "form", "DE");
    const std::string all = listed(room.offenders);
    EXPECT_EQ(room.offenders.size(), 5u) << all;
    for (const char* name : {"lblNarrow", "btnFlat", "GroupNarrow", "chkOutside", "MemoLow"})
        EXPECT_NE(all.find(std::string("DE form ") + name + " "), std::string::npos) << name << all;
    EXPECT_EQ(all.find("lblWide"), std::string::npos) << all;
    EXPECT_EQ(all.find("chkFine"), std::string::npos) << all;
    EXPECT_EQ(all.find("MemoTall"), std::string::npos) << all;
}

// Each kind of widget the walk reaches beyond labels, buttons and titles is found when made too narrow
// (or placed off its window or the screen), and passes with room: a wrapped hint or balloon text, a
// field's value, a field's height, a table cell, a property row beside its window, a balloon.
TEST(TextRoomCheck, FindsEachKindOfWidgetMadeTooNarrow) {
    struct Case {
        const char* kind;
        // Makes the widget on the form, narrowed or with room; returns the window to look at.
        std::function<QWidget*(QWidget& form, bool narrow)> make;
        const char* name;
    };
    const Case cases[] = {
        {"wrapped hint",
         [](QWidget& form, bool narrow) -> QWidget* {
             auto* hint = new QLabel("Bitte bestätigen Sie Ihre Eingabe mit der Enter-Taste", &form);
             hint->setObjectName("LabelEnter");
             hint->setWordWrap(true);
             hint->setGeometry(10, 10, 120, narrow ? 18 : hint->heightForWidth(120));
             return &form;
         },
         "LabelEnter"},
        {"field value",
         [](QWidget& form, bool narrow) -> QWidget* {
             auto* gain = new QLineEdit("10000", &form);
             gain->setObjectName("KpEdit");
             gain->setGeometry(10, 10, narrow ? 36 : 90, 24);
             return &form;
         },
         "KpEdit"},
        {"field height",
         [](QWidget& form, bool narrow) -> QWidget* {
             auto* serial = new QLineEdit(&form);
             serial->setObjectName("EditSNSollwertvorgabe");
             serial->setMaxLength(6);
             serial->setGeometry(10, 10, 90, narrow ? 6 : 24);
             return &form;
         },
         "EditSNSollwertvorgabe"},
        {"table cell",
         [](QWidget& form, bool narrow) -> QWidget* {
             auto* grid = new QTableWidget(1, 2, &form);
             grid->setObjectName("StringGridDeviceConnections");
             grid->setItem(0, 0, new QTableWidgetItem("300109"));
             grid->setItem(0, 1, new QTableWidgetItem("on"));
             grid->setColumnWidth(0, narrow ? 30 : 80);
             grid->setColumnWidth(1, 60);
             grid->setGeometry(10, 10, 300, 120);
             return &form;
         },
         "StringGridDeviceConnections"},
        {"property row",
         [](QWidget& form, bool narrow) -> QWidget* {
             auto* unit = new QLabel("[bar a]", &form);
             unit->setObjectName("PropUnit");
             unit->setGeometry(narrow ? form.width() - 20 : form.width() - 80, 10, 60, 22);
             return &form;
         },
         "PropUnit"},
        {"balloon",
         [](QWidget& form, bool narrow) -> QWidget* {
             auto* balloon = new QFrame(&form, Qt::ToolTip);
             balloon->setObjectName("BalloonHint");
             auto* text = new QLabel("Bitte geben Sie eine Zahl ein.", balloon);
             text->setObjectName("BalloonText");
             balloon->resize(text->sizeHint() + QSize(20, 20));
             text->move(10, 10);
             const QRect area = form.screen()->availableGeometry();
             balloon->move(narrow ? QPoint(area.right() - 20, area.top()) : area.topLeft());
             balloon->show();
             return balloon;
         },
         "BalloonHint"},
    };
    for (const Case& c : cases)
        for (const bool narrow : {true, false}) {
            QDialog form;
            form.setObjectName("Form");
            form.resize(400, 200);
            QWidget* window = c.make(form, narrow);
            form.show();
            window->show();
            QApplication::processEvents();
            TextRoom room;
            room.check(window, "form", "DE");
            const std::string all = listed(room.offenders);
            if (narrow) {
                EXPECT_EQ(room.offenders.size(), 1u) << c.kind << all;
                EXPECT_NE(all.find(std::string(" ") + c.name + " "), std::string::npos) << c.kind << all;
            } else {
                EXPECT_TRUE(room.offenders.empty()) << c.kind << " with room" << all;
            }
        }
}

TEST(TextRoomCheck, NumbersUnitsAndNamesMayReadTheSameInEveryLanguage) {
    EXPECT_TRUE(languageFree("12.5 ml/min"));
    EXPECT_TRUE(languageFree("Modbus RTU"));
    EXPECT_TRUE(languageFree("600010"));
    EXPECT_FALSE(languageFree("Fluss Sollwert"));
    EXPECT_FALSE(languageFree("Gas / Bereich1 N2"));
}

} // namespace

} // namespace shell_ui_TextRoom_test
