#pragma once
// The process window: a small stay-on-top window in which one lookup-document operation (process,
// undo, preview, return to backup) runs on its worker (TStateMachine) while a progress bar sweeps and
// two charts show the table before and after adjustment and the deviation between them.
//
// The worker's requests arrive queued and are carried out here in order. The window is a view of the
// document of its own (not a TDocFrame): on each WM_DOC_UPDATE it takes copies of both tables on the
// notifying thread and queues them, so the charts show the tables as they were at that notification.
// While an operation runs the close box and Esc are refused. The destructor ends and joins the worker,
// then carries out what it left: the release of the instruments and state 3 always happen.

#include "Justierung/TDocLookup.h"
#include "correction/IProcessWindow.h"
#include "correction/TStateMachine.h"
#include "foundation/TDocumentObserver.h"

#include <atomic>
#include <QDialog>

#include <deque>
#include <memory>
#include <mutex>

class CChart;
class CChartSeries;
class QProgressBar;
class QSplitter;
class QTimer;
class TDocLookup;

class TFormProcess : public QDialog, public TDocumentObserver, public IProcessWindow {
    Q_OBJECT
public:
    explicit TFormProcess(QWidget* owner = nullptr);
    ~TFormProcess() override;

    // Keeps the document (not owned) and attaches the window to it as a view.
    void SetDocument(TDocLookup* document);
    TDocLookup* GetDocument() const { return document_; }

    void StartProcess();
    void StartUndo();
    void StartPreview();
    void StartReturnToBackup();

    virtual void UpdateLanguage();

    // ---- IProcessWindow (worker thread)
    bool DoProcess() override;
    bool DoUndo() override;
    bool DoReturnToBackup() override;
    bool DoPreview() override;
    // Whether the last preview read its table and computed its curves.
    bool PreviewSucceeded() const { return previewSucceeded_.load(); }
    void QueueRequest(TProcessRequest request) override;

    // ---- TDocumentObserver
    void Notify(TDocNotification notification) override;
    void DestroyView() override;
    void DocumentDestroyed(TDocument& document) override;

    // Whether an operation runs (closing is refused meanwhile).
    bool IsOperationRunning() const { return running_; }
    TStateMachine& StateMachine() { return *thread_; }

    // The animation step (every 200 ms while Timer1 runs).
    void OnTimer();
    // Draws the tables as copied at a notification.
    void UpdateChart(const TDocLookup::TLutCopies& tables);
    // The curves' value axis: every point of the curves drawn, clear of the plot's edges (the legend
    // has a row of its own above the plot).
    void ScaleCurves();

    QProgressBar* PgBLoad = nullptr;
    QTimer* Timer1 = nullptr;
    CChart* Chart1 = nullptr;
    CChart* Chart2 = nullptr;
    QWidget* Panel1 = nullptr;        // holds both charts
    CChartSeries* Series1 = nullptr;  // after, first series
    CChartSeries* Series2 = nullptr;  // before, first series
    CChartSeries* Series4 = nullptr;  // before, second series
    CChartSeries* Series11 = nullptr; // after, second series
    CChartSeries* FastLineSeries1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void Start();
    // Carries out the queued requests in order (user-interface thread).
    void RunRequests();
    void Carry(const TProcessRequest& request);

    TDocLookup* document_ = nullptr;
    std::unique_ptr<TStateMachine> thread_;
    int requestedState_ = TStateMachine::StateIdle;
    int position_ = 0;
    int step_ = 0;
    bool running_ = false;
    bool carrying_ = false; // RunRequests is carrying out a request (a box may run events meanwhile)

    std::mutex requestsMutex_; // requests_
    std::deque<TProcessRequest> requests_;
    std::atomic<bool> previewSucceeded_{false};
};
