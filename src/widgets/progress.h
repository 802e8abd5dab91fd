#pragma once

class QProgressBar;

// pb1 while a long operation runs: shown at 0, stepping by 5 and wrapping past
// 100 back to 0, hidden again when the run ends (also on failure).
class ProgressRun {
public:
    explicit ProgressRun(QProgressBar *bar);
    ~ProgressRun();
    void step();
    ProgressRun(const ProgressRun &) = delete;
    ProgressRun &operator=(const ProgressRun &) = delete;

private:
    QProgressBar *m_bar;
};
