// transmit/loopsendthread.h — paces periodic sending: one trigger at once, then one per period.
#pragma once

#include <QSemaphore>
#include <QThread>

#include <atomic>

class LoopSendThread : public QThread
{
    Q_OBJECT
public:
    explicit LoopSendThread(QObject *parent = nullptr);
    ~LoopSendThread() override;

    // Nothing happens when already running (the running loop keeps its period).
    void start(double period_spacing, Priority priority = InheritPriority);
    // Ends the loop and waits for it; the pause is woken, so this returns promptly whatever the period.
    // No trigger is emitted after it returns.
    void join();

signals:
    void trigger();

protected:
    void run() override;

private:
    void pace();

    std::atomic<bool> _alive{false};
    double _spacing = 1.0;
    QSemaphore _wake;
};
