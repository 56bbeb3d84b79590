#pragma once
// The signal set-up frame of the logger tab: which instrument value a signal of a channel records,
// its description, colour and visibility, and the channel's set-point script ("ScriptWalker"), which
// "calculate diagramm" turns into the channel's set-point list and previews as a filled stair series.
// The rules are CSignalSetupLogic's; the gas twin (mixer/ui/TViewSetupGasSignal) adds the share of
// the mix.

#include "foundation/ui/TView.h"
#include "logger/CChannelWatch.h"
#include "logger/TCommandInterpreter.h"

#include <string>
#include <vector>

class CChart;
class CChartSeries;
class IProjectTree;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QWidget;
class TDocLoggerChannel;

class TViewSetupSignal : public TView {
    Q_OBJECT
public:
    explicit TViewSetupSignal(QWidget* owner = nullptr);
    ~TViewSetupSignal() override;

    // The tree the frame enables again when it hides and whose nodes it reads.
    void SetTree(IProjectTree* tree) { tree_ = tree; }
    // The project, the channel and the position of the edited signal in the channel's list. The frame
    // forgets the channel when it is destroyed (the project deleted it): it then shows no channel.
    void SetSignal(TDocument* project, TDocLoggerChannel* channel, int position);
    void Show();
    void Hide();

    void UpdateLanguage() override;
    void UpdateView() override;
    void ApplyChanges() override;
    // Refreshes only through SetSignal.
    void HandleUpdate(const TDocNotification&) override {}

    // ---- handlers
    virtual void btnSaveClick();
    void btnCancelClick();
    virtual void cboSignalsChange();
    // "calculate diagramm": false after the box of a script that gives no set-point.
    bool Button1Click();

    TDocLoggerChannel* Channel() const { return channel_; }
    int Position() const { return position_; }
    CChartSeries* Series1() const { return series_; }

    QGroupBox* GroupBox1 = nullptr;
    QLabel* lblChannelName = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* cboSignals = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* txtDescription = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* clbColor = nullptr;
    QCheckBox* chkVisibleInView = nullptr;
    QLabel* LabelWarning = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnSave = nullptr;
    QWidget* SkriptWalkerPanel = nullptr;
    QLabel* Label3 = nullptr;
    QPlainTextEdit* MemoScriptWalker = nullptr;
    QPushButton* Button1 = nullptr;
    QListWidget* ListBox1 = nullptr;
    CChart* Chart1 = nullptr;
    QLabel* Label5 = nullptr;

protected:
    virtual bool IsGas() const { return false; }
    // The edited signal's fields, whatever its type.
    struct Fields {
        std::string name;
        std::string description;
        int color = 0;
        bool visible = false;
        double percentage = 0;
        int state = 0;
    };
    virtual Fields SignalFields() const;
    virtual std::vector<std::string> UsedNames() const;
    virtual void StoreSetpoints(std::vector<float> setpoints);
    // The set-point list the edited channel holds (empty without one).
    virtual std::vector<float> StoredSetpoints() const;
    // Cancel: the placeholder signal "Neues Signal" leaves the channel.
    virtual void DropNewSignal();
    // The colour box's colour (0x00BBGGRR) and its selection by colour.
    int SelectedColor() const;
    void SelectColor(int color);
    std::vector<std::string> EditorLines() const;
    // The name of the entry chosen in cboSignals ("" without one): until Save the edited signal's own
    // name may still be the placeholder's.
    std::string SelectedSignalName() const;
    // The script editor for a set-point signal chosen in cboSignals.
    void ShowScriptControls();
    IProjectTree* Tree() const { return tree_; }

    std::vector<std::string> offeredNames_;

private:
    // The logger's Save; false when the user kept the signal as it was.
    bool SaveLoggerSignal();
    void ChannelDestroyed(TDocument& channel);
    // The value list as wide as its longest entry needs; the script editor beside it gives up the
    // room down to a width that still shows a script line, then the panel and the frame grow.
    void FitValueList();
    // The script help's height from its wrapped text, the chart above it the rest.
    void FitScriptHelp();
    // The value list and the preview show these set-points, and nothing else.
    void ShowSetpoints(const std::vector<std::string>& texts, const std::vector<float>& setpoints);
    // The preview's value axis for its set-points at the chart's present height.
    void ScalePreview();
    // Between two value labels of the preview, beyond their own height.
    static constexpr int kPreviewLabelGap = 8;

    CChannelWatch channelWatch_{[this](TDocument& channel) { ChannelDestroyed(channel); }};
    IProjectTree* tree_ = nullptr;
    TDocLoggerChannel* channel_ = nullptr;
    int position_ = -1;
    CChartSeries* series_ = nullptr;
    TCommandInterpreter interpreter_;
};
