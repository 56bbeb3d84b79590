#pragma once
// The brackets of a page's device work on the main thread: the hourglass, and polling stopped
// (communication state 8) until the work is done (state 3). Both end on every path, a failing
// request included, so no page leaves polling off or the cursor busy.

class CPageHourglass {
public:
    CPageHourglass();
    ~CPageHourglass();
    CPageHourglass(const CPageHourglass&) = delete;
    CPageHourglass& operator=(const CPageHourglass&) = delete;
};

class CPollingPause {
public:
    CPollingPause();
    ~CPollingPause();
    CPollingPause(const CPollingPause&) = delete;
    CPollingPause& operator=(const CPollingPause&) = delete;

    static constexpr int kIdle = 8;
    static constexpr int kPolling = 3;
};
