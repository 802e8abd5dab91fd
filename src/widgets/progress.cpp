/*
 * Drives an optional progress bar for the lifetime of one object; with a null bar nothing happens.
 */
#include "widgets/progress.h"

#include <QProgressBar>

ProgressRun::ProgressRun(QProgressBar *bar) : m_bar(bar) {
    if (!m_bar)
        return;
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_bar->show();
    m_bar->raise();
}

ProgressRun::~ProgressRun() {
    if (m_bar)
        m_bar->hide();
}

void ProgressRun::step() {
    // Modulo 101 lets 100 itself show; the step after it gives 105 % 101 = 4.
    if (m_bar)
        m_bar->setValue((m_bar->value() + 5) % 101);
}
